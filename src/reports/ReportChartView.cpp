#include "reports/ReportChartView.h"

std::shared_ptr<platform::Picture> ReportChartView::ExportFinishedPicture()
{
    // While an animation runs the values are drawn scaled by its progress and
    // without labels; the saved picture shows the chart as it ends.
    struct Restore
    {
        bool &flag;
        bool was;
        ~Restore() { flag = was; }
    } restore{AnimationInProgress, AnimationInProgress};
    AnimationInProgress = false;
    return ExportAsPicture();
}
