// The key of a cached render: a hash of every member of the chart and of the
// objects it holds that a paint reads (its outputs left out: drawn points,
// pie angles), so a change made without Redisplay never lets a stale picture
// stand in for a full paint.
#include <cstring>
#include <type_traits>

#include "chart/ChartCore.h"

namespace {

// FNV-1a, eight bytes a step.
struct KeyHash
{
    uint64_t h = 1469598103934665603ull;
    // The xor comes before the multiplication, so the result depends on the order of the words:
    // the same members added in another order give another key.
    void word(uint64_t w)
    {
        h ^= w;
        h *= 1099511628211ull;
    }
    void bytes(const void *p, size_t n)
    {
        const auto *c = static_cast<const unsigned char *>(p);
        // The length goes in first because the tail is padded with zeros: without it, a text and
        // the same text with a zero byte added could hash alike. Twelve bytes give the word 12,
        // one full word and a tail of four bytes; sixteen give the word 16, two full words and a
        // zero tail.
        word(n);
        for (; n >= 8; n -= 8, c += 8) {
            uint64_t w;
            std::memcpy(&w, c, 8);
            word(w);
        }
        uint64_t tail = 0;
        std::memcpy(&tail, c, n);
        word(tail);
    }
    template <class T> void add(const T &v)
    {
        // Hashing reads the raw bytes of the value, which is only meaningful for trivially
        // copyable types. Strings, vectors and chart values therefore have overloads of their own.
        static_assert(std::is_trivially_copyable_v<T>);
        // The word starts at zero so that a type shorter than eight bytes leaves no undefined bits
        // in the hash. Doubles enter by bit pattern, so 0.0 and -0.0 give different keys.
        uint64_t w = 0;
        if constexpr (sizeof(T) <= sizeof w)
            std::memcpy(&w, &v, sizeof v), word(w);
        else
            bytes(&v, sizeof v);
    }
    void add(const std::string &s) { bytes(s.data(), s.size()); }
    void add(const platform::ChartValue &v);
    template <class T> void add(const std::vector<T> &list)
    {
        // The count keeps neighbouring lists apart: {a}, {b, c} and {a, b}, {c} hold the same
        // elements but hash differently.
        word(list.size());
        for (const T &v : list)
            add(v);
    }
    void add(const std::vector<bool> &list)
    {
        word(list.size());
        for (bool v : list)
            word(v);
    }
    void picture(const platform::Picture *p)
    {
        // Whether there is a picture is hashed even when there is none, so adding or removing one
        // changes the key.
        word(p != nullptr);
        if (!p)
            return;
        // The size goes in beside the pixels because six pixels may be 2 by 3 or 3 by 2. The whole
        // pixel buffer is read, so the cost of a key grows with the picture.
        add(p->Width());
        add(p->Height());
        add(p->Depth());
        bytes(p->Pixels().data(), p->Pixels().size() * sizeof(uint32_t));
    }
};

void KeyHash::add(const platform::ChartValue &v)
{
    using Kind = platform::ChartValue::Kind;
    // The kind goes first, so a null, a number 1 and a text "1" stay distinct.
    add(int(v.GetKind()));
    switch (v.GetKind()) {
    case Kind::Null:
        return;
    case Kind::Object:
        // An object counts by its address, not its contents. A key is thus only comparable within
        // the running process.
        add(v.AsObject().get());
        return;
    case Kind::List:
        // Items are hashed through this same method, so nested lists recurse. A null list adds
        // nothing beyond its kind.
        if (const platform::ChartList *l = v.AsList()) {
            add(int(l->element));
            add(l->items);
        }
        return;
    case Kind::Date:
    case Kind::Text:
        add(v.ToText());
        return;
    default:
        // Every other kind is a number (or a colour, or a Boolean) as a double.
        try {
            // A value whose conversion throws adds no number; the text below is hashed either way
            // and still tells such values apart.
            add(v.ToDouble());
        } catch (...) {
        }
        add(v.ToText());
    }
}

} // namespace

