/*
 * Stands in for a real drawing surface so that tests can compare what was drawn, where and in
 * which state. The drawing overrides pass through record(), which copies the current colour, pen
 * and font into a Call and appends it to a list. That list, the metrics and the pixel callback sit
 * in one Shared object, held jointly by the first context and the clips, pictures and masks made
 * from it, so calls on different contexts stay in the order they were made. Coordinates are
 * recorded as passed, relative to the context named in the call.
 */
#pragma once
// A graphics context that draws nothing: it records every drawing call with
// the state it was made in, and measures text with metrics that do not
// depend on fonts (every character CharWidth pixels wide, bold ones
// BoldExtra more, a line LineHeight high). Clips and pictures share the
// record and the metrics; each call names the context it was made on.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics.h"
#include "platform/picture.h"

class RecordingGraphics : public platform::Graphics
{
  public:
    struct Metrics
    {
        double CharWidth = 7;
        double BoldExtra = 0;
        double LineHeight = 14;
        double Ascent = 11;
    };
    // A snapshot: later changes to the context's colour, pen or font leave it as it is.
    struct Call
    {
        std::string Context; // "g", "g/clip(22,32,361,232)", "picture1"
        std::string Op;      // "line", "fillrect", "string", ...
        std::vector<double> Args;
        // The text drawn, or the picture's name for "picture" and "picturepart"; empty for the
        // other operations.
        std::string Text;
        platform::GraphicsColor Color = 0;
        double PenWidth = 1, PenHeight = 1;
        bool Bold = false;
        double TextSize = 0;
        std::string TextFont;
        double Transparency = 0;
        std::vector<uint8_t> Levels; // of a span
        std::string Str() const
        {
            std::string s = Context + " " + Op;
            for (double a : Args)
                s += " " + Num(a);
            if (!Text.empty())
                s += " \"" + Text + "\"";
            char b[16];
            std::snprintf(b, sizeof b, " #%06X", unsigned(Color & 0xFFFFFF));
            return s + b + " p" + Num(PenWidth) + "x" + Num(PenHeight);
        }
        // As %g writes it, with a point whatever the process's locale (a
        // QApplication takes LC_NUMERIC from the environment).
        static std::string Num(double v)
        {
            std::ostringstream o;
            o.imbue(std::locale::classic());
            // Six significant digits by default: 0.1 + 0.2 gives "0.3", and 1234567 gives
            // "1.23457e+06".
            o << v;
            return o.str();
        }
    };
    // Reference counted, so a clip or picture that outlives the first context can still record.
    struct Shared
    {
        Metrics metrics;
        std::vector<Call> calls;
        std::vector<std::string> measured;
        bool recordMeasures = true;
        // Number of pictures made so far, also used to name them: the first is "picture1".
        int pictures = 0;
        std::function<platform::GraphicsColor(double, double)> PixelValue;
    };

    explicit RecordingGraphics(int64_t width = 400, int64_t height = 300)
        : shared_(std::make_shared<Shared>()), name_("g"), w_(width), h_(height), cr_(width),
          cb_(height)
    {}

    // Metrics and record, shared with every clip and picture.
    Metrics &metrics() { return shared_->metrics; }
    // A live reference, so a test can clear the record between two steps.
    std::vector<Call> &calls() { return shared_->calls; }
    std::vector<std::string> &measured() { return shared_->measured; }
    void setRecordMeasures(bool on) { shared_->recordMeasures = on; }
    const std::string &name() const { return name_; }
    // The calls of one operation (and, if given, one context).
    std::vector<Call> of(const std::string &op, const std::string &context = {}) const
    {
        // Holds copies, which stay valid when further drawing makes the record grow.
        std::vector<Call> out;
        for (const Call &c : shared_->calls)
            if (c.Op == op && (context.empty() || c.Context == context))
                out.push_back(c);
        return out;
    }
    std::string Transcript() const
    {
        std::string s;
        for (const Call &c : shared_->calls)
            s += c.Str() + "\n";
        return s;
    }

    double StringWidth(std::string_view text) override
    {
        if (shared_->recordMeasures)
            shared_->measured.push_back(TextFont + ":" + std::to_string(int64_t(TextSize)) + ":" +
                                        std::string(text));
        // Counts UTF-8 characters, not bytes: continuation bytes have the form 10xxxxxx and are
        // skipped. "né" is three bytes but two characters, 14 pixels wide at the default metrics.
        int64_t chars = 0;
        for (unsigned char ch : text)
            if ((ch & 0xC0) != 0x80)
                ++chars;
        return double(chars) * (metrics().CharWidth + (Bold ? metrics().BoldExtra : 0));
    }
    double TextHeight() override { return metrics().LineHeight; }
    double TextAscent() override { return metrics().Ascent; }

    int64_t Width() const override { return w_; }
    int64_t Height() const override { return h_; }

