// The flag button and the language switch: texts, captions and flags of the
// four languages, the stored choice, and a language database that is missing
// or lacks a language.
#include "MainWindowFixture.h"

#include "platform/files.h"
#include "shared/LanguageTexts.h"
#include "shell/MainMenuBar.h"
#include "shell/Pictures.h"
#include "shell/Taalkeuze.h"

#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <vector>

namespace fs = std::filesystem;

namespace {

// The entries the switch re-captions, with their text numbers.
struct Target
{
    // The name by which the menu bar finds the entry.
    const char *name;
    // The text number, used directly as an index into the list textsOf returns.
    int text;
};
const Target kMenuTargets[] = {
    {"FileMenu", 1},
    {"MIinstellingen", 2},
    {"MIanalyse", 3},
    {"MIinfo", 5},
    {"MexportDatabase", 13},
    {"MimportDatabase", 14},
    {"FileQuit", 12},
    {"MIsoortCAMT", 60},
    {"MIinfoBANKfile", 50},
    {"MIsmartfilter", 51},
    {"MItoonTransactiesDetails", 52},
    {"MItransPerPartyIBAN", 53},
    {"MIsaldoRek", 54},
    {"MIbenfordLaw", 55},
    {"MIdayofweek", 56},
    {"MIdoubleUseIBAN", 57},
    {"MIGrapverloop", 58},
    {"MIGrapBijAf", 59},
    {"MIinfoshow", 40},
};

// Captions that stay Dutch in every language.
const std::pair<const char *, const char *> kFixedItems[] = {
    {"MICAMT053B01", "ING Bank (NL)"},
    {"MICAMT053B02", "ABN AMRO Bank (NL)"},
    {"MICAMT053B03", "Rabobank (NL)"},
};
// The first part is the object name by which the radio button is looked up in the window, the
// second its caption.
const std::pair<const char *, const char *> kFixedRadios[] = {
    {"RBexportExcel", "Excel"},
    {"RBexportHTML", "HTML view"},
    {"RBexportCAMT", "CAMT053"},
    {"RBexportMT940", "MT940"},
    {"RBexportOFX", "Open Financial Exchange (OFX)"},
};

// Reads the expected texts from the database itself, apart from the running window. The 301 places
// run from 0 to 300, so a text number is its own index, and a number without a row keeps an empty
// text.
std::vector<std::string> textsOf(const std::string &code)
{
    std::vector<std::string> texts(301);
    LanguageTexts::LanguageDatabase db;
    EXPECT_TRUE(db.Open(platform::SpecialFolder::Resources().Child("Language.db").Path()));
    EXPECT_TRUE(db.ReadTexts(code, texts));
    return texts;
}

QPixmap flagOf(const std::string &code)
{
    if (code == "NL")
        return Pictures::Netherlands_flat();
    if (code == "EN")
        return Pictures::UnitedKingdom_flat();
    if (code == "DE")
        return Pictures::Germany_flat();
    // France is what is left after the three codes above, so a fifth language needs a branch of
    // its own before this line.
    return Pictures::France_flat();
}

// A resources folder with the pictures but a language database of our own
// making (or none), for the lifetime of the test.
fs::path resourcesWith(const char *languageTableSql)
{
    fs::path dir = testsupport::home() / "resources-variant";
    // The folder has a fixed name, so whatever an earlier test left, above all its Language.db,
    // has to go first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Looked up before the variable is pointed at the new folder below.
    fs::path real = platform::SpecialFolder::Resources().Path();
    for (const auto &e : fs::directory_iterator(real))
        if (e.path().extension() == ".png")
            fs::copy_file(e.path(), dir / e.path().filename());
    // With nullptr the folder gets no database file at all, which is a different case from a
    // database that lacks a column.
    if (languageTableSql) {
        platform::Database db(dir / "Language.db");
        EXPECT_TRUE(db.CreateDatabaseFile());
        EXPECT_TRUE(db.Execute(languageTableSql)) << db.ErrorMessage();
    }
    // Has to happen before start(), so that the window finds this folder when it loads its texts.
    setenv("SALDIVO_RESOURCES", dir.c_str(), 1);
    return dir;
}

class LanguageSwitch : public MainWindowFixture
{
  protected:
    // Checks one language from the inside out: the code, the whole text list, then what the window
    // shows. It expects a window without an open bank file, because text 104 is the caption for
    // that state.
    void expectLanguage(Hoofdscherm *w, const std::string &code)
    {
        SCOPED_TRACE("language " + code);
        std::vector<std::string> texts = textsOf(code);
        EXPECT_EQ(DECLenFUNCT::sTaal, code);
        EXPECT_EQ(DECLenFUNCT::sTeksten, texts);
        for (const Target &t : kMenuTargets)
            EXPECT_EQ(caption(MainMenuBar::Instance()->Find(t.name)).toStdString(),
                      texts[size_t(t.text)])
                << t.name;
        EXPECT_EQ(w->PBopen()->text().toStdString(), texts[200]);
        EXPECT_EQ(w->PBexport()->text().toStdString(), texts[100]);
        EXPECT_EQ(w->PBdeleteDB()->text().toStdString(), texts[101]);
        EXPECT_EQ(w->PBswap()->text().toStdString(), texts[102]);
        EXPECT_EQ(w->LBexportopties()->text().toStdString(), texts[103]);
        EXPECT_EQ(w->LBcurrentFile()->text().toStdString(), texts[104]);
        for (const auto &[name, text] : kFixedItems)
            EXPECT_EQ(caption(MainMenuBar::Instance()->Find(name)).toStdString(), text);
        // Each name has to exist in the window, as the result of findChild is used directly.
        for (const auto &[name, text] : kFixedRadios)
            EXPECT_EQ(w->findChild<QRadioButton *>(name)->text().toStdString(), text);
        QPixmap flag = flagOf(code);
        // Stops here on a missing picture, since two empty images would compare as equal.
        ASSERT_FALSE(flag.isNull());
        EXPECT_EQ(iconImage(w->BBtaal()->icon(), flag), image(flag));
        EXPECT_FALSE(w->menuBar()->isHidden());
        expectTextsFit(w);
        expectRealSeparators();
    }

