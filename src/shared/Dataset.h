#pragma once
// The result table every analysis, query and result export passes around:
// column heads, a type code per column and all cells as text in one row-major
// list. Rows and columns count from 1.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Dataset
{
  public:
    Dataset() = default;
    virtual ~Dataset() = default;

    int64_t colcount = 0;
    int64_t rowcount = 0;
    std::vector<std::string> sData;
    std::vector<std::string> sHead;
    std::vector<int64_t> stype;

    virtual void clear();
    virtual void AddHead(const std::string &name, int64_t type);
    // Stores value at (row, col); raises OutOfBoundsException for a position
    // below 0 and for a table without columns.
    virtual void AddCell(const std::string &value, int64_t row, int64_t col);
    virtual void AddCell(std::string &&value, int64_t row, int64_t col);
    virtual const std::string &GetCell(int64_t row, int64_t col) const;
    virtual int64_t GetType(int64_t col) const;
    virtual const std::string &GetHead(int64_t col) const;
    // First row (1-based) whose cell in col equals value ignoring case; -1 when none.
    virtual int64_t SearchRow(const std::string &value, int64_t col) const;
    // 0-based position of the first head equal to name ignoring case; -1 when none.
    virtual int64_t SearchCol(const std::string &name) const;

  private:
    int64_t position(int64_t row, int64_t col) const;
    void recount();
};

using DatasetRef = std::shared_ptr<Dataset>;
