#pragma once
// The daily balance panel: an area chart of the balance of the filtered
// accounts from the start date to the end date, one point per calendar day
// and two on each booking day, and a line with the balance of the day under
// the mouse. The chart window embeds it; its chart fills itself once, when
// the chart control opens, its rows read behind the status window's Cancel.
#include <QWidget>

#include <memory>

class ChartDataPoint;
class QLabel;
class ReportChartView;

class RapportSaldoVerloop : public QWidget
{
    Q_OBJECT
  public:
    explicit RapportSaldoVerloop(QWidget *parent = nullptr);

    // Controls.
    ReportChartView *ChartView1() const { return chart_; }
    QLabel *LBwaarde() const { return value_; }
    QLabel *LBuitleg() const { return caption_; }

    // The panel's opening once it is embedded: the chart opens (and fills
    // itself), then the panel takes its texts.
    void Open();

    // Handlers.
    void ChartView1_Open();
    void ChartView1_ClosestDataPointChanged(const std::shared_ptr<ChartDataPoint> &point);
    void Event_Open();

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    void placeControls();

    ReportChartView *chart_ = nullptr;
    QLabel *value_ = nullptr;
    QLabel *caption_ = nullptr;
};
