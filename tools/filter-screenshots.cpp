// Takes pictures of the main-filter window (with and without its date
// range), the calendar, the smart-filter window on both pages, the value
// chooser, and under a main filter the result windows of a transaction list,
// a smart filter and a pivot (whose titles name the main filter only where it
// made the rows) in each interface language, over a small made-up data set,
// against a fresh temporary home.
//
// Usage: saldivo-filter-screenshots <output folder>
#include "ScreenshotRun.h"
#include "analysis/ADFWindowDetails.h"
#include "filters/DatePickerModule.h"
#include "filters/Filter.h"
#include "filters/WindowDatepick.h"
#include "filters/WindowFilter.h"
#include "filters/WindowFilterSelWaarde.h"
#include "platform/db.h"
#include "shared/DECLenFUNCT.h"
#include "shell/Hoofdscherm.h"
#include "statements/CAMTMT940.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <string>

using screenshots::Save;
using screenshots::Settle;

namespace {

// Fills a new statement database with 60 transactions computed from the loop index alone, so that
// each run gives the same rows. The single transaction covers the rows and the summary in
// Generiek, and must be committed before the main window reads the file.
void makeDataSet()
{
    platform::Database db = screenshots::CreateStatementDatabase();
    db.Begin();
    const char *names[] = {"Jansen BV", "Café de Hoek", "Gemeente Utrecht", "O'Brien", ""};
    const char *accounts[] = {"NL91ABNA0417164300", "NL20INGB0001234567"};
    for (int i = 0; i < 60; ++i) {
        char date[11];
        // The day never passes 28, so the date exists in every month: i = 13 gives 2024-02-14. Ten
        // characters and the terminator fill the buffer exactly.
        std::snprintf(date, sizeof date, "2024-%02d-%02d", i % 12 + 1, i % 28 + 1);
        // The remainders vary the columns independently: i = 25 gives the second account, 925 %
        // 900 + 0.5 = 25.5, DBIT, Jansen BV and EUR. Each fifth row has an empty party name.
        db.Execute("INSERT INTO Transactions (StmtIBAN, BookgDt, Amt, CdtDbtInd, PartyNm, StmtCcy) "
                   "VALUES (?,?,?,?,?,?)",
                   {std::string(accounts[i % 2]), std::string(date), double(i * 37 % 900) + 0.5,
                    std::string(i % 3 ? "DBIT" : "CRDT"), std::string(names[i % 5]),
                    std::string(i % 4 ? "EUR" : "USD")});
    }
    // These values are literals, not computed from the rows: a change to the loop count or the
    // date formula needs a matching change here. The rows run from 2024-01-01 to 2024-12-24,
    // within the stated period.
    db.Execute("INSERT INTO Generiek (veld, info) VALUES ('IBAN', ?), ('StartDate', '2024-01-01'), "
               "('EndDate', '2024-12-28'), ('transactions', '60')",
               {std::string(accounts[0]) + " | " + accounts[1]});
    db.Commit();
}

} // namespace

