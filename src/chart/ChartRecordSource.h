#pragma once
// The rows of a query read forward from the current one: the source of
// ChartCore::LoadFromDB. Fields count from 1, column types from 0.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/date.h"

class ChartRecordSource
{
  public:
    // Column type codes the loader tells apart (character, text, long text,
    // string; date, time, time stamp), with the other codes of a record set.
    enum TypeCode : int64_t {
        TypeNull = 0,
        TypeByte = 1,
        TypeSmallInt = 2,
        TypeInteger = 3,
        TypeChar = 4,
        TypeText = 5,
        TypeFloat = 6,
        TypeDouble = 7,
        TypeDate = 8,
        TypeTime = 9,
        TypeTimeStamp = 10,
        TypeCurrency = 11,
        TypeBoolean = 12,
        TypeDecimal = 13,
        TypeBinary = 14,
        TypeLongText = 15,
        TypeLongBinary = 16,
        TypeString = 18,
        TypeInt64 = 19,
        TypeUnknown = 255
    };

    virtual ~ChartRecordSource() = default;
    // Number of records; negative when the source cannot tell.
    virtual int64_t RecordCount() const = 0;
    virtual int64_t FieldCount() const = 0;
    // Declared type of a column (from 0) as a type code.
    virtual int64_t ColumnType(int64_t column) const = 0;
    virtual std::string FieldName(int64_t field) const = 0;
    virtual std::string FieldText(int64_t field) const = 0;
    virtual std::optional<platform::Date> FieldDate(int64_t field) const = 0;
    virtual double FieldDouble(int64_t field) const = 0;
    virtual bool FieldIsNull(int64_t field) const = 0;
    virtual bool AtEnd() const = 0;
    virtual void MoveNext() = 0;
};
