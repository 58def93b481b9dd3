#pragma once
// A pie chart whose plot, label routine and fill-picture event the tests can
// reach: it records the labels it is asked for and the events it raises,
// and can answer the event with a picture of one colour, or none.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ChartProbe.h"
#include "platform/picture.h"

class PieProbe : public ChartProbe
{
  public:
    using ChartCore::DrawDataLabelPie;
    using ChartCore::PlotPie;
    bool handler = false;
    bool dropPicture = false;
    // The owner's fill (0xAARRGGBB, alpha 255 opaque); 0 leaves the picture.
    uint32_t fillArgb = 0;
    struct Raised
    {
        std::string serie;
        int64_t index, width, height;
        std::string text;
    };
    std::vector<Raised> raised;
    struct LabelCall
    {
        std::string title;
        double value;
        int64_t cx, cy;
        float radius;
        double angle;
        bool offscreen;
    };
    std::vector<LabelCall> labels;

    bool HandlesGetFillPicture() const override { return handler; }
    void RaiseGetFillPicture(std::shared_ptr<platform::Picture> &p,
                             const std::shared_ptr<ChartSerie> &s, int64_t index,
                             const std::string &text, int64_t width, int64_t height) override
    {
        raised.push_back({s->Title, index, width, height, text});
        if (dropPicture) {
            p.reset();
            return;
        }
        if (fillArgb != 0)
            for (int64_t y = 0; y < p->Height(); ++y)
                for (int64_t x = 0; x < p->Width(); ++x)
                    p->SetPixel(x, y, fillArgb);
    }
    void DrawDataLabelPie(platform::Graphics &g, const ChartSerie &serie, double value, int64_t cx,
                          int64_t cy, float radius, double angle, bool offscreen) override
    {
        labels.push_back({serie.Title, value, cx, cy, radius, angle, offscreen});
        ChartCore::DrawDataLabelPie(g, serie, value, cx, cy, radius, angle, offscreen);
    }

    static std::unique_ptr<PieProbe> Make(int64_t type)
    {
        auto p = std::make_unique<PieProbe>();
        p->SetLocale(std::make_shared<platform::Locale>("en_US"));
        p->Open();
        p->SetType(type);
        p->DataLabel.reset();
        return p;
    }
    ChartSerie &Add(std::vector<platform::ChartValue> values, ChartColor colour,
                    const std::string &title = {})
    {
        auto s = std::make_shared<ChartSerie>();
        s->Values = std::move(values);
        s->FillColor = colour;
        s->Title = title;
        AddSerie(s);
        return *s;
    }
};
