// LibreOffice headless reads the workbooks and packages the writers make,
// and the two formats of one table agree where they are meant to.
#include <gtest/gtest.h>

#include <filesystem>

#include "shared/DECLenFUNCT.h"
#include "support/DataFolder.h"
#include "writers/ODSwrite.h"
#include "writers/SpreadsheetFixtures.h"
#include "writers/SpreadsheetTools.h"

namespace fs = std::filesystem;

namespace {

// The table as a workbook at xlsx and as a package at ods.
void writeBoth(const DatasetRef &table, const fs::path &xlsx, const fs::path &ods)
{
    ODSwrite x;
    x.datasetIN = table;
    x.fODSfileOUT = platform::FolderItem(xlsx);
    x.XLSXcreate();
    ODSwrite o;
    o.datasetIN = table;
    o.fODSfileOUT = platform::FolderItem(ods);
    o.maakODSbestand();
}

TEST(SpreadsheetLibreOfficeTest, ReadsBothFormatsOfTheMixedTable)
{
    if (!sheettest::HaveProgram("soffice"))
        GTEST_SKIP() << "libreoffice-calc-nogui is not installed (scripts/setup)";
    const fs::path dir = testsupport::UseFreshDataFolder("libreoffice");
    // Names of their own: each becomes "<stem>.csv".
    const fs::path xlsx = dir / "tabel-xlsx.xlsx", ods = dir / "tabel-ods.ods";
    writeBoth(sheettest::MixedTable(), xlsx, ods);
    const std::vector<std::string> csv = sheettest::LibreOfficeCsv({xlsx, ods}, dir / "csv");
    ASSERT_EQ(csv.size(), 2u);
    ASSERT_FALSE(csv[0].empty()) << "LibreOffice did not convert " << xlsx;
    ASSERT_FALSE(csv[1].empty()) << "LibreOffice did not convert " << ods;
    // Heads, texts, amounts, codes and empty cells agree. Where the formats
    // differ, they differ by design: a count cell of the package holds its
    // rounded value and its date cells carry the number style of the sheet;
    // both lose the controls XML cannot hold. A number or date cell whose
    // text is none keeps its text in both.
    EXPECT_EQ(csv[0], "Nul,Tekst & <kop>,Bedrag,Datum,Code,Aantal,Zes\n"
                      ",\"a & <b> \"\"c\"\" 'd'\",\"12,50\",2021-03-05,C1,7,\n"
                      ",,,,,,\n"
                      ",\"r1\nr2\tt\",letters,geen datum,,0.00001234,\n"
                      ",bad ( utf,-1234.5,2024-02-29,,-3,\n");
    EXPECT_EQ(csv[1], "Nul,Tekst & <kop>,Bedrag,Datum,Code,Aantal,Zes\n"
                      ",\"a & <b> \"\"c\"\" 'd'\",\"12,50\",03/05/2021 00:00:00,C1,7,\n"
                      ",,,,,,\n"
                      ",\"r1\r\nr2\tt\",letters,geen datum,,0,\n"
                      ",bad ( utf,-1234.5,02/29/2024 00:00:00,,-3,\n");
}

// Characters XML 1.0 forbids left both formats not well-formed, and a NUL cut
// a workbook's cell: openpyxl, python3-odf and LibreOffice open both files,
// with the rest of every text.
TEST(SpreadsheetLibreOfficeTest, TextsXmlCannotHoldLeaveBothFormatsReadable)
{
    const fs::path dir = testsupport::UseFreshDataFolder("hostile-texts");
    const fs::path xlsx = dir / "teksten-xlsx.xlsx", ods = dir / "teksten-ods.ods";
    writeBoth(sheettest::HostileTable(), xlsx, ods);
    const auto &texts = sheettest::HostileTexts();
    if (sheettest::HavePythonModule("openpyxl")) {
        const std::vector<std::string> cells = sheettest::XlsxCells(xlsx);
        ASSERT_EQ(cells.size(), texts.size() + 1) << "openpyxl did not read " << xlsx;
        EXPECT_EQ(cells[0], "Mutaties|A1|Tekst |s|General|True");
        for (size_t r = 0; r < texts.size(); ++r)
            EXPECT_EQ(cells[r + 1], "Mutaties|A" + std::to_string(r + 2) + "|" + texts[r].kept +
                                        "|s|General|False");
    }
    if (sheettest::HavePythonModule("odf")) {
        const std::vector<std::string> cells = sheettest::OdsCells(ods);
        ASSERT_EQ(cells.size(), texts.size() + 1) << "python3-odf did not read " << ods;
        EXPECT_EQ(cells[0], "Blad1|0|0|string||Tekst ");
        for (size_t r = 0; r < texts.size(); ++r)
            EXPECT_EQ(cells[r + 1],
                      "Blad1|" + std::to_string(r + 1) + "|0|string||" + texts[r].kept);
    }
    if (!sheettest::HaveProgram("soffice"))
        GTEST_SKIP() << "libreoffice-calc-nogui is not installed (scripts/setup)";
    const std::vector<std::string> csv = sheettest::LibreOfficeCsv({xlsx, ods}, dir / "csv");
    ASSERT_EQ(csv.size(), 2u);
    for (const std::string &c : csv) {
        EXPECT_EQ(c.rfind("Tekst \nabc\nv\xC3\xB3\xC3\xB3rna\nlos\n", 0), 0u) << c;
    }
}

} // namespace
