// Takes pictures of the chart window with its two report charts (the daily
// balance with the mouse over it, the credits and debits per month with and
// without value labels) in each interface language, over a small made-up
// data set of two accounts with opening balances, against a fresh home; and
// of the daily balance over a data set of seventeen years.
//
// Usage: saldivo-report-screenshots <output folder>
#include "ScreenshotRun.h"
#include "platform/db.h"
#include "reports/BANKWindowGraphic.h"
#include "reports/RapportBijAF.h"
#include "reports/RapportSaldoVerloop.h"
#include "reports/ReportChartView.h"
#include "shared/DECLenFUNCT.h"
#include "shell/Hoofdscherm.h"
#include "statements/CAMTMT940.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using screenshots::Settle;

// The window as shown; a credits chart still growing in is drawn as it ends.
bool save(BANKWindowGraphic *w, const QString &file)
{
    Settle(200);
    QPixmap shot = w->grab();
    if (w->Rapport01) {
        ReportChartView *chart = w->Rapport01->ChartView1();
        QElapsedTimer t;
        t.start();
        while (chart->AnimationRunning() && t.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        shot = w->grab();
        if (chart->AnimationRunning()) {
            const auto picture = chart->ExportAsPicture();
            QImage image(int(picture->Width()), int(picture->Height()), QImage::Format_ARGB32);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    image.setPixel(x, y, picture->Pixel(x, y));
            QPainter p(&shot);
            p.drawImage(chart->mapTo(w, QPoint(0, 0)), image);
        }
    }
    shot = screenshots::Titled(w, shot);
    if (!shot.save(file, "PNG")) {
        std::fprintf(stderr, "%s: cannot be written\n", qPrintable(file));
        return false;
    }
    std::printf("%s  [%s]\n", qPrintable(file), qPrintable(w->windowTitle()));
    return true;
}

void makeDataSet()
{
    platform::Database db = screenshots::CreateStatementDatabase();
    db.Begin();
    const char *accounts[] = {"NL91ABNA0417164300", "NL20INGB0001234567"};
    const double openings[] = {2450.75, 12800.0};
    for (int a = 0; a < 2; ++a)
        db.Execute("INSERT INTO Balansen (StmtIBAN, StmtElctrncSeqNb, Tp, Amt, CdtDbtInd, Dt) "
                   "VALUES (?, '1', 'PRCD', ?, 'CRDT', '2024-01-01')",
                   {std::string(accounts[a]), openings[a]});
    struct Booking
    {
        int day;
        double amount;
        const char *indicator;
        const char *party;
    };
    const Booking month[] = {{1, 1150.0, "DBIT", "Woonstichting De Linde"},
                             {3, 84.35, "DBIT", "Albert Heijn"},
                             {10, 62.10, "DBIT", "Energie Direct"},
                             {17, 121.80, "DBIT", "Jumbo"},
                             {24, 3215.45, "CRDT", "Jansen BV"},
                             {26, 45.99, "DBIT", "Caf\xC3\xA9 de Hoek"}};
    for (int m = 1; m <= 12; ++m)
        for (const Booking &b : month) {
            char date[11];
            std::snprintf(date, sizeof date, "2024-%02d-%02d", m, b.day);
            const double amount = b.amount * (1 + (m % 5) * 0.07);
            db.Execute("INSERT INTO Transactions (StmtIBAN, StmtElctrncSeqNb, BookgDt, Amt, "
                       "CdtDbtInd, Details, PartyNm) VALUES (?, '1', ?, ?, ?, 'false', ?)",
                       {std::string(accounts[m % 3 == 0 ? 1 : 0]), std::string(date), amount,
                        std::string(b.indicator), std::string(b.party)});
        }
    db.Execute("INSERT INTO Generiek (veld, info) VALUES ('IBAN', ?), ('StartDate', '2024-01-01'), "
               "('EndDate', '2024-12-31'), ('transactions', '72')",
               {std::string(accounts[0]) + " | " + accounts[1]});
    db.Commit();
}

// One account over seventeen years, a credit and a debit each month: the
// balance chart of thousands of days.
void makeYearsDataSet()
{
    CAMTMT940::StatementDatabaseFile().Delete();
    platform::Database db = screenshots::CreateStatementDatabase();
    db.Begin();
    const std::string account = "NL91ABNA0417164300";
    db.Execute("INSERT INTO Balansen (StmtIBAN, StmtElctrncSeqNb, Tp, Amt, CdtDbtInd, Dt) "
               "VALUES (?, '1', 'PRCD', 1500.0, 'CRDT', '2007-01-01')",
               {account});
    int rows = 0;
    for (int year = 2007; year <= 2024; ++year)
        for (int month = 1; month <= 12; ++month) {
            char salary[11], rent[11];
            std::snprintf(salary, sizeof salary, "%04d-%02d-24", year, month);
            std::snprintf(rent, sizeof rent, "%04d-%02d-01", year, month);
            const double growth = 1 + (year - 2007) * 0.03;
            db.Execute("INSERT INTO Transactions (StmtIBAN, StmtElctrncSeqNb, BookgDt, Amt, "
                       "CdtDbtInd, Details, PartyNm) VALUES (?, '1', ?, ?, 'CRDT', 'false', "
                       "'Jansen BV')",
                       {account, std::string(salary), 2400.0 * growth});
            db.Execute("INSERT INTO Transactions (StmtIBAN, StmtElctrncSeqNb, BookgDt, Amt, "
                       "CdtDbtInd, Details, PartyNm) VALUES (?, '1', ?, ?, 'DBIT', 'false', "
                       "'Woonstichting De Linde')",
                       {account, std::string(rent), 2150.0 * growth + (month % 4) * 90.0});
            rows += 2;
        }
    db.Execute("INSERT INTO Generiek (veld, info) VALUES ('IBAN', ?), ('StartDate', '2007-01-01'), "
               "('EndDate', '2024-12-31'), ('transactions', ?)",
               {account, std::to_string(rows)});
    db.Commit();
}

} // namespace

