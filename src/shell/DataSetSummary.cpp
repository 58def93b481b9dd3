// The main window's summary of the loaded data set.
#include <QLabel>

#include "platform/text.h"
#include "shared/DECLenFUNCT.h"
#include "shared/LayoutText.h"
#include "shell/Hoofdscherm.h"
#include "statements/CAMTMT940.h"

void Hoofdscherm::updateFileOpen()
{
    using namespace DECLenFUNCT;
    // Nothing here may reach the caller: what was done before a failure stays.
    try {
        QLabel *label = LBcurrentFile();
        // Account texts come from the file; they are never read as markup.
        label->setTextFormat(Qt::PlainText);
        if (!CAMTMT940::StatementDatabaseFile().Exists()) {
            label->setText(QString::fromStdString(LayoutText::Or(104, "geen bankbestand geopend")));
            return;
        }
        CAMTMT940::UPDATEbankDB();
        std::string iban = CAMTMT940::sGetBANKalgemeen("IBAN");
        std::string count = CAMTMT940::sGetBANKalgemeen("transactions");
        if (!iban.empty() || !count.empty())
            label->setText(QString::fromStdString(LayoutText::Or(150, "Geopend bankbestand") +
                                                  " IBAN: " + iban + " (" + count + ")"));
        else
            label->setText(QString::fromStdString(LayoutText::Or(104, "geen bankbestand geopend")));

        sFILTERoptionsIBAN.clear();
        iban = CAMTMT940::sGetBANKalgemeen("IBAN");
        if (!iban.empty())
            for (const std::string &piece : platform::Split(iban, "|"))
                sFILTERoptionsIBAN.push_back("1|" + piece);

        sStartDATE = CAMTMT940::sGetBANKalgemeen("StartDate");
        sEndDATE = CAMTMT940::sGetBANKalgemeen("EndDate");
    } catch (...) {
    }
}
