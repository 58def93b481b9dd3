#pragma once
// A query's record set as the source of ChartCore::LoadFromDB. The set is
// read in place, so it stands at its end after a load.
#include "chart/ChartRecordSource.h"
#include "platform/db.h"

class ChartRecordSetSource : public ChartRecordSource
{
  public:
    explicit ChartRecordSetSource(platform::RecordSet &records) : records_(records) {}

    // The type code of an SQLite declared type: character and text types by
    // their names, DATE, TIME and DATETIME/TIMESTAMP, numbers, else unknown.
    static int64_t TypeCodeOf(const std::string &declaredType);

    int64_t RecordCount() const override { return int64_t(records_.RecordCount()); }
    int64_t FieldCount() const override { return records_.FieldCount(); }
    int64_t ColumnType(int64_t column) const override;
    std::string FieldName(int64_t field) const override { return records_.ColumnName(int(field)); }
    std::string FieldText(int64_t field) const override { return records_.IdxField(int(field)); }
    // The field read as an SQL date-time or an SQL date; nothing otherwise.
    std::optional<platform::Date> FieldDate(int64_t field) const override;
    double FieldDouble(int64_t field) const override;
    bool FieldIsNull(int64_t field) const override { return records_.IdxIsNull(int(field)); }
    bool AtEnd() const override { return records_.AtEnd(); }
    void MoveNext() override { records_.MoveNext(); }

  private:
    platform::RecordSet &records_;
};
