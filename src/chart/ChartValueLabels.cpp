// The texts a plot writes beside its points: value labels with their box
// and halo, and a text centred on a point, line by line.
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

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
    // Integer division: the types 1000 to 1099 count as tree maps.
    const bool treeMap = Type() / 100 == 10;
    if (treeMap && dl.Format == "Title")
        text = serie.Title;
    g.TextSize = dl.TextSize();
    g.TextFont = dl.TextFont();
    const float tw = float(g.StringWidth(text));
    const double asc = g.TextAscent();
    // A label that would stick out at the top is moved down: with an ascent of 10, a baseline of 4
    // becomes 11.
    if (double(y) - asc < 0)
        y = I(asc + 1);
    int64_t wl = 0;
    if (treeMap) {
        wl = maxWidth;
        // In a tree map the label is dropped when not even its first two characters fit the width
        // less 2 pixels, or when the baseline, after the move above, lies below maxY.
        if (double(maxWidth - 2) <= g.StringWidth(platform::Left(text, 2)) || maxY < y)
            return;
    }
    if (dl.HasBackColor) {
        g.ForeColor = black ? 0x000000 : dl.BackColor;
        // For x = 100 and a width of 25 the box starts at floor(87.5) - 2 = 85 and is 29 wide,
        // while centred text starts at 88. boxOf in DrawDataLabelsApart repeats this arithmetic,
        // so change both together.
        g.FillRect(double(std::max<int64_t>(0, I(std::floor(double(x) - double(tw) / 2)) - 2)),
                   double(y) - asc, std::ceil(double(tw)) + 4, g.TextHeight());
    }
    if (dl.Shadow) {
        g.ForeColor = black ? 0x000000 : dl.ShadowColor;
        // The halo goes on before the text, which then covers its middle.
        DrawFullShadow(g, text, I(std::max(2.0, std::round(double(x) - double(tw) / 2))), y, wl);
    }
    g.ForeColor = black ? 0x000000 : dl.TextColor;
    double xt;
    // For 2 and 5 the text ends at x, for 3 it starts there; other values centre it, at least 2
    // pixels from the left edge.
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

