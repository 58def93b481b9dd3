// An import that replaces the data set keeps the main filter to the accounts
// the new set holds: the filter in force, the filter window's ticks, the main
// window's filter line and the transaction list agree, for a set with other
// accounts, one that shares some, one whose every account the filter held,
// and the same set again; the date part stays. Imports and the filter are
// started from the main window's Open and filter buttons.
#include "shell/MainWindowFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <fstream>
#include <map>

#include "analysis/ADFWindowDetails.h"
#include "analysis/Fendrix.h"
#include "analysis/ModalDriver.h"
#include "bankjob/StatusBANK.h"
#include "filters/DatepickField.h"
#include "filters/WindowFilter.h"
#include "platform/text.h"
#include "statements/CAMTMT940.h"
#include "support/Wait.h"

namespace fs = std::filesystem;
using analysistest::WhenModal;

namespace {

// Account letter -> IBAN; account n has n entries, all booked in March 2024.
const std::map<char, std::string> kIban = {
    {'A', "NL11TEST0000000011"}, {'B', "NL22TEST0000000022"}, {'C', "NL33TEST0000000033"},
    {'D', "NL44TEST0000000044"}, {'E', "NL55TEST0000000055"}, {'F', "NL66TEST0000000066"}};
int entriesOf(char account)
{
    return account - 'A' + 1;
}

// One MT940 statement per account, each entry 1,00 credit.
std::string mt940(const std::string &accounts)
{
    std::string out;
    for (char a : accounts) {
        const int n = entriesOf(a);
        out += ":20:REF" + std::string(1, a) + "\r\n:25:" + kIban.at(a) + "\r\n:28C:1\r\n" +
               ":60F:C240229EUR100,00\r\n";
        for (int i = 1; i <= n; ++i)
            out += ":61:2403" + std::string(i < 10 ? "0" : "") + std::to_string(i) +
                   "C1,00NTRFNONREF\r\n:86:Boeking " + std::to_string(i) + "\r\n";
        out += ":62F:C2403" + std::string(n < 10 ? "0" : "") + std::to_string(n) + "EUR" +
               std::to_string(100 + n) + ",00\r\n";
    }
    return out;
}

int rowsOf(const std::string &accounts)
{
    int n = 0;
    for (char a : accounts)
        n += entriesOf(a);
    return n;
}

class ReloadFilter : public MainWindowFixture
{
  protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        StatusBANK::SetTimings(5, 5, 5);
    }
    void TearDown() override
    {
        StatusBANK::ResetTimings();
        CAMTMT940::ResetToInitialValues();
        MainWindowFixture::TearDown();
    }

    // Imports a file of these accounts' statements through the Open button.
    void load(Hoofdscherm *w, const std::string &accounts)
    {
        const fs::path file = testsupport::home() / ("set-" + accounts + ".sta");
        std::ofstream(file, std::ios::binary) << mt940(accounts);
        shown().openAnswers = {{file}};
        w->PBopen()->click();
        Fendrix::WaitForPreparedList();
        ASSERT_EQ(DECLenFUNCT::sFILTERoptionsIBAN.size(), accounts.size());
    }

    // The filter button: the accounts of keep ticked, the others not, and
    // the date range when given.
    static void filterOn(Hoofdscherm *w, const std::string &keep, bool dates)
    {
        WhenModal<WindowFilter>([&](WindowFilter *f) {
            for (int row = 0; row < f->LBiban()->rowCount(); ++row) {
                const std::string account =
                    platform::Trim(f->LBiban()->item(row, 1)->text().toStdString());
                bool wanted = false;
                for (char k : keep)
                    wanted = wanted || kIban.at(k) == account;
                if ((f->LBiban()->item(row, 0)->checkState() == Qt::Checked) != wanted)
                    f->LBiban_CellClick(row, 0);
            }
            f->CBdatum()->setChecked(dates);
            f->DatepickFieldStart()->sDatum = "2024-03-02";
            f->DatepickFieldEind()->sDatum = "2024-03-31";
            f->PBok()->click();
        });
        w->BevelBfilter()->click();
    }

