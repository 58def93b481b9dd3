#pragma once
// What two readers of the same input must leave alike: the tables, and the
// job state an import shows besides them.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "platform/db.h"
#include "statements/CAMTMT940.h"

namespace readertest {

// Every table of the database, row by row, each value quoted with its type.
inline std::string Dump(const std::filesystem::path &database,
                        std::initializer_list<const char *> tables = {"Transactions", "Balansen",
                                                                      "Generiek"})
{
    platform::Database db(database);
    EXPECT_TRUE(db.Connect());
    std::string out;
    for (const char *table : tables) {
        const std::vector<std::string> columns = db.ColumnNames(table);
        std::string sql = "SELECT quote(rowid)";
        for (const std::string &c : columns) {
            const std::string q = platform::QuoteIdentifier(c);
            sql += " || '|' || typeof(" + q + ") || ':' || quote(" + q + ")";
        }
        sql += " AS line FROM " + platform::QuoteIdentifier(table) + " ORDER BY rowid";
        out += std::string("== ") + table + "\n";
        for (auto rs = db.Select(sql); !rs.AtEnd(); rs.MoveNext())
            out += rs.Field("line") + "\n";
    }
    return out;
}

// What an import shows besides its tables.
inline std::string JobState()
{
    std::string accounts;
    for (size_t i = 0; i < CAMTMT940::sIBANread.size(); ++i)
        accounts += CAMTMT940::sIBANread[i] + ";";
    return "NTRYcount " + std::to_string(CAMTMT940::iNTRYcount.load()) + "\nDETAILcount " +
           std::to_string(CAMTMT940::iDETAILcount.load()) + "\ncurrent " +
           std::to_string(CAMTMT940::iBANKcurrent.load()) + "\ntotal " +
           std::to_string(CAMTMT940::iBANKtotal.load()) + "\nstatus " +
           CAMTMT940::sBANKstatus.Get() + "\ndone " + std::to_string(CAMTMT940::bBANKklaar.load()) +
           "\naccounts " + accounts + "\nerror " + CAMTMT940::sERROR.Get();
}

} // namespace readertest
