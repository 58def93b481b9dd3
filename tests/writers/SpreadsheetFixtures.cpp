/*
 * Builds two small result tables head by head and cell by cell, with rows and columns counted from
 * 1, and holds the list of awkward texts from which the second table takes its rows.
 */
#include "writers/SpreadsheetFixtures.h"

#include <string>
#include <vector>

namespace sheettest {

DatasetRef MixedTable()
{
    auto ds = std::make_shared<Dataset>();
    const char *heads[] = {"Nul", "Tekst & <kop>", "Bedrag", "Datum", "Code", "Aantal", "Zes"};
    // The type code equals the index, so each head stands for one kind of cell.
    for (int t = 0; t <= 6; ++t)
        ds->AddHead(heads[t], t);
    const std::vector<std::vector<std::string>> rows = {
        {"x", "a & <b> \"c\" 'd'", "12,50", "2021-03-05", "C1", "7", "y"},
        {"", "", "", "", "", "", ""},
        {"", "r1\r\nr2\tt\x01\x1A", "letters", "geen datum", "", "1.234e-05", ""},
        {"", "bad \xC3\x28 utf\xFF", "-1234.5", "2024-02-29T10:20:30", "", "-3", ""},
    };
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            ds->AddCell(rows[r][c], int64_t(r + 1), int64_t(c + 1));
    return ds;
}

const std::vector<HostileText> &HostileTexts()
{
    // Literals are split where a following letter such as b would be read as part of the hex
    // escape. The explicit length 9 keeps the text after the NUL.
    static const std::vector<HostileText> texts = {
        {"a\xEF\xBF\xBE"
         "b\xEF\xBF\xBF"
         "c",
         "abc"},
        {std::string("v\xC3\xB3\xC3\xB3r\0na", 9), "v\xC3\xB3\xC3\xB3rna"},
        {"\xED\xA0\x80"
         "los",
         "los"},
        {"\xEF\x01\xBF\xBF"
         "q",
         "q"},
        {"x\x0By\x1F"
         "z",
         "xyz"},
    };
    return texts;
}

DatasetRef HostileTable()
{
    auto ds = std::make_shared<Dataset>();
    ds->AddHead("Tekst \xEF\xBF\xBF", 1);
    for (size_t r = 0; r < HostileTexts().size(); ++r)
        ds->AddCell(HostileTexts()[r].text, int64_t(r + 1), 1);
    return ds;
}

} // namespace sheettest
