#pragma once
// Fixture statement databases of the report chart tests: transactions and
// opening balances written from amounts in whole cents (all exact in binary,
// such as 100.25), so a chart value can be checked against the test's own sum.
#include <gtest/gtest.h>

#include <QLocale>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bankjob/CAMTMT940class.h"
#include "chart/ChartSerie.h"
#include "platform/ChartValue.h"
#include "platform/files.h"
#include "shared/DECLenFUNCT.h"
#include "shared/LanguageTexts.h"
#include "statements/CAMTMT940.h"
#include "support/DataFolder.h"
#include "support/ScriptedDialogs.h"
#include "support/StatementDbBuilder.h"

namespace reportstest {

inline const std::string kA = "NL01BANK0000000001";
inline const std::string kB = "NL02BANK0000000002";
inline const std::string kC = "NL03BANK0000000003"; // has no rows in most fixtures
inline const std::string kQuoted = "IE29AIBK'9311";

// One booked row: the amount in cents, and the detail amount of a detail row.
struct Tx
{
    std::string account;
    std::string sequence;
    std::string date;
    int64_t cents;
    std::string indicator = "CRDT";
    bool detail = false;
    int64_t detailCents = 0;
};

// An opening balance ("PRCD") of a statement.
struct Opening
{
    std::string account;
    std::string sequence;
    std::string date;
    int64_t cents; // negative for a debit balance
};

// "100.25" for 10025, "-0.50" for -50.
inline std::string money(int64_t cents)
{
    const int64_t a = cents < 0 ? -cents : cents;
    std::string frac = std::to_string(a % 100);
    if (frac.size() < 2)
        frac = "0" + frac;
    return (cents < 0 ? "-" : "") + std::to_string(a / 100) + "." + frac;
}

// The signed amount of a row in cents: the detail amount of a detail row,
// positive for a credit only.
inline int64_t signedCents(const Tx &t)
{
    const int64_t c = t.detail ? t.detailCents : t.cents;
    return t.indicator == "CRDT" ? c : -c;
}

inline void write(testsupport::StatementDbBuilder &db, const std::vector<Tx> &rows,
                  const std::vector<Opening> &openings = {})
{
    testsupport::Rows tx;
    for (const Tx &t : rows)
        tx.push_back({t.account, t.sequence, t.date, money(t.cents), t.indicator,
                      t.detail ? "true" : "false",
                      t.detail ? testsupport::Cell(money(t.detailCents)) : testsupport::Cell()});
    db.Transactions(
        {"StmtIBAN", "StmtElctrncSeqNb", "BookgDt", "Amt", "CdtDbtInd", "Details", "AmtDtlsAmt"},
        tx);
    testsupport::Rows bal;
    for (const Opening &o : openings)
        bal.push_back({o.account, o.sequence, "PRCD", money(o.cents < 0 ? -o.cents : o.cents),
                       o.cents < 0 ? "DBIT" : "CRDT", o.date});
    db.Balances({"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Amt", "CdtDbtInd", "Dt"}, bal);
    db.Summarize();
}

inline std::vector<std::string> labelsOf(const std::vector<platform::ChartValue> &v)
{
    std::vector<std::string> out;
    for (const auto &x : v)
        out.push_back(x.ToText());
    return out;
}

inline std::vector<double> valuesOf(const ChartSerie &s)
{
    std::vector<double> out;
    for (const auto &x : s.Values)
        out.push_back(x.ToDouble());
    return out;
}

// The main filter text of the filter window: accounts, and dates when given.
inline std::string filterText(const std::vector<std::string> &accounts,
                              const std::string &start = {}, const std::string &end = {})
{
    std::string text;
    if (!accounts.empty()) {
        text = "StmtIBAN IN (";
        for (size_t i = 0; i < accounts.size(); ++i) {
            std::string quoted;
            for (char c : accounts[i])
                quoted += c == '\'' ? std::string("''") : std::string(1, c);
            text += (i ? ",'" : "'") + quoted + "'";
        }
        text += ")";
    }
    text += "|";
    if (!start.empty())
        text += "(BookgDt BETWEEN '" + start + "' AND '" + end + "')";
    return text;
}

// A fresh data folder, Dutch texts for the numbers the charts read and
// scripted dialogs; the locale and the time zone are put back afterwards.
class ReportTest : public ::testing::Test
{
  protected:
    // The texts of one language; false when the language database is missing.
    static bool useLanguage(const char *code)
    {
        LanguageTexts::LanguageDatabase db;
        if (!db.Open(platform::SpecialFolder::Resources().Child("Language.db").Path()))
            return false;
        return db.ReadTexts(code, DECLenFUNCT::sTeksten);
    }
    void SetUp() override
    {
        DECLenFUNCT::ResetToInitialValues();
        CAMTMT940::ResetToInitialValues();
        folder_ = testsupport::UseFreshDataFolder(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        DECLenFUNCT::sTeksten.assign(301, "");
        const std::map<int, std::string> texts = {
            {58, "Grafisch verloop"},
            {59, "Grafisch bij / af per maand"},
            {172, "Getoonde records:"},
            {186, "is :"},
            {187, "Opslaan als PNG afbeelding"},
            {188, "Fout opgetreden."},
            {189, "De afbeelding kon niet worden opgeslagen:"},
            {173, "Opslaan als PNG"},
            {208, "OK"},
            {216, "Saldo"},
            {217, "Verloop saldo over tijd:"},
            {218, "Saldo op"},
            {219, "Dit rapport toont Af en Bij per maand:"},
            {220, "Toon Labels"},
            {233, "Bij"},
            {234, "Af"}};
        for (const auto &[n, t] : texts)
            DECLenFUNCT::sTeksten[size_t(n)] = t;
        const char *months[] = {"jan", "feb", "mrt", "apr", "mei", "jun",
                                "jul", "aug", "sep", "okt", "nov", "dec"};
        for (int m = 0; m < 12; ++m)
            DECLenFUNCT::sTeksten[size_t(221 + m)] = months[m];
        if (const char *tz = std::getenv("TZ"))
            tz_ = tz;
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        if (tz_.empty())
            unsetenv("TZ");
        else
            setenv("TZ", tz_.c_str(), 1);
        tzset();
        CAMTMT940class::SetFactory({});
        DECLenFUNCT::ResetToInitialValues();
        CAMTMT940::ResetToInitialValues();
    }
    std::filesystem::path dataFile() const { return folder_ / "data.sqlite"; }
    static std::vector<std::string> monthTexts()
    {
        std::vector<std::string> m;
        for (int t = 221; t <= 232; ++t)
            m.push_back(DECLenFUNCT::Tekst(t));
        return m;
    }

    std::filesystem::path folder_;
    std::string tz_;
    testsupport::ScriptedDialogsGuard dialogs_;
    testsupport::ScriptedDialogs &shown_{*dialogs_};
};

} // namespace reportstest
