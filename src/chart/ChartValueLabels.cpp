// The texts a plot writes beside its points: value labels with their box
// and halo, and a text centred on a point, line by line.
#include <algorithm>
#include <cmath>

#include "chart/ChartCore.h"
#include "chart/ChartNumbers.h"
#include "platform/numbers.h"
#include "platform/text.h"

using chartnum::Div;
using platform::Graphics;

namespace {

constexpr auto &I = platform::GraphicsPixel;

} // namespace

// ---- Value labels ----

void ChartCore::DrawDataLabel(Graphics &g, const ChartSerie &serie, double value, int64_t x,
                              int64_t y, int64_t maxWidth, int64_t maxY, bool black, int64_t align)
{
    if (!DataLabel || AnimationInProgress)
        return;
    const ChartLabel &dl = *DataLabel;
    std::string text = platform::Format(value, dl.Format);
    const bool treeMap = Type() / 100 == 10;
    if (treeMap && dl.Format == "Title")
        text = serie.Title;
    g.TextSize = dl.TextSize();
    g.TextFont = dl.TextFont();
    const float tw = float(g.StringWidth(text));
    const double asc = g.TextAscent();
    if (double(y) - asc < 0)
        y = I(asc + 1);
    int64_t wl = 0;
    if (treeMap) {
        wl = maxWidth;
        if (double(maxWidth - 2) <= g.StringWidth(platform::Left(text, 2)) || maxY < y)
            return;
    }
    if (dl.HasBackColor) {
        g.ForeColor = black ? 0x000000 : dl.BackColor;
        g.FillRect(double(std::max<int64_t>(0, I(std::floor(double(x) - double(tw) / 2)) - 2)),
                   double(y) - asc, std::ceil(double(tw)) + 4, g.TextHeight());
    }
    if (dl.Shadow) {
        g.ForeColor = black ? 0x000000 : dl.ShadowColor;
        DrawFullShadow(g, text, I(std::max(2.0, std::round(double(x) - double(tw) / 2))), y, wl);
    }
    g.ForeColor = black ? 0x000000 : dl.TextColor;
    double xt;
    if (align == 2 || align == 5)
        xt = double(x) - g.StringWidth(text);
    else if (align == 3)
        xt = double(x);
    else
        xt = std::max(2.0, std::round(double(x) - double(tw) / 2));
    if (wl > 0)
        g.DrawString(text, xt, double(y), double(wl), true);
    else
        g.DrawString(text, xt, double(y));
}

void ChartCore::DrawFullShadow(Graphics &g, const std::string &text, int64_t x, int64_t y,
                               int64_t width)
{
    const int64_t dx[] = {-1, 1, 0, 0}, dy[] = {0, 0, -1, 1};
    for (int k = 0; k < 4; ++k) {
        if (width != 0)
            g.DrawString(text, double(x + dx[k]), double(y + dy[k]), double(width), true);
        else
            g.DrawString(text, double(x + dx[k]), double(y + dy[k]));
    }
}

void ChartCore::DrawStringCenter(Graphics &g, const std::string &text, int64_t x, int64_t y)
{
    const std::string t = platform::Trim(text);
    if (t.find('\n') == std::string::npos) {
        g.DrawString(t, double(x - Div(I(g.StringWidth(t)), 2)), double(y));
        return;
    }
    size_t from = 0;
    double yy = double(y);
    while (true) {
        const size_t end = t.find('\n', from);
        std::string line =
            t.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        g.DrawString(line, double(x - Div(I(g.StringWidth(line)), 2)), yy);
        yy = double(I(yy + g.TextHeight()));
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
}
