// camt.053 files whose group header or statement head is long, and the camt
// reader on them, serial or in pieces, one read a process so that each has a
// peak of its own.
//
//   camt_head_bench write --kind long|one|many --head-mib H --mb M [--statements K] OUT.xml
//   camt_head_bench read serial|pieces FILE
//
// write: a file of about M MB (entries of a few hundred bytes) in K
// statements (default 1); kind long puts H MiB of long AddtlInf elements
// (up to 1 MiB each) into the group header, kind one a single AddtlInf
// element of H MiB, kind many H MiB of small Intrst elements into the head of
// every statement.
// read: reads FILE into a fresh statement database in a temporary folder and
// prints one line: the seconds, the processor seconds of all threads, the peak memory and how far
// the read raised it above the program's own (extra_MB), the rows, the pieces, why the serial
// reader read it (when it did) and a digest of both tables' values in row order (equal digests:
// equal tables).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "PeakMemory.h"
#include "bankjob/CAMTMT940class.h"
#include "platform/db.h"
#include "platform/files.h"
#include "readers/CamtParallel.h"
#include "readers/Readers.h"
#include "statements/CAMTMT940.h"

namespace fs = std::filesystem;

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: camt_head_bench write --kind long|one|many --head-mib H --mb M "
                         "[--statements K] OUT.xml\n"
                         "       camt_head_bench read serial|pieces FILE\n");
    return 2;
}

std::string Entry(long n)
{
    const std::string num = std::to_string(n);
    return "<Ntry><NtryRef>R" + num + "</NtryRef><Amt Ccy=\"EUR\">" + std::to_string(n % 1000) +
           "." + std::to_string(10 + n % 90) + "</Amt><CdtDbtInd>" + (n % 3 ? "CRDT" : "DBIT") +
           "</CdtDbtInd><BookgDt><Dt>2024-03-0" + std::to_string(1 + n % 9) +
           "</Dt></BookgDt><NtryDtls><TxDtls><Refs><EndToEndId>E" + num +
           "</EndToEndId></Refs><RltdPties><Dbtr><Nm>Klant " + num +
           "</Nm></Dbtr><DbtrAcct><Id><IBAN>DE89370400440532013000</IBAN></Id></DbtrAcct>"
           "</RltdPties><RmtInf><Ustrd>Factuur " +
           num + "</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n";
}

// Long elements of text, up to most bytes each, bytes in all.
std::string LongElements(const char *tag, size_t bytes, size_t most)
{
    std::string s;
    for (size_t left = bytes, k = 0; left > 0; ++k) {
        const size_t n = std::min<size_t>(left, most);
        s += std::string("<") + tag + ">";
        for (size_t i = 0; i < n; ++i)
            s += char('a' + (i * 7 + k) % 26);
        s += std::string("</") + tag + ">\n";
        left -= n;
    }
    return s;
}

// Small elements the statement's head may hold, bytes in all.
std::string SmallElements(size_t bytes)
{
    std::string s;
    for (long k = 0; s.size() < bytes; ++k)
        s += "<Intrst><Tp><Cd>INDY</Cd></Tp><Rate><Tp><Pctg>" + std::to_string(k % 97) +
             ".5</Pctg></Tp></Rate></Intrst>\n";
    return s;
}

