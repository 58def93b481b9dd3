#pragma once
// The statement database as an import leaves it, for the export and report
// benchmarks: several accounts with a statement per day, opening and closing
// balances, batches of detail rows, markup and non-ASCII texts. The same
// arguments always give the same file.
#include "GenCommon.h"
#include "platform/db.h"
#include "statements/StatementSchema.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace gen {

// Writes file (replacing it) with rows transactions spread over the given
// number of accounts, each from 2015-01-02 on with one statement a day;
// returns the rows written. Throws std::runtime_error when a write fails.
inline long long WriteStatementDb(const std::filesystem::path &file, long long rows,
                                  int accounts = 8)
{
    platform::RemoveDatabaseFiles(file);
    platform::Database db(file);
    if (!db.CreateDatabaseFile() || !db.Execute(StatementSchema::kCreateGeneriek) ||
        !db.Execute(StatementSchema::CreateTransactions()) ||
        !db.Execute(StatementSchema::CreateBalansen()))
        throw std::runtime_error(db.ErrorMessage());
    db.Begin();
    platform::Statement tx =
        db.Prepare("INSERT INTO Transactions (StmtIBAN, StmtElctrncSeqNb, StmtCcy, BookgDt, ValDt, "
                   "CdtDbtInd, Details, Amt, "
                   "AmtDtlsAmt, PartyIBAN, PartyNm, Ustrd, AddtlNtryInf, PmtInfId, FileName) "
                   "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,'bench')");
    platform::Statement bal =
        db.Prepare("INSERT INTO Balansen (StmtIBAN, Tp, Amt, Ccy, CdtDbtInd, Dt, StmtId, "
                   "StmtElctrncSeqNb, FileName) VALUES (?,?,?,'EUR',?,?,?,?,'bench')");
    gen::Rng rng(940);
    const long long perAccount = (rows + accounts - 1) / accounts;
    const std::vector<gen::Party> &parties = gen::Parties();
    const char *texts[] = {"Huur & servicekosten <januari>", "Factuur \"2024-001\" 'spoed'",
                           "Caf\xC3\xA9 De Z\xC3\xB6"
                           "e \xE2\x82\xAC 12,50",
                           "Termijn 3/12 lening",
                           "Boodschappen Stra\xC3\x9F"
                           "e"};
    long long written = 0;
    for (int a = 0; a < accounts && written < rows; ++a) {
        const std::string account = gen::DutchIban(a % 2 ? "INGB" : "ABNA", 1000000 + uint64_t(a));
        gen::Date day{2015, 1, 2};
        int64_t balance = int64_t(rng.Below(1000000));
        long long mine = 0;
        for (int seq = 1; mine < perAccount && written < rows; ++seq) {
            const std::string number = std::to_string(seq);
            const long long count =
                std::min<long long>(20 + static_cast<long long>(rng.Below(40)), rows - written);
            const std::string date = day.Iso();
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
            for (long long k = 0; k < count;) {
                const bool credit = rng.Chance(45);
                const gen::Party &p = rng.Pick(parties);
                const std::string text = texts[rng.Below(5)];
                const int details = rng.Chance(5) ? 3 : 1;
                int64_t parts[3] = {int64_t(1 + rng.Below(50000)), int64_t(1 + rng.Below(50000)),
                                    int64_t(1 + rng.Below(50000))};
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
    db.Execute("INSERT INTO Generiek (veld, info) VALUES ('transactions', ?)",
               {platform::SqlValue(int64_t(written))});
    if (!db.Commit())
        throw std::runtime_error(db.ErrorMessage());
    return written;
}

} // namespace gen