    // The ticks the filter window opens with, as the accounts' letters.
    static std::string ticksShown(Hoofdscherm *w)
    {
        std::string ticked = "<no window>";
        WhenModal<WindowFilter>([&ticked](WindowFilter *f) {
            ticked.clear();
            for (int row = 0; row < f->LBiban()->rowCount(); ++row) {
                if (f->LBiban()->item(row, 0)->checkState() != Qt::Checked)
                    continue;
                const std::string account =
                    platform::Trim(f->LBiban()->item(row, 1)->text().toStdString());
                for (const auto &[letter, iban] : kIban)
                    if (iban == account)
                        ticked += letter;
            }
            f->PBannuleren()->click();
        });
        w->BevelBfilter()->click();
        return ticked;
    }

    // The rows of the transaction list the analysis menu shows.
    static int64_t listedRows(Hoofdscherm *w)
    {
        int64_t rows = -1;
        QPointer<QTimer> watcher = WhenModal<ADFWindowDetails>([&rows](ADFWindowDetails *d) {
            rows = d->DataSetAdd ? d->DataSetAdd->rowcount : -1;
            d->PBok()->click();
        });
        w->MItoonTransactiesDetails()->trigger();
        testsupport::PumpEvents(20);
        delete watcher.data();
        return rows;
    }
};

TEST_F(ReloadFilter, TheFilterKeepsToTheAccountsOfTheSetNowLoaded)
{
    const std::string kDates = "(BookgDt BETWEEN '2024-03-02' AND '2024-03-31')";
    struct Case
    {
        const char *name;
        std::string next; // the accounts of the set loaded after the first
        bool dates;
        std::string filter, ticks, line;
        int64_t rows;
    };
    // The first set holds A, B and C; the filter keeps A and B.
    const Case cases[] = {
        {"other accounts", "EF", false, "|", "EF", "", rowsOf("EF")},
        {"other accounts, a date range", "EF", true, "|" + kDates, "EF",
         "Filter: 2024-03-02 t/m 2024-03-31 \u00b7 alle rekeningen", rowsOf("EF") - 2},
        {"one account shared", "BCD", false, "StmtIBAN IN ('" + kIban.at('B') + "')|", "B",
         "Filter: alle datums \u00b7 1 van 3 rekeningen (" + kIban.at('B') + ")", rowsOf("B")},
        {"one account shared, a date range", "BCD", true,
         "StmtIBAN IN ('" + kIban.at('B') + "')|" + kDates, "B",
         "Filter: 2024-03-02 t/m 2024-03-31 \u00b7 1 van 3 rekeningen (" + kIban.at('B') + ")",
         rowsOf("B") - 1},
        {"every account in the filter", "BA", false, "|", "BA", "", rowsOf("AB")},
        {"the same set again", "ABC", false,
         "StmtIBAN IN ('" + kIban.at('A') + "','" + kIban.at('B') + "')|", "AB",
         "Filter: alle datums \u00b7 2 van 3 rekeningen (" + kIban.at('A') + ", " + kIban.at('B') +
             ")",
         rowsOf("AB")},
    };
    Hoofdscherm *w = start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load(w, "ABC");
        filterOn(w, "AB", c.dates);
        ASSERT_EQ(listedRows(w), rowsOf("AB") - (c.dates ? 2 : 0));
        load(w, c.next);
        EXPECT_EQ(DECLenFUNCT::sMainFilter, c.filter);
        EXPECT_EQ(ticksShown(w), c.ticks);
        EXPECT_EQ(w->LBfilteractief()->text().toStdString(), c.line);
        EXPECT_EQ(listedRows(w), c.rows);
        // OK in the window as it opens keeps the filter in force.
        filterOn(w, c.ticks, c.dates);
        EXPECT_EQ(DECLenFUNCT::sMainFilter, c.filter);
    }
}

} // namespace
