// With the interface in English, German or French, no window of the main window's reach shows
// a Dutch text: every text of every control (labels, buttons, boxes, lists'
// headings, choices, menu items and window titles) of the main window, its
// menus, the main filter, the smart filter and pivot window, its value
// windows, the status window, the input dialog, the about and update windows
// is checked against the language table's Dutch words that the language
// itself does not use.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <atomic>
#include <cctype>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "analysis/ADFWindowDetails.h"
#include "analysis/ADFtextInputWindow.h"
#include "analysis/AnalysisFixture.h"
#include "analysis/ModalDriver.h"
#include "analysis/WindowSTATUSgeneral.h"
#include "extras/Updatebeschikbaar.h"
#include "extras/info.h"
#include "filters/DatepickField.h"
#include "filters/Filter.h"
#include "filters/WindowDatepick.h"
#include "filters/WindowFilter.h"
#include "filters/WindowFilterSelWaarde.h"
#include "platform/text.h"
#include "shell/MainWindowFixture.h"
#include "support/Wait.h"

using analysistest::WhenModal;

namespace {

// Cuts a text at each byte that is neither a letter nor 0x80 or higher. The high bytes count as
// letters because the parts of a UTF-8 accented letter lie in that range and would otherwise split
// the word. "Kies een IBAN (2)" gives kies, een and iban. The table's cells and the windows' texts
// both pass through here, so their words compare alike.
std::vector<std::string> wordsOf(const std::string &text)
{
    std::vector<std::string> out;
    std::string word;
    // The added space ends the last word; without it a text that ends in a letter would lose that
    // word.
    for (char c : text + " ") {
        if (std::isalpha(static_cast<unsigned char>(c)) ||
            (static_cast<unsigned char>(c) >= 0x80)) {
            word += c;
        } else {
            // The length is in bytes. A word such as "de" or "in" is dropped, so it can never mark
            // a text as Dutch by itself.
            if (word.size() >= 3)
                out.push_back(platform::Lowercase(word));
            // Cleared after a dropped short word too, or its letters would run into the next word.
            word.clear();
        }
    }
    return out;
}

// The words of the table's Dutch column (with common Dutch words a text
// outside the table may hold) that the column of the language never uses,
// the table's Dutch texts that differ from the language's, and the
// language's own texts.
struct DutchWords
{
    // words holds single lower-case words; the two text sets hold whole cells with their case as
    // in the table. englishTexts holds the texts of whichever column was asked for, so German or
    // French ones as well.
    std::set<std::string> words, texts, englishTexts;
    // column is the zero-based field of a table row: 1 is the Dutch text, and the test passes 2, 3
    // or 4.
    explicit DutchWords(size_t column)
    {
        std::ifstream in(std::string(SALDIVO_SOURCE_DIR) + "/resources/Language.tsv");
        std::string line;
        std::set<std::string> english;
        std::vector<std::string> dutch;
        while (std::getline(in, line)) {
            // Blank lines, comment lines and the heading line hold no texts; rfind from position 0
            // matches at the start of the line only.
            if (line.empty() || line[0] == '#' || line.rfind("ID\t", 0) == 0)
                continue;
            const std::vector<std::string> f = platform::Split(line, "\t");
            // With five fields present, f[1] and f[column] up to 4 are in range.
            if (f.size() < 5)
                continue;
            for (const std::string &w : wordsOf(f[column]))
                english.insert(w);
            for (const std::string &w : wordsOf(f[1]))
                dutch.push_back(w);
            // A text that is the same in both languages is no sign of Dutch and stays out.
            if (f[1] != f[column])
                texts.insert(f[1]);
            englishTexts.insert(f[column]);
        }
        // These words go through the same comparison as the table's, so one that the language's
        // column uses as well, as French may use "pas", is left out again.
        for (const char *w :
             {"bezig",   "ophalen",    "uit",       "naar",      "niet",    "geen",      "aan",
              "pas",     "geef",       "voor",      "een",       "het",     "van",       "dan",
              "waarde",  "waarden",    "kies",      "selecteer", "bestand", "geopend",   "gelijk",
              "groter",  "kleiner",    "bevat",     "som",       "aantal",  "gemiddeld", "laagste",
              "hoogste", "exporteren", "rekeningen"})
            dutch.push_back(w);
        // Done after the whole table is read, since the language may use a word in a later row
        // than the one where the Dutch column has it.
        for (const std::string &w : dutch)
            if (!english.count(w))
                words.insert(w);
    }
};

// Every text a window shows: its title and its controls' texts.
std::vector<std::string> textsOf(QWidget *root)
{
    std::vector<std::string> out;
    // The mnemonic mark goes, so "&Open" is compared as "Open"; texts of blanks alone are skipped.
    auto add = [&out](const QString &t) {
        QString s = t;
        s.remove('&');
        if (!s.trimmed().isEmpty())
            out.push_back(s.trimmed().toStdString());
    };
    add(root->windowTitle());
    // findChildren descends through all levels and returns hidden controls too, so a text that is
    // not on view at this moment is checked as well.
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (auto *l = qobject_cast<QLabel *>(w))
            add(l->text());
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            add(b->text());
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            add(g->title());
        else if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                add(c->itemText(i));
        else if (auto *t = qobject_cast<QTreeWidget *>(w))
            for (int i = 0; i < t->columnCount(); ++i)
                add(t->headerItem()->text(i));
        else if (auto *tw = qobject_cast<QTableWidget *>(w))
            for (int i = 0; i < tw->columnCount(); ++i)
                if (tw->horizontalHeaderItem(i))
                    add(tw->horizontalHeaderItem(i)->text());
        // The placeholder is taken but not the contents, so the "Jansen" that sweep types in is
        // not looked at.
        if (auto *e = qobject_cast<QLineEdit *>(w))
            add(e->placeholderText());
        add(w->toolTip());
    }
    // Menu items are actions, not widgets, so the loop above does not meet them. A menu's title
    // comes along here, as the text of the menu's own action.
    for (QAction *a : root->findChildren<QAction *>())
        add(a->text());
    return out;
}

