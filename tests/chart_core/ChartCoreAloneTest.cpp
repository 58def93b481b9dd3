// The chart core in a program of its own, linked without Qt Gui and Widgets:
// it lays out and paints a chart on any surface, measuring its texts as that
// surface does.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chart/ChartCore.h"
#include "platform/locale.h"

namespace {

// A surface without pixels whose characters are CharWidth wide; it keeps the
// texts drawn on it and its clips, and counts what its measuring twin measured.
class CountingSurface : public platform::Graphics
{
  public:
    struct Record
    {
        std::vector<std::string> texts;
        int measured = 0;
    };
    CountingSurface(std::shared_ptr<Record> record, double charWidth, int64_t w, int64_t h)
        : record_(std::move(record)), charWidth_(charWidth), w_(w), h_(h)
    {}

    double StringWidth(std::string_view text) override
    {
        ++record_->measured;
        return charWidth_ * double(text.size());
    }
    double TextHeight() override { return 14; }
    double TextAscent() override { return 11; }
    int64_t Width() const override { return w_; }
    int64_t Height() const override { return h_; }
    std::unique_ptr<platform::Graphics> Measuring() const override
    {
        return std::make_unique<CountingSurface>(record_, charWidth_, 1, 1);
    }
    std::unique_ptr<platform::Graphics> Clip(double, double, double w, double h) override
    {
        return std::make_unique<CountingSurface>(record_, charWidth_, int64_t(w), int64_t(h));
    }
    void DrawString(std::string_view text, double, double, double, bool) override
    {
        record_->texts.emplace_back(text);
    }

  private:
    std::shared_ptr<Record> record_;
    double charWidth_;
    int64_t w_, h_;
};

std::unique_ptr<ChartCore> columnChart()
{
    auto c = std::make_unique<ChartCore>();
    c->SetLocale(std::make_shared<platform::Locale>("en_US"));
    c->Open();
    c->SetType(100);
    auto s = std::make_shared<ChartSerie>();
    s->Title = "Saldo";
    for (double v : {120.0, 80.0, 200.0})
        s->Values.emplace_back(v);
    c->AddSerie(s);
    c->Axes[0]->Label = {std::string("jan"), std::string("feb"), std::string("mrt")};
    c->SetControlSize(400, 300);
    return c;
}

TEST(ChartCoreAlone, LinksNoQtGuiOrWidgets)
{
    std::ifstream maps("/proc/self/maps");
    ASSERT_TRUE(maps.good());
    const std::string text((std::istreambuf_iterator<char>(maps)), {});
    EXPECT_EQ(text.find("libQt6Gui"), std::string::npos);
    EXPECT_EQ(text.find("libQt6Widgets"), std::string::npos);
}

TEST(ChartCoreAlone, MeasuresAsTheSurfaceItPaintsOn)
{
    // The same chart on surfaces whose text is narrow and wide: the value axis
    // labels take their room from the surface's own measure.
    int64_t left[2] = {0, 0};
    const double widths[2] = {5, 15};
    for (int k = 0; k < 2; ++k) {
        auto chart = columnChart();
        auto record = std::make_shared<CountingSurface::Record>();
        CountingSurface surface(record, widths[k], 400, 300);
        chart->Event_Paint(surface);
        ASSERT_TRUE(chart->Plot);
        left[k] = chart->Plot->Left;
        EXPECT_GT(record->measured, 0);
        for (const char *label : {"jan", "feb", "mrt", "Saldo", "200"})
            EXPECT_NE(std::find(record->texts.begin(), record->texts.end(), label),
                      record->texts.end())
                << label;
    }
    // "200" and the 7 pixels beside it: 22 pixels narrow, 52 wide.
    EXPECT_EQ(left[1] - left[0], 30);
}

} // namespace
