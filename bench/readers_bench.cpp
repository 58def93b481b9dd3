// Generates a camt.053, a CODA and an OFX file of N entries (default one
// million) in a temporary folder, reads each into a fresh statement database
// and prints the time, the rows written and the peak memory of the process.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>

#include "bankjob/CAMTMT940class.h"
#include "statements/CAMTMT940.h"

namespace fs = std::filesystem;

namespace {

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
        std::snprintf(amount, sizeof amount, "%015ld", (i % 1000) * 1000 + 250);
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
    CAMTMT940::ResetToInitialValues();
    CAMTMT940class job;
    job.fDatabase = platform::FolderItem(dir / (file.stem().string() + ".sqlite"));
    job.CreateDatabase();
    job.fFile = platform::FolderItem(file);
    auto t0 = std::chrono::steady_clock::now();
    (job.*reader)();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main(int argc, char **argv)
{
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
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
        struct rusage ru;
        getrusage(RUSAGE_SELF, &ru);
        std::printf("%-9s %ld entries, %.1f MB input: %lld rows in %.2f s (%.0f rows/s), peak "
                    "memory %.1f MB%s\n",
                    c.name, n, double(fs::file_size(file)) / 1e6,
                    static_cast<long long>(CAMTMT940::iDETAILcount.load()), s,
                    double(CAMTMT940::iDETAILcount.load()) / s, double(ru.ru_maxrss) / 1024.0,
                    CAMTMT940::sERROR.Empty() ? "" : " (errors)");
        if (CAMTMT940::iDETAILcount.load() != n)
            rc = 1;
    }
    fs::remove_all(dir);
    return rc;
}