    std::unique_ptr<platform::Graphics> Clip(double x, double y, double w, double h) override
    {
        // Recorded on the parent with the unrounded values; the clip's name and geometry below use
        // whole pixels, a negative size becoming 0.
        record("clip", {x, y, w, h});
        const int64_t ix = platform::GraphicsPixel(x), iy = platform::GraphicsPixel(y);
        const int64_t iw = std::max<int64_t>(0, platform::GraphicsPixel(w));
        const int64_t ih = std::max<int64_t>(0, platform::GraphicsPixel(h));
        auto c = std::unique_ptr<RecordingGraphics>(new RecordingGraphics(shared_));
        // Copies the base class part only, so the clip starts with the parent's drawing state but
        // keeps its own name and geometry, set next. Later changes on either side do not reach the
        // other.
        static_cast<platform::Graphics &>(*c) = static_cast<const platform::Graphics &>(*this);
        c->name_ = name_ + "/clip(" + std::to_string(ix) + "," + std::to_string(iy) + "," +
                   std::to_string(iw) + "," + std::to_string(ih) + ")";
        c->w_ = iw, c->h_ = ih;
        // Origins add up: a clip at x 10 inside a clip at x 20 has ox_ 30.
        c->ox_ = ox_ + ix, c->oy_ = oy_ + iy;
        // The visible edges are kept in the outermost context's coordinates and can only shrink.
        // On a 100 wide context, Clip(80, 0, 50, 10) keeps Width 50, but cr_ is min(100, 130) =
        // 100.
        c->cl_ = std::max(cl_, c->ox_), c->ct_ = std::max(ct_, c->oy_);
        c->cr_ = std::min(cr_, c->ox_ + iw), c->cb_ = std::min(cb_, c->oy_ + ih);
        return c;
    }
    void VisibleBounds(int64_t &l, int64_t &t, int64_t &r, int64_t &b) const override
    {
        // Turns the visible edges into this context's own coordinates; the clip from 80 to 130 on
        // a 100 wide context gets l 0 and r 20. The max keeps a clip wholly outside its parent at
        // an empty range instead of a negative one.
        l = cl_ - ox_, t = ct_ - oy_;
        r = std::max(l, cr_ - ox_), b = std::max(t, cb_ - oy_);
    }

    void DrawLine(double x1, double y1, double x2, double y2) override
    {
        record("line", {x1, y1, x2, y2});
    }
    void DrawRect(double x, double y, double w, double h) override { record("rect", {x, y, w, h}); }
    void FillRect(double x, double y, double w, double h) override
    {
        record("fillrect", {x, y, w, h});
    }
    void DrawOval(double x, double y, double w, double h) override { record("oval", {x, y, w, h}); }
    void FillOval(double x, double y, double w, double h) override
    {
        record("filloval", {x, y, w, h});
    }
    void DrawPolygon(const std::vector<double> &p) override { record("polygon", p); }
    void FillPolygon(const std::vector<double> &p) override { record("fillpolygon", p); }
    using platform::Graphics::FillPolygon;
    void DrawString(std::string_view text, double x, double y, double width = 0,
                    bool condense = false) override
    {
        record("string", {x, y, width, condense ? 1.0 : 0.0}, std::string(text));
    }
    void SetPixel(double x, double y, platform::GraphicsColor colour) override
    {
        // The pixel's colour is an argument because the call's Color field holds ForeColor, which
        // this operation does not use.
        record("pixel", {x, y, double(colour)});
    }
    void DrawTextShape(const platform::TextShape &s, double dx, double dy) override
    {
        record("textshape", {s.X, s.Y, s.Rotation, dx, dy, s.Bold ? 1.0 : 0.0}, s.Text);
        // Replaces the ForeColor that record() stored. The call's Bold, TextSize and TextFont
        // remain the context's; the shape's own boldness is the last argument.
        calls().back().Color = s.FillColor;
    }
    void DrawCurve(const platform::CurveShape &c) override { record("curve", c.Points); }
    // "arc": X, Y (moved), Width, Height, StartAngle, ArcAngle, Segments,
    // Scale, Border, BorderWidth; "figure": the points, moved and scaled.
    // The colour is the shape's fill.
    void DrawObject(const platform::Object2D &shape, double x, double y) override
    {
        if (const auto *a = dynamic_cast<const platform::ArcShape *>(&shape)) {
            record("arc", {a->X + x, a->Y + y, a->Width, a->Height, a->StartAngle, a->ArcAngle,
                           double(a->Segments), a->Scale, a->Border, a->BorderWidth});
        } else if (const auto *f = dynamic_cast<const platform::FigureShape *>(&shape)) {
            std::vector<double> p = f->Points;
            // Even indexes are x values, odd ones y. With X 10, x 5 and Scale 2, a point's x of 3
            // becomes 15 + 6 = 21: the scale applies to the point, not to the offset.
            for (size_t i = 0; i < p.size(); ++i)
                p[i] = (i % 2 ? f->Y + y : f->X + x) + p[i] * f->Scale;
            record("figure", p);
        } else {
            record("object", {shape.X + x, shape.Y + y});
        }
        calls().back().Color = shape.FillColor;
    }
    // Reads what PixelValue answers (transparent white unless a test sets it).
    platform::GraphicsColor Pixel(double x, double y) override
    {
        record("readpixel", {x, y});
        // The callback gets the coordinates as passed, without the origin of a clip added.
        return shared_->PixelValue ? shared_->PixelValue(x, y) : 0xFFFFFFFF;
    }
    void setPixelValue(std::function<platform::GraphicsColor(double, double)> f)
    {
        // Lies in the shared part, so it also answers for clips and pictures, those made earlier
        // included.
        shared_->PixelValue = std::move(f);
    }

