// The floor for importing one statement file on this machine, measured in one
// run: (1) parsing it - expat with empty handlers, fed in blocks of 5,000,000
// bytes, for XML; reading the whole file, cutting it into lines and each line
// into its fields for the line formats - plus (2) inserting as many rows into
// Transactions and Balansen as the import writes, with the columns the import
// fills, through one prepared statement per table in one transaction, synced
// as the import syncs its build: no sync on the commit, the disk writes
// started while it grows, one fsync of the file and its rename at the end.
//
//   limit [--keep DIR] [--rows N] [--balances N] [--full-sync] [--page-size B] FILE
//
// Prints one line: kind, entries, rows, balances, parse, insert and total seconds.
// The total is the floor of a serial import; the insert phase alone is the
// floor of one whose parse runs beside its inserts (on other threads), since
// one thread inserts every row. --rows and --balances take the counts the
// import stored (bench/run passes them), which a count of records can only
// approach: CODA's globalised totals, say, are not stored. --full-sync also
// times the same inserts committed with synchronous=FULL (insert_full).
// The floor's file has SQLite's default pages of 4,096 bytes, the page size
// of the files that imports wrote before, so that an import's gain from
// larger pages shows against it; --page-size B measures the floor itself with
// pages of B bytes.
#include "GenCommon.h"
#include "InputKind.h"
#include "StatementColumns.h"
#include "platform/db.h"
#include "platform/files.h"

#include <chrono>
#include <expat.h>
#include <filesystem>
#include <optional>
#include <sqlcipher/sqlite3.h>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;
using bench::Kind;
using Clock = std::chrono::steady_clock;

namespace {

struct Counts
{
    uint64_t entries = 0;  // booked entries
    uint64_t rows = 0;     // Transactions rows the import writes
    uint64_t balances = 0; // Balansen rows
};

// Untimed: how many rows the import makes of a camt file.
struct CamtCounter
{
    Counts c;
    bool inEntry = false;
    uint64_t details = 0;
    static void Start(void *u, const XML_Char *name, const XML_Char **)
    {
        auto *s = static_cast<CamtCounter *>(u);
        std::string_view n(name);
        if (n == "Ntry") {
            s->inEntry = true;
            s->details = 0;
            ++s->c.entries;
        } else if (n == "TxDtls" && s->inEntry)
            ++s->details;
        else if (n == "Bal")
            ++s->c.balances;
    }
    static void End(void *u, const XML_Char *name)
    {
        auto *s = static_cast<CamtCounter *>(u);
        if (std::string_view(name) == "Ntry") {
            s->inEntry = false;
            s->c.rows += s->details ? s->details : 1;
        }
    }
};

bool ReadBlocks(const std::string &path, XML_Parser p, std::string *error)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = "cannot open " + path;
        return false;
    }
    std::vector<char> buf(5000000);
    bool ok = true;
    for (;;) {
        size_t n = std::fread(buf.data(), 1, buf.size(), f);
        bool last = n < buf.size();
        if (XML_Parse(p, buf.data(), int(n), last) != XML_STATUS_OK) {
            *error = std::string("XML error: ") + XML_ErrorString(XML_GetErrorCode(p)) +
                     " at line " + std::to_string(XML_GetCurrentLineNumber(p));
            ok = false;
            break;
        }
        if (last)
            break;
    }
    std::fclose(f);
    return ok;
}

void EmptyStart(void *, const XML_Char *, const XML_Char **) {}
void EmptyEnd(void *, const XML_Char *) {}
void EmptyText(void *, const XML_Char *, int) {}

std::string ReadAll(const std::string &path)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(2);
    }
    std::string s;
    std::fseek(f, 0, SEEK_END);
    s.resize(size_t(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(s.data(), 1, s.size(), f) != s.size()) {
        std::perror(path.c_str());
        std::exit(2);
    }
    std::fclose(f);
    return s;
}

std::vector<std::string_view> Lines(const std::string &text)
{
    std::vector<std::string_view> lines;
    size_t i = 0, n = text.size();
    while (i < n) {
        size_t j = text.find_first_of("\r\n", i);
        if (j == std::string::npos)
            j = n;
        lines.emplace_back(text.data() + i, j - i);
        if (j < n && text[j] == '\r' && j + 1 < n && text[j + 1] == '\n')
            ++j;
        i = j + 1;
    }
    return lines;
}

bool Begins(std::string_view l, std::string_view p)
{
    return l.substr(0, p.size()) == p;
}

