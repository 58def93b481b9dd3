/*
 * Draws the daily balance as an area chart and names the day and balance under the mouse. Opening
 * the chart control triggers the fill: the filter and date range are copied, a worker walks the
 * bookings behind a Cancel, and the calling thread then turns the collected points into one
 * series. The chart stays frozen from the start of the fill until every property is set, so a fill
 * that ends early leaves it without a series. Hovering later reads that same series.
 */
#include "reports/RapportSaldoVerloop.h"

#include <QLabel>
#include <QLocale>

#include "analysis/WindowSTATUSgeneral.h"
#include "chart/ChartDataPoint.h"
#include "platform/date.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "platform_ui/ui.h"
#include "reports/DailyBalanceWalk.h"
#include "reports/ReportChartView.h"
#include "reports/ReportMessages.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"
#include "statements/MainFilter.h"

namespace {

constexpr int kDesignWidth = 1384;
// The status window's task of reading a chart's data.
constexpr int64_t kReadTask = 3;
// A fill that ends sooner shows no progress window.
constexpr int kShowProgressAfterMs = 300;

QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

// A balance with grouped thousands and two decimals in the user's separators.
QString amountText(double value)
{
    const QLocale locale;
    const QString group = locale.groupSeparator(), decimal = locale.decimalPoint();
    QString out;
    // Separators are swapped character by character in one pass, so a replaced mark is not
    // replaced again. With "." for groups and "," for decimals, 1234.5 is formatted as "1,234.50"
    // and comes out as "1.234,50".
    for (char c : platform::Format(value, "-###,###,##0.00")) {
        if (c == ',')
            out += group;
        else if (c == '.')
            out += decimal;
        else
            out += QChar(c);
    }
    return out;
}

} // namespace

RapportSaldoVerloop::RapportSaldoVerloop(QWidget *parent) : QWidget(parent)
{
    setObjectName("RapportSaldoVerloop");
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    resize(kDesignWidth, 830);

    chart_ = new ReportChartView(this);
    // Connected before Open() is called, because the chart's Opened signal is what starts the
    // fill.
    connect(chart_, &ChartView::Opened, this, [this] { ChartView1_Open(); });
    connect(chart_, &ChartView::ClosestDataPointChanged, this,
            [this](const std::shared_ptr<ChartDataPoint> &p) {
                ChartView1_ClosestDataPointChanged(p);
            });

    value_ = new QLabel(this);
    value_->setObjectName("LBwaarde");
    caption_ = new QLabel("Verloop saldo over tijd:", this);
    caption_->setObjectName("LBuitleg");
    setTabOrder(chart_, value_);
    setTabOrder(value_, caption_);
    // A widget that is not yet visible gets its resize event only when it is shown, so the first
    // placement is done here, after all three children exist.
    placeControls();
}

void RapportSaldoVerloop::Open()
{
    chart_->Open();
    Event_Open();
}

void RapportSaldoVerloop::Event_Open()
{
    caption_->setText(qs(DECLenFUNCT::Tekst(217)));
}