    std::unique_ptr<platform::GraphicsPicture> NewPicture(int64_t width, int64_t height) override
    {
        // An empty size gives no picture and uses up no number.
        if (width <= 0 || height <= 0)
            return nullptr;
        return std::make_unique<Picture>(shared_, width, height);
    }
    void DrawPicture(platform::GraphicsPicture &p, double x, double y) override
    {
        // A picture of another class is still recorded, with an empty name.
        auto *rp = dynamic_cast<Picture *>(&p);
        record("picture", {x, y, double(p.Width()), double(p.Height())}, rp ? rp->name : "");
    }
    void DrawPicturePart(platform::GraphicsPicture &p, double x, double y, double w, double h,
                         double sx, double sy, double sw, double sh) override
    {
        auto *rp = dynamic_cast<Picture *>(&p);
        record("picturepart", {x, y, w, h, sx, sy, sw, sh}, rp ? rp->name : "");
    }
    void DrawImage(const platform::Picture &p, double x, double y) override
    {
        record("image", {x, y, double(p.Width()), double(p.Height())});
    }
    void BlendSpan(int64_t x, int64_t y, const uint8_t *levels, int64_t n) override
    {
        record("span", {double(x), double(y), double(n)});
        // The levels are copied because the call outlives the caller's buffer; back() is the call
        // just recorded.
        calls().back().Levels.assign(levels, levels + n);
    }

    // Holds a recording context of its own on the shared record, so drawing into a picture shows
    // up between the other calls under the picture's name.
    class Picture : public platform::GraphicsPicture
    {
      public:
        // s is copied into g_, not moved, and name is declared before g_, so the number is taken
        // first.
        Picture(std::shared_ptr<Shared> s, int64_t w, int64_t h)
            : name("picture" + std::to_string(++s->pictures)), g_(new RecordingGraphics(s)), w_(w),
              h_(h)
        {
            g_->name_ = name;
            g_->w_ = w, g_->h_ = h, g_->cr_ = w, g_->cb_ = h;
        }
        int64_t Width() const override { return w_; }
        int64_t Height() const override { return h_; }
        platform::Graphics &GetGraphics() override { return *g_; }
        platform::Graphics &Mask() override
        {
            // Made at the first request, so merely asking for the mask makes HasMask true from
            // then on.
            if (!m_) {
                m_.reset(new RecordingGraphics(g_->shared_));
                m_->name_ = name + "/mask";
                m_->w_ = w_, m_->h_ = h_, m_->cr_ = w_, m_->cb_ = h_;
            }
            return *m_;
        }
        bool HasMask() const override { return m_ != nullptr; }
        std::string name;

      private:
        std::unique_ptr<RecordingGraphics> g_, m_;
        int64_t w_, h_;
    };

  private:
    // For clips, pictures and masks: name and sizes stay empty until the creator fills them in,
    // and being private it rules out make_unique.
    explicit RecordingGraphics(std::shared_ptr<Shared> s) : shared_(std::move(s)) {}
    void record(const char *op, std::vector<double> args, std::string text = {})
    {
        Call c;
        c.Context = name_;
        c.Op = op;
        c.Args = std::move(args);
        c.Text = std::move(text);
        c.Color = ForeColor;
        c.PenWidth = PenWidth, c.PenHeight = PenHeight;
        c.Bold = Bold;
        c.TextSize = TextSize;
        c.TextFont = TextFont;
        c.Transparency = Transparency;
        shared_->calls.push_back(std::move(c));
    }

    std::shared_ptr<Shared> shared_;
    std::string name_;
    int64_t w_ = 0, h_ = 0;
    // This context's origin, in the coordinates of the outermost context or picture it was clipped
    // from.
    int64_t ox_ = 0, oy_ = 0;
    // Visible left, top, right and bottom edges in those same coordinates; right and bottom are
    // exclusive.
    int64_t cl_ = 0, ct_ = 0, cr_ = 0, cb_ = 0;
};