int main(int argc, char **argv)
{
    screenshots::ScreenshotRun run("saldivo-filter-screenshots");
    if (const int rc = run.Start(argc, argv))
        return rc;
    Hoofdscherm *main = run.Main();
    makeDataSet();
    main->updateFileOpen();
    bool ok = true;
    run.ForEachLanguage([&](const QString &code) {
        DECLenFUNCT::sFilteroptionDATE = "true|2024-02-01|2024-06-30";
        WindowFilter *filter = WindowFilter::Instance();
        filter->show();
        // Save stands before && ok, so a failed picture does not stop the later ones from being
        // taken, yet still makes the exit code 1.
        ok = Save(filter, run.File("main-filter", code)) && ok;
        filter->PBannuleren_Action();
        Settle(50);
        // The date filter off: its fields show disabled.
        DECLenFUNCT::sFilteroptionDATE = "false||";
        // The window is fetched again after the cancel, so nothing here relies on the earlier one
        // still existing.
        filter = WindowFilter::Instance();
        filter->show();
        ok = Save(filter, run.File("main-filter-no-dates", code)) && ok;
        filter->PBannuleren_Action();
        Settle(50);

        DatePickerModule::DPiXtop = main->x() + 100;
        DatePickerModule::DPiYtop = main->y() + 100;
        DatePickerModule::DPdate = platform::Date(2024, 3, 14);
        WindowDatepick *picker = WindowDatepick::Instance();
        picker->show();
        ok = Save(picker, run.File("calendar", code)) && ok;
        picker->close();
        Settle(50);

        CAMTMT940::filterTABLElistindex = 1;
        // The three lists run parallel: entry 0 is PartyNm with two names joined by a bar, entry 1
        // is Amt above 100. The operators stay Dutch in every interface language.
        CAMTMT940::filterVELD = {"PartyNm", "Amt"};
        CAMTMT940::filterOPERATOR = {"gelijk aan", "groter dan"};
        CAMTMT940::filterWAARDE = {"Jansen BV|O'Brien", "100"};
        CAMTMT940::filterDRAAIaan = false;
        Filter *smart = Filter::Instance();
        smart->show();
        smart->POPMveld()->setCurrentText("PartyNm");
        smart->TFfilterwaarde()->setText("Jansen BV|O'Brien");
        // The list must hold at least three fields, because item() returns null for a row that
        // does not exist.
        smart->ListBveldenAAN()->item(2)->setSelected(true);
        smart->PBremoveField_Action();
        ok = Save(smart, run.File("smart-filter", code)) && ok;
        smart->RBdraaitabel()->setChecked(true);
        smart->PMdraaiCOL()->setCurrentText("StmtCcy");
        smart->PMdraaiROW()->setCurrentText("StmtIBAN");
        smart->PMdraaiVALUE()->setCurrentText("Amt");
        ok = Save(smart, run.File("pivot", code)) && ok;
        smart->RBfilter()->setChecked(true);

        // The chooser opens while the smart filter is still showing, and is cancelled before it.
        WindowFilterSelWaarde *chooser = WindowFilterSelWaarde::Instance();
        chooser->show();
        chooser->LBuniekwaarde()->selectRow(2);
        chooser->PBremoveField_Action();
        ok = Save(chooser, run.File("value-chooser", code)) && ok;
        chooser->PBannuleren_Action();
        Settle(50);
        smart->PBannuleren_Action();
        Settle(50);

        // Under a main filter, each started from its menu item: the smart
        // filter is run with its button, each result window taken and closed.
        screenshots::SetMainFilter({"NL91ABNA0417164300"}, "2024-02-01", "2024-06-30");
        QString name;
        bool pivot = false;
        QTimer driver;
        driver.setInterval(50);
        // A triggered menu item returns only after its modal window closes, so this timer, firing
        // inside that window's event loop, has to operate it. It reads name and pivot by reference
        // at each tick, so both must be set before the trigger.
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (auto *f = qobject_cast<Filter *>(w); f && f->isVisible()) {
                if (f->property("run").toBool())
                    return;
                // Marked before the click, since a tick during the running filter would otherwise
                // press the button again. The mark is never cleared, so the second smart filter
                // needs a new Filter object.
                f->setProperty("run", true);
                if (pivot) {
                    f->RBdraaitabel()->setChecked(true);
                    f->PMdraaiCOL()->setCurrentText("StmtCcy");
                    f->PMdraaiROW()->setCurrentText("StmtIBAN");
                    f->PMdraaiVALUE()->setCurrentText("Amt");
                } else {
                    f->RBfilter()->setChecked(true);
                }
                f->PBuitvoeren()->click();
            } else if (auto *d = qobject_cast<ADFWindowDetails *>(w); d && d->isVisible()) {
                ok = Save(d, run.File(name, code)) && ok;
                d->PBok()->click();
            }
        });
        driver.start();
        name = "titled-list";
        main->MItoonTransactiesDetails()->trigger();
        // Ten rows have the main filter's account and a date in its period (i = 2, 4, 14, 16 up to
        // 52); the five with i % 4 == 2 are in EUR.
        CAMTMT940::filterVELD = {"StmtCcy"};
        CAMTMT940::filterOPERATOR = {"gelijk aan"};
        CAMTMT940::filterWAARDE = {"EUR"};
        name = "titled-smart-filter";
        pivot = false;
        main->MIsmartfilter()->trigger();
        name = "titled-pivot";
        pivot = true;
        main->MIsmartfilter()->trigger();
        driver.stop();
        // Cleared so that the next language starts its first pictures without a main filter.
        screenshots::SetMainFilter({});
    });
    return ok ? 0 : 1;
}