class NoDutchLeft : public MainWindowFixture
{
  protected:
    void TearDown() override
    {
        // Both calls set static state, which would otherwise carry over into the next test of the
        // same process.
        WindowSTATUSgeneral::SetTask(1, {});
        CAMTMT940::ResetToInitialValues();
        MainWindowFixture::TearDown();
    }
    // The Dutch texts among texts, each with the window's name.
    void collect(const std::string &window, const std::vector<std::string> &texts)
    {
        // sweep must have made dutch_ for the language before the first call.
        const DutchWords &dutch = *dutch_;
        // Counted before any check, so sweep can tell from the names that a window really came up,
        // even one without a Dutch text.
        ++windows[window];
        for (const std::string &t : texts) {
            // The language's own texts, a column's name and a format's name.
            if (dutch.englishTexts.count(t) || t == "Details" ||
                t == "Open Financial Exchange (OFX)")
                continue;
            // A whole text of the Dutch column counts, and so does a single Dutch word. The second
            // finds texts put together from parts: "Kies x.csv" is in no table cell, but "kies"
            // gives it away.
            bool isDutch = dutch.texts.count(t) > 0;
            for (const std::string &w : wordsOf(t))
                isDutch = isDutch || dutch.words.count(w) > 0;
            // Hits are gathered instead of failing at once, so one run lists them together.
            if (isDutch)
                found << window << ": \"" << t << "\"\n";
        }
    }
    // Every window in the language (code, and its column of the table).
    void sweep(Hoofdscherm *w, const char *code, size_t column);

    std::unique_ptr<DutchWords> dutch_;
    std::ostringstream found;
    std::map<std::string, int> windows;
};

