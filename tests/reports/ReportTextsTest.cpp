// The report charts' own texts come from the built language table in each of
// its four languages: the balance chart's hover line, the failure message
// of a fill and the save dialog's title.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>

#include <memory>
#include <string>

#include "chart/ChartDataPoint.h"
#include "platform/files.h"
#include "reports/BANKWindowGraphic.h"
#include "reports/RapportSaldoVerloop.h"
#include "reports/ReportChartView.h"
#include "reports/ReportFixture.h"
#include "shared/LanguageTexts.h"

using namespace reportstest;

namespace {

class ReportTextsTest : public ReportTest
{
};

TEST_F(ReportTextsTest, TheHoverLineMessagesAndSaveTitleReadInEachLanguage)
{
    struct Case
    {
        const char *code;
        std::string hover; // the hover line before the amount
        std::string failed, saveTitle;
    };
    const Case cases[] = {
        {"NL", "Saldo op 2023-01-04 is : ", "Fout opgetreden.", "Opslaan als PNG afbeelding"},
        {"EN", "Balance on 2023-01-04 is: ", "An error occurred.", "Save as PNG picture"},
        {"DE", "Saldo am 2023-01-04 beträgt: ", "Ein Fehler ist aufgetreten.",
         "Als PNG-Bild speichern"},
        {"FR", "Solde au 2023-01-04 est de : ", "Une erreur s'est produite.",
         "Enregistrer comme image PNG"},
    };
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(useLanguage(c.code)) << "Language.db not found";
        {
            testsupport::StatementDbBuilder db(dataFile());
            write(db, {{kA, "1", "2023-01-04", 123450, "DBIT"}}, {{kA, "1", "2023-01-03", 0}});
        }
        DECLenFUNCT::sMainFilter = filterText({kA});
        DECLenFUNCT::sStartDATE = "2023-01-03";
        DECLenFUNCT::sEndDATE = "2023-01-05";
        auto panel = std::make_unique<RapportSaldoVerloop>();
        panel->Open();
        const auto serie = panel->ChartView1()->Series.at(0);
        panel->ChartView1_ClosestDataPointChanged(
            std::make_shared<ChartDataPoint>(serie, 2, "2023-01-04", -1234.5f));
        EXPECT_EQ(panel->LBwaarde()->text().toStdString(), c.hover + "-1,234.50");

        // A booking date that is no date fails the fill.
        {
            testsupport::StatementDbBuilder db(dataFile());
            write(db, {{kA, "1", "morgen", 100, "CRDT"}});
        }
        shown_.messages.clear();
        auto failing = std::make_unique<RapportSaldoVerloop>();
        failing->Open();
        ASSERT_EQ(shown_.messages.size(), 1u);
        EXPECT_EQ(shown_.messages[0].text, c.failed);

        // The save dialog of the chart window, cancelled.
        DECLenFUNCT::sInstruct = "1";
        DECLenFUNCT::sWindowName = DECLenFUNCT::Tekst(58);
        shown_.saveTitles.clear();
        BANKWindowGraphic w;
        shown_.saveAnswers.push_back(std::nullopt);
        w.PBopslaanPNG_Action();
        ASSERT_FALSE(shown_.saveTitles.empty());
        EXPECT_EQ(shown_.saveTitles.back(), c.saveTitle);
    }
}

} // namespace
