// What an export says, in the interface language: the titles of the open and
// save dialogs, a refusal of each writer, the job stopped by an error, no data
// set loaded, and the workbooks' own messages, started from the main window's
// Open and Export buttons and the result window's save button, in each of the
// four languages.
#include "shell/MainWindowFixture.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <array>
#include <functional>

#include "analysis/ADFWindowDetails.h"
#include "analysis/ModalDriver.h"
#include "analysis/WindowSTATUSgeneral.h"
#include "bankjob/StatusBANK.h"
#include "bankjob/WindowError.h"
#include "statements/CAMTMT940.h"
#include "support/StatementDbBuilder.h"
#include "support/Wait.h"

namespace fs = std::filesystem;
using analysistest::WhenModal;

namespace {

// The order is the index into every InEach: 0 is Dutch, 1 English, 2 German, 3 French. Changing it
// means reordering the texts of all the tests below.
const char *const kLanguages[] = {"NL", "EN", "DE", "FR"};
using InEach = std::array<std::string, 4>;

// An account longer than OFX's ACCTID (22) holds.
// Longer than the 34 characters an OFX account is written with.
const std::string kLong = "NL01BANK0000000001XXXXXXXXXXXXXXXXXXX";
// Short enough for every format, so a case that uses it is refused for its currency or its amount
// and not for the account.
const std::string kAccount = "NL02BANK0000000002";

// Fixture that runs exports and analyses with short timings and reads what they tell the user.
// Timings, tick and export state are static, so TearDown resets them before the base class takes
// the window down.
class ExportTexts : public MainWindowFixture
{
  protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        StatusBANK::SetTimings(5, 5, 5);
        WindowSTATUSgeneral::SetTickMs(20);
        fs::create_directories(exports());
    }
    void TearDown() override
    {
        WindowSTATUSgeneral::SetTickMs(500);
        StatusBANK::ResetTimings();
        CAMTMT940::ResetToInitialValues();
        fs::remove_all(exports());
        MainWindowFixture::TearDown();
    }
    static fs::path dataFile() { return dataFolder() / "data.sqlite"; }
    static fs::path exports() { return testsupport::home() / "exports"; }

    // Clicks the language button until the wanted code is current, as a user would. No click is
    // made when it already is, and four clicks are the limit, so a code the button never reaches
    // ends in the assertion and not in an endless loop.
    static void switchTo(Hoofdscherm *w, const std::string &code)
    {
        for (int i = 0; i < 4 && DECLenFUNCT::sTaal != code; ++i)
            w->BBtaal()->click();
        ASSERT_EQ(DECLenFUNCT::sTaal, code);
    }

    // One statement of one entry; a row's value replaced where given.
    static void oneStatement(const std::string &account, const std::string &currency,
                             const std::string &amount)
    {
        // The balances are fixed at 100.00 before and 110.00 after, so they add up for an amount
        // of 10.00 only; the other amount used here, 1e14, is meant to be refused. The builder is
        // a temporary, destroyed at the end of this statement and so before any export reads the
        // file.
        testsupport::StatementDbBuilder(dataFile())
            .Transactions({"StmtIBAN", "StmtElctrncSeqNb", "StmtCcy", "BookgDt", "CdtDbtInd",
                           "Details", "Amt"},
                          {{account, "1", currency, "2024-03-01", "CRDT", "false", amount}})
            .Balances({"StmtIBAN", "StmtElctrncSeqNb", "Tp", "Dt", "Amt", "CdtDbtInd", "Ccy"},
                      {{account, "1", "PRCD", "2024-02-29", "100.00", "CRDT", currency},
                       {account, "1", "CLBD", "2024-03-01", "110.00", "CRDT", currency}})
            .Summarize();
    }

    // Export with the format's button checked and target answered in the save
    // dialog: the texts of the error windows that showed.
    std::vector<std::string> exportWith(Hoofdscherm *w, QRadioButton *format)
    {
        // The same target name serves every format, as these tests look at the messages and at
        // whether the file exists, not at its contents.
        format->setChecked(true);
        shown().saveAnswers = {exports() / "uit.bestand"};
        std::vector<std::string> errors;
        QTimer watcher;
        // Error windows open while the click on Export is still being handled, so they can be read
        // and closed only from a timer that fires in the meantime. Without it the click would wait
        // for an OK that nobody gives.
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *e = qobject_cast<WindowError *>(top); e && e->isVisible()) {
                    errors.push_back(e->TFerror()->toPlainText().toStdString());
                    e->PBok()->click();
                }
        });
        watcher.start(2);
        w->PBexport()->click();
        watcher.stop();
        return errors;
    }
};