// The hashing of each class; a friend of each.
class ChartRenderKey
{
  public:
    // Serves the grid lines and axis lines as well as the chart's marks. The null flag comes
    // first, so a missing line differs from a present one.
    static void Line(KeyHash &k, const ChartLine *l)
    {
        k.add(l != nullptr);
        if (!l)
            return;
        k.add(l->Width);
        k.add(l->FillType);
        k.add(l->FillColor);
        k.add(l->Visible);
        // Marks are held as plain lines, so the cast finds those that carry a label and a value of
        // their own.
        if (const auto *m = dynamic_cast<const ChartMarkLine *>(l)) {
            k.add(m->Label);
            k.add(m->Value);
            k.add(m->LabelColor);
        }
    }

    static void Label(KeyHash &k, const ChartLabel *l)
    {
        k.add(l != nullptr);
        if (!l)
            return;
        k.add(l->Format);
        k.add(l->mTextFont);
        k.add(l->mTextSize);
        k.add(l->TextColor);
        k.add(l->TextAngle);
        k.add(l->Shadow);
        k.add(l->ShadowColor);
        k.add(l->DisplayRealValue);
        k.add(l->BackColor);
        k.add(l->HasBackColor);
        k.add(l->BorderColor);
        k.add(l->DefaultMarkerColor);
        k.add(l->Bold);
        k.add(l->Italic);
        k.add(l->Underline);
        k.add(l->maxWidth);
        k.add(l->Position);
        k.add(l->DisplayTitleAndValuePie);
    }

    // A member added to the axis that a paint reads must be added here too, or changing it would
    // leave the key as it was. The same holds for the other classes hashed here.
    static void Axis(KeyHash &k, const ChartAxis *a)
    {
        k.add(a != nullptr);
        if (!a)
            return;
        k.add(a->Title);
        k.add(a->mMinimumScale);
        k.add(a->mMaximumScale);
        k.add(a->MinimumScaleIsAuto);
        k.add(a->MaximumScaleIsAuto);
        k.add(a->LogarithmicScale);
        k.add(a->LogarithmicBase);
        k.add(a->Crosses);
        k.add(a->mCrossesAt);
        k.add(a->Visible);
        k.add(a->Size);
        Line(k, a->MajorGridLine.get());
        Line(k, a->MinorGridLine.get());
        k.add(a->UnitWidth);
        k.add(a->Label);
        k.add(a->AutoLabel);
        k.add(a->mMajorUnit);
        k.add(a->MinorUnit);
        k.add(a->MajorUnitIsAuto);
        k.add(a->mLabelType);
        k.add(a->DateStep);
        Label(k, a->LabelStyle.get());
        k.add(a->mLabelInterval);
        k.add(a->ZoneStart);
        k.add(a->ZoneEnd);
        k.add(a->ZoneColor);
        Line(k, a->AxeLine.get());
        k.add(a->LabelIntervalIsAuto);
        k.add(a->ForeColor);
        k.add(a->PlotMode);
        k.add(a->LabelPosition);
    }

    static void Serie(KeyHash &k, const ChartSerie *s)
    {
        k.add(s != nullptr);
        if (!s)
            return;
        k.add(s->Title);
        k.add(s->Values);
        k.add(s->minValue);
        k.add(s->maxValue);
        // The cached extremes and this flag are hashed as they stand, without calling Calc. A Calc
        // between two keys can therefore change the key though the values are the same.
        k.add(s->needsCalc);
        k.add(s->FillColor);
        k.add(s->LineWeight);
        k.add(s->Transparency);
        k.add(s->SecondaryAxis);
        k.add(s->FillType);
        k.add(s->BorderWidth);
        k.add(s->MarkerType);
        k.add(s->MarkerSize);
        // The marker picture is hashed by its pixels, so drawing into the same picture object also
        // changes the key.
        k.picture(s->MarkerPicture.get());
        k.add(s->Type);
        k.add(s->minValueIndex);
        k.add(s->maxValueIndex);
        k.add(s->TotalValue);
        k.add(s->Shadow);
        k.add(s->ShadowColor);
        k.add(s->X);
        k.add(s->MarkLine);
        k.add(s->Labels);
    }

