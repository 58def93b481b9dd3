// The value label of a pie slice: set beside its anchor point on the side
// away from the centre, centred where the direction is nearly vertical or
// horizontal.
#include <algorithm>
#include <cmath>
#include <string>

#include "chart/ChartCore.h"
#include "chart/ChartNumbers.h"
#include "platform/numbers.h"

using chartnum::Pixels;
using platform::Graphics;

void ChartCore::DrawDataLabelPie(Graphics &g, const ChartSerie &serie, double value, int64_t cx,
                                 int64_t cy, float radius, double angle, bool offscreen)
{
    if (!DataLabel || AnimationInProgress)
        return;
    const ChartLabel &dl = *DataLabel;
    std::string text = platform::Format(value, dl.Format);
    if (dl.DisplayTitleAndValuePie)
        text = serie.Title + "\n" + text;
    g.TextSize = dl.TextSize();
    g.TextFont = dl.TextFont();
    const float w = chartnum::ToSingle(g.StringWidth(text));
    const float h = chartnum::ToSingle(g.TextHeight());
    const double c = std::cos(angle), s = std::sin(angle);
    // The anchor lies 2 % outside the slice: a radius of 100 gives 102.
    const float r = chartnum::ToSingle(double(radius) * 1.02);
    int64_t x, y;
    // A cosine below 0.15 means within about 9 degrees of vertical. Straight up or down, a text 40
    // wide starts 20 left of the centre. Elsewhere the text begins at the anchor on the right side
    // and ends there on the left.
    if (std::fabs(c) < 0.15)
        x = cx + Pixels(c * double(r) - double(w)) / 2;
    else if (c > 0)
        x = Pixels(double(cx) + c * double(r));
    else
        x = Pixels(double(cx) + c * double(r) - double(w));
    // y is the baseline and grows downwards, so below the centre a line height is added to keep
    // the text clear of the slice.
    if (std::fabs(s) < 0.15)
        y = cy + Pixels(s * double(r) - double(h)) / 2;
    else if (s > 0)
        y = Pixels(double(cy) + s * double(r) + double(h));
    else
        y = Pixels(double(cy) + s * double(r));
    if (dl.HasBackColor) {
        g.ForeColor = offscreen ? 0x000000 : dl.BackColor;
        // Two pixels of padding on each side; the left edge stops at 0.
        g.FillRect(double(std::max<int64_t>(0, x - 2)), double(y) - g.TextAscent(),
                   std::ceil(double(w)) + 4, g.TextHeight());
    }
    if (dl.Shadow) {
        g.ForeColor = offscreen ? 0x000000 : dl.ShadowColor;
        DrawFullShadow(g, text, x, y, 0);
    }
    g.ForeColor = offscreen ? 0x000000 : dl.TextColor;
    g.DrawString(text, double(x), double(y), 0, false);
}