// Opens both dialogs in each language in one and the same window, so the titles have to follow a
// switch made while the program runs.
TEST_F(ExportTexts, TheOpenAndSaveDialogsAreTitledInTheLanguage)
{
    const InEach save = {"Opslaan als", "Save as", "Speichern unter", "Enregistrer sous"};
    const InEach open = {"Selecteer een of meerdere bankbestanden", "Select one or more bank files",
                         "Eine oder mehrere Bankdateien auswählen",
                         "Sélectionnez un ou plusieurs fichiers bancaires"};
    Hoofdscherm *w = start();
    for (size_t l = 0; l < 4; ++l) {
        SCOPED_TRACE(kLanguages[l]);
        switchTo(w, kLanguages[l]);
        // Emptied in each round, so that a size of 1 below means one dialog in this language and
        // index 0 is its title.
        shown().saveTitles.clear();
        shown().openTitles.clear();
        // Both dialogs cancelled.
        w->RBexportOFX()->setChecked(true);
        w->PBexport()->click();
        w->PBopen()->click();
        ASSERT_EQ(shown().saveTitles.size(), 1u);
        EXPECT_EQ(shown().saveTitles[0], save[l]);
        ASSERT_EQ(shown().openTitles.size(), 1u);
        EXPECT_EQ(shown().openTitles[0], open[l]);
    }
}

// Runs every case in every language, 4 times 4 exports, and expects one error window each time,
// with the full sentence and no file written.
TEST_F(ExportTexts, RefusalsAndFailuresSpeakTheLanguage)
{
    struct Case
    {
        const char *name;
        std::function<void()> data; // none: no data set
        // A function and not a button, because the table is built before start() has made the
        // window.
        std::function<QRadioButton *(Hoofdscherm *)> format;
        // Looked up as a part of the message, so words around it are allowed.
        InEach text;
    };
    // Each case gives the writer one thing it refuses. The amount goes in as 1e14 and is quoted as
    // 100000000000000.0, the stored number turned back into text; it lies above the limit of
    // 9999999999999.99 that the message names. Only the OFX case also expects the words about the
    // aborted job in front of the reason.
    const Case cases[] = {
        {"no data set",
         {},
         [](Hoofdscherm *w) { return w->RBexportHTML(); },
         {"Er zijn geen bankgegevens geladen: er is niets geëxporteerd.",
          "No bank data is loaded: nothing has been exported.",
          "Es sind keine Bankdaten geladen: Es wurde nichts exportiert.",
          "Aucune donnée bancaire n'est chargée : rien n'a été exporté."}},
        {"an account too long for OFX",
         [] { oneStatement(kLong, "EUR", "10.00"); },
         [](Hoofdscherm *w) { return w->RBexportOFX(); },
         {"De export is afgebroken door een fout: Het rekeningnummer \"" + kLong +
              "\" van Afschrift 1 van rekening " + kLong +
              " past niet in OFX (ACCTID) (ten hoogste 34 tekens): er is niets geëxporteerd.",
          "The export was aborted due to an error: The account number \"" + kLong +
              "\" of statement 1 of account " + kLong +
              " does not fit in OFX (ACCTID) (at most 34 characters): nothing has been exported.",
          "Der Export wurde durch einen Fehler abgebrochen: Die Kontonummer „" + kLong +
              "“ von Auszug 1 des Kontos " + kLong +
              " passt nicht in OFX (ACCTID) (höchstens 34 Zeichen): Es wurde nichts exportiert.",
          "L'export a été interrompu par une erreur : Le numéro de compte « " + kLong +
              " » du relevé 1 du compte " + kLong +
              " ne tient pas dans OFX (ACCTID) (34 caractères au plus) : rien n'a été exporté."}},
        {"a currency that is no code",
         [] { oneStatement(kAccount, "EURO", "10.00"); },
         [](Hoofdscherm *w) { return w->RBexportMT940(); },
         {"Afschrift 1 van rekening " + kAccount +
              " heeft geen geldige valuta (\"EURO\" is geen code van drie hoofdletters): er is "
              "niets geëxporteerd.",
          "Statement 1 of account " + kAccount +
              " has no valid currency (\"EURO\" is not a code of three capital letters): nothing "
              "has been exported.",
          "Auszug 1 des Kontos " + kAccount +
              " hat keine gültige Währung („EURO“ ist kein Code aus drei Großbuchstaben): Es wurde "
              "nichts exportiert.",
          "Le relevé 1 du compte " + kAccount +
              " n'a pas de devise valide (« EURO » n'est pas un code de trois lettres majuscules) "
              ": rien n'a été exporté."}},
        {"an amount too large for the workbook",
         [] { oneStatement(kAccount, "EUR", "1e14"); },
         [](Hoofdscherm *w) { return w->RBexportExcel(); },
         {"Afschrift 1 van rekening " + kAccount +
              " heeft een bedrag dat te groot is voor de export (\"100000000000000.0\"; ten "
              "hoogste "
              "9999999999999.99): er is niets geëxporteerd.",
          "Statement 1 of account " + kAccount +
              " has an amount that is too large for the export (\"100000000000000.0\"; at most "
              "9999999999999.99): nothing has been exported.",
          "Auszug 1 des Kontos " + kAccount +
              " hat einen Betrag, der für den Export zu groß ist („100000000000000.0“; höchstens "
              "9999999999999.99): Es wurde nichts exportiert.",
          "Le relevé 1 du compte " + kAccount +
              " contient un montant trop grand pour l'export (« 100000000000000.0 » ; "
              "9999999999999.99 au plus) : rien n'a été exporté."}},
    };

    Hoofdscherm *w = start();
    for (size_t l = 0; l < 4; ++l) {
        switchTo(w, kLanguages[l]);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kLanguages[l]) + ": " + c.name);
            // Removing a file that is not there is no error. Starting without one keeps the
            // previous case's statement out of this one, and leaves the first case with no data
            // set at all, also in the second and later languages.
            fs::remove(dataFile());
            if (c.data)
                c.data();
            const std::vector<std::string> errors = exportWith(w, c.format(w));
            // Exactly one: a refusal must not be reported twice, and errors[0] is read next.
            ASSERT_EQ(errors.size(), 1u);
            const std::string &e = errors[0];
            EXPECT_NE(e.find(c.text[l]), std::string::npos) << e;
            EXPECT_FALSE(fs::exists(exports() / "uit.bestand"));
        }
    }
}

