#pragma once
// The chart control of the report panels: a ChartView that can also give the
// picture of its finished chart while its grow-in animation still runs, and
// says whether one runs.
#include <cstdint>
#include <memory>

#include "chart/ChartView.h"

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

    // The chart at the control's size with every value at its full height and
    // the value labels drawn, whether or not an animation is under way; the
    // animation itself goes on afterwards.
    std::shared_ptr<platform::Picture> ExportFinishedPicture();

    bool AnimationRunning() const { return AnimationInProgress; }
    int64_t AnimationEasing() const { return AnimationType; }
};
