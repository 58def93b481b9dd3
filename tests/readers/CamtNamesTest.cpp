/*
 * Feeds the reader behind kRead documents whose element names were altered and looks at the rows
 * that land in the database. One test rewrites a fixture's names in three letter cases through
 * renamed, reads the original and the three copies into one database and compares them row by row.
 * The other reads a small document of near-miss names and expects their values to stay out of the
 * real columns.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <string>
#include <vector>

#include "platform/files.h"
#include "statements/CAMTMT940.h"
#include "support/ReaderHarness.h"

using readertest::Cell;
using readertest::Harness;

namespace {

const auto kRead = &readers::ReadCAMT053;

// Every element name of the document rewritten by change.
template <class Change> std::string renamed(const std::string &xml, Change change)
{
    // The slash is caught apart from the name so that change sees the bare name for start and end
    // tags alike. Declarations and comments do not match, as a letter must follow.
    static const std::regex name("<(/?)([A-Za-z][A-Za-z0-9]*)");
    std::string out;
    auto last = xml.cbegin();
    for (std::sregex_iterator it(xml.begin(), xml.end(), name), end; it != end; ++it) {
        out.append(last, (*it)[0].first);
        out += "<" + (*it)[1].str() + change((*it)[2].str());
        last = (*it)[0].second;
    }
    out.append(last, xml.cend());
    return out;
}

} // namespace

// Element names compare without regard to letter case, whatever their length.
TEST(CamtNames, AnyLetterCaseGivesTheSameRows)
{
    const std::string xml = platform::ReadFileBytes(Harness::Fixture("camt/batch.053.xml"));
    auto upper = [](std::string s) {
        for (char &c : s)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    auto lower = [](std::string s) {
        for (char &c : s)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    auto mixed = [](std::string s) {
        // Even positions go up and odd ones down, so Ntry becomes NtRy.
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = char(i % 2 ? std::tolower(static_cast<unsigned char>(s[i]))
                              : std::toupper(static_cast<unsigned char>(s[i])));
        return s;
    };
    Harness h("camt-names");
    h.Run(kRead, Harness::Fixture("camt/batch.053.xml"));
    h.Run(kRead, h.Write("upper.xml", renamed(xml, upper)));
    h.Run(kRead, h.Write("lower.xml", renamed(xml, lower)));
    h.Run(kRead, h.Write("mixed.xml", renamed(xml, mixed)));
    ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();

    platform::Database db(h.Database());
    ASSERT_TRUE(db.Connect());
    for (const std::string table : {"Transactions", "Balansen"}) {
        std::vector<std::string> cols;
        // The same entry read from another file need not agree in these two columns, so they stay
        // out of the comparison.
        for (const std::string &c : db.ColumnNames(table))
            if (c != "FileName" && c != "NTRYcount")
                cols.push_back(c);
        const auto rows = h.Rows(table, cols);
        ASSERT_EQ(rows.size() % 4, 0u);
        // Rows of the four reads follow one another: with per at 5, row 2 of the third file is
        // rows[12].
        const size_t per = rows.size() / 4;
        ASSERT_GT(per, 0u);
        for (size_t file = 1; file < 4; ++file)
            for (size_t r = 0; r < per; ++r)
                EXPECT_EQ(rows[file * per + r], rows[r])
                    << table << " file " << file << " row " << r;
    }
}

// A name is the whole name: one letter more or less is another element.
TEST(CamtNames, NearNamesAreOtherElements)
{
    const std::string body =
        "<Document><BkToCstmrStmt><Stmt><Ntry><NtryRefs>R</NtryRefs>"
        "<NtryRe>R</NtryRe><Amt>1</Amt><CdtDbtInd>DBIT</CdtDbtInd><CdtDbtIndX>CRDT</CdtDbtIndX>"
        "<AddtlNtryInfAndMoreThanTwentyFour>x</AddtlNtryInfAndMoreThanTwentyFour>"
        "<A>y</A></Ntry></Stmt></BkToCstmrStmt></Document>";
    Harness h("camt-near-names");
    h.Run(kRead, h.Write("near.xml", body));
    ASSERT_TRUE(CAMTMT940::sERROR.Empty()) << CAMTMT940::sERROR.Get();
    const auto rows = h.Rows("Transactions", {"NtryRef", "Amt", "CdtDbtInd", "AddtlNtryInf"});
    ASSERT_EQ(rows.size(), 1u);
    // Neither NtryRefs nor NtryRe fills NtryRef, which stays null, and the CRDT of CdtDbtIndX does
    // not replace DBIT.
    EXPECT_EQ(rows[0], (std::vector<Cell>{std::nullopt, "1.0", "DBIT", ""}));
}
