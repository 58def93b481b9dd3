#pragma once
// The smart filter's query: a definition (a filtered list or a pivot table
// over one table of the statement database) turned into SQL, run, and read
// into a Dataset. Field names must be columns that PRAGMA table_info gives
// for the table and go in as quoted identifiers; operators and operations
// come from fixed maps; every value is bound. NULL counts as the empty text.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shared/Dataset.h"

// One definition, copied from the CAMTMT940 filter properties on the main
// thread so the worker reads nothing shared.
struct FilterQueryInput
{
    std::string table; // "Transactions", "Balansen" or "" (no table)
    bool pivot = false;
    std::vector<std::string> fields;           // list form: the columns to show
    std::vector<std::string> veld, op, waarde; // conditions, parallel
    std::string rowField, colField, valueField, operation;

    // The definition as the smart-filter window last wrote it, over table.
    static FilterQueryInput FromDefinition(const std::string &table);
};

// The task protocol of the status window, as the query uses it.
class FilterQueryProgress
{
  public:
    virtual ~FilterQueryProgress() = default;
    // The total of a count that is known only at its end.
    static constexpr int64_t kUnknownTotal = -1;
    // Phase 2 with this total (or kUnknownTotal) and a count of 0.
    virtual void BeginCount(int64_t total) = 0;
    virtual void CountOne() = 0;
    virtual bool StopRequested() const = 0;
};

struct FilterQueryResult
{
    enum class Status {
        Done,      // data holds the result
        NoData,    // no statement database (or no table): nothing to run, nothing to say
        Refused,   // the definition names what the table lacks; message says what
        Failed,    // the database refused the query; message holds its text
        Cancelled, // stopped on request; nothing to show
    };
    Status status = Status::NoData;
    DatasetRef data;
    std::string message;
    std::string notice; // said after a result, e.g. pivot values left out
};

class FilterQuery
{
  public:
    // The pivot's column limit.
    static constexpr size_t kMaxPivotColumns = 255;
    // Lists longer than this go through a temporary table, not bound one by one.
    static constexpr size_t kMaxInlineValues = 64;

    // Runs the definition on the statement database file. Checks progress's
    // stop request at every row and lets the database stop a running
    // statement on it.
    static FilterQueryResult Uitvoeren(const std::filesystem::path &database,
                                       const FilterQueryInput &input,
                                       FilterQueryProgress &progress);

    // The value with every "'" doubled.
    static std::string escapeSQL(const std::string &value);
    // The pieces between "|", each in single quotes, joined by ", ".
    static std::string splitwaarde(const std::string &value);
    // Only the digits, ASCII letters and blanks of the value.
    static std::string sColnaam(const std::string &value);
    static std::string Repeat(const std::string &text, int64_t count);

    // The value chooser's list: the distinct values of field in table, in
    // ascending order, at most limit, NULL read as the empty text (and one
    // with it). Empty when the file, the table or the field is missing.
    static std::vector<std::string> DistinctValues(const std::filesystem::path &database,
                                                   const std::string &table,
                                                   const std::string &field, int64_t limit);

    // The pivot's column order: each value padded in front with blanks to
    // the longest one and compared ignoring case; equal keys keep their order.
    static void SortPivotValues(std::vector<std::string> &values);
    // Two values in that order, without padding either (their lengths in
    // characters given): below 0, 0 or above 0 as their padded keys compare.
    static int ComparePivotValues(std::string_view a, int64_t aLen, std::string_view b,
                                  int64_t bLen);
    // The type code of a shown column: 2 amounts, 3 dates, 4 other.
    static int64_t ListColumnType(const std::string &name);
};
