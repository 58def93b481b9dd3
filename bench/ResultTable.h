/*
 * Fills a Dataset in memory, the same for the same number of rows: first the heads, then the cells
 * row after row in one flat list, and last the row count, which must match the cells pushed.
 */
#pragma once
// The result table of the spreadsheet benchmarks: rows of eight columns of
// types 1, 2, 3, 4, 5, 1, 2, 3, every cell set, some texts not ASCII or
// holding markup.
#include <cstdint>
#include <memory>
#include <string>

#include "shared/Dataset.h"

namespace bench {

inline const int64_t kResultTypes[8] = {1, 2, 3, 4, 5, 1, 2, 3};

inline DatasetRef MakeResultTable(int64_t rows)
{
    auto ds = std::make_shared<Dataset>();
    const char *heads[8] = {"Omschrijving", "Bedrag", "Datum", "Code",
                            "Aantal",       "Naam",   "Saldo", "Valuta"};
    for (int c = 0; c < 8; ++c)
        ds->AddHead(heads[c], kResultTypes[c]);
    ds->sData.reserve(size_t(rows * 8));
    unsigned seed = 7;
    for (int64_t r = 0; r < rows; ++r) {
        // Unsigned arithmetic wraps around by definition, so the sequence is the same on each run.
        seed = seed * 1103515245u + 12345u;
        // Months 1 to 9 get a leading zero, and days run from 10 to 18, so the date exists in any
        // month.
        const std::string day = "2024-" + std::string(seed % 12 < 9 ? "0" : "") +
                                std::to_string(seed % 12 + 1) + "-1" + std::to_string(seed % 9);
        ds->sData.push_back("Betaling " + std::to_string(r) + (r % 5 ? "" : " café Ærø"));
        ds->sData.push_back(std::to_string(seed % 100000) + "." + std::to_string(seed % 90 + 10));
        ds->sData.push_back(day);
        ds->sData.push_back("C" + std::to_string(seed % 97));
        ds->sData.push_back(std::to_string(seed % 1000));
        ds->sData.push_back(r % 3 ? "Jansen" : "Müller & Zoon");
        ds->sData.push_back("-" + std::to_string(seed % 5000) + ".5");
        ds->sData.push_back(day);
    }
    ds->rowcount = rows;
    return ds;
}

} // namespace bench
