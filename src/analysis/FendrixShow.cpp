/*
 * Takes an analysis from a user's choice to a modal result window. The drill-downs wrap a query in
 * a lambda for ShowAnalysis, which runs it on the status window's worker and, unless cancelled,
 * gives the Dataset and error text to ShowResult. That shows the error or goes on to OpenResult,
 * which hands the Dataset over through the DECLenFUNCT globals. ShowInfo has no long query to
 * guard and calls OpenResult directly.
 */
#include "analysis/FendrixShow.h"

#include <QApplication>

#include "analysis/ADFWindowDetails.h"
#include "analysis/Fendrix.h"
#include "analysis/WindowSTATUSgeneral.h"
#include "platform/text.h"
#include "platform_ui/ui.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"

namespace Fendrix {

void OpenResult(DatasetRef ds, const std::string &windowName, bool mainFilterApplies)
{
    // The window's constructor gets only a parent, so the data set travels in these globals,
    // filled before the window is made.
    DECLenFUNCT::Dshare = std::move(ds);
    DECLenFUNCT::sInstruct = "1";
    DECLenFUNCT::sWindowName = windowName;
    DECLenFUNCT::bMainFilterApplies = mainFilterApplies;
    QWidget *parent = QApplication::activeModalWidget();
    auto *w = new ADFWindowDetails(parent ? parent : platform::MainWindow());
    w->exec();
    delete w;
}

void ShowResult(DatasetRef ds, const std::string &windowName, const std::string &error)
{
    if (!error.empty()) {
        platform::dialogs().Message(platform::MessageKind::Warning, windowName, error);
        return;
    }
    OpenResult(std::move(ds), windowName);
}

void ShowAnalysis(const std::function<DatasetRef(std::string *error)> &analysis,
                  const std::string &windowName)
{
    DatasetRef ds;
    std::string error;
    bool ended = false;
    WindowSTATUSgeneral::Run(
        3,
        [&](WindowSTATUSgeneral &w) {
            w.BeginCount(WindowSTATUSgeneral::kUnknownTotal);
            // StopWhen works per thread, so it is set here, inside the worker's job. The stop
            // refers to w and is removed once the analysis returns, before w can go.
            StopWhen([&w] { return w.StopRequested(); });
            ds = analysis(&error);
            StopWhen({});
            // A Cancel that comes just as the analysis completes still counts: ended stays false
            // and the result is dropped.
            ended = !w.StopRequested();
            w.Finish();
        },
        kShowWorkAfterMs);
    if (ended)
        ShowResult(ds, windowName, error);
}

bool AwaitPreparedList()
{
    if (!PreparingList())
        return true;
    bool built = false;
    WindowSTATUSgeneral::Run(
        WindowSTATUSgeneral::kListIndexTask,
        [&](WindowSTATUSgeneral &w) {
            w.BeginCount(WindowSTATUSgeneral::kUnknownTotal);
            built = WaitForPreparedList([&w] { return w.StopRequested(); });
            w.Finish();
        },
        kShowWorkAfterMs);
    return built;
}

void ShowInfo()
{
    // The facts of the whole data set, whatever the main filter keeps.
    OpenResult(InfoDataset(), "Info bankbestand(en)", false);
}

void ShowIBAN(const std::string &account)
{
    ShowAnalysis(
        [&](std::string *error) { return TransactionList(IBANCondition(account), error, true); },
        "Transacties IBAN #" + account);
}

void Showweekdaytransactions(const std::string &digit, const std::string &field)
{
    const auto condition = WeekdayCondition(digit, field);
    if (!condition)
        return;
    ShowAnalysis([&](std::string *error) { return TransactionList(*condition, error, true); },
                 "Banktransacties op " + WeekdayName(digit) + " van " + field);
}

void ShowAMNT(const std::string &amount)
{
    // A shown "1.234,50" becomes "1234.50", a form Val can read; the title uses that form too.
    const std::string a = AmountFromDisplay(amount);
    const SqlFragment condition = AmountCondition(platform::Val(a));
    ShowAnalysis([&](std::string *error) { return TransactionList(condition, error, true); },
                 "Boekingen met bedrag: " + a);
}

void ShowGetalfreqentie(int64_t digit, bool /*fromInput*/)
{
    // Mode 8 takes its digit from this global, not from an argument, so it must be set before the
    // analysis starts.
    CAMTMT940::getal = digit;
    ShowAnalysis([](std::string *error) { return DSanalyse(8, {}, error); },
                 "Getalfrequentie begingetal " + platform::IntText(CAMTMT940::getal));
}

} // namespace Fendrix
