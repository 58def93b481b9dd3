// The tree map: one rectangle per serie, its area in proportion to the
// serie's total, laid out in squarified rows largest first and filled one
// pixel short of its right and bottom edges. Only series with a positive
// total take room; with none nothing is drawn.
#include <cmath>
#include <memory>
#include <vector>

#include "chart/ChartCore.h"
#include "chart/ChartTreemapRow.h"

using platform::Graphics;

namespace {

constexpr auto &I = platform::GraphicsPixel;

} // namespace

void ChartCore::PlotTreeMap(Graphics &g, int64_t serie)
{
    (void)serie;
    if (Series.empty())
        return;
    std::vector<std::shared_ptr<ChartSerie>> work;
    double G = 0;
    for (const auto &s : Series) {
        if (!s)
            continue;
        if (s->needsCalc)
            s->Calc();
        // A total of 0 or less has no area to show and would divide the
        // rest by nothing.
        if (!(s->TotalValue > 0))
            continue;
        work.push_back(s);
        G += s->TotalValue;
    }
    if (work.empty() || !(G > 0) || !std::isfinite(G))
        return;
    CombSort(work);

    const int64_t W = g.Width(), H = g.Height();
    std::vector<std::shared_ptr<ChartTreemapRow>> rows;
    auto row = std::make_shared<ChartTreemapRow>();
    row->AvailableW = W;
    row->AvailableH = H;
    row->GrandTotal = G;
    row->AddSerie(work.back());
    work.pop_back();
    while (!work.empty()) {
        std::shared_ptr<ChartSerie> s = work.back();
        work.pop_back();
        const float a = row->Worst(s.get());
        const float b = row->Worst(nullptr);
        if (a <= b) {
            row->AddSerie(s);
            continue;
        }
        rows.push_back(row);
        row->SetupChildren();
        auto r = std::make_shared<ChartTreemapRow>();
        r->AddSerie(s);
        G = G - row->total;
        if (!(G > 0)) {
            // Rounding left no total for the rest: count it up instead.
            G = s->TotalValue;
            for (const auto &rest : work)
                G += rest->TotalValue;
        }
        r->GrandTotal = G;
        if (!row->Vertical) {
            r->X = row->X;
            r->Y = row->Y + row->Height;
        } else {
            r->X = row->X + row->Width;
            r->Y = row->Y;
        }
        r->AvailableW = W - r->X;
        r->AvailableH = H - r->Y;
        row = r;
    }
    row->Worst(nullptr);
    rows.push_back(row);

    for (const auto &rw : rows) {
        int64_t x = rw->X, y = rw->Y;
        const size_t m = rw->Series.size() - 1;
        for (size_t k = 0; k < rw->Series.size(); ++k) {
            const ChartSerie &s = *rw->Series[k];
            g.ForeColor = AlphaColor(s.FillColor, s.Transparency, false);
            if (!rw->Vertical) {
                const int64_t w = I(std::round(s.TotalValue / rw->total * double(rw->Width)));
                if (k == m)
                    g.FillRect(double(x), double(y), double(W - x), double(rw->Height - 1));
                else
                    g.FillRect(double(x), double(y), double(w - 1), double(rw->Height - 1));
                if (auto box = g.Clip(double(x), double(y), double(w), double(rw->Height)))
                    DrawDataLabel(*box, s, s.TotalValue, 0, 0, w, rw->Height, false, 0);
                x += w;
            } else {
                const int64_t h = I(std::round(s.TotalValue / rw->total * double(rw->Height)));
                if (k == m)
                    g.FillRect(double(x), double(y), double(rw->Width - 1), double(H - y));
                else
                    g.FillRect(double(x), double(y), double(rw->Width - 1), double(h - 1));
                if (auto box = g.Clip(double(x), double(y), double(rw->Width), double(h)))
                    DrawDataLabel(*box, s, s.TotalValue, 0, 0, rw->Width, h, false, 0);
                y += h;
            }
        }
    }
}
