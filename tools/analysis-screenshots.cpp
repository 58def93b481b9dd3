// Takes pictures of the result window (with and without the Benford text,
// the bank file information, a list under a main filter), the input dialog
// and the status window in each interface language, over a small made-up
// data set, against a fresh temporary home.
//
// Usage: saldivo-analysis-screenshots <output folder>
#include "ScreenshotRun.h"
#include "analysis/ADFWindowDetails.h"
#include "analysis/ADFtextInputWindow.h"
#include "analysis/Fendrix.h"
#include "analysis/WindowSTATUSgeneral.h"
#include "platform/db.h"
#include "shared/DECLenFUNCT.h"
#include "shell/Hoofdscherm.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

using screenshots::Save;
using screenshots::Settle;

namespace {

// Needs the temporary home that Start sets up. Every row is computed from its index alone, so each
// run gives the same rows and comparable pictures.
void makeDataSet()
{
    platform::Database db = screenshots::CreateStatementDatabase();
    // One transaction holds all the inserts, which spares a commit for each of the 400 rows.
    db.Begin();
    const char *names[] = {"Jansen BV", "Café de Hoek", "Gemeente Utrecht", "Albert Heijn",
                           "Energie Direct"};
    for (int i = 0; i < 400; ++i) {
        // Spreads the amounts between 1.00 and 2500.99 without a random source: row 0 gets 1.00,
        // row 1 gets 80.19 and row 32, past the first wrap, gets 35.08.
        const double amount = double((i * 7919) % 250000) / 100.0 + 1;
        char date[11];
        // Days stop at 28, so each month, February too, gets valid dates; row 27 becomes
        // 2024-04-28. Ten characters and the terminator fill the buffer exactly.
        std::snprintf(date, sizeof date, "2024-%02d-%02d", i % 12 + 1, i % 28 + 1);
        // Every third row, from row 0 on, is a credit. Name and PartyIBAN both follow i % 5, so a
        // party keeps the same account number in all its rows.
        db.Execute("INSERT INTO Transactions (StmtIBAN, BookgDt, ValDt, Amt, CdtDbtInd, Ustrd, "
                   "PartyNm, PartyIBAN, "
                   "AddtlNtryInf) VALUES (?,?,?,?,?,?,?,?,?)",
                   {std::string("NL91ABNA0417164300"), std::string(date), std::string(date), amount,
                    std::string(i % 3 ? "DBIT" : "CRDT"), "Factuur " + std::to_string(1000 + i),
                    std::string(names[i % 5]), "NL20INGB000" + std::to_string(1234560 + i % 5),
                    std::string("Overboeking")});
    }
    // The summary an import of two files would have stored.
    const std::pair<const char *, const char *> facts[] = {{"IBAN", "NL91ABNA0417164300"},
                                                           {"transactions", "400"},
                                                           {"transactionsCdt", "134"},
                                                           {"transactionsDbt", "266"},
                                                           {"TOTamtCdt", "166789.07"},
                                                           {"TOTamtDbt", "331402.55"},
                                                           {"StartDate", "2024-01-01"},
                                                           {"EndDate", "2024-12-28"},
                                                           {"FileCount", "2"},
                                                           {"FILE000", "ABN-2024-H1.xml|CAMT|200"},
                                                           {"FILE001", "ABN-2024-H2.xml|CAMT|200"}};
    // The counts and dates have to agree with the rows above: multiples of 3 below 400 make 134
    // credits and leave 266 debits, row 0 has the first date and row 83 is the first with
    // 2024-12-28. Change both together.
    for (const auto &[key, value] : facts)
        db.Execute("INSERT INTO Generiek (veld, info) VALUES (?, ?)",
                   {std::string(key), std::string(value)});
    db.Commit();
}

} // namespace

int main(int argc, char **argv)
{
    screenshots::ScreenshotRun run("saldivo-analysis-screenshots");
    // Main() is null until Start has built the window, so nothing may use it before this check.
    if (const int rc = run.Start(argc, argv))
        return rc;
    Hoofdscherm *main = run.Main();
    makeDataSet();
    main->updateFileOpen();
    auto counting = [](int64_t total, int count) {
        // The task runs after counting has returned, so it holds copies of both numbers.
        return [total, count](WindowSTATUSgeneral &w) {
            w.BeginCount(total);
            for (int i = 0; i < count; ++i)
                w.CountOne();
            // The task stays alive after its last step, so the picture shows a count standing
            // still at a known number instead of a finished task.
            while (!w.StopRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        };
    };
    // The first argument is the number that status() later puts in iTaskprogressBar. Task 1 stands
    // at 800 of 2000, which is 40 percent; task 3 has no total to measure against.
    WindowSTATUSgeneral::SetTask(1, counting(2000, 800));
    WindowSTATUSgeneral::SetTask(3, counting(WindowSTATUSgeneral::kUnknownTotal, 123456));
    bool ok = true;
    run.ForEachLanguage([&](const QString &code) {
        auto result = [&](DatasetRef ds, int text, const QString &name) {
            // The window gets its data, instruction and title through these shared fields, so they
            // are filled before it is constructed. Tekst is called inside the language loop to
            // give the title in the current language.
            DECLenFUNCT::Dshare = std::move(ds);
            DECLenFUNCT::sInstruct = "1";
            DECLenFUNCT::sWindowName = DECLenFUNCT::Tekst(text);
            auto w = std::make_unique<ADFWindowDetails>(main);
            w->show();
            // Save stands first in the expression, so one failed picture does not skip the later
            // ones but still makes the exit code 1.
            ok = Save(w.get(), run.File(name, code)) && ok;
        };
        result(Fendrix::DSbenfordLaw(false, false), 55, "result-benford");
        result(Fendrix::TransactionList(), 52, "result-list");
        {
            DECLenFUNCT::Dshare = Fendrix::InfoDataset();
            DECLenFUNCT::sInstruct = "1";
            DECLenFUNCT::sWindowName = "Info bankbestand(en)";
            auto w = std::make_unique<ADFWindowDetails>(main);
            w->show();
            ok = Save(w.get(), run.File("result-info", code)) && ok;
        }
        // The list is built anew after the filter is set. The filter is cleared afterwards,
        // because the next language starts with unfiltered pictures.
        screenshots::SetMainFilter({}, "2024-03-01", "2024-06-30");
        result(Fendrix::TransactionList(), 52, "result-list-filtered");
        screenshots::SetMainFilter({});
        main->updateFileOpen();

        DECLenFUNCT::sSHARE = "Geef filter voor veld PartyNm:";
        DECLenFUNCT::sVALUE = "Jansen BV";
        ADFtextInputWindow *input = ADFtextInputWindow::Instance();
        input->show();
        ok = Save(input, run.File("input", code)) && ok;
        input->close();

        auto status = [&](int64_t task, const QString &name) {
            DECLenFUNCT::iTaskprogressBar = task;
            WindowSTATUSgeneral *w = WindowSTATUSgeneral::Instance();
            w->show();
            // Gives the task time to reach its final count before Save adds its own short wait.
            Settle(700);
            ok = Save(w, run.File(name, code)) && ok;
            w->PushButton1_Action();
            Settle(100);
        };
        status(1, "status");
        // Reading a chart's rows, whose number comes at the end: the count alone.
        status(3, "status-reading");
    });
    return ok ? 0 : 1;
}
