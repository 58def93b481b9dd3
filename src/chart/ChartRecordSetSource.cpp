/*
 * Adapts a platform record set to the loader's interface, turning declared type text into type
 * codes and field text into dates or numbers. The loader asks for the first column's code, then
 * reads fields row by row.
 */
#include "chart/ChartRecordSetSource.h"

#include "platform/text.h"

int64_t ChartRecordSetSource::TypeCodeOf(const std::string &declaredType)
{
    const std::string t = platform::Uppercase(platform::Trim(declaredType));
    auto has = [&](const char *part) { return t.find(part) != std::string::npos; };
    if (t.empty())
        return TypeUnknown;
    // Matching is by substring, so longer names go first: "DATETIME" also contains "DATE" and
    // "TIME", and "BIGINT" contains "INT".
    if (has("DATETIME") || has("TIMESTAMP"))
        return TypeTimeStamp;
    if (has("DATE"))
        return TypeDate;
    if (has("TIME"))
        return TypeTime;
    if (has("CLOB") || has("LONG"))
        return TypeLongText;
    if (has("STRING"))
        return TypeString;
    if (has("CHAR"))
        return TypeChar;
    if (has("TEXT"))
        return TypeText;
    if (has("BOOL"))
        return TypeBoolean;
    if (has("BIGINT") || has("INT8"))
        return TypeInt64;
    if (has("INT"))
        return TypeInteger;
    if (has("REAL") || has("DOUB"))
        return TypeDouble;
    if (has("FLOA"))
        return TypeFloat;
    if (has("DEC") || has("NUMERIC"))
        return TypeDecimal;
    if (has("BLOB"))
        return TypeBinary;
    return TypeUnknown;
}

int64_t ChartRecordSetSource::ColumnType(int64_t column) const
{
    // Callers count columns from 0, the record set from 1.
    return TypeCodeOf(records_.DeclaredType(int(column + 1)));
}

std::optional<platform::Date> ChartRecordSetSource::FieldDate(int64_t field) const
{
    const std::string t = records_.IdxField(int(field));
    // The date-time form is tried first; a plain date is the fallback.
    if (auto d = platform::Date::FromSQLDateTime(t))
        return d;
    return platform::Date::FromSQLDate(t);
}

double ChartRecordSetSource::FieldDouble(int64_t field) const
{
    return platform::Val(records_.IdxField(int(field)));
}
