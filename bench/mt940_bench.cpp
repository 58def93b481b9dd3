// Writes an ABN AMRO MT940 file of N entries (default one million) in
// statements of 1000 entries, imports it into a fresh statement database and
// prints the time and the peak memory of the process.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>

#include "bankjob/CAMTMT940class.h"
#include "platform/files.h"
#include "statements/CAMTMT940.h"

namespace fs = std::filesystem;

// Exits 0 when the import's detail count equals the entries written, 1 when it differs, and 2 when
// the database could not be created.
int main(int argc, char **argv)
{
    const long entries = argc > 1 ? std::atol(argv[1]) : 1000000;
    const fs::path folder = fs::temp_directory_path() / "saldivo-mt940-bench";
    // Output of an earlier run goes first, so the import does not start on an old database.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path input = folder / "big.sta";
    {
        // The inner block closes the stream, which flushes the last entries to disk before the
        // reader opens the file.
        std::ofstream out(input, std::ios::binary);
        for (long n = 0; n < entries; ++n) {
            if (n % 1000 == 0) {
                out << "ABNANL2A\n940\nABNANL2A\n:20:ABN AMRO BANK NV\n:25:123456789\n:28:"
                    << n / 1000 + 1 << "/1\n:60F:C230130EUR1000,00\n";
            }
            // Even entries are debits and odd ones credits: entry 100007 is written as C7,25. The
            // names repeat after 5000 entries, while the invoice and reference texts stay
            // distinct.
            out << ":61:2301310131" << (n % 2 ? 'C' : 'D') << n % 100000 << ",25N654NONREF\n"
                << ":86:/TRTP/SEPA OVERBOEKING/IBAN/NL02ABNA0123456789/BIC/ABNANL2A/NAME\n"
                << "/ACME BV " << n % 5000 << "/REMI/Invoice " << n << "/EREF/E-" << n << "\n";
            // The second condition closes a short last statement: 2500 entries get a closing
            // balance after entries 999, 1999 and 2499.
            if (n % 1000 == 999 || n + 1 == entries)
                out << ":62F:C230131EUR1000,00\n-\n";
        }
    }

    CAMTMT940::ResetToInitialValues();
    CAMTMT940class reader;
    reader.fDatabase = platform::FolderItem(folder / "data.sqlite");
    reader.fFile = platform::FolderItem(input);
    if (!reader.CreateDatabase())
        return 2;
    auto t0 = std::chrono::steady_clock::now();
    reader.ReadMT940();
    auto t1 = std::chrono::steady_clock::now();
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    // On Linux ru_maxrss is in kilobytes, hence the division by 1024. It covers the process from
    // its start, writing the input included.
    std::printf("mt940: %ld entries, %lld rows, read %.3f s, peak memory %.1f MB%s\n", entries,
                static_cast<long long>(CAMTMT940::iDETAILcount.load()),
                std::chrono::duration<double>(t1 - t0).count(), double(ru.ru_maxrss) / 1024.0,
                CAMTMT940::sERROR.Empty() ? "" : ", with errors");
    fs::remove_all(folder);
    return CAMTMT940::iDETAILcount.load() == entries ? 0 : 1;
}
