/*
 * Copies a picture pixel by pixel into a Qt image, flattens it onto white, encodes it as PNG in
 * memory and hands the bytes to an AtomicFile, turning each failure into a message.
 */
#include "platform_ui/PngFile.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "platform/PrivateTempFolder.h"
#include "platform/files.h"
#include "platform/picture.h"

namespace platform {

bool SavePicturePng(const Picture &picture, const std::string &path, std::string &error)
{
    if (picture.Width() <= 0 || picture.Height() <= 0) {
        error = "The picture is empty.";
        return false;
    }
    QImage source(static_cast<int>(picture.Width()), static_cast<int>(picture.Height()),
                  QImage::Format_ARGB32);
    for (int64_t y = 0; y < picture.Height(); ++y) {
        auto *line = reinterpret_cast<uint32_t *>(source.scanLine(static_cast<int>(y)));
        for (int64_t x = 0; x < picture.Width(); ++x)
            line[x] = picture.Pixel(x, y);
    }
    // Drawing over a white RGB32 image blends half-transparent pixels with white; saving source
    // itself would keep its alpha channel.
    QImage opaque(source.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, source);
    }
    // Encoding to memory first means a failed encoding ends before the target's folder is touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!opaque.save(&buffer, "PNG")) {
        error = "The picture could not be encoded as PNG.";
        return false;
    }
    try {
        AtomicFile file(path);
        file.Stream().Write(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        file.Commit();
    } catch (const std::exception &e) {
        error = e.what();
        return false;
    }
    return true;
}

} // namespace platform
