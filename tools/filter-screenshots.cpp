// Takes pictures of the main-filter window, the calendar, the smart-filter
// window on both pages and the value chooser in each interface language,
// over a small made-up data set, against a fresh temporary home.
//
// Usage: saldivo-filter-screenshots <output folder>
#include "filters/DatePickerModule.h"
#include "filters/Filter.h"
#include "filters/WindowDatepick.h"
#include "filters/WindowFilter.h"
#include "filters/WindowFilterSelWaarde.h"
#include "platform/db.h"
#include "shared/DECLenFUNCT.h"
#include "shell/App.h"
#include "shell/Hoofdscherm.h"
#include "statements/CAMTMT940.h"
#include "statements/StatementSchema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool save(QWidget *w, const QString &file)
{
    settle(150);
    if (!w->grab().save(file, "PNG")) {
        std::fprintf(stderr, "%s: cannot be written\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

void makeDataSet()
{
    platform::Database db(CAMTMT940::StatementDatabaseFile().Path());
    db.CreateDatabaseFile();
    db.Execute(StatementSchema::kCreateGeneriek);
    db.Execute(StatementSchema::CreateBalansen());
    db.Execute(StatementSchema::CreateTransactions());
    db.Begin();
    const char *names[] = {"Jansen BV", "Café de Hoek", "Gemeente Utrecht", "O'Brien", ""};
    const char *accounts[] = {"NL91ABNA0417164300", "NL20INGB0001234567"};
    for (int i = 0; i < 60; ++i) {
        char date[11];
        std::snprintf(date, sizeof date, "2024-%02d-%02d", i % 12 + 1, i % 28 + 1);
        db.Execute("INSERT INTO Transactions (StmtIBAN, BookgDt, Amt, CdtDbtInd, PartyNm, StmtCcy) "
                   "VALUES (?,?,?,?,?,?)",
                   {std::string(accounts[i % 2]), std::string(date), double(i * 37 % 900) + 0.5,
                    std::string(i % 3 ? "DBIT" : "CRDT"), std::string(names[i % 5]),
                    std::string(i % 4 ? "EUR" : "USD")});
    }
    db.Execute("INSERT INTO Generiek (veld, info) VALUES ('IBAN', ?), ('StartDate', '2024-01-01'), "
               "('EndDate', '2024-12-28'), ('transactions', '60')",
               {std::string(accounts[0]) + " | " + accounts[1]});
    db.Commit();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: saldivo-filter-screenshots <output folder>\n");
        return 2;
    }
    char home[] = "/tmp/saldivo-filter-screenshots-XXXXXX";
    if (!mkdtemp(home))
        return 1;
    setenv("HOME", home, 1);
    setenv("XDG_DATA_HOME", (std::string(home) + "/.local/share").c_str(), 1);

    App app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    Hoofdscherm *main = Hoofdscherm::Instance();
    main->show();
    settle(300);
    makeDataSet();
    main->updateFileOpen();
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        const QString code = QString::fromStdString(DECLenFUNCT::sTaal).toLower();

        DECLenFUNCT::sFilteroptionDATE = "true|2024-02-01|2024-06-30";
        WindowFilter *filter = WindowFilter::Instance();
        filter->show();
        ok = save(filter, out + "/main-filter-" + code + ".png") && ok;
        filter->PBannuleren_Action();
        settle(50);

        DatePickerModule::DPiXtop = main->x() + 100;
        DatePickerModule::DPiYtop = main->y() + 100;
        DatePickerModule::DPdate = platform::Date(2024, 3, 14);
        WindowDatepick *picker = WindowDatepick::Instance();
        picker->show();
        ok = save(picker, out + "/calendar-" + code + ".png") && ok;
        picker->close();
        settle(50);

        CAMTMT940::filterTABLElistindex = 1;
        CAMTMT940::filterVELD = {"PartyNm", "Amt"};
        CAMTMT940::filterOPERATOR = {"gelijk aan", "groter dan"};
        CAMTMT940::filterWAARDE = {"Jansen BV|O'Brien", "100"};
        CAMTMT940::filterDRAAIaan = false;
        Filter *smart = Filter::Instance();
        smart->show();
        smart->POPMveld()->setCurrentText("PartyNm");
        smart->TFfilterwaarde()->setText("Jansen BV|O'Brien");
        smart->ListBveldenAAN()->item(2)->setSelected(true);
        smart->PBremoveField_Action();
        ok = save(smart, out + "/smart-filter-" + code + ".png") && ok;
        smart->RBdraaitabel()->setChecked(true);
        smart->PMdraaiCOL()->setCurrentText("StmtCcy");
        smart->PMdraaiROW()->setCurrentText("StmtIBAN");
        smart->PMdraaiVALUE()->setCurrentText("Amt");
        ok = save(smart, out + "/pivot-" + code + ".png") && ok;
        smart->RBfilter()->setChecked(true);

        WindowFilterSelWaarde *chooser = WindowFilterSelWaarde::Instance();
        chooser->show();
        chooser->LBuniekwaarde()->selectRow(2);
        chooser->PBremoveField_Action();
        ok = save(chooser, out + "/value-chooser-" + code + ".png") && ok;
        chooser->PBannuleren_Action();
        settle(50);
        smart->PBannuleren_Action();
        settle(50);

        main->BBtaal()->click();
        settle(300);
    }
    delete main;
    QDir(home).removeRecursively();
    return ok ? 0 : 1;
}
