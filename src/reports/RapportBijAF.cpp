/*
 * Shows a year's credits and debits per month as two chart series, with a pop-up for the year and
 * a check box for data labels. When the chart reports that it has opened, the year list is filled
 * and its last entry selected; that selection, like a later one by the user, triggers the query
 * and rebuilds the chart. The list of years follows the main filter, but the sums are taken over
 * all accounts. Each of the two steps opens the statement database for itself, so no connection is
 * kept between them.
 */
#include "reports/RapportBijAF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>

#include "chart/ChartDataPoint.h"
#include "platform/numbers.h"
#include "platform_ui/ui.h"
#include "reports/MonthTotals.h"
#include "reports/ReportChartView.h"
#include "reports/ReportMessages.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"
#include "statements/MainFilter.h"

namespace {

constexpr int kDesignWidth = 1120;

QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

} // namespace

RapportBijAF::RapportBijAF(QWidget *parent) : QWidget(parent)
{
    setObjectName("RapportBijAF");
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    // The widget is still hidden here, so Qt holds back the resize event until it is shown.
    // resizeEvent calls placeControls, which needs the child controls created below.
    resize(kDesignWidth, 576);

    chart_ = new ReportChartView(this);
    connect(chart_, &ChartView::Opened, this, [this] { ChartView1_Open(); });
    connect(chart_, &ChartView::ClosestDataPointChanged, this,
            [this](const std::shared_ptr<ChartDataPoint> &p) {
                ChartView1_ClosestDataPointChanged(p);
            });

    caption_ = new QLabel("Dit rapport toont Af en Bij per maand:", this);
    caption_->setObjectName("LBomschr");
    value_ = new QLabel(this);
    value_->setObjectName("LBwaarde");
    years_ = new QComboBox(this);
    years_->setObjectName("PMjaar");
    connect(years_, &QComboBox::currentIndexChanged, this, [this] { PMjaar_Change(); });
    labels_ = new QCheckBox("Toon Labels", this);
    labels_->setObjectName("Chk_DataLabel");
    connect(labels_, &QCheckBox::toggled, this, [this] { Chk_DataLabel_Action(); });
    setTabOrder(chart_, caption_);
    setTabOrder(caption_, value_);
    setTabOrder(value_, years_);
    setTabOrder(years_, labels_);
    placeControls();
}

void RapportBijAF::Open()
{
    chart_->Open();
    Event_Open();
}

void RapportBijAF::Event_Open()
{
    caption_->setText(qs(DECLenFUNCT::Tekst(219)));
    labels_->setText(qs(DECLenFUNCT::Tekst(220)));
    // The check box is as wide as its text needs, so a new text moves it and changes the room left
    // for the caption.
    placeControls();
}

// A missing file or a failed connection leaves the list empty without a message; only a failing
// query reports one and returns early.
void RapportBijAF::ChartView1_Open()
{
    std::vector<std::string> years;
    const platform::FolderItem file = CAMTMT940::StatementDatabaseFile();
    if (file.Exists()) {
        platform::Database db(file.Path());
        if (db.Connect()) {
            try {
                years = MonthTotals::Years(db, MainFilter::Current());
            } catch (const std::exception &) {
                // One message for the failure: the chart keeps its opening state.
                platform::dialogs().Message(platform::MessageKind::Warning, "",
                                            DECLenFUNCT::Tekst(ReportMessages::kFailed));
                // Clearing the list changes the current index, which would otherwise run
                // PMjaar_Change and query again right after the failure.
                const QSignalBlocker quiet(years_);
                years_->clear();
                return;
            }
        }
    }
    {
        // Filling the list selects nothing yet: the build follows once.
        const QSignalBlocker quiet(years_);
        years_->clear();
        for (const std::string &y : years)
            years_->addItem(qs(y));
        // Adding the first item makes Qt select index 0. Back at -1, the selection below is a real
        // change even when there is just one year, so its signal fires and the chart is built.
        years_->setCurrentIndex(-1);
    }
    if (years_->count() > 0)
        years_->setCurrentIndex(years_->count() - 1); // builds the chart of that year
    else
        SHOWSbijenadPM();
}

void RapportBijAF::PMjaar_Change()
{
    SHOWSbijenadPM();
}

