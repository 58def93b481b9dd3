#pragma once
// A value that carries its own kind: the values and category labels of the
// charts. An empty (null) value marks a point without a value. One set of
// conversions to number, text and date serves every chart operation.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/date.h"

namespace platform {

class ChartValue;

// A list held in a value, with the kind of its elements (Null: a list of
// values of any kind).
struct ChartList;

class ChartValue
{
  public:
    enum class Kind {
        Null,
        Int32,
        Int64,
        Single,
        Double,
        Currency,
        Date,
        Text,
        Boolean,
        Color,
        Object,
        List
    };

    ChartValue() = default;
    ChartValue(int32_t v) : v_(v) {}
    ChartValue(int64_t v) : v_(v) {}
    ChartValue(float v) : v_(v) {}
    ChartValue(double v) : v_(v) {}
    ChartValue(bool v) : v_(v) {}
    ChartValue(const char *v) : v_(TextV{std::make_shared<const std::string>(v)}) {}
    ChartValue(std::string v) : v_(TextV{std::make_shared<const std::string>(std::move(v))}) {}
    ChartValue(std::string_view v) : v_(TextV{std::make_shared<const std::string>(v)}) {}
    ChartValue(const Date &v) : v_(v) {}
    // Currency in units of 1/10000.
    static ChartValue Currency(int64_t tenThousandths);
    // A colour (alpha 0 = opaque).
    static ChartValue Color(uint32_t rgb);
    // An object held by shared reference.
    static ChartValue Object(std::shared_ptr<void> object);
    static ChartValue List(std::vector<int32_t> items);
    static ChartValue List(std::vector<int64_t> items);
    static ChartValue List(std::vector<double> items);
    static ChartValue List(std::vector<std::string> items);
    static ChartValue List(std::vector<ChartValue> items);

    Kind GetKind() const { return Kind(v_.index()); }
    bool IsNull() const { return v_.index() == 0; }
    // Int32, Int64, Single, Double or Currency.
    bool IsNumber() const;

    // Numbers give themselves; text its leading number ("." decimal, 0 when
    // none); a date its TotalSeconds; a Boolean 1 or 0; null 0; a colour its
    // value. A list or an object cannot be converted (IllegalCastException).
    double ToDouble() const;
    // Plain decimal numbers, a date as SQL date-time text, "True"/"False",
    // a colour as &hAARRGGBB; null, lists and objects as empty text.
    std::string ToText() const;
    // A date gives itself; a text in SQL date-time or SQL date form that date;
    // a number is read as TotalSeconds; anything else gives nothing.
    std::optional<Date> ToDate() const;

    int32_t AsInt32() const { return std::get<int32_t>(v_); }
    int64_t AsInt64() const { return std::get<int64_t>(v_); }
    double AsDouble() const { return std::get<double>(v_); }
    const std::string &AsText() const { return *std::get<TextV>(v_).p; }
    const Date &AsDate() const { return std::get<Date>(v_); }
    bool AsBoolean() const { return std::get<bool>(v_); }
    uint32_t AsColor() const;
    const std::shared_ptr<void> &AsObject() const;
    // The list held, or none.
    const ChartList *AsList() const;

    bool operator==(const ChartValue &o) const;

  private:
    struct CurrencyV
    {
        int64_t v;
        bool operator==(const CurrencyV &) const = default;
    };
    // Texts are immutable and shared, which keeps every value small.
    struct TextV
    {
        std::shared_ptr<const std::string> p;
        bool operator==(const TextV &o) const { return *p == *o.p; }
    };
    struct ColorV
    {
        uint32_t v;
        bool operator==(const ColorV &) const = default;
    };
    struct ObjectV
    {
        std::shared_ptr<void> p;
        bool operator==(const ObjectV &) const = default;
    };
    struct ListV
    {
        std::shared_ptr<const ChartList> p;
        bool operator==(const ListV &o) const;
    };
    std::variant<std::monostate, int32_t, int64_t, float, double, CurrencyV, Date, TextV, bool,
                 ColorV, ObjectV, ListV>
        v_;
};

struct ChartList
{
    ChartValue::Kind element = ChartValue::Kind::Null;
    std::vector<ChartValue> items;
};

// The number test of the chart loaders: blanks around, an optional sign,
// digits with at most one ".", at least one digit, an optional exponent.
bool IsNumericText(std::string_view s);

} // namespace platform