    // A separator is drawn as a line; no entry shows a stray "-".
    static void expectRealSeparators()
    {
        QList<QAction *> pending = MainMenuBar::Instance()->actions();
        int separators = 0;
        // Walks the menus level by level: an entry with a submenu puts that submenu's entries at
        // the end of the queue.
        while (!pending.isEmpty()) {
            QAction *a = pending.takeFirst();
            if (a->menu())
                pending += a->menu()->actions();
            EXPECT_NE(a->text().trimmed().toStdString(), "-") << a->objectName().toStdString();
            if (a->isSeparator()) {
                ++separators;
                EXPECT_TRUE(a->text().isEmpty()) << a->objectName().toStdString();
            }
        }
        // Counts over all menus together, so a separator added to or taken from any menu changes
        // this number.
        EXPECT_EQ(separators, 4);
    }

    // A caption wider than its control would be clipped on screen.
    static void expectTextsFit(Hoofdscherm *w)
    {
        for (QLabel *label : {w->LBexportopties(), w->LBcurrentFile()}) {
            int need = label->fontMetrics().horizontalAdvance(label->text());
            EXPECT_LE(need, label->contentsRect().width()) << label->text().toStdString();
        }
        for (QPushButton *b : {w->PBopen(), w->PBexport(), w->PBdeleteDB(), w->PBswap()}) {
            // Adds 16 pixels to the text: a caption of 84 pixels needs a button at least 100 wide.
            // Labels get no such addition.
            int need = b->fontMetrics().horizontalAdvance(b->text()) + 16;
            EXPECT_LE(need, b->width()) << b->text().toStdString();
        }
    }
};

} // namespace

TEST_F(LanguageSwitch, FourPressesCycleThroughTheLanguagesAndTheLastOneIsKept)
{
    Hoofdscherm *w = start();
    expectLanguage(w, "NL");
    // The order of the cycle, starting from the Dutch checked above; the fourth press is back at
    // Dutch.
    for (const char *code : {"EN", "DE", "FR", "NL"}) {
        w->BBtaal()->click();
        expectLanguage(w, code);
        EXPECT_EQ(stored("Taal"), code);
    }
    // Languages differ where they should: not every language is the Dutch one.
    EXPECT_NE(textsOf("EN")[100], textsOf("NL")[100]);
    // expectLanguage compares the window with the same database the window reads, so two columns
    // with equal texts would go unnoticed there.
    EXPECT_NE(textsOf("DE")[100], textsOf("FR")[100]);

    // Two presses from Dutch lead to German. The second start must then come up in German from the
    // stored choice alone, without a press.
    w->BBtaal()->click();
    w->BBtaal()->click();
    w = start();
    expectLanguage(w, "DE");
}

