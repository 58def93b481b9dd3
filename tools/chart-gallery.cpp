// saldivo-chart-gallery DIR: paints every chart type code in ordinary and
// degenerate cases to DIR/<type>-<case>.png (400 x 300 on opaque white), a
// gradient background and two antialiased lines, and writes one line per
// picture to DIR/manifest.jsonl with the plot rectangle and scale, so tests
// can probe the pictures at computed positions.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "chart/AntialiasedGraphics.h"
#include "chart/ChartCore.h"
#include "platform/date.h"
#include "platform/numbers.h"
#include "platform_ui/QtGraphics.h"

namespace {

// A chart whose base line and precision are made public, the first for the manifest and the second
// for the precision0 case. With hatch off it reports no picture handler, so only the picture case
// takes that path.
class GalleryChart : public ChartCore
{
  public:
    using ChartCore::BaseDrawY;
    using ChartCore::Precision;
    // The owner of picture-filled series: it hatches every picture it is
    // handed in the serie's colour.
    bool hatch = false;

  protected:
    bool HandlesGetFillPicture() const override { return hatch; }
    void RaiseGetFillPicture(std::shared_ptr<platform::Picture> &picture,
                             const std::shared_ptr<ChartSerie> &serie, int64_t, const std::string &,
                             int64_t, int64_t) override
    {
        if (!picture || !serie)
            return;
        // Keeps the 24 colour bits and makes the pixel opaque: 0x00FF00 becomes 0xFF00FF00.
        const uint32_t colour = 0xFF000000u | (serie->FillColor & 0xFFFFFF);
        // Draws diagonal stripes three pixels wide: where x + y is 0 to 2 the pixel is painted,
        // where it is 3 to 5 the picture keeps what it had, and so on.
        for (int64_t y = 0; y < picture->Height(); ++y)
            for (int64_t x = 0; x < picture->Width(); ++x)
                if ((x + y) / 3 % 2 == 0)
                    picture->SetPixel(x, y, colour);
    }
};

// Writes one JSON object per line to a stream the caller has opened. File names go in unescaped,
// so they must not contain quotes or backslashes.
struct Manifest
{
    std::ofstream out;
    void line(const std::string &file, const GalleryChart *c,
              const std::vector<ChartColor> &colours)
    {
        // JSON has no number for infinity or NaN, so such a value is written as null.
        auto num = [](double v) {
            return std::isfinite(v) ? platform::NumberText(v) : std::string("null");
        };
        out << "{\"file\":\"" << file << "\"";
        // A picture without a chart, or a chart without a plot, gets no plot fields at all. main
        // calls this after painting, so the values belong to the picture just drawn.
        if (c && c->Plot) {
            out << ",\"plot\":[" << c->Plot->Left << "," << c->Plot->Top << "," << c->Plot->Width
                << "," << c->Plot->Height << "],\"basedrawy\":" << c->BaseDrawY
                << ",\"unitwidth\":" << (c->Axes.empty() ? "null" : num(c->Axes[0]->UnitWidth));
        }
        out << ",\"colors\":[";
        for (size_t i = 0; i < colours.size(); ++i) {
            char b[16];
            // The mask drops bits above the 24 colour bits, so the text is always six digits:
            // 0x00FF00 gives "#00FF00", nine characters with its quotes.
            std::snprintf(b, sizeof b, "\"#%06X\"", unsigned(colours[i] & 0xFFFFFF));
            out << (i ? "," : "") << b;
        }
        out << "]}\n";
    }
};

std::shared_ptr<ChartSerie> serieOf(const std::string &title, std::vector<platform::ChartValue> v)
{
    auto s = std::make_shared<ChartSerie>();
    s->Title = title;
    s->Values = std::move(v);
    return s;
}

// Several names hold accents or umlauts, so label measuring and drawing meet characters of more
// than one byte.
const char *kMonths[12] = {"Jän", "Fév", "Mär", "Apr", "Mai", "Jün",
                           "Jül", "Aoû", "Sép", "Okt", "Noé", "Déç"};

// The series and settings of one case; false for an unknown case.
bool setUp(GalleryChart &c, const std::string &name)
{
    using V = platform::ChartValue;
    // Twelve labels whose ending depends on how many exist already: the first is "Jänß", the next
    // two end in "ç", the fourth in "ß" again.
    std::vector<V> labels;
    for (const char *m : kMonths)
        labels.emplace_back(std::string(m) + (labels.size() % 3 == 0 ? "ß" : "ç"));
    // Adds three series of twelve points, asking value(s, i) for each, and labels the category
    // axis. The chart must already be open with its type set, since the axes are used directly.
    auto addThree = [&](auto value) {
        for (int s = 0; s < 3; ++s) {
            std::vector<V> vals;
            for (int i = 0; i < 12; ++i)
                vals.push_back(value(s, i));
            c.AddSerie(serieOf("Reihe " + std::to_string(s + 1) + " é", vals));
        }
        // A scatter type has these texts replaced by the numbers 1, 4, 7 and so on at the end of
        // setUp.
        c.Axes[0]->Label = labels;
    };
    const V nil;
    if (name == "normal" || name == "tiny" || name == "precision0" || name == "zerounit" ||
        name == "halfunit" || name == "fewlabels" || name == "dot" || name == "none" ||
        name == "radius0") {
        // The values run from 10 to 48, for example 34 at s = 0, i = 4, so both marks fall inside
        // them. Tiny, dot, none and radius0 share this data because only their picture size
        // differs.
        addThree([](int s, int i) { return V(double(10 + 7 * s + 3 * ((i * (s + 2)) % 9))); });
        c.AddMark(25, "Ziel", 0xCC2222, 1);
        c.AddMark(12, "", 0x2222CC, 3);
        if (name == "precision0")
            c.Precision = 0;
        if (name == "zerounit")
            c.Axes[1]->SetMajorUnit(0);
        // Half a unit over values from 10 to 48 takes at least 76 steps, far more than the axis
        // has room to label.
        if (name == "halfunit")
            c.Axes[1]->SetMajorUnit(0.5f);
        // Five labels for twelve points: the last seven categories have none.
        if (name == "fewlabels")
            c.Axes[0]->Label.resize(5);
    } else if (name == "zero") {
        addThree([](int, int) { return V(0.0); });
    } else if (name == "empty") {
    } else if (name == "novalues") {
        // The series exist but hold no points, unlike the empty case, which has no series at all.
        for (int s = 0; s < 3; ++s)
            c.AddSerie(serieOf("Leer " + std::to_string(s + 1), {}));
    } else if (name == "one") {
        c.AddSerie(serieOf("Eins", {V(42.0)}));
        c.Axes[0]->Label = {V("ä")};
    } else if (name == "equal") {
        // Every value is the same, so the data spans no range from which a scale could be taken.
        addThree([](int, int) { return V(5.0); });
    } else if (name == "negzero") {
        // Nothing lies above zero: the values go from -24 to 0, and the mark sits on the upper
        // end.
        addThree([](int s, int i) { return V(i % 4 == 0 ? 0.0 : -double(5 + s * 4 + i)); });
        c.AddMark(0, "Null", 0x22AA22, 1);
    } else if (name == "huge") {
        // The span of 2e300 still fits a double but no integer type, so positions have to be
        // limited before they become pixels.
        c.AddSerie(serieOf("Groß", {V(1e15), V(1e300), V(-1e300), V(3.0)}));
        c.Axes[0]->Label = {V("é"), V("ä"), V("ß"), V("ç")};
        c.AddMark(1e300, "far", 0xAA22AA, 2);
    } else if (name == "nil") {
        // Points without a value at the start, in the middle and at the end, so a line has gaps at
        // both edges as well as inside.
        addThree(
            [&](int s, int i) { return i == 0 || i == 6 || i == 11 ? nil : V(double(3 + s + i)); });
    } else if (name == "log") {
        // The first two points are zero and -1, which have no logarithm, as has the mark at -5.
        // The others are powers from 1 to 10000; s = 0, i = 2 gives 100.
        addThree([](int s, int i) { return V(i < 2 ? -double(i) : std::pow(10.0, (i + s) % 5)); });
        c.Axes[1]->LogarithmicScale = true;
        c.AddMark(100, "100", 0xCC2222, 1);
        c.AddMark(-5, "neg", 0xCC2222, 1);
    } else if (name == "badangle") {
        // Slices of every kind: negative, valueless, selected; angles and
        // hole that are no numbers.
        addThree([](int s, int i) { return V(s == 1 && i == 0 ? -4.0 : double(2 + s + i)); });
        c.AddSerie(serieOf("Leer", {}));
        c.PieRadarAngle = std::numeric_limits<double>::quiet_NaN();
        c.DoughnutRadius = std::numeric_limits<double>::infinity();
        c.SelectedSlice = {true, true, true, true};
    } else if (name == "offgrid") {
        // A minimum off the value axis's grid: the axis starts at -50.
        c.AddSerie(serieOf("Werte", {V(-45.0), V(100.0), V(62.0)}));
        c.Axes[0]->Label = {V("Jän"), V("Fév"), V("Mär")};
    } else if (name == "many") {
        // More categories than pixels, parts of a sum that round to nothing.
        for (int s = 0; s < 3; ++s) {
            // The middle series is 1 beside two of at least 400 each, so its share is at most 1 in
            // 801, less than half a pixel of the 300 pixel height.
            std::vector<V> vals;
            for (int i = 0; i < 600; ++i)
                vals.push_back(V(s == 1 ? 1.0 : double(400 + (i * (s + 3)) % 300)));
            c.AddSerie(serieOf("Reihe " + std::to_string(s + 1) + " é", vals));
        }
        for (int i = 0; i < 600; ++i)
            c.Axes[0]->Label.push_back(V(std::string(kMonths[i % 12]) + std::to_string(i / 12)));
    } else if (name == "picture") {
        // The middle serie filled with its owner's picture.
        addThree([](int s, int i) { return V(double(4 + 3 * s + (i * (s + 1)) % 7)); });
        // Both settings are needed: the fill type makes the series ask for a picture, and hatch
        // makes the chart answer.
        c.Series[1]->FillType = 3;
        c.hatch = true;
    } else if (name == "zeroslice") {
        // The empty slice stands at the front left, where its walls show.
        for (double v : {1.0, 0.0, 2.0})
            c.AddSerie(serieOf("Stück " + platform::NumberText(v), {V(v)}));
        c.Axes[0]->Label = {V("ä")};
    } else if (name == "farangle") {
        // Composed off-screen over a plain background, with value labels.
        addThree([](int s, int i) { return V(double(3 + 2 * s + i)); });
        // 1e300 is finite, so unlike the NaN of badangle it passes a test for finite numbers.
        // SelectedSlice has two entries for three series, so the last slice has no entry of its
        // own.
        c.PieRadarAngle = 1e300;
        c.DoughnutRadius = 0.5;
        c.SelectedSlice = {false, true};
        c.BackgroundType = 1;
        c.BackgroundColor = {0xE8E8F0};
        c.setDataLabel("System", 10, 0x202020, true, 0xFFFFFF, "#", false, 0);
    } else {
        // A name added to the cases in main needs a branch here; main paints the chart either way,
        // and without one it has no series.
        return false;
    }
    // A scatter chart takes its x values from the category entries.
    if (c.Type() / 100 == 6)
        for (size_t i = 0; i < c.Axes[0]->Label.size(); ++i)
            c.Axes[0]->Label[i] = V(double(3 * i + 1));
    return true;
}

// The picture size of a case: small ones leave a plot of 1 x 1 (dot), none
// (none) or one too small for a radar's radius (radius0).
QSize sizeOf(const std::string &name)
{
    if (name == "tiny")
        return {30, 20};
    if (name == "dot")
        return {45, 90};
    if (name == "none")
        return {44, 60};
    if (name == "radius0")
        return {64, 84};
    return {400, 300};
}

bool save(const QImage &img, const QString &path)
{
    // Format_RGB32 has no alpha, so the PNG is opaque and a test reads plain colours.
    return img.convertToFormat(QImage::Format_RGB32).save(path, "PNG");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: saldivo-chart-gallery DIR\n");
        return 2;
    }
    // A platform the caller has chosen is kept; otherwise no display is needed. It has to be set
    // before QGuiApplication reads it.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "saldivo-chart-gallery: cannot make %s\n", argv[1]);
        return 1;
    }
    Manifest manifest;
    // Opened only now, since the stream does not create the folder.
    manifest.out.open((dir + "/manifest.jsonl").toStdString());
    if (!manifest.out) {
        std::fprintf(stderr, "saldivo-chart-gallery: cannot write the manifest\n");
        return 1;
    }
    const int types[] = {100, 101, 102, 103, 200, 201, 202, 203, 204, 300, 301, 302, 303, 400,
                         401, 402, 403, 500, 501, 600, 700, 701, 800, 801, 810, 900, 901, 1000};
    const char *cases[] = {"normal",   "empty",     "novalues", "one",      "equal",
                           "negzero",  "huge",      "nil",      "zerounit", "precision0",
                           "log",      "tiny",      "badangle", "farangle", "zero",
                           "halfunit", "fewlabels", "dot",      "none",     "radius0",
                           "offgrid",  "many",      "picture",  "zeroslice"};
    int failures = 0;
    for (int type : types) {
        for (const char *name : cases) {
            // A new chart for each of the 28 x 24 = 672 pictures, so no setting of one case
            // reaches the next. The fixed locale keeps number and date texts independent of the
            // machine.
            GalleryChart c;
            c.SetLocale(std::make_shared<platform::Locale>("de_DE"));
            c.Open();
            c.SetType(type);
            c.Title = std::string("Typ ") + std::to_string(type);
            setUp(c, name);
            QImage img(sizeOf(name), QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined pixels, so it is filled before anything is blended onto
            // it.
            img.fill(Qt::white);
            c.SetControlSize(img.width(), img.height());
            {
                // The block ends g before the image is saved.
                QtGraphics g(img);
                c.Event_Paint(g);
            }
            const std::string file = std::to_string(type) + "-" + name + ".png";
            // A failed picture is only counted, so the run goes on and its manifest line is still
            // written.
            if (!save(img, dir + "/" + QString::fromStdString(file)))
                ++failures;
            std::vector<ChartColor> colours;
            for (const auto &s : c.Series)
                colours.push_back(s->FillColor);
            manifest.line(file, &c, colours);
        }
    }
    {
        GalleryChart c;
        c.SetLocale(std::make_shared<platform::Locale>("de_DE"));
        c.Open();
        // Without the border nothing but the gradient is drawn at the edges. The manifest gets the
        // two background colours here, as there are no series.
        c.Border = false;
        c.BackgroundType = 2;
        c.BackgroundColor = {0xFFFFFF, 0xC0C0C0};
        QImage img(400, 300, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        c.SetControlSize(400, 300);
        {
            QtGraphics g(img);
            c.Event_Paint(g);
        }
        if (!save(img, dir + "/gradient.png"))
            ++failures;
        manifest.line("gradient.png", &c, c.BackgroundColor);
    }
    // The two charts of the report windows, at the sizes they are shown, the
    // balance also over seventeen years of days.
    for (int which = 0; which < 3; ++which) {
        using V = platform::ChartValue;
        GalleryChart c;
        c.SetLocale(std::make_shared<platform::Locale>("de_DE"));
        c.Open();
        // Round 0 is the column chart, 1 the balance over 400 days and 2 the balance over the long
        // range.
        const bool columns = which == 0;
        c.SetType(columns ? 100 : 300);
        const int w = columns ? 1103 : 1384, h = columns ? 510 : 783;
        std::vector<V> labels;
        if (columns) {
            std::vector<V> up, down;
            for (int i = 0; i < 12; ++i) {
                labels.emplace_back(kMonths[i]);
                // One series climbs from 100 to 1200 while the other falls from 1200 to 100; they
                // cross between the sixth month (600 and 700) and the seventh (700 and 600).
                up.emplace_back(double(100 * (i + 1)));
                down.emplace_back(double(1200 - 100 * i));
            }
            auto a = serieOf("Gutschriften", up), b = serieOf("Belastungen", down);
            a->FillColor = 0x00FF00;
            b->FillColor = 0xFF0000;
            c.AddSerie(a);
            c.AddSerie(b);
            c.setTransparency(10);
        } else {
            // A positive random walk of 400 days, or of every day from 2007 to
            // 2024 labelled as the balance panel labels it, the same on every run.
            std::vector<V> balance;
            uint32_t seed = 12345;
            double v = 5000;
            platform::Date day(2007, 1, 1);
            // The long range ends by date, not by count: 1 January 2007 to 31 December 2024 is
            // 6575 points.
            for (int i = 0; which == 1 ? i < 400 : day.Year() < 2025; ++i) {
                // Unsigned arithmetic wraps in a defined way, so the sequence is the same on every
                // platform, which rand() does not promise.
                seed = seed * 1103515245u + 12345u;
                // Each step lies between -200 and 200, and the floor of 100 keeps the balance
                // positive. The first step is -99, from 5000 to 4901. The upper bits are used
                // because the low ones repeat quickly.
                v = std::max(100.0, v + double(int((seed >> 16) % 401) - 200));
                balance.emplace_back(v);
                if (which == 1) {
                    labels.emplace_back(std::to_string(i + 1));
                } else {
                    labels.emplace_back(day.SQLDate());
                    // After 31 January this asks for day 32 and relies on the date rolling over to
                    // 1 February; the loop would not reach 2025 otherwise.
                    day.SetDay(day.Day() + 1);
                }
            }
            auto s = serieOf("Saldo", balance);
            s->FillColor = 0xFF2600;
            s->Transparency = 50;
            s->LineWeight = 3;
            s->MarkerType = 0;
            c.AddSerie(s);
            c.Axes[1]->MajorGridLine = std::make_shared<ChartLine>(0xD0D0D0, 1, 1);
            c.Axes[1]->MajorGridLine->Visible = true;
            // Thousands of days share 1384 pixels, so labels are asked for at intervals of 100
            // entries.
            c.Axes[0]->SetLabelInterval(100);
            c.Axes[0]->LabelStyle->Format = "M\n?yyyy";
            c.CrossesBetweenTickMarks = false;
        }
        c.Axes[0]->Label = labels;
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        c.SetControlSize(w, h);
        {
            QtGraphics g(img);
            c.Event_Paint(g);
        }
        const std::string file = columns
                                     ? "100-report.png"
                                     : (which == 1 ? "300-report.png" : "300-longrange-report.png");
        if (!save(img, dir + "/" + QString::fromStdString(file)))
            ++failures;
        std::vector<ChartColor> colours;
        for (const auto &s : c.Series)
            colours.push_back(s->FillColor);
        manifest.line(file, &c, colours);
    }
    // A combination of every family it draws: a translucent area behind two
    // column series, a line and a smoothed line.
    {
        using V = platform::ChartValue;
        GalleryChart c;
        c.SetLocale(std::make_shared<platform::Locale>("de_DE"));
        c.Open();
        c.SetType(500);
        c.Title = "Typ 500";
        std::vector<V> labels;
        for (const char *m : kMonths)
            labels.emplace_back(m);
        // One code per series, in order: the area, the two columns, the line and the smoothed
        // line.
        const int64_t types[] = {300, 100, 100, 200, 203};
        for (int s = 0; s < 5; ++s) {
            std::vector<V> vals;
            // Each series starts 6 higher than the one before and varies by up to 18: s = 4, i = 1
            // gives 50.
            for (int i = 0; i < 12; ++i)
                vals.emplace_back(double(8 + 6 * s + 3 * ((i * (s + 2)) % 7)));
            auto serie = serieOf("Reihe " + std::to_string(s + 1), vals);
            serie->Type = types[s];
            c.AddSerie(serie);
        }
        c.Series[0]->Transparency = 50;
        c.Series[0]->MarkerType = 0;
        c.Axes[0]->Label = labels;
        QImage img(600, 400, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        c.SetControlSize(600, 400);
        {
            QtGraphics g(img);
            c.Event_Paint(g);
        }
        if (!save(img, dir + "/500-combination.png"))
            ++failures;
        std::vector<ChartColor> colours;
        for (const auto &s : c.Series)
            colours.push_back(s->FillColor);
        manifest.line("500-combination.png", &c, colours);
    }
    {
        QImage img(200, 100, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        {
            QtGraphics g(img);
            g.ForeColor = 0x000000;
            // The first line lies flat on one pixel row. The second falls 6 over 12 columns, so at
            // every other column it runs halfway between two rows and needs blended pixels.
            AntialiasedGraphics::AAG_DrawLineA(g, 10, 20, 20, 20, 1, 1);
            AntialiasedGraphics::AAG_DrawLineA(g, 100, 50, 112, 56, 1, 1);
        }
        if (!save(img, dir + "/aag.png"))
            ++failures;
        // No chart was involved, so the entry has only the file name and the line colour.
        manifest.line("aag.png", nullptr, {0x000000});
    }
    // Any picture that could not be saved makes the exit code 1, however many there were.
    return failures == 0 ? 0 : 1;
}