// Places labels greedily in the order given: each one keeps its own place if free, else moves just
// above or just below the boxes it meets, else is left out. Earlier labels are never moved, so the
// order of the list decides which ones survive.
void ChartCore::DrawDataLabelsApart(Graphics &g, const std::vector<PendingLabel> &labels)
{
    if (!DataLabel || AnimationInProgress || labels.empty())
        return;
    const ChartLabel &dl = *DataLabel;
    g.TextSize = dl.TextSize();
    g.TextFont = dl.TextFont();
    const double asc = g.TextAscent(), th = g.TextHeight();
    // Without a plot there is no lower limit for moved labels.
    const double lowest = Plot ? double(Plot->Height) : std::numeric_limits<double>::max();
    // Clear space kept between two labels' boxes.
    constexpr double kGapX = 5, kGapY = 2;
    struct Box
    {
        double l, t, r, b;
    };
    // The box DrawDataLabel fills with ink, box and halo at baseline y.
    auto boxOf = [&](const PendingLabel &p, double tw, double y) {
        const double xt = std::max(2.0, std::round(double(p.x) - tw / 2));
        Box b{xt, y - asc, xt + tw, y - asc + th};
        if (dl.HasBackColor) {
            const double bl = std::max(0.0, std::floor(double(p.x) - tw / 2) - 2);
            b.l = std::min(b.l, bl);
            b.r = std::max(b.r, bl + std::ceil(tw) + 4);
        }
        // The halo reaches one pixel out on each side.
        if (dl.Shadow)
            b = {b.l - 1, b.t - 1, b.r + 1, b.b + 1};
        return b;
    };
    auto meet = [](const Box &a, const Box &b) {
        // The comparisons are strict, so boxes exactly one gap apart do not meet.
        return a.l < b.r + kGapX && b.l < a.r + kGapX && a.t < b.b + kGapY && b.t < a.b + kGapY;
    };
    // The boxes drawn, by columns of 64 pixels they reach.
    constexpr double kBucket = 64;
    std::vector<Box> drawn;
    std::unordered_map<int64_t, std::vector<size_t>> buckets;
    auto span = [](const Box &b) {
        // Widened by the gap on both sides, so two boxes that meet share at least one column. A
        // box from 60 to 130 covers 55 to 135 and lands in columns 0, 1 and 2.
        return std::pair<int64_t, int64_t>(I(std::floor((b.l - kGapX) / kBucket)),
                                           I(std::floor((b.r + kGapX) / kBucket)));
    };
    // The boxes drawn that box meets, their top and bottom; false for none.
    auto met = [&](const Box &box, double &top, double &bottom) {
        bool any = false;
        const auto [from, to] = span(box);
        for (int64_t k = from; k <= to; ++k) {
            const auto it = buckets.find(k);
            if (it == buckets.end())
                continue;
            // A box can turn up in several columns; testing it again does not change the minimum
            // and maximum.
            for (size_t i : it->second)
                if (meet(box, drawn[i])) {
                    top = any ? std::min(top, drawn[i].t) : drawn[i].t;
                    bottom = any ? std::max(bottom, drawn[i].b) : drawn[i].b;
                    any = true;
                }
        }
        return any;
    };
    for (const PendingLabel &p : labels) {
        if (!p.serie)
            continue;
        // Rounded to single precision as in DrawDataLabel, so that the box matches what is drawn.
        const double tw = double(float(g.StringWidth(platform::Format(p.value, dl.Format))));
        double y = double(p.y);
        // The same move as in DrawDataLabel, made here first so that the collision test sees the
        // final baseline.
        if (y - asc < 0)
            y = double(I(asc + 1));
        Box box = boxOf(p, tw, y);
        double top = 0, bottom = 0;
        if (met(box, top, bottom)) {
            // Baselines that leave exactly the gap or a little more. With an ascent of 10, a
            // height of 14 and a met box from 50 to 64, up is 50 - 2 - 4 = 44 (box 34 to 48) and
            // down is 64 + 2 + 10 = 76 (box 66 to 80).
            const double up = std::floor(top - kGapY - (box.b - y)),
                         down = std::ceil(bottom + kGapY + (y - box.t));
            bool placed = false;
            for (double cand : {up, down}) {
                const Box b = boxOf(p, tw, cand);
                double t2 = 0, b2 = 0;
                // The new place may meet other boxes than the first one did, so it is tested
                // against all drawn boxes; t2 and b2 are not used further.
                if (b.t >= 0 && b.b <= lowest && !met(b, t2, b2)) {
                    y = cand;
                    box = b;
                    placed = true;
                    break;
                }
            }
            if (!placed)
                continue; // no room apart: left out
        }
        const auto [from, to] = span(box);
        // The index is taken before the push below, so it is the one this box is about to get.
        for (int64_t k = from; k <= to; ++k)
            buckets[k].push_back(drawn.size());
        drawn.push_back(box);
        // Alignment 0 centres the text, as boxOf assumes.
        DrawDataLabel(g, *p.serie, p.value, p.x, I(y), p.w, p.h, false, 0);
    }
}

void ChartCore::DrawFullShadow(Graphics &g, const std::string &text, int64_t x, int64_t y,
                               int64_t width)
{
    // Four copies, one pixel left, right, up and down, in the colour the caller has set; a width
    // of 0 means no width limit.
    const int64_t dx[] = {-1, 1, 0, 0}, dy[] = {0, 0, -1, 1};
    for (int k = 0; k < 4; ++k) {
        if (width != 0)
            g.DrawString(text, double(x + dx[k]), double(y + dy[k]), double(width), true);
        else
            g.DrawString(text, double(x + dx[k]), double(y + dy[k]));
    }
}

// Each line is centred on x by itself; y is the position of the first line, and later lines follow
// below it.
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
        // Lines ending in CR LF keep the CR after the split, and it must not count in the width.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        g.DrawString(line, double(x - Div(I(g.StringWidth(line)), 2)), yy);
        // Empty lines advance too, and each step is converted back to whole pixels.
        yy = double(I(yy + g.TextHeight()));
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
}
