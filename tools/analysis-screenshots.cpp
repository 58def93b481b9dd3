// Takes pictures of the result window (with and without the Benford text),
// the input dialog and the status window in each interface language, over a
// small made-up data set, against a fresh temporary home.
//
// Usage: saldivo-analysis-screenshots <output folder>
#include "analysis/ADFWindowDetails.h"
#include "analysis/ADFtextInputWindow.h"
#include "analysis/Fendrix.h"
#include "analysis/WindowSTATUSgeneral.h"
#include "platform/db.h"
#include "shared/DECLenFUNCT.h"
#include "shell/App.h"
#include "shell/Hoofdscherm.h"
#include "statements/CAMTMT940.h"
#include "statements/StatementSchema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QToolButton>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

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
    const char *names[] = {"Jansen BV", "Café de Hoek", "Gemeente Utrecht", "Albert Heijn",
                           "Energie Direct"};
    for (int i = 0; i < 400; ++i) {
        const double amount = double((i * 7919) % 250000) / 100.0 + 1;
        char date[11];
        std::snprintf(date, sizeof date, "2024-%02d-%02d", i % 12 + 1, i % 28 + 1);
        db.Execute("INSERT INTO Transactions (StmtIBAN, BookgDt, ValDt, Amt, CdtDbtInd, Ustrd, "
                   "PartyNm, PartyIBAN, "
                   "AddtlNtryInf) VALUES (?,?,?,?,?,?,?,?,?)",
                   {std::string("NL91ABNA0417164300"), std::string(date), std::string(date), amount,
                    std::string(i % 3 ? "DBIT" : "CRDT"), "Factuur " + std::to_string(1000 + i),
                    std::string(names[i % 5]), "NL20INGB000" + std::to_string(1234560 + i % 5),
                    std::string("Overboeking")});
    }
    db.Commit();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: saldivo-analysis-screenshots <output folder>\n");
        return 2;
    }
    char home[] = "/tmp/saldivo-analysis-screenshots-XXXXXX";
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
    WindowSTATUSgeneral::SetTask(1, [](WindowSTATUSgeneral &w) {
        w.BeginCount(2000);
        for (int i = 0; i < 800; ++i)
            w.CountOne();
        while (!w.StopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        const QString code = QString::fromStdString(DECLenFUNCT::sTaal).toLower();
        auto result = [&](DatasetRef ds, int text, const QString &name) {
            DECLenFUNCT::Dshare = std::move(ds);
            DECLenFUNCT::sInstruct = "1";
            DECLenFUNCT::sWindowName = DECLenFUNCT::Tekst(text);
            auto w = std::make_unique<ADFWindowDetails>(main);
            w->show();
            ok = save(w.get(), out + "/" + name + "-" + code + ".png") && ok;
        };
        result(Fendrix::DSbenfordLaw(false, false), 55, "result-benford");
        result(Fendrix::DSanalyse(1), 52, "result-list");

        DECLenFUNCT::sSHARE = "Geef filter voor veld PartyNm:";
        DECLenFUNCT::sVALUE = "Jansen BV";
        ADFtextInputWindow *input = ADFtextInputWindow::Instance();
        input->show();
        ok = save(input, out + "/input-" + code + ".png") && ok;
        input->close();

        DECLenFUNCT::iTaskprogressBar = 1;
        WindowSTATUSgeneral *status = WindowSTATUSgeneral::Instance();
        status->show();
        settle(700);
        ok = save(status, out + "/status-" + code + ".png") && ok;
        status->PushButton1_Action();
        settle(100);

        main->BBtaal()->click();
        settle(300);
    }
    delete main;
    QDir(home).removeRecursively();
    return ok ? 0 : 1;
}
