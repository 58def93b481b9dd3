// The frames of the grow-in animation: a plan of progress steps by elapsed
// time, a picture of what does not move, and the data drawn over it.
#include <cmath>

#include "chart/ChartCore.h"

using platform::Graphics;

double ChartCore::ClockMilliseconds()
{
    if (!mClock)
        mClock = std::make_shared<SteadyChartClock>();
    return mClock->Microseconds() / 1000.0;
}

void ChartCore::AnimationInit(Graphics &g)
{
    // One entry per 25 ms; no time at all (or a negative one) is one entry at 0 %.
    double last = AnimationTime > 0 ? 40.0 / (1000.0 / double(AnimationTime)) : 0.0;
    AnimMaxFrame = last >= 1 ? int64_t(last) : 0;
    AnimTimes.assign(size_t(AnimMaxFrame + 1), 0.0);
    AnimPercent.assign(size_t(AnimMaxFrame + 1), 0);
    for (int64_t i = 0; i <= AnimMaxFrame; ++i) {
        AnimTimes[size_t(i)] = 25.0 * double(i + 1);
        AnimPercent[size_t(i)] =
            AnimMaxFrame > 0 ? int64_t(100.0 * double(i) / double(AnimMaxFrame)) : 0;
    }
    AnimInit = true;
    ++mRenderVersion;
    const int64_t w = ControlWidth() > 0 ? ControlWidth() : g.Width();
    const int64_t h = ControlHeight() > 0 ? ControlHeight() : g.Height();
    mAnimBuffer =
        w > 0 && h > 0 ? std::shared_ptr<platform::GraphicsPicture>(g.NewPicture(w, h)) : nullptr;
    if (mAnimBuffer) {
        Graphics &b = mAnimBuffer->GetGraphics();
        // Opaque, so that a frame covers the one before it.
        b.ForeColor = 0xFFFFFF;
        b.FillRect(0, 0, double(w), double(h));
        DrawBackground(b);
        DrawAxis(b);
        DrawLegend(b);
        if (Border) {
            b.PenWidth = 1;
            b.PenHeight = 1;
            b.ForeColor = BorderColor;
            b.DrawRect(0, 0, double(w), double(h));
        }
    }
    AnimStartTime = ClockMilliseconds();
}

void ChartCore::PaintAnimation1(Graphics &g)
{
    if (!AnimInit)
        AnimationInit(g);
    const double elapsed = ClockMilliseconds() - AnimStartTime;
    while (AnimIdx < AnimMaxFrame && AnimTimes[size_t(AnimIdx)] < elapsed)
        ++AnimIdx;
    if (AnimIdx > 0 && elapsed < AnimTimes[size_t(AnimIdx - 1)]) {
        // The clock went back: wait for it without drawing.
        --AnimIdx;
        if (mAnimationTimer)
            mAnimationTimer->SetMode(ChartTimer::Mode::Single);
        return;
    }
    AnimationPercent = AnimPercent[size_t(AnimIdx)];
    if (mAnimBuffer)
        g.DrawPicture(*mAnimBuffer, 0, 0);
    if (Plot) {
        auto gc = g.Clip(double(Plot->Left), double(Plot->Top), double(Plot->Width + 5),
                         double(Plot->Height));
        if (gc) {
            PlotByType(g, *gc, Type(), false, false);
            // Where the paint draws them: on the plot's own coordinates.
            DrawMark(*gc);
        }
    }
    if (mAnimationTimer)
        mAnimationTimer->SetMode(ChartTimer::Mode::Single);
    if (AnimIdx >= AnimMaxFrame) {
        FullRefresh = true;
        AnimationInProgress = false;
        ++mRenderVersion;
        RaiseAnimationFinished();
        // A paint cannot repaint itself: the frame timer, armed above, fires
        // once more and its repaint is the final, normal one. It then stays off.
        if (!mAnimationTimer)
            InvalidateControl(false);
    }
}
