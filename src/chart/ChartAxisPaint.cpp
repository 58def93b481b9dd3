// The axes of a cartesian chart: the zero line, the category axis with its
// ticks, grid and labels, the value axis and the secondary value axis.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "chart/ChartCore.h"
#include "chart/ChartNumbers.h"
#include "platform/numbers.h"
#include "platform/text.h"

using chartnum::Div;
using chartnum::kMaxMarks;
using platform::Graphics;

namespace {

constexpr auto &I = platform::GraphicsPixel;

// An axis title written bottom to top, bold, centred on the axis's height.
void drawTitleUpwards(platform::Graphics &ag, const std::string &title, double x, double height)
{
    platform::TextShape shape;
    shape.Text = title;
    shape.Bold = true;
    // The shape has its own colour and font fields, so the context's current ones are copied; the
    // caller must have applied the label style before.
    shape.FillColor = ag.ForeColor;
    shape.TextFont = ag.TextFont;
    shape.TextSize = ag.TextSize;
    shape.X = x;
    shape.Y = height / 2;
    // Minus a quarter turn, in radians.
    shape.Rotation = -1.57079633;
    ag.DrawTextShape(shape, 0, 0);
}

// How many decimals a major unit needs to write its ticks exactly.
int decimalsOf(double unit)
{
    // Multiplies by ten until the unit is whole: 0.25 gives 2.5, then 25, so 2 decimals. The
    // tolerance is needed because the unit comes from a float: 0.1f times 10 is about 1.000000015
    // and must still count as 1. The search gives up at 10 decimals.
    unit = std::fabs(unit);
    if (!std::isfinite(unit) || unit == 0)
        return 0;
    double scale = 1;
    for (int d = 0; d < 10; ++d, scale *= 10) {
        const double v = unit * scale;
        if (std::fabs(v - std::round(v)) < 1e-6 * std::max(1.0, v))
            return d;
    }
    return 10;
}

std::string fixedText(double v, int decimals)
{
    if (!std::isfinite(v))
        return platform::NumberText(v);
    // A value that would round to zero is written as a plain 0, which also avoids "-0.0". With one
    // decimal the bound is 0.05, so -0.04 gives 0.
    if (std::fabs(v) < 0.5 * std::pow(10.0, -decimals))
        return "0";
    // Fixed notation of the largest double takes 309 digits; with sign, point and the 10 decimals
    // that decimalsOf allows at most, it still fits.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return platform::NumberText(v);
    std::string t(buf, r.ptr);
    // Only the decimals this tick needs: 2.5, 5, 7.5.
    if (t.find('.') != std::string::npos) {
        // Runs only on a text with a point, or 100 would shrink to 1. The loop stops at the point
        // at the latest, and the point itself goes next: 5.00 becomes 5.
        while (t.back() == '0')
            t.pop_back();
        if (t.back() == '.')
            t.pop_back();
    }
    return t;
}

} // namespace

// ---- Axes ----

void ChartCore::DrawAxis(Graphics &g)
{
    // The hundreds of the type choose the family of chart. From 800 on there are no straight axes:
    // the 900s get the radar axis, the others none.
    const int64_t t = Type();
    if (t >= 800) {
        if (t / 100 == 9)
            DrawAxisRadar(g);
        return;
    }
    if (!Plot)
        return;
    const int64_t left = Plot->Left, top = Plot->Top, width = Plot->Width, height = Plot->Height;
    // The first tick value, a whole number however far out the scale goes.
    double start = 0;
    // BaseDrawY is the height of the zero line inside the plot. It must be set before the axes are
    // drawn, since both the category and the value axis read it. With height 300, start -10, unit
    // 5 and UnitWidth 50 it is 300 - 10 * 50 / 5 = 200.
    BaseDrawY = height;
    if (Axes.size() >= 2 && Axes[1]) {
        const ChartAxis &a = *Axes[1];
        const double m = double(a.MajorUnit());
        start = a.StartValue();
        // Without a unit to step by the zero line stays at the bottom edge.
        if (a.MinimumScale() < 0 && m != 0 && std::isfinite(m))
            BaseDrawY = I(double(height) + start * a.UnitWidth / m);
    }
    // The context starts at the plot's top edge but keeps the full width and reaches down to the
    // bottom, so y counts from the plot's top, x from the control's left edge, and the labels
    // beside and below the plot still have room.
    auto ag = g.Clip(0, double(top), double(g.Width()), double(g.Height() - top));
    if (!ag)
        return;
    drawCategoryAxis(*ag, left, width, height);
    drawValueAxis(g, *ag, left, top, width, height, start);
    drawSecondaryAxis(g, *ag, left, top, width, height, start);
}