TEST_F(LanguageSwitch, WithoutLanguageDatabaseCaptionsStayDutchAndTheFlagStillCycles)
{
    resourcesWith(nullptr);
    Hoofdscherm *w = start();
    EXPECT_EQ(DECLenFUNCT::sTaal, "NL");
    w->BBtaal()->click();
    EXPECT_EQ(DECLenFUNCT::sTaal, "EN");
    EXPECT_EQ(stored("Taal"), "EN");
    // The flag comes from the pictures, which the folder still has, and not from the database.
    EXPECT_EQ(iconImage(w->BBtaal()->icon(), Pictures::UnitedKingdom_flat()),
              image(Pictures::UnitedKingdom_flat()));
    EXPECT_EQ(caption(w->FileMenu()).toStdString(), "Bestand");
    EXPECT_EQ(w->PBopen()->text().toStdString(), "Open");
    EXPECT_EQ(w->LBcurrentFile()->text().toStdString(), "geen bankbestand geopend");
    // The lookup gives an empty text, yet the label above keeps its layout caption: empty texts
    // must not overwrite captions.
    EXPECT_EQ(DECLenFUNCT::Tekst(104), "");
    EXPECT_FALSE(w->menuBar()->isHidden());
}

TEST_F(LanguageSwitch, ALanguageDatabaseWithoutTheColumnChangesNothingAndShowsTheMenuBar)
{
    // The texts end in "NL" to tell them from the layout captions "Bestand" and "Exporteren",
    // which proves that they were read from this table.
    resourcesWith("CREATE TABLE language (ID INTEGER, NL TEXT);"
                  "INSERT INTO language VALUES (1, 'Bestand NL'), (100, 'Exporteren NL');");
    Hoofdscherm *w = start();
    EXPECT_EQ(caption(w->FileMenu()).toStdString(), "Bestand NL");
    w->BBtaal()->click();
    // The code moves on although its column is missing; the captions below stay as they were read
    // at the start.
    EXPECT_EQ(DECLenFUNCT::sTaal, "EN");
    EXPECT_FALSE(w->menuBar()->isHidden());
    EXPECT_EQ(caption(w->FileMenu()).toStdString(), "Bestand NL");
    EXPECT_EQ(w->PBexport()->text().toStdString(), "Exporteren NL");
}

TEST_F(LanguageSwitch, RowsOutsideTheTableAreSkipped)
{
    // Valid numbers are 0 to 300, so -1 and 301 lie just outside. The largest 64-bit number would
    // turn into -1 if it were cut to 32 bits before the check. Rows 1 and 300 show that the valid
    // ones beside them are still read.
    resourcesWith("CREATE TABLE language (ID INTEGER, NL TEXT, EN TEXT, DE TEXT, FR TEXT);"
                  "INSERT INTO language VALUES (-1, 'a', 'a', 'a', 'a'), (301, 'b', 'b', 'b', 'b'),"
                  " (9223372036854775807, 'c', 'c', 'c', 'c'), (1, 'Bestand', 'File', 'Datei',"
                  " 'Fichier'), (300, 'laatste', 'last', 'letzte', 'dernier');");
    Hoofdscherm *w = start();
    // The list must not have grown to make room for 301.
    EXPECT_EQ(DECLenFUNCT::sTeksten.size(), 301u);
    EXPECT_EQ(DECLenFUNCT::Tekst(300), "laatste");
    w->BBtaal()->click();
    EXPECT_EQ(caption(w->FileMenu()).toStdString(), "File");
    EXPECT_EQ(DECLenFUNCT::Tekst(300), "last");
    EXPECT_FALSE(w->menuBar()->isHidden());
}

TEST_F(LanguageSwitch, AnUnknownCodeIsStoredAgainAndChangesNothing)
{
    presetSettings({{"Taal", "XX"}});
    Hoofdscherm *w = start();
    // Taken before the press, so the check below compares the icon with itself and needs no
    // assumption about which flag an unknown code shows.
    QImage before = iconImage(w->BBtaal()->icon(), Pictures::Netherlands_flat());
    w->BBtaal()->click();
    EXPECT_EQ(DECLenFUNCT::sTaal, "XX");
    // XX has no successor in the cycle, so the press writes the same code back.
    EXPECT_EQ(stored("Taal"), "XX");
    EXPECT_EQ(iconImage(w->BBtaal()->icon(), Pictures::Netherlands_flat()), before);
    EXPECT_EQ(w->PBexport()->text().toStdString(), "Exporteren");
}