// Saves the result window's list to a folder that does not exist and reads the message in each
// language. Here the text comes through the scripted message dialog, not through an error window.
TEST_F(ExportTexts, TheResultWorkbookThatCannotBeSavedSaysSoInTheLanguage)
{
    const InEach notSaved = {
        "Het bestand kon niet worden opgeslagen: ", "The file could not be saved: ",
        "Die Datei konnte nicht gespeichert werden: ", "Le fichier n'a pas pu être enregistré : "};
    Hoofdscherm *w = start();
    oneStatement(kAccount, "EUR", "10.00");
    // The statement was written after the window had started, so the window has to take in the
    // data file before the analysis is asked for.
    w->updateFileOpen();
    // A folder that does not exist.
    const fs::path target = exports() / "weg" / "lijst.xlsx";
    for (size_t l = 0; l < 4; ++l) {
        SCOPED_TRACE(kLanguages[l]);
        switchTo(w, kLanguages[l]);
        // The list grows with each message, so it is emptied to make index 0 this language's.
        shown().messages.clear();
        bool saved = false;
        // Set up before the trigger below, which does not return until the result window is
        // closed; the callback saves, then closes it with OK.
        QPointer<QTimer> watcher = WhenModal<ADFWindowDetails>([&](ADFWindowDetails *d) {
            shown().saveAnswers = {target};
            d->PBopslaanODS()->click();
            // Tells a result window that never opened from one that opened but gave no message;
            // the assertion on it comes first for that reason.
            saved = true;
            d->PBok()->click();
        });
        w->MItoonTransactiesDetails()->trigger();
        testsupport::PumpEvents(20);
        // The callback refers to locals of this round, so the watcher must be gone before they
        // are. If it has already deleted itself the QPointer is null, and deleting null does
        // nothing.
        delete watcher.data();
        ASSERT_TRUE(saved);
        ASSERT_EQ(shown().messages.size(), 1u);
        // rfind from position 0 can match at the start only, so 0 means the message begins with
        // this text; the path is looked for separately.
        EXPECT_EQ(shown().messages[0].text.rfind(notSaved[l], 0), 0u) << shown().messages[0].text;
        EXPECT_NE(shown().messages[0].text.find(target.string()), std::string::npos)
            << shown().messages[0].text;
    }
}

} // namespace
