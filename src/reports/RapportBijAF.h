#pragma once
// The credits-and-debits panel: for the year chosen in its pop-up, the total
// of the credits and of the debits of each month as a column chart (credits
// green, debits red), with a check box that shows the values on the columns.
// The pop-up offers the years the main filter leaves; the sums take every
// account of the year. The chart window embeds it.
#include <QWidget>

#include <memory>

class ChartDataPoint;
class QCheckBox;
class QComboBox;
class QLabel;
class ReportChartView;

class RapportBijAF : public QWidget
{
    Q_OBJECT
  public:
    explicit RapportBijAF(QWidget *parent = nullptr);

    // Controls.
    ReportChartView *ChartView1() const { return chart_; }
    QLabel *LBomschr() const { return caption_; }
    QLabel *LBwaarde() const { return value_; }
    QComboBox *PMjaar() const { return years_; }
    QCheckBox *Chk_DataLabel() const { return labels_; }

    // The panel's opening once it is embedded: the chart opens (which fills
    // the year list and builds the chart), then the panel takes its texts.
    void Open();

    // Handlers.
    void ChartView1_Open();
    void ChartView1_ClosestDataPointChanged(const std::shared_ptr<ChartDataPoint> &point);
    void PMjaar_Change();
    void Chk_DataLabel_Action();
    void Event_Open();

    // Builds the chart of the year selected in PMjaar.
    void SHOWSbijenadPM();

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    void placeControls();

    ReportChartView *chart_ = nullptr;
    QLabel *caption_ = nullptr;
    QLabel *value_ = nullptr;
    QComboBox *years_ = nullptr;
    QCheckBox *labels_ = nullptr;
};
