#include "shell/Pictures.h"

#include "platform/files.h"
#include "shared/LanguageTexts.h"

#include <QImage>
#include <QImageReader>
#include <QString>

namespace Pictures {

namespace {

// Held pictures are never freed: they must outlive the application object,
// after which a pixmap may no longer be destroyed.
QPixmap held(QPixmap *&slot, const char *resourceName)
{
    if (!slot) {
        platform::FolderItem file = platform::SpecialFolder::Resources().Child(resourceName);
        // Qt's own PNG reader only: asked for "PNG", Qt would still ask every
        // image plugin whether it reads PNG too, loading all of them at start-up.
        QImageReader reader(QString::fromStdString(file.NativePath()), "PNG");
        reader.setAutoDetectImageFormat(false);
        QImage image = reader.read();
        if (image.isNull())
            return {};
        slot = new QPixmap(QPixmap::fromImage(std::move(image)));
    }
    return *slot;
}

} // namespace

QPixmap Netherlands_flat()
{
    static QPixmap *p = nullptr;
    return held(p, "Netherlands_flat.png");
}

QPixmap UnitedKingdom_flat()
{
    static QPixmap *p = nullptr;
    return held(p, "United-Kingdom_flat.png");
}

QPixmap Germany_flat()
{
    static QPixmap *p = nullptr;
    return held(p, "Germany_flat.png");
}

QPixmap France_flat()
{
    static QPixmap *p = nullptr;
    return held(p, "France_flat.png");
}

QPixmap FilterIcon()
{
    static QPixmap *p = nullptr;
    return held(p, "FilterIcon.png");
}

QPixmap FlagOf(const std::string &code)
{
    std::string c = LanguageTexts::CanonicalCode(code);
    if (c == "NL")
        return Netherlands_flat();
    if (c == "EN")
        return UnitedKingdom_flat();
    if (c == "DE")
        return Germany_flat();
    if (c == "FR")
        return France_flat();
    return {};
}

} // namespace Pictures
