// The pointer over the chart: value following, the hover search that arms
// the help tag, and the click selection of pie slices.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart/ChartCore.h"

namespace {

// The value of a serie at a category as a float; false when it has none.
bool valueAt(const ChartSerie &serie, int64_t k, float &value)
{
    if (k < 0 || k >= int64_t(serie.Values.size()) || serie.Values[size_t(k)].IsNull())
        return false;
    // A value that cannot be converted throws, and is treated here like a null one: no value.
    try {
        value = float(serie.Values[size_t(k)].ToDouble());
    } catch (...) {
        return false;
    }
    return true;
}

bool pointAt(const ChartSerie &serie, int64_t k, ChartXY &pt)
{
    if (k < 0 || k >= int64_t(serie.mPts.size()) || serie.mPts[size_t(k)].Nil)
        return false;
    pt = serie.mPts[size_t(k)];
    return true;
}

// Whether a press at (px, py) lies in the sector of diameter d centred on c,
// starting at start and sweeping sweep (radians, clockwise on screen).
bool inSector(double px, double py, const ChartXY &c, double d, double start, double sweep)
{
    const double dx = px - double(c.X), dy = py - double(c.Y);
    // Compares squares to avoid a root; d * d / 4 is the square of the radius.
    if (dx * dx + dy * dy > d * d / 4)
        return false;
    constexpr double turn = 2 * std::numbers::pi;
    if (std::abs(sweep) >= turn)
        return true;
    // A backward sweep is turned into the same sector swept forward: start 1 with sweep -0.5
    // becomes start 0.5 with sweep 0.5.
    if (sweep < 0) {
        start += sweep;
        sweep = -sweep;
    }
    // Angle of the press measured from the start of the sector. fmod keeps the sign, so a negative
    // result needs a full turn added: an angle of -3 with start 3 gives -6, then about 0.28, which
    // lies inside a sweep of 0.5.
    double rel = std::fmod(std::atan2(dy, dx) - start, turn);
    if (rel < 0)
        rel += turn;
    return rel <= sweep;
}

} // namespace

// Works in one of two modes: with FollowValues it tracks the closest data point and returns,
// otherwise it searches for a point under the pointer and arms the help tag.
void ChartCore::Event_MouseMove(int64_t x, int64_t y)
{
    if (Axes.empty() || Series.empty() || !Plot)
        return;
    if (Type() >= 800)
        return;
    if (FollowValues) {
        if (x < Plot->Left || x > Plot->Left + Plot->Width) {
            // Tested first so that leaving the plot sideways redraws and raises the event once,
            // not on every further move.
            if (LastDataPoint) {
                LastDataPoint.reset();
                RefreshOverlays();
                RaiseClosestDataPointChanged(nullptr);
            }
            return;
        }
        const int64_t px = x - Plot->Left, py = y - Plot->Top;
        std::shared_ptr<ChartDataPoint> point;
        const double unit = Axes[0] ? Axes[0]->UnitWidth : 0.0;
        // Without labels, a usable step or a precision no category can be named.
        if (!Labels.empty() && unit > 0 && std::isfinite(unit) && Precision >= 1) {
            const double precision = double(Precision);
            // Rounds to the nearest multiple of Precision. With px = 130 and unit = 20 the
            // position is 6.5: Precision 1 gives 7, Precision 5 gives 5.
            const double q = std::round(double(px) / unit / precision) * precision;
            // The limit is applied while still in floating point, so a huge quotient from a tiny
            // unit is cut to the last label before the cast. px is not negative here, so k is not
            // either.
            const int64_t k = int64_t(std::min(double(Labels.size() - 1), q));
            const int64_t n = int64_t(double(k) / precision);
            float value = 0;
            if (Series.size() == 1) {
                if (Series[0] && valueAt(*Series[0], k, value))
                    point =
                        std::make_shared<ChartDataPoint>(Series[0], n, Labels[size_t(k)], value);
            } else {
                // With several series the one whose point is vertically closest to the pointer
                // wins. index and distance run in parallel, because skipped series leave gaps in
                // the numbering.
                std::vector<int64_t> index, distance;
                for (size_t i = 0; i < Series.size(); ++i) {
                    const auto &s = Series[i];
                    ChartXY pt;
                    float v = 0;
                    if (!s || s->MarkLine || !pointAt(*s, k, pt) || !valueAt(*s, k, v))
                        continue;
                    index.push_back(int64_t(i));
                    distance.push_back(std::abs(py - pt.Y));
                }
                if (!index.empty()) {
                    // min_element returns the first minimum, so on a tie the earlier serie is
                    // taken.
                    const size_t best = size_t(std::min_element(distance.begin(), distance.end()) -
                                               distance.begin());
                    const auto &s = Series[size_t(index[best])];
                    valueAt(*s, k, value);
                    point = std::make_shared<ChartDataPoint>(s, n, Labels[size_t(k)], value);
                }
            }
        }
        // Moves that stay on the same point cause no redraw and no event. With no new point, it is
        // a change if one was held before.
        const bool changed =
            point ? point->Operator_Compare(LastDataPoint.get()) != 0 : LastDataPoint != nullptr;
        if (changed) {
            // Stored before the refresh, since DrawOverlays reads LastDataPoint.
            LastDataPoint = point;
            RefreshOverlays();
            RaiseClosestDataPointChanged(point);
        }
        return;
    }

    // Hover search.
    if (!HelpTag2)
        return;
    const int64_t px = x - Plot->Left, py = y - Plot->Top;
    // A bubble on show is withdrawn on each move, and the search below sets HelpTagVisible again
    // if the pointer is still on a point.
    if (HelpTag2->Visible) {
        HelpTagVisible = false;
        if (HelpTagTimer)
            HelpTagTimer->SetPeriod(10);
    }
    const int64_t last = int64_t(Series.size()) - 1;
    for (int64_t i = 0; i <= last; ++i) {
        const auto &s = Series[size_t(i)];
        if (!s || s->MarkLine)
            continue;
        // A secondary serie without its own axis is measured on the first.
        const ChartAxis *a = nullptr;
        if (s->SecondaryAxis && Axes.size() > 2 && Axes[2])
            a = Axes[2].get();
        else if (Axes.size() > 1)
            a = Axes[1].get();
        if (!a)
            continue;
        // Half the width of a step, rounded up: a unit width of 30 and a major unit of 2 give 7.5,
        // so 8 pixels to each side. Vertically the reach is the marker size, but at least 5.
        const double hx = std::ceil(a->UnitWidth / double(a->MajorUnit()) / 2);
        const double hy = std::max<double>(5, double(s->MarkerSize));
        for (size_t j = 0; j < s->mPts.size(); ++j) {
            const ChartXY &p = s->mPts[j];
            if (p.Nil || !(double(p.X) - hx <= double(px) && double(px) <= double(p.X) + hx))
                continue;
            if (double(p.Y) - hy <= double(py) && double(py) <= double(p.Y) + hy) {
                HelpTag2->Serie = i;
                HelpTag2->Value = int64_t(j);
                HelpTagVisible = true;
                if (HelpTagTimer)
                    HelpTagTimer->SetEnabled(true);
            } else if (i < last) {
                // The pointer is in this point's column but not at its height, so the next serie
                // is tried. On the last serie the code goes on instead, and the column is still
                // reported when FollowMouse is set.
                break;
            }
            if (FollowMouse) {
                RefreshOverlays();
                RaiseMouseMove(px, py, int64_t(j));
            }
            return;
        }
    }
    HelpTagVisible = false;
    // No serie was hit; DrawOverlays rejects -1 and draws no marker.
    HelpTag2->Serie = -1;
    HelpTag2->Value = -1;
}