Counts CountLines(Kind k, const std::vector<std::string_view> &lines)
{
    Counts c;
    for (std::string_view l : lines) {
        if (k == Kind::Coda) {
            if (Begins(l, "21"))
                ++c.entries;
            else if (Begins(l, "1") || Begins(l, "8"))
                ++c.balances;
        } else if (k == Kind::Ofx) {
            size_t b = l.find_first_not_of(" \t");
            std::string_view t = b == std::string::npos ? std::string_view() : l.substr(b);
            if (Begins(t, "<STMTTRN>"))
                ++c.entries;
            else if (Begins(t, "<LEDGERBAL>"))
                c.balances += 2;
        } else {
            if (Begins(l, ":61:"))
                ++c.entries;
            else if (Begins(l, ":60F") || Begins(l, ":60M") || Begins(l, ":62F") ||
                     Begins(l, ":62M"))
                ++c.balances;
        }
    }
    c.rows = c.entries;
    return c;
}

// The timed cut of every line into fields; returns a checksum so nothing is optimised away.
uint64_t SplitFields(Kind k, const std::vector<std::string_view> &lines)
{
    uint64_t sum = 0;
    std::vector<std::string_view> fields;
    static const size_t coda[] = {0, 2, 5, 31, 32, 47, 53, 62, 115, 121, 128};
    for (std::string_view l : lines) {
        fields.clear();
        if (k == Kind::Coda) {
            for (size_t i = 0; i + 1 < std::size(coda) && coda[i] < l.size(); ++i)
                fields.push_back(l.substr(coda[i], coda[i + 1] - coda[i]));
        } else if (k == Kind::Ofx) {
            size_t b = l.find_first_not_of(" \t");
            size_t e = l.find_last_not_of(" \t");
            if (b != std::string::npos) {
                std::string_view t = l.substr(b, e - b + 1);
                size_t gt = t.find('>');
                fields.push_back(t.substr(0, gt == std::string::npos ? t.size() : gt + 1));
                if (gt != std::string::npos)
                    fields.push_back(t.substr(gt + 1));
            }
        } else {
            size_t i = 0;
            for (;;) {
                size_t j = l.find('/', i);
                fields.push_back(l.substr(i, j == std::string::npos ? l.npos : j - i));
                if (j == std::string::npos)
                    break;
                i = j + 1;
            }
        }
        for (std::string_view f : fields)
            sum += f.size();
        sum += fields.size();
    }
    return sum;
}

// A realistic text for a column; which one depends on the row number.
std::string SampleValue(const std::string &col, uint64_t i, Kind k)
{
    using namespace gen;
    const Party &p = Parties()[i % Parties().size()];
    Date d;
    d.AddDays(int(i % 700));
    Rng r(i + 7);
    if (col == "MsgId")
        return "SLDV0000010000100000";
    if (col == "CreDtTm" || col == "StmtCreDtTm")
        return k == Kind::Camt ? d.Iso() + "T23:59:59.000+01:00" : d.Iso();
    if (col == "Nm")
        return "Saldivo Testbedrijf B.V.";
    if (col == "StmtId" || col == "StmtElctrncSeqNb")
        return "2024-" + Pad(i / 50, 5);
    if (col == "StmtIBAN")
        return DutchIban("INGB", 123456789 + i % 3);
    if (col == "StmtCcy" || col == "SrcCcy" || col == "TrgtCcy" || col == "UnitCcy")
        return col == "StmtCcy" ? "EUR" : "";
    if (col == "StmtBIC" || col == "PartyBIC")
        return col == "StmtBIC" ? "INGBNL2A" : p.bic;
    if (col == "NtryRef")
        return Pad(i, 10);
    if (col == "Amt" || col == "AmtDtlsAmt")
        return Money(Amount(r));
    if (col == "CdtDbtInd")
        return i % 2 ? "CRDT" : "DBIT";
    if (col == "PartyType")
        return i % 2 ? "Dbtr" : "Cdtr";
    if (col == "BookgDt" || col == "ValDt")
        return d.Iso();
    if (col == "DomnCd")
        return "PMNT";
    if (col == "FmlyCd")
        return "ICDT";
    if (col == "SubFmlyCd")
        return "ESCT";
    if (col == "AddtlNtryInf")
        return k == Kind::Camt ? "SEPA Incasso algemeen doorlopend"
                               : ":86:/EREF/E2E" + Pad(i, 12) + "//CNTP/" + p.iban + "/" + p.bic +
                                     "/" + p.ascii + "/" + FoldAscii(p.town) + "///REMI/USTD//" +
                                     FoldAscii(Remittance(r, p, i, d)) + "/";
    if (col == "PrtryCd")
        return "N" + Pad(i % 1000, 3);
    if (col == "PrtryIssr")
        return "INGB";
    if (col == "RefsAcctSvcrRef")
        return Pad(i * 16, 16);
    if (col == "RefsEndToEndId")
        return "E2E" + Pad(i, 12);
    if (col == "RefsMndtId")
        return i % 3 ? "" : "MNDT" + Pad(i, 8);
    if (col == "PartyNm")
        return p.name;
    if (col == "PartyIBAN")
        return p.iban;
    if (col == "PartyCtry")
        return p.country;
    if (col == "PartyAdress")
        return p.street + "|" + p.town;
    if (col == "Ustrd")
        return Remittance(r, p, i, d);
    if (col == "Details")
        return k == Kind::Camt ? "true" : "false";
    if (col == "FileName")
        return "bench-100000.dat";
    if (col == "PrvtId")
        return i % 3 ? "" : "NL98ZZZ" + Pad(i, 12);
    if (col == "PrtryTp")
        return i % 3 ? "" : "CreditorSchemeIdentification";
    return ""; // detail columns a reader empties but rarely fills
}