// Draws the axis line, then walks the categories once, drawing grid line, tick and label at the
// running position, and closes with the title. In the 400s the axis runs down the left edge and yp
// is the position that counts; otherwise it runs along the zero line and xp counts.
void ChartCore::drawCategoryAxis(Graphics &ag, int64_t left, int64_t width, int64_t height)
{
    if (Axes.empty() || !Axes[0] || !Axes[0]->Visible || !Axes[0]->AxeLine)
        return;
    ChartAxis &ax = *Axes[0];
    const bool horizontal = Type() / 100 == 4;
    const bool dates = ax.LabelType() == "Date";
    // Position 2 puts the labels at the zero line, 1 below the plot; any other value moves them
    // far outside the context, so they do not show. The horizontal form does not use the anchor.
    const int64_t anchor =
        ax.LabelPosition == 2 ? BaseDrawY : (ax.LabelPosition == 1 ? height : -10000);
    const ChartLine &line = *ax.AxeLine;
    ag.ForeColor = line.FillColor;
    ag.PenWidth = double(line.Width);
    ag.PenHeight = double(line.Width);
    if (line.Visible) {
        if (horizontal)
            ag.DrawLine(double(left), 0, double(left), double(height));
        else
            ag.DrawLine(double(left), double(BaseDrawY), double(left + width), double(BaseDrawY));
    }
    ag.PenWidth = 1;
    ag.PenHeight = 1;
    const auto grid = ax.MajorGridLine;
    float xp = float(left), yp = 0;
    // Half a category, which moves a label from its tick to the middle between two ticks.
    const float off = CrossesBetweenTickMarks ? float(ax.UnitWidth / 2) : 0.0f;
    if (ax.LabelStyle)
        ax.LabelStyle->ApplyFont(ag);
    // The index of the last category, so -1 when there are none; the loop then does not run.
    const int64_t count = int64_t(Labels.size()) - 1;
    int64_t drawn = 0, previousYear = 0;
    const std::string format = ax.LabelStyle ? ax.LabelStyle->Format : std::string();
    // A unit below one or an interval of 0 counts as every category; the
    // recalculation may have widened the interval so that no labels meet.
    const int64_t unit = std::max<int64_t>(1, I(double(ax.MajorUnit())));
    const int64_t interval = std::max<int64_t>({1, ax.LabelInterval(), mLabelStep});
    // Ticks and grid lines closer than three pixels would run together into
    // a band: they stand with the labels then.
    const bool dense = ax.UnitWidth * double(unit) < 3;
    // With categories 0.5 pixels wide, a unit of 1 and an interval of 10, marks at each category
    // would merge; one in ten leaves 5 pixels between them.
    const int64_t tickUnit = dense ? std::max(unit, interval) : unit;
    // Where the last label drawn on each row ends: a label that would meet it
    // is left out.
    double rowEnd[2] = {-1e18, -1e18};
    for (int64_t i = 0; i <= count; ++i) {
        if (grid && grid->Visible && (!dense || i % tickUnit == 0)) {
            ag.ForeColor = grid->FillColor;
            if (horizontal)
                ag.DrawLine(double(left), double(yp), double(left + width), double(yp));
            else
                ag.DrawLine(double(xp), 0, double(xp), double(BaseDrawY));
        }
        if (line.Visible && line.FillType != 0) {
            ag.ForeColor = line.FillColor;
            // The last category gets a tick even when it is off the step.
            if (i % tickUnit == 0 || i == count) {
                if (horizontal)
                    ag.DrawLine(double(left - 3), double(yp), double(left + 3), double(yp));
                else
                    ag.DrawLine(double(xp), double(BaseDrawY - 3), double(xp),
                                double(BaseDrawY + 3));
            }
        }
        if (i % interval == 0) {
            std::string text = Labels[size_t(i)];
            if (dates) {
                try {
                    if (auto d = platform::Date::FromSQLDateTime(text)) {
                        // The flag is true for the first date, as previousYear starts at 0, and
                        // again when the year differs from that of the date before. A text that
                        // gives no date keeps its wording, and so does one whose formatting
                        // throws.
                        const bool yearFlag = previousYear != d->Year();
                        text = mParseDate(d, format, "SQLDate", yearFlag);
                        previousYear = d->Year();
                    }
                } catch (...) {
                    text = Labels[size_t(i)];
                }
            }
            const double th = ag.TextHeight();
            if (horizontal) {
                // Never above the plot's top edge, where the axis context ends.
                const double tw = ag.StringWidth(text);
                // The text ends 7 pixels left of the axis and is centred in its category: with
                // UnitWidth 40 and a text height of 12 it starts 14 pixels below yp. The ascent is
                // added because the text is placed by its baseline.
                ag.DrawString(text, double(left) - 7 - tw,
                              std::max(double(yp) + double(Div(I(ax.UnitWidth - th), 2)), 0.0) +
                                  ag.TextAscent());
                ++drawn;
            } else if (drawCategoryLabel(ag, text, double(xp), off, i == count, drawn, anchor,
                                         rowEnd)) {
                ++drawn;
            }
        }
        xp = float(double(xp) + ax.UnitWidth);
        yp = float(double(yp) + ax.UnitWidth);
    }
    // An axis without categories gets a single tick at its right end. Otherwise yp now stands at
    // the lower end of the last category, where the horizontal form gets a closing tick if the
    // step falls there.
    if (count == -1) {
        xp = float(left + width);
        ag.DrawLine(double(xp), double(BaseDrawY - 3), double(xp), double(BaseDrawY + 3));
    } else if (line.Visible) {
        ag.ForeColor = line.FillColor;
        if ((count + 1) % tickUnit == 0 && horizontal)
            ag.DrawLine(double(left - 3), double(yp), double(left + 3), double(yp));
    }
    if (!ax.Title.empty()) {
        if (horizontal) {
            drawTitleUpwards(ag, ax.Title, 2 + ag.TextHeight(), height);
        } else {
            // Bold goes on before the measuring, so that the title is centred by its bold width,
            // and off again because the value axis is drawn with the same context.
            ag.Bold = true;
            const double tw = ag.StringWidth(ax.Title);
            const double th = ag.TextHeight();
            // Two rows of labels push the title down by one more line.
            ag.DrawString(ax.Title, double(Plot->Left + Div(I(double(Plot->Width) - tw), 2)),
                          double(height) + 10 + (LabelTwoLevel ? 3 : 2) * th);
            ag.Bold = false;
        }
    }
}

