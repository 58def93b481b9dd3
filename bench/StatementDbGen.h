#pragma once
// The statement database the benchmarks run on, written as an import leaves
// it: accounts with a statement a day of 20 to 59 rows (or of a fixed number
// of rows, a long one booked over several days), PRCD and CLBD balances that
// add up, batches of three detail rows, markup and non-ASCII texts. The same
// shape always gives the same file.
#include "GenCommon.h"
#include "platform/db.h"
#include "statements/StatementSchema.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace gen {

// The page size a benchmark's statement database gets: SALDIVO_BENCH_PAGE_SIZE
// when set (read here only, by the benchmarks), else the program's own.
inline int BenchPageSize()
{
    const char *chosen = std::getenv("SALDIVO_BENCH_PAGE_SIZE");
    return chosen && *chosen ? std::atoi(chosen) : StatementSchema::kPageSize;
}

struct StatementDbShape
{
    int64_t rows = 0;
    int accounts = 8;
    uint64_t seed = 940;
    // How the amount of one row is drawn: evenly from 0.01 to 500.00, or
    // over six decades (1.00 to 1,000,000.00), so leading digits vary.
    enum class Amounts { Even, Decades } amounts = Amounts::Even;
    // The counter-parties' names; empty takes the names of the Parties() pool.
    std::vector<std::string> names;
    // Rows per statement; 0 draws 20 to 59 for each. A statement books at
    // most 1,000 rows a day.
    int64_t statementRows = 0;
    // The file's page size in bytes: the program's own, or the one the
    // environment variable SALDIVO_BENCH_PAGE_SIZE names for a comparison.
    int pageSize = BenchPageSize();
};

