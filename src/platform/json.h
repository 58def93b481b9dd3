#pragma once
// A parsed JSON document as a tree of values. Objects keep their keys with
// their values; a key that occurs twice keeps its last value.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/errors.h"

namespace platform {

// Text that is no JSON document; the offset says where reading stopped.
class JsonException : public RuntimeException
{
  public:
    JsonException(const std::string &message, int64_t offset)
        : RuntimeException(message), offset_(offset)
    {}
    int64_t Offset() const { return offset_; }

  private:
    int64_t offset_;
};

class Json
{
  public:
    enum class Kind { Null, Boolean, Number, String, Array, Object };

    Json() = default;
    // Parses a whole document (an object or an array at the top); throws
    // JsonException when the text is no JSON.
    static Json Parse(std::string_view text);

    Kind GetKind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsArray() const { return kind_ == Kind::Array; }
    bool IsObject() const { return kind_ == Kind::Object; }

    bool BooleanValue() const { return boolean_; }
    double NumberValue() const { return number_; }
    // The characters of a string; for a number the shortest text that reads
    // back as it ("1000" for 1e3), "true"/"false"; empty for null, arrays
    // and objects.
    std::string Text() const;

    // Elements of an array (empty for other kinds).
    const std::vector<Json> &Elements() const { return elements_; }
    // Members of an object in the reader's order (empty for other kinds).
    const std::vector<std::pair<std::string, Json>> &Members() const { return members_; }
    bool HasKey(std::string_view key) const { return Find(key) != nullptr; }
    // The value of a key of an object, or none.
    const Json *Find(std::string_view key) const;

    // Builders used by the reader.
    static Json MakeBoolean(bool v);
    static Json MakeNumber(double v);
    static Json MakeString(std::string v);
    static Json MakeArray(std::vector<Json> elements);
    static Json MakeObject(std::vector<std::pair<std::string, Json>> members);

  private:
    Kind kind_ = Kind::Null;
    bool boolean_ = false;
    double number_ = 0;
    std::string string_;
    std::vector<Json> elements_;
    std::vector<std::pair<std::string, Json>> members_;
};

} // namespace platform
