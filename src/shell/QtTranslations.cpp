/*
 * Swaps the single translator for Qt's own texts: the previous one is removed first, then the file
 * for the new code, such as qtbase_nl for "NL", is loaded and installed. An empty code counts as
 * English and leaves none in force.
 */
#include "shell/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include "platform/text.h"

namespace QtTranslations {

namespace {
// Turns null when the application deletes the translator, its child, so a later call does not
// touch a freed object.
QPointer<QTranslator> gInForce;
} // namespace

bool Use(const std::string &code)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    if (gInForce) {
        QCoreApplication::removeTranslator(gInForce);
        delete gInForce;
    }
    if (platform::EqualsCI(code, "EN") || code.empty())
        return false;
    auto *translator = new QTranslator(app);
    const QString name = "qtbase_" + QString::fromStdString(platform::Lowercase(code));
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    gInForce = translator;
    return true;
}

} // namespace QtTranslations
