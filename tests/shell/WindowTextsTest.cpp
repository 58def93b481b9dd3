// The texts of the smaller windows in each interface language, each window
// reached from its menu item or button: the about window's notice, the swap
// window without a data set, the bank file information, the titles of the
// input dialog, the value chooser and the calendar, and Qt's own file dialog.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "analysis/ADFWindowDetails.h"
#include "analysis/ADFtextInputWindow.h"
#include "analysis/AnalysisFixture.h"
#include "analysis/ModalDriver.h"
#include "extras/SWAPwindow.h"
#include "extras/info.h"
#include "filters/DatepickField.h"
#include "filters/Filter.h"
#include "filters/WindowDatepick.h"
#include "filters/WindowFilter.h"
#include "filters/WindowFilterSelWaarde.h"
#include "shell/MainWindowFixture.h"
#include "support/Wait.h"

using analysistest::WhenModal;

namespace {

// The texts expected in one language. They are compared as UTF-8 with toStdString() or fromUtf8(),
// so the accented literals here must compile to UTF-8.
struct Language
{
    // Compared with DECLenFUNCT::sTaal, so it must be spelled exactly as the flag button sets it.
    const char *code;
    const char *notice;     // the about window's ownership notice
    const char *noData;     // the swap window's name field without a data set
    const char *count;      // the information's row of the number of transactions
    const char *fileRow;    // its first file row
    const char *inputTitle; // the input dialog's title
    const char *chooser;    // the value chooser's title
    const char *calendar;   // the calendar's title
    // This and the two button texts are written without a shortcut ampersand, because plain()
    // strips it from the dialog's own texts before the comparison.
    const char *lookIn;     // Qt's file dialog
    const char *cancel;
    const char *save;
};

// The rows are filled by position, so a field added to Language needs its text at the same place
// in all four rows.
const Language kLanguages[] = {
    {"NL", "\u00a9 Mervalo, alle rechten voorbehouden", "geen auditfile geopend",
     "Aantal transacties", "Bestand 001", "Input dialoog", "Selecteer waarden", "Kies een datum",
     "Zoeken in:", "Annuleren", "Opslaan"},
    {"EN", "\u00a9 Mervalo, all rights reserved", "no bank file opened", "Number of transactions",
     "File 001", "Input", "Select values", "Choose a date", "Look in:", "Cancel", "Save"},
    {"DE", "\u00a9 Mervalo, alle Rechte vorbehalten", "keine Bankdatei geöffnet",
     "Anzahl der Transaktionen", "Datei 001", "Eingabe", "Werte wählen", "Datum wählen",
     "Suchen in:", "Abbrechen", "Speichern"},
    {"FR", "\u00a9 Mervalo, tous droits réservés", "aucun fichier bancaire ouvert",
     "Nombre de transactions", "Fichier 001", "Saisie", "Choisir les valeurs", "Choisir une date",
     "Voir dans :", "Annuler", "Enregistrer"},
};

class WindowTextsTest : public MainWindowFixture
{
  protected:
    void TearDown() override
    {
        // The call is on the class, not on a window, so a data set opened by one test would
        // otherwise still show in these values when the next test starts.
        CAMTMT940::ResetToInitialValues();
        MainWindowFixture::TearDown();
    }

    // Each language in turn, switched by the flag button.
    void forEachLanguage(Hoofdscherm *w, const std::function<void(const Language &)> &check)
    {
        for (const Language &l : kLanguages) {
            // Four clicks are enough to pass through all four languages; the bound keeps the loop
            // from running on when the code never turns up.
            for (int i = 0; i < 4 && DECLenFUNCT::sTaal != l.code; ++i)
                w->BBtaal()->click();
            // A failure here leaves only this helper, skipping the remaining languages. An ASSERT
            // inside check leaves only that lambda, so the next language is still tried.
            ASSERT_EQ(DECLenFUNCT::sTaal, l.code);
            SCOPED_TRACE(l.code);
            check(l);
        }
    }

