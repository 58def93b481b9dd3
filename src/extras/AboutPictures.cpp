/*
 * Each logo function owns a static QImage that held() fills from the resources folder while it is
 * still null; callers get a copy that shares its pixels.
 */
#include "extras/AboutPictures.h"

#include <QString>

#include "platform/files.h"

namespace AboutPictures {

namespace {
QImage held(QImage &slot, const char *fileName)
{
    if (slot.isNull()) {
        platform::FolderItem file = platform::SpecialFolder::Resources().Child(fileName);
        slot.load(QString::fromStdString(file.NativePath()));
    }
    return slot;
}
} // namespace

QImage LogoFendrix300()
{
    static QImage logo;
    return held(logo, "LogoFendrix300.png");
}

QImage Mervalo()
{
    static QImage logo;
    return held(logo, "Mervalo.jpg");
}

} // namespace AboutPictures
