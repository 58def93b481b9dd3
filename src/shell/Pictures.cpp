#include "shell/Pictures.h"

#include "platform/files.h"
#include "shared/LanguageTexts.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <map>
#include <mutex>
#include <set>

namespace Pictures {

namespace {

QImage readPicture(const char *resourceName)
{
    platform::FolderItem file = platform::SpecialFolder::Resources().Child(resourceName);
    // Qt's own PNG reader only: asked for "PNG", Qt would still ask every
    // image plugin whether it reads PNG too, loading all of them at start-up.
    QImageReader reader(QString::fromStdString(file.NativePath()), "PNG");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// Pictures read ahead on another thread, by resource name, and the names the
// accessors hold already. A pixmap is made on the main thread only, so what
// is read ahead waits here as an image.
std::mutex gAheadMutex;
std::map<std::string, QImage> gAhead;
std::set<std::string> gHeld;

// Held pictures are never freed: they must outlive the application object,
// after which a pixmap may no longer be destroyed.
QPixmap held(QPixmap *&slot, const char *resourceName)
{
    if (!slot) {
        QImage image;
        {
            std::lock_guard<std::mutex> lock(gAheadMutex);
            if (auto it = gAhead.find(resourceName); it != gAhead.end()) {
                image = std::move(it->second);
                gAhead.erase(it);
            }
        }
        if (image.isNull())
            image = readPicture(resourceName);
        if (image.isNull())
            return {};
        slot = new QPixmap(QPixmap::fromImage(std::move(image)));
        std::lock_guard<std::mutex> lock(gAheadMutex);
        gHeld.insert(resourceName);
    }
    return *slot;
}

const char *flagFile(const std::string &code)
{
    std::string c = LanguageTexts::CanonicalCode(code);
    if (c == "NL")
        return "Netherlands_flat.png";
    if (c == "EN")
        return "United-Kingdom_flat.png";
    if (c == "DE")
        return "Germany_flat.png";
    if (c == "FR")
        return "France_flat.png";
    return nullptr;
}

} // namespace

QPixmap Netherlands_flat()
{
    static QPixmap *p = nullptr;
    return held(p, flagFile("NL"));
}

QPixmap UnitedKingdom_flat()
{
    static QPixmap *p = nullptr;
    return held(p, flagFile("EN"));
}

QPixmap Germany_flat()
{
    static QPixmap *p = nullptr;
    return held(p, flagFile("DE"));
}

QPixmap France_flat()
{
    static QPixmap *p = nullptr;
    return held(p, flagFile("FR"));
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

void ReadAhead(const std::string &code)
{
    // In the order the window asks for them: its controls are made with the
    // Dutch flag and the filter icon, the open event shows the stored flag.
    for (const char *name : {flagFile("NL"), "FilterIcon.png", flagFile(code)}) {
        if (!name)
            continue;
        {
            std::lock_guard<std::mutex> lock(gAheadMutex);
            if (gHeld.count(name) || gAhead.count(name))
                continue;
        }
        QImage image = readPicture(name);
        if (image.isNull())
            continue;
        std::lock_guard<std::mutex> lock(gAheadMutex);
        if (!gHeld.count(name))
            gAhead.emplace(name, std::move(image));
    }
}

} // namespace Pictures
