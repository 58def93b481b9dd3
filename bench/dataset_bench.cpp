// Fills a Dataset of N rows (default one million) of eight columns and prints
// the time and the peak memory of the process.
#include "shared/Dataset.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>

// Times the filling of one Dataset cell by cell; making the cell texts falls inside the timed
// span, freeing the Dataset does not. The exit code is 0 only when the Dataset's own row count
// equals the number of rows asked for.
int main(int argc, char **argv)
{
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    const char *heads[] = {"IBAN", "BookgDt", "Amt", "CdtDbtInd", "Ccy", "Naam", "RmtInf", "Nr"};
    auto t0 = std::chrono::steady_clock::now();
    Dataset d;
    // Heads count from 0 here but cells from column 1: c == 2 is Amt, whose cells go to column 3.
    for (int c = 0; c < 8; ++c)
        d.AddHead(heads[c], c == 2 ? 2 : 1);
    for (long r = 1; r <= rows; ++r) {
        d.AddCell("NL91ABNA0417164300", r, 1);
        d.AddCell("2026-12-21", r, 2);
        // Amounts repeat every 100,000 rows: row 100,001 gives 1.25 again.
        d.AddCell(std::to_string(r % 100000) + ".25", r, 3);
        d.AddCell(r % 2 ? "CRDT" : "DBIT", r, 4);
        d.AddCell("EUR", r, 5);
        d.AddCell("Tegenpartij " + std::to_string(r % 5000), r, 6);
        d.AddCell("Factuur 2026-" + std::to_string(r), r, 7);
        d.AddCell(std::to_string(r), r, 8);
    }
    auto t1 = std::chrono::steady_clock::now();
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    std::printf("dataset: %ld rows x 8 columns, rowcount %lld, fill %.3f s, peak memory %.1f MB\n",
                rows, static_cast<long long>(d.rowcount),
                std::chrono::duration<double>(t1 - t0).count(), double(ru.ru_maxrss) / 1024.0);
    return d.rowcount == rows ? 0 : 1;
}