void Check(sqlite3 *db, int rc, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "limit: %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(3);
    }
}

// Inserts n rows of the given columns through one prepared statement, values
// cycling through a pool made before the clock starts.
void InsertRows(sqlite3 *db, const char *table, const std::vector<std::string> &cols, uint64_t n,
                Kind k, double *seconds)
{
    const size_t poolSize = 4096;
    std::vector<std::vector<std::string>> pool(poolSize);
    for (size_t i = 0; i < poolSize; ++i)
        for (const std::string &c : cols)
            pool[i].push_back(std::string(table) == "Balansen" && c == "Tp"
                                  ? (i % 2 ? "CLBD" : "PRCD")
                                  : SampleValue(c, i, k));
    std::string sql = std::string("INSERT INTO ") + table + " (";
    std::string marks;
    for (const std::string &c : cols) {
        sql += c + ",";
        marks += "?,";
    }
    sql.back() = ')';
    marks.back() = ')';
    sql += " VALUES (" + marks;
    int ntry = -1;
    for (size_t c = 0; c < cols.size(); ++c)
        if (cols[c] == "NTRYcount")
            ntry = int(c);
    auto t0 = Clock::now();
    sqlite3_stmt *st = nullptr;
    Check(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), "prepare");
    char num[24];
    for (uint64_t i = 0; i < n; ++i) {
        const std::vector<std::string> &v = pool[i % poolSize];
        for (size_t c = 0; c < cols.size(); ++c) {
            if (int(c) == ntry) {
                int len = std::snprintf(num, sizeof num, "%llu", (unsigned long long)(i + 1));
                sqlite3_bind_text(st, int(c) + 1, num, len, SQLITE_TRANSIENT);
            } else
                sqlite3_bind_text(st, int(c) + 1, v[c].data(), int(v[c].size()), SQLITE_STATIC);
        }
        Check(db, sqlite3_step(st), "insert");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    *seconds += std::chrono::duration<double>(Clock::now() - t0).count();
}