// Brings up the windows one after another and collects their texts. Each WhenModal handler is set
// before the call that opens its window, because a modal window holds that call until it closes;
// the handler must therefore also see to it that the window ends.
void NoDutchLeft::sweep(Hoofdscherm *w, const char *code, size_t column)
{
    dutch_ = std::make_unique<DutchWords>(column);
    // Hits and names start afresh, or those of the previous language would count again in the
    // checks at the end.
    found.str("");
    windows.clear();
    // The button steps from the language in force, which is the previous sweep's. Four clicks are
    // the limit, so a code that never comes up fails the assertion below instead of looping for
    // ever.
    for (int i = 0; i < 4 && DECLenFUNCT::sTaal != code; ++i)
        w->BBtaal()->click();
    ASSERT_EQ(DECLenFUNCT::sTaal, code);
    collect("main window", textsOf(w));

    WhenModal<WindowFilter>([&](WindowFilter *f) {
        collect("main filter", textsOf(f));
        WhenModal<WindowDatepick>([&](WindowDatepick *p) {
            collect("calendar", textsOf(p));
            p->close();
        });
        f->CBdatum()->setChecked(true);
        f->DatepickFieldStart()->Event_MouseUp(5, 5);
        f->PBannuleren_Action();
    });
    w->BevelBfilter()->click();

    WhenModal<Filter>([&](Filter *f) {
        collect("smart filter", textsOf(f));
        f->POPMtabel()->setCurrentIndex(1);
        f->POPMveld()->setCurrentText("PartyNm");
        f->TFfilterwaarde()->setText("Jansen");
        f->PBtoevoegen_Action();
        // The same window is read in both modes and once more with a line in its list; the three
        // names count as three windows.
        f->RBdraaitabel()->click();
        collect("pivot", textsOf(f));
        f->RBfilter()->click();
        collect("smart filter with a table", textsOf(f));
        WhenModal<ADFtextInputWindow>([&](ADFtextInputWindow *d) {
            collect("input dialog", textsOf(d));
            d->PBannuleren_Action();
        });
        // Acts on row 0, the line that PBtoevoegen_Action added above.
        f->LBfilter_DoubleClick(0);
        WhenModal<WindowFilterSelWaarde>([&](WindowFilterSelWaarde *c) {
            collect("value chooser", textsOf(c));
            c->PBannuleren_Action();
        });
        f->PBselWaarde_Action();
        f->PBannuleren_Action();
    });
    w->MIsmartfilter()->trigger();

    // The result windows' titles of a filter and of a pivot run.
    for (bool pivot : {false, true}) {
        QPointer<QTimer> result = WhenModal<ADFWindowDetails>([&](ADFWindowDetails *d) {
            // The part the smart filter names; "Details - " is the result window's.
            const std::string title = d->windowTitle().toStdString();
            // Of this window only the title is checked, without its fixed start: "Details - X" is
            // checked as "X", and a title without that start is checked whole.
            const std::string frame = "Details - ";
            collect(pivot ? "pivot result" : "filter result",
                    {title.rfind(frame, 0) == 0 ? title.substr(frame.size()) : title});
            d->PBok()->click();
        });
        WhenModal<Filter>([&](Filter *f) {
            if (pivot) {
                f->RBdraaitabel()->click();
                for (QComboBox *c : {f->PMdraaiCOL(), f->PMdraaiROW(), f->PMdraaiVALUE()})
                    c->setCurrentIndex(1);
            } else {
                f->RBfilter()->click();
            }
            f->PBuitvoeren_Action();
        });
        w->MIsmartfilter()->trigger();
        testsupport::PumpEvents(50);
        // Removes a handler that has not fired, so it cannot act on a window opened later. The
        // QPointer is null if the timer is already gone, and deleting null does nothing.
        delete result.data();
    }

    for (int task : {1, 2, 3}) {
        // Holds the task until the window's texts are read; otherwise it could finish before the
        // handler saw the window.
        std::atomic<bool> release{false};
        // The call sets the new delay and hands back the old one, which is put back after the run.
        const int showAfter = WindowSTATUSgeneral::ShowAfterMs(0);
        WhenModal<WindowSTATUSgeneral>([&](WindowSTATUSgeneral *s) {
            collect("status window", textsOf(s));
            release = true;
        });
        WindowSTATUSgeneral::Run(
            task,
            [&release](WindowSTATUSgeneral &t) {
                while (!release.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                t.Finish();
            },
            0);
        WindowSTATUSgeneral::ShowAfterMs(showAfter);
        WindowSTATUSgeneral::SetTask(task, {});
    }

    w->MIinfoshow()->trigger();
    // An assertion, because the next lines use the window that Existing returns.
    ASSERT_TRUE(info::IsOpen());
    collect("about window", textsOf(info::Existing()));
    info::Existing()->OKknop_Action();
    Updatebeschikbaar *u = Updatebeschikbaar::Instance();
    collect("update window", textsOf(u));
    u->BPannuleren_Action();
    testsupport::PumpEvents(20);

    // The distinct names given to collect, ten outside the smart filter's three modes. The three
    // status tasks share one name. A handler that never ran leaves its name out and fails here; a
    // new window raises the number.
    EXPECT_EQ(windows.size(), 13u);
    EXPECT_EQ(found.str(), "");
}

TEST_F(NoDutchLeft, NoWindowShowsADutchText)
{
    Hoofdscherm *w = start();
    // The data set is made after the start, so updateFileOpen has to read it in before the windows
    // are opened.
    analysistest::buildStatementDatabase(dataFolder() / "data.sqlite");
    w->updateFileOpen();
    const std::pair<const char *, size_t> languages[] = {{"EN", 2}, {"DE", 3}, {"FR", 4}};
    for (const auto &[code, column] : languages) {
        SCOPED_TRACE(code);
        sweep(w, code, column);
    }
}

} // namespace
