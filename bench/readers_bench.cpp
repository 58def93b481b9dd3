// Generates a camt.053, a CODA and an OFX file of N entries (default one
// million) in a temporary folder, reads each into a fresh statement database
// and prints the time, the rows written and the peak memory of the process.
//
//   readers_bench [N]
//   readers_bench --camt-handlers FILE [--pairs K]
//
// --camt-handlers times the camt reader's own handlers on one thread: the
// file (held in memory) is parsed by expat with empty handlers and by the
// camt reader with its rows packed into batches that are dropped, in turn, K
// times (default 5); it prints the processor seconds of each (the median) and
// what the handlers add per entry (handlers_ns). It also times the cut of the
// file into pieces of 2 MiB (split_cpu_s, split_ns per entry).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <vector>

#include "bankjob/CAMTMT940class.h"
#include "platform/files.h"
#include "platform/xmlreader.h"
#include "readers/Camt053reader.h"
#include "readers/CamtBatch.h"
#include "readers/CamtSplit.h"
#include "statements/CAMTMT940.h"

namespace fs = std::filesystem;

namespace {

// Writes one statement holding all n entries. Odd entries are credits and even ones debits, and
// the amount repeats after 1000: entry 1001 is a credit of 1.25 with the reference E1001. Each
// entry has one TxDtls, which fits main's check that n entries give n rows.
void writeCamt(const fs::path &p, long n)
{
    std::ofstream o(p, std::ios::binary);
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document><BkToCstmrStmt><GrpHdr><MsgId>B"
         "</MsgId></GrpHdr><Stmt><Id>S</Id><Acct><Id><IBAN>NL91ABNA0417164300</IBAN></Id></Acct>\n";
    for (long i = 1; i <= n; ++i)
        o << "<Ntry><Amt Ccy=\"EUR\">" << i % 1000 << ".25</Amt><CdtDbtInd>"
          << (i % 2 ? "CRDT" : "DBIT")
          << "</CdtDbtInd><BookgDt><Dt>2024-03-01</Dt></BookgDt><NtryDtls><TxDtls><Refs>"
             "<EndToEndId>E"
          << i
          << "</EndToEndId></Refs><RltdPties><Dbtr><Nm>Klant</Nm></Dbtr><DbtrAcct><Id><IBAN>"
             "DE89370400440532013000</IBAN></Id></DbtrAcct></RltdPties><RmtInf><Ustrd>Factuur "
          << i << "</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n";
    o << "</Stmt></BkToCstmrStmt></Document>\n";
}

// Builds a line of 128 blanks and lays each text over it at its position, counted from 1 as in the
// CODA layout; {128, "2"} fills the last character. A text has to end by position 128, since
// replace would otherwise lengthen the line, and a later field overwrites an earlier one where
// they overlap.
std::string record(std::initializer_list<std::pair<int, std::string>> fields)
{
    std::string line(128, ' ');
    for (const auto &[pos, text] : fields)
        line.replace(size_t(pos - 1), text.size(), text);
    return line;
}

void writeCoda(const fs::path &p, long n)
{
    std::ofstream o(p, std::ios::binary);
    o << record({{1, "00000010324"}, {128, "2"}}) << "\n";
    o << record({{1, "12001BE68539007547034                  EUR0"}, {44, "000000000000000"}})
      << "\n";
    for (long i = 1; i <= n; ++i) {
        char amount[16];
        // CODA amounts have 15 digits, the last three being decimals: entry 1 gives 1 * 1000 +
        // 250, written 000000000001250, which is 1.25. The largest value is 999250, so the 15
        // digits and the closing zero byte fit the 16 characters.
        std::snprintf(amount, sizeof amount, "%015ld", (i % 1000) * 1000 + 250);
        // Each transaction takes two records, a 21 with the amount and dates and a 23 with the
        // other party. The reader has to join them into one row for main's count to come out at n.
        o << record({{1, "21"},
                     {32, "0"},
                     {33, amount},
                     {48, "010324"},
                     {63, "Betaling"},
                     {116, "010324"}})
          << "\n"
          << record({{1, "23"}, {11, "BE71096123456769"}, {48, "Klant"}}) << "\n";
    }
    o << record({{1, "8001"}, {42, "0"}}) << "\n";
}

// This is the SGML form of OFX, in which simple elements have no end tag and a line break follows
// the value. The amounts are negative and use a decimal comma, so the reader's handling of both is
// part of what is timed.
void writeOfx(const fs::path &p, long n)
{
    std::ofstream o(p, std::ios::binary);
    o << "OFXHEADER:100\nDATA:OFXSGML\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1\n<STMTRS>"
         "<CURDEF>EUR\n<BANKACCTFROM><ACCTID>NL01\n</BANKACCTFROM>\n";
    for (long i = 1; i <= n; ++i)
        o << "<STMTTRN>\n<DTPOSTED>20240301\n<TRNAMT>-" << i % 1000 << ",25\n<FITID>" << i
          << "\n<NAME>Winkel\n<MEMO>Aankoop\n</STMTTRN>\n";
    o << "<LEDGERBAL>\n<BALAMT>0\n</LEDGERBAL>\n</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
}

double run(void (CAMTMT940class::*reader)(), const fs::path &dir, const fs::path &file)
{
    // The row count and the error text are static members of CAMTMT940. They are reset at the
    // start and not at the end, because main reads them after this function returns.
    CAMTMT940::ResetToInitialValues();
    CAMTMT940class job;
    // stem() drops what follows the last dot, so in-camt.053 gets the database in-camt.sqlite; a
    // new case needs a name whose stem differs from the others. Creating the database is outside
    // the timed part.
    job.fDatabase = platform::FolderItem(dir / (file.stem().string() + ".sqlite"));
    job.CreateDatabase();
    job.fFile = platform::FolderItem(file);
    auto t0 = std::chrono::steady_clock::now();
    (job.*reader)();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Processor time of the calling thread, so waiting and the work of other threads do not count.
// Only the difference between two calls on the same thread means anything.
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Keeps the parser's callbacks but does nothing in them, so the time it takes is the floor that
// CamtHandlers subtracts from the camt reader's time.
class EmptyHandlers final : public platform::XmlEventReader
{
  protected:
    void StartElement(std::string_view) override {}
    void EndElement(std::string_view) override {}
    void Characters(std::string_view) override {}
};

// Feeds the document to the reader in blocks of 1 MiB, as the pieces do;
// false when the parse failed.
bool Feed(platform::XmlEventReader &reader, const std::string &document)
{
    constexpr size_t kBlock = 1 << 20;
    for (size_t at = 0; at < document.size(); at += kBlock) {
        const size_t n = std::min(kBlock, document.size() - at);
        // Each block asks for its buffer, fills it and then parses it, in that order. The last
        // block may be shorter: 2.5 MiB is fed as 1, 1 and 0.5.
        char *buffer = reader.Buffer(n);
        if (!buffer)
            return false;
        std::copy_n(document.data() + at, n, buffer);
        if (!reader.ParseBuffer(n, false))
            return false;
    }
    // The blocks are passed as not final, so this empty last call closes the document. A file that
    // breaks off halfway is noticed here, and an empty document goes straight to this call.
    return reader.Parse({}, true);
}

// Works on its own copy, so the caller's list keeps its order. With an even count it takes the
// mean of the middle two: 1, 2, 4, 9 gives 3. The list must hold at least one value, which main
// ensures by raising pairs to 1 or more.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int CamtHandlers(const fs::path &file, int pairs)
{
    // Read before any clock starts, so the two parses do no file access. The cut below opens the
    // file itself, and the processor time of its reading counts in split.
    const std::string document = platform::ReadFileBytes(file);
    std::vector<double> plain, handlers, split;
    int64_t entries = 0, bytes = 0, cutEntries = 0;
    size_t pieces = 0;
    for (int k = 0; k < pairs; ++k) {
        {
            const platform::InputFile in(file);
            readers::CamtSplit cut(in, 2 << 20);
            readers::CamtPiece piece;
            const double t0 = ThreadCpuSeconds();
            pieces = 0;
            while (cut.Next(piece))
                ++pieces;
            split.push_back(ThreadCpuSeconds() - t0);
            // Uses the last piece after the loop has ended, and so relies on Next leaving piece
            // unchanged when it returns false. A last piece of 10,000 entries with 990,000 before
            // it gives 1,000,000.
            cutEntries = piece.entriesBefore + piece.entries;
        }
        {
            EmptyHandlers reader;
            const double t0 = ThreadCpuSeconds();
            if (!Feed(reader, document)) {
                std::fprintf(stderr, "readers_bench: %s does not parse\n", file.c_str());
                return 1;
            }
            plain.push_back(ThreadCpuSeconds() - t0);
        }
        std::atomic<bool> stop{false};
        // Reset in each round, so the printed batch size is that of one pass and not the sum over
        // the pairs.
        bytes = 0;
        readers::CamtBatchOutput out(
            file.filename().string(), 1, 256 << 10,
            [&bytes](std::string &&batch) {
                bytes += int64_t(batch.size());
                return true;
            },
            stop);
        Camt053reader reader(out, {});
        const double t0 = ThreadCpuSeconds();
        // Flush belongs to the timed work, because handing over what is still buffered is part of
        // packing the rows. It is skipped when the parse has failed.
        const bool ok = Feed(reader, document) && out.Flush();
        handlers.push_back(ThreadCpuSeconds() - t0);
        // A parse that succeeds is not enough: shortened texts or a value failure also end the run
        // with 1, so no figures are printed for a faulty read.
        if (!ok || reader.CutTexts() > 0 || !reader.ValueFailure().empty()) {
            std::fprintf(stderr, "readers_bench: the camt reader failed on %s: %s\n", file.c_str(),
                         reader.ValueFailure().c_str());
            return 1;
        }
        entries = out.Entries();
    }
    // The handlers' cost is the difference of two medians, not the median of the differences. With
    // 0.4 s plain, 1.4 s for the reader and 1,000,000 entries it is 1000 ns per entry. A file
    // without entries prints 0 and avoids the division.
    const double p = Median(plain), h = Median(handlers), c = Median(split);
    std::printf(
        "camt handlers: entries=%lld batch_MB=%.1f plain_cpu_s=%.3f reader_cpu_s=%.3f "
        "ratio=%.2f handlers_ns=%.0f split_cpu_s=%.3f split_ns=%.0f pieces=%zu (pairs %d)\n",
        (long long)entries, double(bytes) / 1048576.0, p, h, p > 0 ? h / p : 0.0,
        entries ? (h - p) * 1e9 / double(entries) : 0.0, c,
        entries ? c * 1e9 / double(entries) : 0.0, pieces, pairs);
    // Checked after the figures are printed: the cut and the reader count entries independently,
    // and a difference makes the exit code 1.
    if (cutEntries != entries) {
        std::fprintf(stderr, "readers_bench: the cut found %lld entries, the reader %lld\n",
                     (long long)cutEntries, (long long)entries);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && std::string(argv[1]) == "--camt-handlers") {
        // --pairs is recognised only directly after the file name. Text that is no number becomes
        // 0 and is raised to 1 on the next line.
        const int pairs = argc > 4 && std::string(argv[3]) == "--pairs" ? std::atoi(argv[4]) : 5;
        return CamtHandlers(argv[2], std::max(pairs, 1));
    }
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    // The process number in the name keeps two runs at the same time out of each other's files.
    const fs::path dir =
        fs::temp_directory_path() / ("saldivo-readers-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case
    {
        const char *name;
        void (*write)(const fs::path &, long);
        void (CAMTMT940class::*reader)();
    } cases[] = {{"camt.053", writeCamt, &CAMTMT940class::ReadCAMT053},
                 {"coda", writeCoda, &CAMTMT940class::ReadCODA},
                 {"ofx", writeOfx, &CAMTMT940class::ReadOFX10}};
    int rc = 0;
    for (const Case &c : cases) {
        const fs::path file = dir / (std::string("in-") + c.name);
        c.write(file, n);
        double s = run(c.reader, dir, file);
        // ru_maxrss is the highest value since the process started, so the figure of a later
        // format includes the peak of those before it. Linux gives it in KiB, hence the division
        // by 1024.
        struct rusage ru;
        getrusage(RUSAGE_SELF, &ru);
        std::printf("%-9s %ld entries, %.1f MB input: %lld rows in %.2f s (%.0f rows/s), peak "
                    "memory %.1f MB%s\n",
                    c.name, n, double(fs::file_size(file)) / 1e6,
                    static_cast<long long>(CAMTMT940::iDETAILcount.load()), s,
                    double(CAMTMT940::iDETAILcount.load()) / s, double(ru.ru_maxrss) / 1024.0,
                    CAMTMT940::sERROR.Empty() ? "" : " (errors)");
        // A wrong row count sets the exit code, but the other formats are still run and the folder
        // is still removed.
        if (CAMTMT940::iDETAILcount.load() != n)
            rc = 1;
    }
    fs::remove_all(dir);
    return rc;
}
