#include "analysis/FendrixShow.h"

#include <QApplication>

#include "analysis/ADFWindowDetails.h"
#include "analysis/Fendrix.h"
#include "platform/text.h"
#include "platform_ui/ui.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"

namespace Fendrix {

void OpenResult(DatasetRef ds, const std::string &windowName)
{
    DECLenFUNCT::Dshare = std::move(ds);
    DECLenFUNCT::sInstruct = "1";
    DECLenFUNCT::sWindowName = windowName;
    QWidget *parent = QApplication::activeModalWidget();
    auto *w = new ADFWindowDetails(parent ? parent : platform::MainWindow());
    w->exec();
    delete w;
}

void ShowResult(DatasetRef ds, const std::string &windowName, const std::string &error)
{
    if (!error.empty()) {
        platform::dialogs().Message(platform::MessageKind::Warning, windowName, error);
        return;
    }
    OpenResult(std::move(ds), windowName);
}

void ShowInfo()
{
    OpenResult(InfoDataset(), "Info bankbestand(en)");
}

void ShowIBAN(const std::string &account)
{
    std::string error;
    DatasetRef ds = TransactionList(IBANCondition(account), &error);
    ShowResult(ds, "Transacties IBAN #" + account, error);
}

void Showweekdaytransactions(const std::string &digit, const std::string &field)
{
    const auto condition = WeekdayCondition(digit, field);
    if (!condition)
        return;
    std::string error;
    DatasetRef ds = TransactionList(*condition, &error);
    ShowResult(ds, "Banktransacties op " + WeekdayName(digit) + " van " + field, error);
}

void ShowAMNT(const std::string &amount)
{
    const std::string a = AmountFromDisplay(amount);
    std::string error;
    DatasetRef ds = TransactionList(AmountCondition(platform::Val(a)), &error);
    ShowResult(ds, "Boekingen met bedrag: " + a, error);
}

void ShowGetalfreqentie(int64_t digit, bool /*fromInput*/)
{
    CAMTMT940::getal = digit;
    std::string error;
    DatasetRef ds = DSanalyse(8, {}, &error);
    ShowResult(ds, "Getalfrequentie begingetal " + platform::IntText(CAMTMT940::getal), error);
}

} // namespace Fendrix
