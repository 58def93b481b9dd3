#pragma once
// The chart control of the report panels: a ChartView with the look both
// panels give their chart, that says whether its grow-in animation runs.
#include <cstdint>

#include "chart_ui/ChartView.h"

class ReportChartView : public ChartView
{
    Q_OBJECT
  public:
    // With the look both report panels give their chart: framed, a margin of
    // 20, not animated until a panel starts it.
    explicit ReportChartView(QWidget *parent = nullptr) : ChartView(parent)
    {
        setObjectName("ChartView1");
        Animate = false;
        AnimationHorizontal = false;
        AnimationTime = 800;
        Border = true;
        BorderColor = 0x828790;
        Margin = 20;
        Freeze = false;
    }

    bool AnimationRunning() const { return AnimationInProgress; }
    int64_t AnimationEasing() const { return AnimationType; }
};
