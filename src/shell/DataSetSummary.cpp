// The main window's summary of the loaded data set.
#include <QFontMetrics>
#include <QLabel>
#include <climits>

#include "analysis/MainFilterText.h"
#include "filters/WindowFilter.h"
#include "platform/text.h"
#include "shared/DECLenFUNCT.h"
#include "shared/LayoutText.h"
#include "shell/Hoofdscherm.h"
#include "statements/CAMTMT940.h"
#include "statements/MainFilter.h"

namespace {

// The summary line as it fits the label's lines: the account list is cut at
// its end (with "…") so that the lead and " (count)" always show.
QString fittedSummary(const QLabel *label, const std::string &lead, const std::string &accounts,
                      const std::string &count)
{
    const QFontMetrics fm(label->font());
    const int lines = std::max(1, label->height() / std::max(1, fm.lineSpacing()));
    const int width = label->width();
    auto fits = [&](const QString &text) {
        QRect r = fm.boundingRect(QRect(0, 0, width, INT_MAX), Qt::TextWordWrap, text);
        return r.width() <= width && r.height() <= lines * fm.lineSpacing();
    };
    // A value from the file may be megabytes long; only its start can show.
    const std::string shown = platform::ShownText(accounts, 1000);
    const std::string tail = " (" + platform::ShownText(count, 40) + ")";
    auto line = [&](const std::string &list) {
        return QString::fromStdString(lead + " IBAN: " + list + tail);
    };
    if (shown.size() == accounts.size() && fits(line(shown)))
        return line(shown);
    // The longest start of the list that fits with "…" after it.
    const std::u32string chars = QString::fromStdString(shown).toStdU32String();
    size_t lo = 0, hi = chars.size();
    while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        if (fits(line(QString::fromStdU32String(chars.substr(0, mid)).toStdString() + "\u2026")))
            lo = mid;
        else
            hi = mid - 1;
    }
    return line(QString::fromStdU32String(chars.substr(0, lo)).toStdString() + "\u2026");
}

} // namespace

void Hoofdscherm::updateFileOpen()
{
    // The filter keeps to the accounts of the data set now loaded, so that it
    // and the filter window's ticks are the filter the lists obey.
    const bool changed = refreshSummary() && DECLenFUNCT::KeepMainFilterToAccounts();
    // The filter in force, worded anew: in the language now chosen and
    // against the accounts of the data set now loaded.
    if (changed || MainFilterText::State::Current().Restricts())
        WindowFilter::ShowFilterLine();
}

bool Hoofdscherm::refreshSummary()
{
    using namespace DECLenFUNCT;
    bool rebuilt = false;
    // Nothing here may reach the caller: what was done before a failure stays.
    try {
        QLabel *label = LBcurrentFile();
        // Account texts come from the file; they are never read as markup.
        label->setTextFormat(Qt::PlainText);
        unfittedSummary_.reset();
        const platform::FolderItem file = CAMTMT940::StatementDatabaseFile();
        if (!file.Exists()) {
            label->setText(QString::fromStdString(LayoutText::Or(104, "geen bankbestand geopend")));
            return false;
        }
        // One connection for the repair and every value the summary reads.
        std::string iban, count;
        {
            platform::Database db(file.Path());
            if (db.Connect()) {
                CAMTMT940::UPDATEbankDB(db);
                iban = CAMTMT940::sGetBANKalgemeen(db, "IBAN");
                count = CAMTMT940::sGetBANKalgemeen(db, "transactions");
                sStartDATE = CAMTMT940::sGetBANKalgemeen(db, "StartDate");
                sEndDATE = CAMTMT940::sGetBANKalgemeen(db, "EndDate");
            } else {
                sStartDATE.clear();
                sEndDATE.clear();
            }
        }
        sFILTERoptionsIBAN.clear();
        if (!iban.empty())
            for (const std::string &piece : platform::Split(iban, "|"))
                sFILTERoptionsIBAN.push_back("1|" + piece);
        rebuilt = true;

        if (iban.empty() && count.empty()) {
            label->setText(QString::fromStdString(LayoutText::Or(104, "geen bankbestand geopend")));
            return true;
        }
        unfittedSummary_ = Summary{LayoutText::Or(150, "Geopend bankbestand"), iban, count};
        // Measuring a text before the warm-up has read the font configuration
        // would read it a second time: the open event leaves it to the show.
        if (!fitLater_)
            fitSummary();
        return true;
    } catch (...) {
        return rebuilt;
    }
}

void Hoofdscherm::fitSummary()
{
    fitLater_ = false;
    if (!unfittedSummary_)
        return;
    const Summary s = std::move(*unfittedSummary_);
    unfittedSummary_.reset();
    try {
        LBcurrentFile()->setText(fittedSummary(LBcurrentFile(), s.lead, s.accounts, s.count));
    } catch (...) {
    }
}