    // Qt marks a button's shortcut with an ampersand, so "&Save" becomes "Save". The text is taken
    // by value, which leaves the caller's string as it was.
    static QString plain(QString text) { return text.remove('&'); }
};

TEST_F(WindowTextsTest, TheAboutAndSwapWindowsSpeakTheLanguage)
{
    Hoofdscherm *w = start();
    forEachLanguage(w, [&](const Language &l) {
        w->MIinfoshow()->trigger();
        // The about window does not block: trigger() returns while it is open, so it is read and
        // closed from here. The ASSERT guards the pointer used in the next lines.
        ASSERT_TRUE(info::IsOpen());
        EXPECT_EQ(info::Existing()->Label3()->text().toStdString(), l.notice);
        info::Existing()->OKknop_Action();
        testsupport::PumpEvents(20);

        // Stays as it is when no swap window comes up, so the failure message tells a missing
        // window from a wrong text.
        std::string name = "<no window>";
        // Must be set up before the click: the click does not return until the modal window has
        // closed, and this callback is what closes it.
        WhenModal<SWAPwindow>([&name](SWAPwindow *s) {
            name = s->TFnaam()->text().toStdString();
            s->PBannuleren_Action();
        });
        w->PBswap()->click();
        EXPECT_EQ(name, l.noData);
    });
}

TEST_F(WindowTextsTest, TheBankFileInformationNamesItsRowsInTheLanguage)
{
    Hoofdscherm *w = start();
    // The file has to be in the data folder before updateFileOpen() is called, or the window has
    // no data set to describe.
    analysistest::buildStatementDatabase(dataFolder() / "data.sqlite");
    w->updateFileOpen();
    forEachLanguage(w, [&](const Language &l) {
        std::vector<std::string> labels;
        std::string title;
        // The callback only collects the texts and closes the window; the checks follow after
        // trigger() has returned. The later rfind() from position 0 can match only at the start,
        // so it tests the beginning of the title and leaves the rest free.
        WhenModal<ADFWindowDetails>([&](ADFWindowDetails *d) {
            title = d->windowTitle().toStdString();
            const QAbstractItemModel *m = d->LBdetails()->model();
            for (int r = 0; r < m->rowCount(); ++r)
                labels.push_back(m->index(r, 0).data().toString().toStdString());
            d->PBok()->click();
        });
        w->MIinfoBANKfile()->trigger();
        // Guards the fixed indexes below, and also fails with 0 rows when the window never opened.
        ASSERT_EQ(labels.size(), 12u);
        EXPECT_EQ(labels[0], "IBAN(s)");
        EXPECT_EQ(labels[1], l.count);
        EXPECT_EQ(labels[9], l.fileRow);
        for (const std::string &label : labels)
            EXPECT_EQ(label.find("TOTAL"), std::string::npos) << label;
        // The window's name is a fixed Dutch text.
        EXPECT_EQ(title.rfind("Details - Info bankbestand(en)", 0), 0u) << title;
    });
}

TEST_F(WindowTextsTest, TheInputValueAndCalendarWindowsAreTitledInTheLanguage)
{
    Hoofdscherm *w = start();
    analysistest::buildStatementDatabase(dataFolder() / "data.sqlite");
    w->updateFileOpen();
    forEachLanguage(w, [&](const Language &l) {
        std::string input, chooser, calendar;
        // The windows are nested: each inner callback is set up inside the outer one, just before
        // the call that opens its window, and must close it before the outer steps can go on.
        WhenModal<Filter>([&](Filter *f) {
            f->POPMtabel()->setCurrentIndex(1);
            f->POPMveld()->setCurrentText("PartyNm");
            f->TFfilterwaarde()->setText("Jansen");
            // The list needs an entry before its row 0 can be double-clicked below.
            f->PBtoevoegen_Action();
            WhenModal<ADFtextInputWindow>([&input](ADFtextInputWindow *d) {
                input = d->windowTitle().toStdString();
                d->PBannuleren_Action();
            });
            f->LBfilter_DoubleClick(0);
            WhenModal<WindowFilterSelWaarde>([&chooser](WindowFilterSelWaarde *c) {
                chooser = c->windowTitle().toStdString();
                c->PBannuleren_Action();
            });
            f->PBselWaarde_Action();
            f->PBannuleren_Action();
        });
        w->MIsmartfilter()->trigger();
        // A window that never came up leaves its string empty, which fails here too.
        EXPECT_EQ(input, l.inputTitle);
        EXPECT_EQ(chooser, l.chooser);

        WhenModal<WindowFilter>([&](WindowFilter *f) {
            WhenModal<WindowDatepick>([&calendar](WindowDatepick *p) {
                calendar = p->windowTitle().toStdString();
                p->close();
            });
            f->CBdatum()->setChecked(true);
            // The mouse handler is called directly, with a point near the field's corner, in place
            // of a real click.
            f->DatepickFieldStart()->Event_MouseUp(5, 5);
            f->PBannuleren_Action();
        });
        w->BevelBfilter()->click();
        EXPECT_EQ(calendar, l.calendar);
    });
}

TEST_F(WindowTextsTest, QtsOwnFileDialogSpeaksTheLanguage)
{
    Hoofdscherm *w = start();
    // Qt's own dialogs this time, not the scripted ones.
    dialogs.reset();
    forEachLanguage(w, [&](const Language &l) {
        QString lookIn;
        QStringList buttons;
        WhenModal<QFileDialog>([&](QFileDialog *d) {
            // The label is looked up by the object name it has in Qt's own widget dialog. A dialog
            // of the platform has no such child.
            if (auto *label = d->findChild<QLabel *>("lookInLabel"))
                lookIn = label->text();
            for (QPushButton *b : d->findChild<QDialogButtonBox *>()->findChildren<QPushButton *>())
                buttons << plain(b->text());
            // Rejecting ends the dialog without a chosen file.
            d->reject();
        });
        w->MexportDatabase()->trigger();
        EXPECT_EQ(plain(lookIn).toStdString(), l.lookIn);
        EXPECT_TRUE(buttons.contains(QString::fromUtf8(l.cancel)))
            << buttons.join('|').toStdString();
        EXPECT_TRUE(buttons.contains(QString::fromUtf8(l.save))) << buttons.join('|').toStdString();
    });
    // Reached even when a language failed, since an ASSERT in the helper or the lambda does not
    // leave this test body.
    dialogs = std::make_unique<testsupport::ScriptedDialogsGuard>();
}

} // namespace
