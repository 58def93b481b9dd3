#include "platform/ChartValue.h"

#include <charconv>
#include <cstdio>

#include "platform/errors.h"
#include "platform/text.h"

namespace platform {

ChartValue ChartValue::Currency(int64_t tenThousandths)
{
    ChartValue v;
    // The wrapper selects the Currency alternative; a bare int64_t would be stored as Int64 and
    // read 10000 times too large.
    v.v_ = CurrencyV{tenThousandths};
    return v;
}

ChartValue ChartValue::Color(uint32_t rgb)
{
    ChartValue v;
    v.v_ = ColorV{rgb};
    return v;
}

ChartValue ChartValue::Object(std::shared_ptr<void> object)
{
    ChartValue v;
    v.v_ = ObjectV{std::move(object)};
    return v;
}

namespace {
// Each item becomes a ChartValue through the matching constructor. The kind is kept apart from the
// items, so an empty list still tells its element kind.
template <class T>
std::shared_ptr<const ChartList> makeList(ChartValue::Kind kind, std::vector<T> items)
{
    auto l = std::make_shared<ChartList>();
    l->element = kind;
    l->items.reserve(items.size());
    for (auto &i : items)
        l->items.emplace_back(std::move(i));
    return l;
}
} // namespace

ChartValue ChartValue::List(std::vector<int32_t> items)
{
    ChartValue v;
    v.v_ = ListV{makeList(Kind::Int32, std::move(items))};
    return v;
}
ChartValue ChartValue::List(std::vector<int64_t> items)
{
    ChartValue v;
    v.v_ = ListV{makeList(Kind::Int64, std::move(items))};
    return v;
}
ChartValue ChartValue::List(std::vector<double> items)
{
    ChartValue v;
    v.v_ = ListV{makeList(Kind::Double, std::move(items))};
    return v;
}
ChartValue ChartValue::List(std::vector<std::string> items)
{
    ChartValue v;
    v.v_ = ListV{makeList(Kind::Text, std::move(items))};
    return v;
}
ChartValue ChartValue::List(std::vector<ChartValue> items)
{
    auto l = std::make_shared<ChartList>();
    // Null marks mixed elements even if all items happen to share a kind, so this list never
    // equals one built from a typed vector.
    l->element = Kind::Null;
    l->items = std::move(items);
    ChartValue v;
    v.v_ = ListV{std::move(l)};
    return v;
}

bool ChartValue::ListV::operator==(const ListV &o) const
{
    // A shared list equals itself without a walk over its items, even when it holds a NaN.
    if (p == o.p)
        return true;
    if (!p || !o.p)
        return false;
    return p->element == o.p->element && p->items == o.p->items;
}

bool ChartValue::IsNumber() const
{
    switch (GetKind()) {
    case Kind::Int32:
    case Kind::Int64:
    case Kind::Single:
    case Kind::Double:
    case Kind::Currency:
        return true;
    default:
        return false;
    }
}

double ChartValue::ToDouble() const
{
    switch (GetKind()) {
    case Kind::Null:
        return 0.0;
    case Kind::Int32:
        return double(std::get<int32_t>(v_));
    case Kind::Int64:
        // Beyond 2^53 in size, whole numbers may be rounded here.
        return double(std::get<int64_t>(v_));
    case Kind::Single:
        return double(std::get<float>(v_));
    case Kind::Double:
        return std::get<double>(v_);
    case Kind::Currency:
        // 12345 units give 1.2345.
        return double(std::get<CurrencyV>(v_).v) / 10000.0;
    case Kind::Date:
        return std::get<Date>(v_).TotalSeconds();
    case Kind::Text:
        return Val(AsText());
    case Kind::Boolean:
        return std::get<bool>(v_) ? 1.0 : 0.0;
    case Kind::Color:
        return double(std::get<ColorV>(v_).v);
    case Kind::Object:
    case Kind::List:
        break;
    }
    throw IllegalCastException("Type mismatch");
}

std::string ChartValue::ToText() const
{
    switch (GetKind()) {
    case Kind::Null:
        return {};
    case Kind::Int32:
        return std::to_string(std::get<int32_t>(v_));
    case Kind::Int64:
        return std::to_string(std::get<int64_t>(v_));
    case Kind::Single: {
        char buf[64];
        // Formatting the float itself gives the shortest text that reads back the same, "0.1" for
        // 0.1f; widened to double it would show the float's rounding error. to_chars writes no end
        // mark, hence the length from r.ptr.
        auto r = std::to_chars(buf, buf + sizeof buf, std::get<float>(v_));
        return std::string(buf, r.ptr);
    }
    case Kind::Double:
        return NumberText(std::get<double>(v_));
    case Kind::Currency:
        return NumberText(ToDouble());
    case Kind::Date:
        return std::get<Date>(v_).SQLDateTime();
    case Kind::Text:
        return AsText();
    case Kind::Boolean:
        return std::get<bool>(v_) ? "True" : "False";
    case Kind::Color: {
        char buf[16];
        // Eight padded digits, so 255 gives &h000000FF; with the end mark that is 11 characters of
        // the 16.
        std::snprintf(buf, sizeof buf, "&h%08X", unsigned(std::get<ColorV>(v_).v));
        return buf;
    }
    case Kind::Object:
    case Kind::List:
        break;
    }
    return {};
}

std::optional<Date> ChartValue::ToDate() const
{
    switch (GetKind()) {
    case Kind::Date:
        return std::get<Date>(v_);
    case Kind::Text: {
        const std::string &t = AsText();
        // The date-time form is tried first, the bare date only when that fails.
        if (auto d = Date::FromSQLDateTime(t))
            return d;
        return Date::FromSQLDate(t);
    }
    default:
        if (IsNumber())
            return Date::FromTotalSeconds(ToDouble());
        return std::nullopt;
    }
}

uint32_t ChartValue::AsColor() const
{
    // Any other kind throws std::bad_variant_access, so check GetKind first.
    return std::get<ColorV>(v_).v;
}

const std::shared_ptr<void> &ChartValue::AsObject() const
{
    return std::get<ObjectV>(v_).p;
}

const ChartList *ChartValue::AsList() const
{
    // Another kind gives a null pointer instead of an exception. The pointer is borrowed and lasts
    // only while some value still shares the list.
    if (auto l = std::get_if<ListV>(&v_))
        return l->p.get();
    return nullptr;
}

bool ChartValue::operator==(const ChartValue &o) const
{
    // The kinds must match first: Int32 1 and Double 1.0 differ. Objects compare by address, not
    // by content.
    return v_ == o.v_;
}

// One index moves over the text and must end exactly at its trimmed end. In " -1.5e3 " it passes
// the sign, two digits with a point, then the exponent with its digit, and succeeds.
bool IsNumericText(std::string_view s)
{
    size_t i = 0, n = s.size();
    while (i < n && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    // The bound n > i stops an all-blank text from running below its start; it then fails for want
    // of digits.
    while (n > i && (s[n - 1] == ' ' || s[n - 1] == '\t'))
        --n;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        if (s[i] >= '0' && s[i] <= '9')
            ++digits;
        else if (s[i] == '.' && !point)
            point = true;
        else
            break;
    }
    // ".5" and "5." pass, while "." or a lone sign fails.
    if (digits == 0)
        return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t exp = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++exp;
        }
        // An "e" needs digits after it, so "1e" and "1e+" fail.
        if (exp == 0)
            return false;
    }
    // Anything left over, as in "12 kg" or "1.2.3", makes the text not numeric.
    return i == n;
}

} // namespace platform