int main(int argc, char **argv)
{
    screenshots::ScreenshotRun run("saldivo-report-screenshots");
    if (const int rc = run.Start(argc, argv))
        return rc;
    Hoofdscherm *main = run.Main();
    makeDataSet();
    main->updateFileOpen();
    bool ok = true;
    run.ForEachLanguage([&](const QString &code) {
        auto open = [&](const char *mode, int text) {
            DECLenFUNCT::sInstruct = mode;
            DECLenFUNCT::sWindowName = DECLenFUNCT::Tekst(text);
            // Every picture at the base size, not at the one remembered last.
            DECLenFUNCT::SetALGEMEEN("WDETwidth", "");
            DECLenFUNCT::SetALGEMEEN("WDETheight", "");
            auto w = std::make_unique<BANKWindowGraphic>(main);
            w->show();
            return w;
        };
        {
            auto w = open("1", 58);
            // The mouse two thirds across the chart: the nearest day's balance.
            ReportChartView *chart = w->Rapport03->ChartView1();
            Settle(200);
            const QPointF at(chart->width() * 2 / 3, chart->height() / 2);
            QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(chart, &move);
            ok = save(w.get(), run.File("chart-balance", code)) && ok;
        }
        {
            // Under a main filter of one account and a date range: the title says so.
            screenshots::SetMainFilter({"NL20INGB0001234567"}, "2024-03-01", "2024-09-30");
            auto w = open("1", 58);
            ok = save(w.get(), run.File("chart-balance-filtered", code)) && ok;
            screenshots::SetMainFilter({});
            main->updateFileOpen();
        }
        {
            auto w = open("3", 59);
            ok = save(w.get(), run.File("chart-credits", code)) && ok;
            w->Rapport01->Chk_DataLabel()->setChecked(true);
            // At the base size the labels of a month stand apart or make room.
            ok = save(w.get(), run.File("chart-credits-labels-base", code)) && ok;
            w->resize(1100, 560);
            ok = save(w.get(), run.File("chart-credits-labels", code)) && ok;
        }
    });
    // The balance over seventeen years: its day labels stand apart.
    makeYearsDataSet();
    main->updateFileOpen();
    run.ForEachLanguage([&](const QString &code) {
        DECLenFUNCT::sInstruct = "1";
        DECLenFUNCT::sWindowName = DECLenFUNCT::Tekst(58);
        DECLenFUNCT::SetALGEMEEN("WDETwidth", "");
        DECLenFUNCT::SetALGEMEEN("WDETheight", "");
        auto w = std::make_unique<BANKWindowGraphic>(main);
        w->show();
        ok = save(w.get(), run.File("chart-balance-years", code)) && ok;
    });
    return ok ? 0 : 1;
}