// Places one label below the anchor and returns whether it was drawn. The caller counts only drawn
// labels, and that count picks the row when LabelTwoLevel is on, so a label left out does not use
// up a turn. rowEnd is read and updated here; its very low starting values let the first label of
// a row through.
bool ChartCore::drawCategoryLabel(Graphics &ag, const std::string &text, double xp, float off,
                                  bool last, int64_t drawn, int64_t anchor, double rowEnd[2])
{
    const double th = ag.TextHeight();
    const size_t row = LabelTwoLevel ? size_t(drawn % 2) : 0;
    // A label under the end of the axis with no offset, and labels in two rows, are drawn as one
    // string; the others may have several lines.
    const bool whole = LabelTwoLevel || (last && off == 0);
    // The text drawn as it stands, or centred line by line: its widest line.
    double tw = 0;
    if (whole) {
        tw = ag.StringWidth(text);
    } else {
        for (std::string line : platform::Split(platform::Trim(text), "\n")) {
            // Drops the carriage return of a CR LF line end, so that it does not count in the
            // width.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            tw = std::max(tw, ag.StringWidth(line));
        }
    }
    double x, y = double(anchor) + 5 + th;
    if (LabelTwoLevel) {
        x = double(float(xp) + off) - double(Div(I(tw), 2));
        y += row != 0 ? th : 0;
    } else if (whole) {
        x = xp - double(Div(I(tw), 2));
    } else {
        x = double(I(double(float(xp) + off))) - double(Div(I(tw), 2));
    }
    // Never closer than 2 pixels to the control's edges, nor into the label
    // before it.
    x = std::max(std::min(x, double(ag.Width()) - tw - 2), 2.0);
    // The left limit is applied last, so a label wider than the control starts at 2. With width
    // 400 and a text of 60, an x of 370 becomes 338. The test comes after this shift, as the shift
    // can push a label into its neighbour: if that one ends at 100, this one must start at 102 or
    // later.
    if (x < rowEnd[row] + 2)
        return false;
    rowEnd[row] = x + tw;
    if (whole)
        ag.DrawString(text, x, y);
    else
        DrawStringCenter(ag, text, I(x) + Div(I(tw), 2), I(y));
    // DrawStringCenter above is given the middle of the text, hence the half width added back to
    // the shifted x.
    return true;
}

