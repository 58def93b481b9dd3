/*
 * Measures text width, line height and ascent through Qt's font metrics, or from fixed factors of
 * the size when no application object exists. The metrics are cached under a key built from the
 * current font settings, and StringWidth is the one place that rebuilds them. TextHeight and
 * TextAscent therefore call it first and then read the shared cache.
 */
#include "chart/ChartTextMeasure.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <optional>

#include "platform/text.h"

namespace {

constexpr double kDefaultSize = 12;

// DejaVu Sans from its file, once, so every machine measures the same face.
void loadFaceOnce()
{
    static bool loaded = false;
    if (loaded)
        return;
    // Set before the file check, so a missing file is not looked for again.
    loaded = true;
    const char *file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (QFile::exists(file))
        QFontDatabase::addApplicationFont(file);
}

} // namespace

struct ChartTextMeasure::Fonts
{
    QImage surface;
    std::string key;
    std::optional<QFontMetricsF> metrics;
};

ChartTextMeasure::ChartTextMeasure(const platform::Picture &picture)
    : fonts_(std::make_unique<Fonts>())
{
    // A QImage with a zero side would be null, so each side is at least 1.
    fonts_->surface =
        QImage(int(std::max<int64_t>(1, picture.Width())),
               int(std::max<int64_t>(1, picture.Height())), QImage::Format_ARGB32_Premultiplied);
    // 72 dpi: one point is one pixel.
    fonts_->surface.setDotsPerMeterX(2835);
    fonts_->surface.setDotsPerMeterY(2835);
}

ChartTextMeasure::~ChartTextMeasure() = default;

namespace {
double sizeOf(double size)
{
    // Zero, negative and NaN sizes, and sizes from 10000 up, fall back to 12.
    return size > 0 && size < 10000 ? size : kDefaultSize;
}
} // namespace

double ChartTextMeasure::StringWidth(std::string_view text)
{
    if (!qGuiApp)
        return 0.6 * sizeOf(TextSize) * double(platform::Len(text));
    loadFaceOnce();
    // Every setting applied to the font below must also be in the key, or changing it would return
    // stale widths.
    const std::string key = TextFont + '\x1f' + std::to_string(sizeOf(TextSize)) +
                            (Bold ? "b" : "") + (Italic ? "i" : "") + (Underline ? "u" : "");
    if (!fonts_->metrics || key != fonts_->key) {
        QFont font(platform::EqualsCI(TextFont, "System") || TextFont.empty()
                       ? QStringLiteral("DejaVu Sans")
                       : QString::fromStdString(TextFont));
        font.setPointSizeF(sizeOf(TextSize));
        font.setBold(Bold);
        font.setItalic(Italic);
        font.setUnderline(Underline);
        fonts_->metrics.emplace(font, &fonts_->surface);
        fonts_->key = key;
    }
    return fonts_->metrics->horizontalAdvance(
        QString::fromUtf8(text.data(), qsizetype(text.size())));
}

double ChartTextMeasure::TextHeight()
{
    if (!qGuiApp)
        return 1.2 * sizeOf(TextSize);
    // Called for its side effect: it brings the cached metrics up to date with the font settings.
    StringWidth({});
    return fonts_->metrics->lineSpacing();
}

double ChartTextMeasure::TextAscent()
{
    if (!qGuiApp)
        return 0.8 * sizeOf(TextSize);
    StringWidth({});
    return fonts_->metrics->ascent();
}
