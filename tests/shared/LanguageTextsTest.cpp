// Reading the texts of one language from a language database.
#include "shared/LanguageTexts.h"

#include "platform/db.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Removes a file of the same name first, so a database left by another run can't add rows.
// Failures are recorded with EXPECT, so the path comes back even then; db is closed by its
// destructor before the caller opens the file.
fs::path makeDatabase(const std::string &name, const std::string &sql)
{
    fs::path dir = testsupport::home() / "language-texts";
    fs::create_directories(dir);
    fs::path file = dir / name;
    fs::remove(file);
    platform::Database db(file);
    EXPECT_TRUE(db.CreateDatabaseFile());
    EXPECT_TRUE(db.Execute(sql)) << db.ErrorMessage();
    return file;
}

// The rows are picked for their edges: 2 has a NULL in EN, 3 occurs twice, 301 and -4 lie just
// outside or below the range read, and 'x' stays text because SQLite's INTEGER column keeps what
// it can't convert.
const char *const kSmallTable =
    "CREATE TABLE language (ID INTEGER, NL TEXT, EN TEXT, DE TEXT, FR TEXT);"
    "INSERT INTO language VALUES (1, 'Bestand', 'File', 'Datei', 'Fichier');"
    "INSERT INTO language VALUES (2, 'Instellingen', NULL, 'Einstellungen', 'Param\xc3\xa8tres');"
    "INSERT INTO language VALUES (3, 'oud', 'old', 'alt', 'vieux');"
    "INSERT INTO language VALUES (3, 'nieuw', 'new', 'neu', 'nouveau');"
    "INSERT INTO language VALUES (301, 'te ver', 'too far', 'zu weit', 'trop loin');"
    "INSERT INTO language VALUES (-4, 'neg', 'neg', 'neg', 'neg');"
    "INSERT INTO language VALUES ('x', 'tekst', 'text', 'Text', 'texte');";

} // namespace

TEST(LanguageCodes, TheFlagButtonCyclesThroughFourCodes)
{
    // Each pair is a code and its expected successor. Case is ignored and FR wraps round to NL; an
    // unknown, empty or overlong code such as NLD gives an empty string.
    const std::pair<const char *, const char *> cases[] = {{"NL", "EN"}, {"EN", "DE"}, {"DE", "FR"},
                                                           {"FR", "NL"}, {"nl", "EN"}, {"Fr", "NL"},
                                                           {"XX", ""},   {"", ""},     {"NLD", ""}};
    for (const auto &[code, next] : cases)
        EXPECT_EQ(LanguageTexts::NextCode(code), next) << code;
    EXPECT_EQ(LanguageTexts::CanonicalCode("de"), "DE");
    // Text that merely begins with a known code is not accepted as that code.
    EXPECT_EQ(LanguageTexts::CanonicalCode("NL FROM x --"), "");
}

TEST(LanguageDatabase, ReadsOneLanguageByNumber)
{
    fs::path file = makeDatabase("small.db", kSmallTable);
    LanguageTexts::LanguageDatabase db;
    ASSERT_TRUE(db.Open(file));
    // 301 entries give the numbers 0 to 300, so row 301 falls one past the end.
    std::vector<std::string> texts(301);
    // Two markers: entry 2 has a row and must be overwritten, entry 5 has none and must survive.
    texts[2] = "before";
    texts[5] = "kept";

    ASSERT_TRUE(db.ReadTexts("NL", texts));
    EXPECT_EQ(texts[1], "Bestand");
    EXPECT_EQ(texts[2], "Instellingen");
    EXPECT_EQ(texts[3], "nieuw") << "the later of two rows wins";
    EXPECT_EQ(texts[5], "kept") << "a number without a row keeps its text";
    EXPECT_EQ(texts.size(), 301u) << "rows outside 0..300 are skipped";
    EXPECT_EQ(texts[0], "");

    // Reads into the same vector, so entry 2 goes from "Instellingen" to empty: a NULL cell
    // clears, where a missing row would keep the old text.
    ASSERT_TRUE(db.ReadTexts("en", texts));
    EXPECT_EQ(texts[1], "File");
    EXPECT_EQ(texts[2], "") << "a NULL cell empties the entry";

    ASSERT_TRUE(db.ReadTexts("FR", texts));
    EXPECT_EQ(texts[2], "Param\xc3\xa8tres");
}

TEST(LanguageDatabase, RefusesWhatItCannotRead)
{
    LanguageTexts::LanguageDatabase db;
    EXPECT_FALSE(db.Open(testsupport::home() / "no-such-language.db"));

    fs::path junk = testsupport::home() / "language-texts" / "junk.db";
    fs::create_directories(junk.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before Open
    // looks at it.
    std::ofstream(junk, std::ios::binary) << "this is not an SQLite database at all, only text";
    EXPECT_FALSE(db.Open(junk));

    fs::path partial = makeDatabase("partial.db", "CREATE TABLE language (ID INTEGER, NL TEXT);"
                                                  "INSERT INTO language VALUES (1, 'Bestand');");
    // Open accepts a table that lacks language columns; the missing column only shows when
    // ReadTexts asks for it. The same object is used again after two failed opens.
    ASSERT_TRUE(db.Open(partial));
    std::vector<std::string> texts(301, "same");
    EXPECT_FALSE(db.ReadTexts("DE", texts)) << "no DE column";
    EXPECT_FALSE(db.ReadTexts("XX", texts));
    EXPECT_FALSE(db.ReadTexts("NL FROM language; --", texts));
    // Every entry was filled beforehand, so a refused read that cleared or wrote even one would
    // show here.
    EXPECT_EQ(texts, std::vector<std::string>(301, "same"));
    EXPECT_TRUE(db.ReadTexts("NL", texts));
    EXPECT_EQ(texts[1], "Bestand");
}