// Draws the axis line, the zones, then grid line, tick and label for one value after another, and
// the title last. The zones come before the ticks so that grid lines stay visible on them. Values
// run upwards from the plot's bottom edge, or to the right from x in the 400s.
void ChartCore::drawValueAxis(Graphics &g, Graphics &ag, int64_t left, int64_t top, int64_t width,
                              int64_t height, double start)
{
    if (Axes.size() < 2 || !Axes[1] || !Axes[1]->Visible || !Axes[1]->AxeLine)
        return;
    ChartAxis &a = *Axes[1];
    const bool horizontal = Type() / 100 == 4;
    float y = float(height), x = float(left);
    if ((Type() / 100 == 6 || Continuous) && Axes[0] && Axes[0]->MinimumScale() < 0) {
        // Moves the axis into the plot when the x scale starts below zero: a minimum of -3 with
        // UnitWidth 20 puts it 60 pixels right of the left edge. The clamp keeps extreme scales
        // within what a float and a pixel position can take.
        const double shifted = double(x) - Axes[0]->UnitWidth * Axes[0]->MinimumScale();
        if (std::isfinite(shifted))
            x = float(std::clamp(shifted, -1e9, 1e9));
    }
    const int64_t anchor =
        a.LabelPosition == 2 ? I(double(x)) : (a.LabelPosition == 1 ? left : -10000);
    const ChartLine &line = *a.AxeLine;
    ag.ForeColor = line.FillColor;
    ag.PenWidth = double(line.Width);
    ag.PenHeight = double(line.Width);
    if (horizontal) {
        ag.DrawLine(double(left), double(height), double(left + width), double(height));
    } else {
        // A thicker line grows to the left: a pen of 3 starts at x - 2, a pen of 1 at x.
        const double p = ag.PenHeight;
        ag.DrawLine(double(x) + 1 - p, 0, double(x) + 1 - p, double(height));
    }
    ag.PenWidth = 1;
    ag.PenHeight = 1;
    const auto grid = a.MajorGridLine;
    // An empty chart gets one step as high as the plot. This writes to the axis itself, so the new
    // UnitWidth remains after the paint.
    if (Series.empty() && a.MaximumScale() == 0)
        a.UnitWidth = double(height);
    const std::string suffix = Type() % 100 == 2 ? "%" : "";
    const double unit = double(a.MajorUnit());
    // Pixels per 1 of value, as UnitWidth spans one major unit; a unit of 0 gives 0 instead of a
    // division by zero.
    const double scale = unit != 0 ? a.UnitWidth / unit : 0;
    for (size_t i = 0; i < a.ZoneStart.size() && i < a.ZoneEnd.size() && i < a.ZoneColor.size();
         ++i) {
        ag.ForeColor = a.ZoneColor[i];
        // With start 0, scale 5 and height 300, a zone from 20 to 40 is 99 pixels thick and starts
        // at 100, one pixel short of its lower bound at 200. In the horizontal form r is the far
        // end, so the band is filled back from it. The loop ends with the shortest of the three
        // lists.
        const double t = double(I(std::floor((a.ZoneEnd[i] - a.ZoneStart[i]) * scale - 1)));
        if (!horizontal) {
            const double r = double(I(std::ceil(double(height) - (a.ZoneEnd[i] - start) * scale)));
            ag.FillRect(double(x) + 1, r, double(width - 2), t);
        } else {
            const double r = double(I(std::ceil(double(x) + (a.ZoneEnd[i] - start) * scale)));
            ag.FillRect(r - t, 0, t, double(height - 1));
        }
    }
    if (a.LabelStyle)
        a.LabelStyle->ApplyFont(ag);
    const std::string format = a.LabelStyle ? a.LabelStyle->Format : std::string();
    const int decimals = decimalsOf(unit);
    const double extent = double(horizontal ? width : height);
    // Bounds the number of ticks by the room there is: 300 pixels at 50 per step allow 8. Without
    // it a unit of 0 would never pass the limit below and the loop would not end. A step width of
    // zero or no finite number allows 2.
    const int64_t fit = a.UnitWidth > 0 && std::isfinite(a.UnitWidth)
                            ? std::min<int64_t>(kMaxMarks, I(extent / a.UnitWidth) + 2)
                            : 2;
    const int64_t interval = std::max<int64_t>(1, a.LabelInterval());
    int64_t counter = 0;
    for (int64_t k = 0; k < fit; ++k) {
        // Computed from k and not summed up, so rounding errors do not build up along the axis.
        const double v = start + double(k) * unit;
        // One unit beyond the maximum is still accepted; a negative unit turns the comparison
        // round. If the unit is not a number, both comparisons fail and the loop ends at once.
        const double limit = a.MaximumScale() + unit;
        if (!(unit >= 0 ? v <= limit : v >= limit))
            break;
        // Along x a tick past the plot's end would carry a label cut by the edge.
        if (horizontal && double(x) > double(left + width) + 1)
            break;
        if (grid) {
            ag.ForeColor = grid->FillColor;
            if (horizontal) {
                // No grid line where the category axis already stands: the left edge here, the
                // zero line in the upright form.
                if (I(std::floor(double(x))) != left)
                    ag.DrawLine(double(x), double(height - 3), double(x), 0);
            } else if (I(std::floor(double(y))) != BaseDrawY) {
                ag.DrawLine(double(left + 3), double(y), double(left + width), double(y));
            }
        }
        if (line.Visible && line.FillType != 0) {
            ag.ForeColor = line.FillColor;
            if (horizontal)
                ag.DrawLine(double(x), double(height - 3), double(x), double(height + 3));
            else
                ag.DrawLine(double(x) - 3, double(y), double(x) + 3, double(y));
        }
        ag.ForeColor = a.ForeColor;
        if (counter % interval == 0) {
            std::string text;
            if (a.LogarithmicScale) {
                // On a logarithmic axis v counts powers of ten from 1: 1 is written as 1, 2 as 10
                // and 3 as 100.
                text = v == 1 ? "1" : platform::NumberText(std::pow(10.0, v - 1)) + suffix + format;
            } else {
                text = fixedText(v, decimals);
                if (text != "0")
                    text += suffix + format;
            }
            if (horizontal) {
                const double tw = ag.StringWidth(text);
                ag.DrawString(text, double(x) - double(Div(I(tw), 2)),
                              double(height) + 5 + ag.TextHeight());
                if (double(left + width) - double(x) < 1)
                    break;
            } else if (y < 1) {
                // The label at the top edge would lose its upper half to the clipping of ag. It is
                // drawn on g instead, which needs its own colour and font and the plot's top added
                // to y. It is also the last one.
                g.ForeColor = a.ForeColor;
                if (a.LabelStyle)
                    a.LabelStyle->ApplyFont(g);
                const double tw = g.StringWidth(text);
                g.DrawString(text, double(anchor) - 7 - tw,
                             double(top) + double(y) - double(Div(I(g.TextHeight()), 2)) +
                                 g.TextAscent());
                break;
            } else {
                const double tw = ag.StringWidth(text);
                ag.DrawString(text, double(anchor) - 7 - tw,
                              double(y) - double(Div(I(ag.TextHeight()), 2)) + ag.TextAscent());
            }
        }
        ++counter;
        y = float(double(y) - a.UnitWidth);
        if (horizontal)
            x = float(double(x) + a.UnitWidth);
    }
    if (!a.Title.empty()) {
        if (horizontal) {
            ag.Bold = true;
            const double tw = ag.StringWidth(a.Title);
            ag.DrawString(a.Title, double(left + Div(I(double(width) - tw), 2)),
                          double(ag.Height()) - ag.TextAscent());
        } else {
            // Centred in the margin between the control's left edge and the plot.
            drawTitleUpwards(ag, a.Title, double(Div(I(double(left) - ag.TextHeight()), 2)),
                             height);
        }
    }
}