// Rebuilds the whole chart for the selected year. The sums are fetched before the chart is
// touched, so every early return leaves the previous chart as it was.
void RapportBijAF::SHOWSbijenadPM()
{
    std::vector<std::string> months;
    // Texts 221 to 232 are the labels of months 1 to 12, so months[0] belongs to index 0 of the
    // totals.
    for (int64_t t = 221; t <= 232; ++t)
        months.push_back(DECLenFUNCT::Tekst(t));

    const platform::FolderItem file = CAMTMT940::StatementDatabaseFile();
    if (!file.Exists())
        return;
    platform::Database db(file.Path());
    if (!db.Connect())
        return;
    (void)db.Execute("PRAGMA temp_store=FILE");
    // With no year selected the text is empty, which no year from strftime equals, so all twelve
    // months are charted as 0.
    const std::string year =
        years_->currentIndex() >= 0 ? years_->currentText().toStdString() : std::string();
    MonthTotals::Totals totals;
    try {
        totals = MonthTotals::Sums(db, year);
    } catch (const std::exception &) {
        platform::dialogs().Message(platform::MessageKind::Warning, "",
                                    DECLenFUNCT::Tekst(ReportMessages::kFailed));
        return;
    }

    auto credits = std::make_shared<ChartSerie>();
    auto debits = std::make_shared<ChartSerie>();
    ReportChartView *c = chart_;
    c->Init(false, false, false);
    c->Series.clear();
    c->SetType(100);
    c->Freeze = true;

    c->Axes[0]->Label.reserve(12);
    credits->Values.reserve(12);
    debits->Values.reserve(12);
    // Label and both values are added together for each month, also for months of 0, so the three
    // lists stay aligned at twelve entries.
    for (size_t m = 0; m < 12; ++m) {
        c->Axes[0]->Label.emplace_back(months[m]);
        credits->Values.emplace_back(totals.credits[m]);
        debits->Values.emplace_back(totals.debits[m]);
    }
    c->Axes[1]->MajorGridLine = std::make_shared<ChartLine>();
    c->Axes[1]->MajorGridLine->FillColor = 0xEAEAEA;
    c->DataLabel.reset();
    c->Series.push_back(credits);
    c->Series.push_back(debits);
    c->Series[0]->Title = DECLenFUNCT::Tekst(233);
    c->Series[1]->Title = DECLenFUNCT::Tekst(234);
    c->Series[0]->FillColor = 0x00FF00;
    c->Series[1]->FillColor = 0xFF0000;
    c->setTransparency(10);
    c->Redisplay();
    c->Freeze = false;
    c->StartAnimation(true, 29);
}

// Changes the label settings and redraws from the series already in the chart, without a new
// query.
void RapportBijAF::Chk_DataLabel_Action()
{
    if (labels_->isChecked()) {
        chart_->setDataLabel("", 12, 0x000000, false, 0x000000, "#.0", false, 0xFFFFFF);
        chart_->DataLabel->Position = 5;
    } else {
        chart_->DataLabel.reset();
    }
    chart_->Redisplay();
}

void RapportBijAF::ChartView1_ClosestDataPointChanged(const std::shared_ptr<ChartDataPoint> &point)
{
    // Without a point the label keeps the last value shown.
    if (point)
        value_->setText(qs(platform::Format(point->Value, "#,00")));
}

void RapportBijAF::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

// Lays out the top row from right to left, each control placed from the left edge of the one
// before it. At width 1120 the pop-up starts at 974, the value at 866, and a check box of the full
// 192 at 666.
void RapportBijAF::placeControls()
{
    const int w = width(), h = height();
    chart_->setGeometry(8, 66, w - (kDesignWidth - 1103), h - 66);
    // The top row keeps to the right edge from the pop-up leftwards, so at
    // the window's width the pop-up and the check box stay in view and the
    // controls do not overlap.
    const int yearsLeft = w - (kDesignWidth - 974);
    years_->setGeometry(yearsLeft, 19, 113, 27);
    const int valueLeft = yearsLeft - 8 - 100;
    value_->setGeometry(valueLeft, 20, 100, 20);
    // The 4 pixels are slack beyond the size hint; 192 is the upper limit, however long the text.
    const int boxWidth = std::min(192, labels_->sizeHint().width() + 4);
    const int boxLeft = valueLeft - 8 - boxWidth;
    labels_->setGeometry(boxLeft, 20, boxWidth, 20);
    // The caption gets what is left, up to 440, ending 8 pixels before the check box. In a narrow
    // widget that room turns negative, and the outer max makes it 0.
    caption_->setGeometry(20, 20, std::max(0, std::min(440, boxLeft - 8 - 20)), 20);
}
