#pragma once
// The table loaders of ChartCore: CSV text, a table source (list box) and a
// record source (query) filled into the category axis and one serie per
// value column, by one plan with the differences of each source.
#include <string>

class ChartCore;
class ChartTableSource;
class ChartRecordSource;

class ChartTableLoader
{
  public:
    explicit ChartTableLoader(ChartCore &chart) : chart_(chart) {}

    void LoadCSV(const std::string &CSVData, bool ResetAxes, const std::string &Separator,
                 bool NumericLabels, bool NoHeaderLine);
    void LoadList(const ChartTableSource &List, bool ResetAxes, bool NumericLabels);
    void LoadRecords(ChartRecordSource &Records, bool ResetAxes);

  private:
    // What the first column holds; None: it is a value column.
    enum class Kind { None, String, Date, Double, Integer };

    Kind kindOfCell(const std::string &cell, bool numericLabels) const;
    void requireAxes() const;
    void reset(bool resetAxes);
    // Series for the value columns, with the chart's type unless it is 500.
    void makeSeries(Kind kind, int64_t columnCount);
    // Redisplay, or the animation when the chart animates.
    void finish();

    ChartCore &chart_;
};