void RapportSaldoVerloop::ChartView1_Open()
{
    ReportChartView *c = chart_;
    c->Init(false, false, false);
    c->Series.clear();
    c->FollowValues = true;
    c->SetType(300);
    c->Freeze = true;

    const platform::FolderItem file = CAMTMT940::StatementDatabaseFile();
    if (!file.Exists())
        return;

    // The rows are read on the status window's worker, on a connection of its
    // own, with a Cancel; the chart waits for them here.
    const MainFilter filter = MainFilter::Current();
    // Copied before the worker starts, so the walk uses one fixed range and does not read the
    // shared strings from another thread. The lambda captures these locals by reference, which
    // requires Run to return only after the worker is done.
    const std::string start = DECLenFUNCT::sStartDATE, end = DECLenFUNCT::sEndDATE;
    DailyBalanceWalk::Points points;
    enum class Outcome { NoConnection, Stopped, Failed, Done } outcome = Outcome::Stopped;
    WindowSTATUSgeneral::Run(
        kReadTask,
        [&](WindowSTATUSgeneral &w) {
            platform::Database db(file.Path());
            if (!db.Connect()) {
                outcome = Outcome::NoConnection;
                w.Finish();
                return;
            }
            // The filter's accounts, or the set's own list, read on this
            // connection rather than on one of the main thread's.
            const std::vector<std::string> accounts = DailyBalanceWalk::AccountList(
                filter.accounts.empty() ? CAMTMT940::sGetBANKalgemeen(db, "IBAN")
                                        : platform::Join(filter.accounts, " | "));
            w.BeginCount(WindowSTATUSgeneral::kUnknownTotal);
            // Adapts the status window to the walk, which needs only a question whether to stop
            // and a call for each step counted.
            DailyBalanceWalk::Progress progress{[&w] { return w.StopRequested(); },
                                                [&w] { w.CountOne(); }};
            // A cancel has its own handler ahead of the general one, so it is not reported as a
            // failure. Catching both here also lets control reach Finish() after either of them.
            try {
                points = DailyBalanceWalk::Walk(db, filter, accounts, start, end, progress);
                outcome = Outcome::Done;
            } catch (const DailyBalanceWalk::WalkStopped &) {
                outcome = Outcome::Stopped;
            } catch (const std::exception &) {
                outcome = Outcome::Failed;
            }
            w.Finish();
        },
        kShowProgressAfterMs);
    // Only a failed walk gives a message; a cancel or a database that does not connect returns
    // without one.
    if (outcome == Outcome::Failed)
        platform::dialogs().Message(platform::MessageKind::Warning, "",
                                    DECLenFUNCT::Tekst(ReportMessages::kFailed));
    if (outcome != Outcome::Done)
        return; // cancelled or failed: the chart stays frozen and empty
    if (points.labels.empty())
        return; // no data set: nothing to chart

    auto serie = std::make_shared<ChartSerie>();
    // The values and labels are moved out, so points must not be read after this. Value i belongs
    // to label i.
    serie->Values = std::move(points.values);
    serie->needsCalc = true;
    c->Axes[0]->Label = std::move(points.labels);

    c->setVisible(true);
    serie->FillColor = 0xFF2600;
    // Series was cleared at the start of the fill, so this one becomes Series[0], which the lines
    // below and the hover handler index.
    c->Series.push_back(serie);
    c->DataLabel.reset();
    c->CrossesBetweenTickMarks = false;
    c->Series[0]->Transparency = 50;
    c->Series[0]->LineWeight = 3;
    c->Series[0]->MarkerType = 0;
    c->Series[0]->Title = DECLenFUNCT::Tekst(216);
    c->Axes[1]->MajorGridLine = std::make_shared<ChartLine>();
    c->Axes[0]->LabelStyle->Format = "M\n?yyyy";
    c->Axes[1]->LabelIntervalIsAuto = true;
    c->Axes[0]->SetLabelInterval(100);
    // Lifted only once the series and both axes are complete, so that the redraw that follows
    // shows the finished chart.
    c->Freeze = false;
    c->Redisplay();
}

void RapportSaldoVerloop::ChartView1_ClosestDataPointChanged(
    const std::shared_ptr<ChartDataPoint> &point)
{
    // Without a point the line keeps the last balance shown.
    if (!point)
        return;
    // A label that parses as a date is shown as its SQL date; another label is shown as it stands.
    const std::optional<platform::Date> date = platform::Date::FromSQLDate(point->Label);
    const std::string day = date ? date->SQLDate() : point->Label;
    // The serie's own double: the point carries a single-precision copy.
    double value = point->Value;
    // Single precision is too coarse for large balances: 1234567.80 would become 1234567.75. The
    // index is checked first, and the point's own value serves when it does not fit the series.
    if (!chart_->Series.empty() && point->Index >= 0 && point->Index < chart_->Series[0]->Count())
        value = chart_->Series[0]->Values[size_t(point->Index)].ToDouble();
    value_->setText(qs(DECLenFUNCT::Tekst(218) + " " + day + " " +
                       DECLenFUNCT::Tekst(ReportMessages::kBalanceIs) + " ") +
                    amountText(value));
}

void RapportSaldoVerloop::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

void RapportSaldoVerloop::placeControls()
{
    const int w = width(), h = height();
    chart_->setGeometry(0, 47, w, h - 47);
    // Keeps its distance to the right edge: 1384 - 864 = 520, so it starts at 864 at the design
    // width and at 480 when the panel is 1000 wide. The caption stays fixed at the left.
    value_->setGeometry(w - (kDesignWidth - 864), 15, 368, 20);
    caption_->setGeometry(20, 15, 202, 20);
}