    // Returns 0 for a chart that has no usable key, otherwise the hash of its state. The null test
    // of Plot must stay ahead of the hashing, which dereferences it.
    static uint64_t Of(const ChartCore &c)
    {
        // What the key cannot see: an animation frame, a repaint already
        // due, the owner's fill pictures and the window's backdrop.
        if (!c.Plot || c.Freeze || c.AnimationInProgress || c.FullRefresh ||
            c.HandlesGetFillPicture() || (c.BackgroundType == -1 && c.mBackdrop))
            return 0;
        KeyHash k;
        k.add(c.mRenderVersion);
        k.add(c.mControlWidth);
        k.add(c.mControlHeight);
        k.add(c.mControlLeft);
        k.add(c.mControlTop);
        k.add(c.mLocale.get());
        k.add(c.mMeasure.get());
        k.add(c.mType);
        k.add(c.LastSize);
        k.add(c.maxValue);
        k.add(c.minValue);
        k.add(c.minValueSecondary);
        k.add(c.maxValueSecondary);
        k.add(c.Continuous);
        k.add(c.Labels);
        k.add(c.DefaultColors);
        k.add(c.Title);
        k.add(int64_t(c.LegendPosition));
        k.add(c.DayNames);
        k.add(c.MonthNames);
        k.add(c.Border);
        k.add(c.ShowRangeSelector);
        k.add(c.RangeSelectorHeight);
        k.add(c.BarOverLapRatio);
        k.add(c.LabelTwoLevel);
        k.add(c.BarGapPixel);
        k.add(c.mLabelStep);
        k.add(c.CrossesBetweenTickMarks);
        k.add(c.Animate);
        k.add(c.AnimationHorizontal);
        k.add(c.AnimationType);
        k.add(c.BaseDrawY);
        k.add(c.BorderColor);
        k.add(c.BackgroundColor);
        k.add(c.BackgroundType);
        Label(k, c.Legend.get());
        Label(k, c.DataLabel.get());
        k.add(c.FollowMouse);
        k.add(c.FollowValues);
        k.add(c.ShowHelpTag);
        k.add(c.DisplaySelectionBar);
        k.add(c.FollowAllSeries);
        k.add(c.Precision);
        k.add(c.Margin);
        k.add(c.DoubleYAxe);
        k.add(c.DoughnutRadius);
        k.add(c.EnableSelection);
        k.add(c.SelectedSlice);
        k.add(c.PieRadarAngle);
        // The early return above guarantees that Plot is set here.
        const ChartPlot &p = *c.Plot;
        k.add(p.FillType);
        k.add(p.Transparency);
        k.add(p.Left);
        k.add(p.Top);
        k.add(p.Width);
        k.add(p.Height);
        k.add(p.FillColor);
        k.add(p.GradientColor);
        k.add(p.Radius);
        k.add(c.Axes.size());
        for (const auto &a : c.Axes)
            Axis(k, a.get());
        // Both lists are hashed in turn, each with its own size, so moving a serie from Series to
        // MarkSeries changes the key even when the serie itself does not.
        for (const auto *list : {&c.Series, &c.MarkSeries}) {
            k.add(list->size());
            for (const auto &s : *list)
                Serie(k, s.get());
        }
        k.add(c.Marks.size());
        for (const auto &m : c.Marks)
            Line(k, m.get());
        k.add(c.HighlightPoints.size());
        for (const auto &h : c.HighlightPoints) {
            k.add(h != nullptr);
            if (!h)
                continue;
            // The serie counts by address here; its contents enter through the loop above when it
            // belongs to the chart.
            k.add(h->Serie.get());
            k.add(h->Index);
            k.add(h->FillColor);
            k.add(h->Selected);
        }
        // 0 is reserved for "no key", so a hash that happens to be 0 becomes 1.
        return k.h == 0 ? 1 : k.h;
    }
};

uint64_t ChartCore::RenderKey() const
{
    return ChartRenderKey::Of(*this);
}