void ChartCore::Event_MouseExit()
{
    // A repaint is requested when there was a followed point to wipe away.
    if (LastDataPoint) {
        LastDataPoint.reset();
        SafeInvalidate(false);
    }
}

// Toggles the pie slice under the press and returns true if there was one. This applies to types
// 800 to 899 with selection enabled.
bool ChartCore::Event_MouseDown(int64_t x, int64_t y)
{
    if (Type() / 100 != 8 || !EnableSelection || !Plot)
        return false;
    const int64_t px = x - Plot->Left, py = y - Plot->Top;
    // The hit area is the plot rectangle (5 pixels wider, as the plots draw).
    if (px < 0 || py < 0 || px >= Plot->Width + 5 || py >= Plot->Height)
        return false;
    const double d = double(Plot->Radius);
    const bool one = Series.size() == 1;
    // A single serie has a slice for each of its points; with several series each one is a slice,
    // described by its point 0. With three series, slice 1 is therefore Series[1], point 0.
    const size_t slices = one && Series[0] ? Series[0]->mPts.size() : Series.size();
    // Sized before the loop so that each slice index is valid. Resizing keeps the selection of the
    // slices that remain.
    SelectedSlice.resize(std::max(slices, Series.size()));
    for (size_t k = 0; k < slices; ++k) {
        const auto &s = one ? Series[0] : Series[k];
        if (!s)
            continue;
        const size_t g = one ? k : 0;
        if (g >= s->mPts.size() || g >= s->mStartAngles.size() || g >= s->mArcAngles.size() ||
            s->mPts[g].Nil)
            continue;
        const double start = s->mStartAngles[g], sweep = s->mArcAngles[g];
        // An empty slice cannot be hit, and angles that are not finite would make the sector test
        // meaningless.
        if (sweep == 0 || !std::isfinite(sweep) || !std::isfinite(start))
            continue;
        if (!inSector(double(px), double(py), s->mPts[g], d, start, sweep))
            continue;
        float value = 0;
        // If there is no readable value, the point is reported with 0.
        valueAt(*s, one ? int64_t(k) : 0, value);
        SelectedSlice[k] = !SelectedSlice[k];
        LastDataPoint = std::make_shared<ChartDataPoint>(s, int64_t(k), std::string(), value);
        // The point carries the new state, so a handler of the event can tell selecting from
        // deselecting. The chart is redrawn after the handler has run.
        LastDataPoint->Selected = SelectedSlice[k];
        RaiseClosestDataPointChanged(LastDataPoint);
        Redisplay();
        return true;
    }
    return false;
}

void ChartCore::SafeInvalidate(bool eraseBackground)
{
    InvalidateControl(eraseBackground);
}