// Draws the third axis upright at the plot's right edge, with labels to its right. It follows the
// steps of the value axis, but labels each tick it reaches and takes the label colour from the
// axis line.
void ChartCore::drawSecondaryAxis(Graphics &g, Graphics &ag, int64_t left, int64_t top,
                                  int64_t width, int64_t height, double start)
{
    if (Axes.size() < 3 || !Axes[2] || !Axes[2]->Visible || !Axes[2]->AxeLine)
        return;
    const ChartAxis &a = *Axes[2];
    const double unit = double(a.MajorUnit());
    // With DoubleYAxe on, the ticks count from the first value of the main value axis, as passed
    // in; otherwise this axis works out its own.
    if (!DoubleYAxe)
        start = a.StartValue();
    const double x = double(left + width - 1);
    const ChartLine &line = *a.AxeLine;
    ag.ForeColor = line.FillColor;
    ag.PenWidth = double(line.Width);
    ag.PenHeight = double(line.Width);
    ag.DrawLine(x, 0, x, double(height));
    const auto grid = a.MajorGridLine;
    float y = float(height);
    const std::string suffix = Type() % 100 == 2 ? "%" : "";
    // The bands lie across the plot on this axis's own label scale.
    const double scale = unit != 0 ? a.UnitWidth / unit : 0;
    for (size_t i = 0; i < a.ZoneStart.size() && i < a.ZoneEnd.size() && i < a.ZoneColor.size();
         ++i) {
        ag.ForeColor = a.ZoneColor[i];
        const double t = double(I(std::floor((a.ZoneEnd[i] - a.ZoneStart[i]) * scale - 1)));
        const double r = double(I(std::ceil(double(height) - (a.ZoneEnd[i] - start) * scale)));
        ag.FillRect(double(left) + 1, r, double(width - 2), t);
    }
    if (a.LabelStyle)
        a.LabelStyle->ApplyFont(ag);
    const int decimals = decimalsOf(unit);
    // The same bound as on the value axis, so the loop ends even with a unit of 0.
    const int64_t fit = a.UnitWidth > 0 && std::isfinite(a.UnitWidth)
                            ? std::min<int64_t>(kMaxMarks, I(double(height) / a.UnitWidth) + 2)
                            : 2;
    for (int64_t k = 0; k < fit; ++k) {
        const double v = start + double(k) * unit;
        const double limit = a.MaximumScale() + unit;
        if (!(unit >= 0 ? v <= limit : v >= limit))
            break;
        if (grid && v != 0) {
            ag.ForeColor = grid->FillColor;
            ag.DrawLine(double(left + 3), double(y), double(left + width), double(y));
        }
        ag.ForeColor = line.FillColor;
        if (line.FillType != 0)
            ag.DrawLine(x - 3, double(y), x + 3, double(y));
        std::string text = fixedText(v, decimals);
        text += suffix;
        // As on the value axis, the top label goes to the unclipped context and ends the loop.
        if (y < 1) {
            g.ForeColor = line.FillColor;
            if (a.LabelStyle)
                a.LabelStyle->ApplyFont(g);
            g.DrawString(text, x + 7,
                         double(top) + double(y) - double(Div(I(g.TextHeight()), 2)) +
                             g.TextAscent());
            break;
        }
        ag.DrawString(text, x + 7,
                      double(y) - double(Div(I(ag.TextHeight()), 2)) + ag.TextAscent());
        y = float(double(y) - a.UnitWidth);
    }
    if (!a.Title.empty()) {
        // The title stands half a text height inside the control's right edge.
        drawTitleUpwards(ag, a.Title, double(ag.Width() - Div(I(ag.TextHeight()), 2)), height);
    }
}