int Write(int argc, char **argv)
{
    std::string kind, out;
    double headMiB = 0, mb = 0;
    long statements = 1;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--kind" && i + 1 < argc)
            kind = argv[++i];
        else if (a == "--head-mib" && i + 1 < argc)
            headMiB = std::atof(argv[++i]);
        else if (a == "--mb" && i + 1 < argc)
            mb = std::atof(argv[++i]);
        else if (a == "--statements" && i + 1 < argc)
            statements = std::max(1L, std::atol(argv[++i]));
        else if (out.empty() && a[0] != '-')
            out = a;
        else
            return Usage();
    }
    if ((kind != "long" && kind != "one" && kind != "many") || out.empty() || mb <= 0)
        return Usage();
    const size_t head = size_t(headMiB * double(1 << 20));
    std::ofstream o(out, std::ios::binary);
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document "
         "xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt>\n<GrpHdr>"
         "<MsgId>M1</MsgId><CreDtTm>2024-03-01T09:00:00</CreDtTm>\n"
      << (kind == "long"  ? LongElements("AddtlInf", head, size_t(1) << 20)
          : kind == "one" ? LongElements("AddtlInf", head, head)
                          : "")
      << "</GrpHdr>\n";
    const std::string small = kind == "many" ? SmallElements(head) : "";
    const double entryBytes = double(Entry(500000).size());
    const long entries = std::max(1L, long(mb * 1e6 / entryBytes));
    long n = 1;
    for (long s = 1; s <= statements; ++s) {
        const std::string id = std::to_string(s);
        o << "<Stmt><Id>S" << id << "</Id><ElctrncSeqNb>" << id
          << "</ElctrncSeqNb><CreDtTm>2024-03-01T08:00:00</CreDtTm><Acct><Id><IBAN>NL0" << s % 4
          << "BANK000000000" << id << "</IBAN></Id><Ccy>EUR</Ccy></Acct>\n"
          << small
          << "<Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">10.00</Amt>"
             "<CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2024-02-29</Dt></Dt></Bal>\n";
        for (const long end = entries * s / statements; n <= end; ++n)
            o << Entry(n);
        o << "</Stmt>\n";
    }
    o << "</BkToCstmrStmt></Document>\n";
    return o ? 0 : 1;
}

// FNV-1a over every value of both tables, in row order, as SQL quotes it
// (so its type counts too).
uint64_t Digest(const fs::path &database)
{
    platform::Database db(database);
    if (!db.Connect())
        return 0;
    uint64_t h = 1469598103934665603ull;
    for (const char *table : {"Transactions", "Balansen"}) {
        std::string columns;
        platform::Statement names =
            db.Prepare(std::string("SELECT name FROM pragma_table_info('") + table + "')");
        while (names.Step())
            columns += (columns.empty() ? "quote(\"" : ", quote(\"") + names.ColumnText(0) + "\")";
        platform::Statement st =
            db.Prepare("SELECT " + columns + " FROM " + table + " ORDER BY rowid");
        while (st.Step())
            for (int c = 0; c < st.ColumnCount(); ++c) {
                for (unsigned char b : st.ColumnView(c))
                    h = (h ^ b) * 1099511628211ull;
                h = (h ^ 0x100) * 1099511628211ull;
            }
    }
    return h;
}

// User and system seconds of the process's threads so far.
double CpuSeconds()
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

int Read(const std::string &mode, const fs::path &file)
{
    const fs::path dir =
        fs::temp_directory_path() / ("saldivo-camt-head-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    CAMTMT940::ResetToInitialValues();
    CAMTMT940class job;
    job.fDatabase = platform::FolderItem(dir / "data.sqlite");
    job.CreateDatabase();
    const platform::FolderItem input(file);
    const long base = bench::ResetPeak();
    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    readers::CamtParallelReport report;
    if (mode == "serial")
        readers::ReadCAMT053Serial(input, job.fDatabase);
    else
        report = readers::ReadCAMT053Parallel(input, job.fDatabase);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = CpuSeconds() - cpu0;
    const double extra = bench::PeakMBAbove(base);
    const double peak = double(bench::StatusKB("VmHWM:")) / 1024.0;
    const uint64_t digest = Digest(job.fDatabase.Path());
    std::printf(
        "%s seconds=%.3f cpu_s=%.3f peak_MB=%.1f extra_MB=%.1f rows=%lld in_pieces=%d pieces=%zu "
        "digest=%016llx%s%s%s\n",
        mode.c_str(), seconds, cpu, peak, extra,
        static_cast<long long>(CAMTMT940::iDETAILcount.load()), int(report.parallel), report.pieces,
        static_cast<unsigned long long>(digest),
        report.serialBecause.empty() ? "" : " serial_because=\"", report.serialBecause.c_str(),
        report.serialBecause.empty() ? "" : "\"");
    const bool failed = !CAMTMT940::sERROR.Empty();
    if (failed)
        std::fprintf(stderr, "error: %s\n", CAMTMT940::sERROR.Get().c_str());
    fs::remove_all(dir);
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "write") == 0)
        return Write(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "read") == 0 &&
        (std::strcmp(argv[2], "serial") == 0 || std::strcmp(argv[2], "pieces") == 0))
        return Read(argv[2], argv[3]);
    return Usage();
}
