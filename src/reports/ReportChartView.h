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
    explicit ReportChartView(QWidget *parent = nullptr) : ChartView(parent) {}

    // The chart at the control's size with every value at its full height and
    // the value labels drawn, whether or not an animation is under way; the
    // animation itself goes on afterwards.
    std::shared_ptr<platform::Picture> ExportFinishedPicture();

    bool AnimationRunning() const { return AnimationInProgress; }
    int64_t AnimationEasing() const { return AnimationType; }
};