// Writes file anew (side files included) with the statement tables and the
// rows of shape; the number of rows written. Throws std::runtime_error.
inline int64_t WriteStatementDb(const std::filesystem::path &file, const StatementDbShape &shape)
{
    platform::RemoveDatabaseFiles(file);
    platform::Database db(file);
    if (!db.CreateDatabaseFile(shape.pageSize) || !db.Execute(StatementSchema::kCreateGeneriek) ||
        !db.Execute(StatementSchema::CreateTransactions()) ||
        !db.Execute(StatementSchema::CreateBalansen()) || !db.Begin())
        throw std::runtime_error(file.string() + ": " + db.ErrorMessage());
    platform::Statement tx =
        db.Prepare("INSERT INTO Transactions (StmtIBAN, StmtElctrncSeqNb, StmtCcy, BookgDt, ValDt, "
                   "CdtDbtInd, Details, Amt, "
                   "AmtDtlsAmt, PartyIBAN, PartyNm, Ustrd, AddtlNtryInf, PmtInfId, FileName) "
                   "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,'bench')");
    platform::Statement bal =
        db.Prepare("INSERT INTO Balansen (StmtIBAN, Tp, Amt, Ccy, CdtDbtInd, Dt, StmtId, "
                   "StmtElctrncSeqNb, FileName) VALUES (?,?,?,'EUR',?,?,?,?,'bench')");
    Rng rng(shape.seed);
    const int64_t rows = shape.rows;
    const int accounts = std::max(shape.accounts, 1);
    const int64_t perAccount = (rows + accounts - 1) / accounts;
    std::vector<Party> parties = Parties();
    if (!shape.names.empty()) {
        std::vector<Party> named;
        for (size_t i = 0; i < shape.names.size(); ++i) {
            named.push_back(parties[i % parties.size()]);
            named.back().name = shape.names[i];
        }
        parties = std::move(named);
    }
    auto amount = [&]() -> int64_t {
        if (shape.amounts == StatementDbShape::Amounts::Decades)
            return std::llround(std::pow(10.0, double(rng.Below(600000)) / 100000.0) * 100);
        return int64_t(1 + rng.Below(50000));
    };
    const char *texts[] = {"Huur & servicekosten <januari>", "Factuur \"2024-001\" 'spoed'",
                           "Caf\xC3\xA9 De Z\xC3\xB6"
                           "e \xE2\x82\xAC 12,50",
                           "Termijn 3/12 lening",
                           "Boodschappen Stra\xC3\x9F"
                           "e"};
    int64_t written = 0;
    for (int a = 0; a < accounts && written < rows; ++a) {
        const std::string account = DutchIban(a % 2 ? "INGB" : "ABNA", 1000000 + uint64_t(a));
        Date day{2015, 1, 2};
        int64_t balance = int64_t(rng.Below(1000000));
        int64_t mine = 0;
        for (int seq = 1; mine < perAccount && written < rows; ++seq) {
            const std::string number = std::to_string(seq);
            const int64_t count = std::min<int64_t>(shape.statementRows > 0
                                                        ? shape.statementRows
                                                        : 20 + static_cast<int64_t>(rng.Below(40)),
                                                    rows - written);
            std::string date = day.Iso();
            auto balanceRow = [&](const char *tp, int64_t cents) {
                bal.Bind(1, std::string_view(account));
                bal.Bind(2, std::string_view(tp));
                bal.Bind(3, double(cents < 0 ? -cents : cents) / 100.0);
                bal.Bind(4, std::string_view(cents < 0 ? "DBIT" : "CRDT"));
                bal.Bind(5, std::string_view(date));
                bal.Bind(6, std::string_view(account + "-" + number));
                bal.Bind(7, std::string_view(number));
                if (!bal.Execute())
                    throw std::runtime_error(bal.ErrorMessage());
            };
            balanceRow("PRCD", balance);
            int64_t block = 0; // the thousands of rows booked so far
            for (int64_t k = 0; k < count;) {
                if (k / 1000 > block) {
                    block = k / 1000;
                    day.AddDays(1);
                    date = day.Iso();
                }
                const bool credit = rng.Chance(45);
                const Party &p = rng.Pick(parties);
                const std::string text = texts[rng.Below(5)];
                const int details = rng.Chance(5) ? 3 : 1;
                const int64_t parts[3] = {amount(), amount(), amount()}; // in this order
                const int64_t entry = details == 3 ? parts[0] + parts[1] + parts[2] : parts[0];
                for (int d = 0; d < details && k < count; ++d, ++k) {
                    tx.Bind(1, std::string_view(account));
                    tx.Bind(2, std::string_view(number));
                    tx.Bind(3, std::string_view("EUR"));
                    tx.Bind(4, std::string_view(date));
                    tx.Bind(5, std::string_view(rng.Chance(10) ? std::string() : date));
                    tx.Bind(6, std::string_view(credit ? "CRDT" : "DBIT"));
                    tx.Bind(7, std::string_view(details == 3 ? "true" : "false"));
                    tx.Bind(8, double(entry) / 100.0);
                    tx.Bind(9, double(parts[d]) / 100.0);
                    tx.Bind(10, std::string_view(p.iban));
                    tx.Bind(11, std::string_view(p.name));
                    tx.Bind(12, std::string_view(text + " " + std::to_string(written)));
                    tx.Bind(13,
                            std::string_view(rng.Chance(50) ? text : std::string("Overboeking")));
                    tx.Bind(14, std::string_view(details == 3 ? "BATCH-" + std::to_string(written)
                                                              : std::string()));
                    if (!tx.Execute())
                        throw std::runtime_error(tx.ErrorMessage());
                    balance += credit ? parts[d] : -parts[d];
                    ++written;
                    ++mine;
                }
            }
            balanceRow("CLBD", balance);
            day.AddDays(1);
        }
    }
    if (!db.Execute("INSERT INTO Generiek (veld, info) VALUES ('transactions', ?)",
                    {platform::SqlValue(written)}) ||
        !db.Commit())
        throw std::runtime_error(file.string() + ": " + db.ErrorMessage());
    return written;
}

} // namespace gen