// One timed insert phase into a fresh database in dir. Unless full, it is
// written as the import writes its build; full commits with SQLite's default
// synchronous=FULL instead.
bool InsertPhase(const fs::path &dir, Kind kind, const Counts &counts, bool full, int pageSize,
                 double *seconds)
{
    const fs::path dbFile = dir / "limit.sqlite.new";
    const fs::path installed = dir / "limit.sqlite";
    platform::RemoveDatabaseFiles(dbFile);
    platform::RemoveDatabaseFiles(installed);
    platform::Database db(dbFile);
    db.SetUnsynced(!full);
    std::optional<platform::WriteBehind> writeBehind;
    if (!full)
        writeBehind.emplace(dbFile);
    if (!db.CreateDatabaseFile(pageSize) || !db.Execute(StatementSchema::CreateTransactions()) ||
        !db.Execute(StatementSchema::CreateBalansen())) {
        std::fprintf(stderr, "limit: %s\n", db.ErrorMessage().c_str());
        return false;
    }
    auto tb = Clock::now();
    db.Execute("BEGIN TRANSACTION");
    *seconds += std::chrono::duration<double>(Clock::now() - tb).count();
    InsertRows(db.Handle(), "Transactions", bench::FilledColumns(kind), counts.rows, kind, seconds);
    InsertRows(db.Handle(), "Balansen", bench::BalanceColumns(), counts.balances, kind, seconds);
    auto tc = Clock::now();
    if (!db.Execute("COMMIT")) {
        std::fprintf(stderr, "limit: %s\n", db.ErrorMessage().c_str());
        return false;
    }
    db.Close();
    if (writeBehind)
        writeBehind->Stop();
    if (!full) {
        std::error_code ec;
        bool ok = platform::SyncToDisk(dbFile);
        if (ok)
            fs::rename(dbFile, installed, ec);
        if (!ok || ec || !platform::SyncToDisk(dir)) {
            std::fprintf(stderr, "limit: cannot sync and rename %s\n", dbFile.c_str());
            return false;
        }
    }
    *seconds += std::chrono::duration<double>(Clock::now() - tc).count();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const char *usage = "usage: limit [--keep DIR] [--rows N] [--balances N] [--full-sync] "
                        "[--page-size B] FILE\n";
    std::string file, keep;
    std::optional<uint64_t> storedRows, storedBalances;
    bool fullSync = false;
    int pageSize = 4096;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--keep" && i + 1 < argc)
            keep = argv[++i];
        else if (a == "--rows" && i + 1 < argc)
            storedRows = std::stoull(argv[++i]);
        else if (a == "--balances" && i + 1 < argc)
            storedBalances = std::stoull(argv[++i]);
        else if (a == "--full-sync")
            fullSync = true;
        else if (a == "--page-size" && i + 1 < argc)
            pageSize = std::stoi(argv[++i]);
        else if (file.empty() && a[0] != '-')
            file = a;
        else {
            std::fprintf(stderr, "%s", usage);
            return 1;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "%s", usage);
        return 1;
    }
    Kind kind = bench::DetectKind(file);
    if (kind == Kind::Unknown) {
        std::fprintf(stderr, "limit: %s is not a statement file\n", file.c_str());
        return 1;
    }

    // Counting comes first and is not timed.
    Counts counts;
    if (kind == Kind::Camt) {
        CamtCounter cc;
        XML_Parser p = XML_ParserCreate(nullptr);
        XML_SetUserData(p, &cc);
        XML_SetElementHandler(p, CamtCounter::Start, CamtCounter::End);
        std::string err;
        if (!ReadBlocks(file, p, &err)) {
            std::fprintf(stderr, "limit: %s\n", err.c_str());
            return 1;
        }
        XML_ParserFree(p);
        counts = cc.c;
    } else {
        std::string text = ReadAll(file);
        counts = CountLines(kind, Lines(text));
    }
    if (storedRows)
        counts.rows = *storedRows;
    if (storedBalances)
        counts.balances = *storedBalances;

    double parse = 0, insert = 0;
    uint64_t checksum = 0;
    auto t0 = Clock::now();
    if (kind == Kind::Camt) {
        XML_Parser p = XML_ParserCreate(nullptr);
        XML_SetElementHandler(p, EmptyStart, EmptyEnd);
        XML_SetCharacterDataHandler(p, EmptyText);
        std::string err;
        if (!ReadBlocks(file, p, &err)) {
            std::fprintf(stderr, "limit: %s\n", err.c_str());
            return 1;
        }
        XML_ParserFree(p);
    } else {
        std::string text = ReadAll(file);
        std::vector<std::string_view> lines = Lines(text);
        checksum = SplitFields(kind, lines);
    }
    parse = std::chrono::duration<double>(Clock::now() - t0).count();

    fs::path dir;
    if (keep.empty()) {
        std::string tmpl = (fs::temp_directory_path() / "saldivo-limit-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            std::perror("mkdtemp");
            return 2;
        }
        dir = tmpl;
    } else {
        dir = keep;
        fs::create_directories(dir);
    }
    double insertFull = 0;
    if (!InsertPhase(dir, kind, counts, false, pageSize, &insert) ||
        (fullSync && !InsertPhase(dir, kind, counts, true, pageSize, &insertFull)))
        return 3;
    if (keep.empty())
        fs::remove_all(dir);

    std::string full;
    if (fullSync)
        full = " insert_full=" + std::to_string(insertFull);
    std::printf("limit: %s kind=%s entries=%llu rows=%llu balances=%llu columns=%zu parse=%.3f "
                "insert=%.3f seconds=%.3f%s page_size=%d check=%llu\n",
                fs::path(file).filename().c_str(), bench::KindName(kind),
                (unsigned long long)counts.entries, (unsigned long long)counts.rows,
                (unsigned long long)counts.balances, bench::FilledColumns(kind).size(), parse,
                insert, parse + insert, full.c_str(), pageSize, (unsigned long long)checksum);
    return 0;
}
