#pragma once
// The spreadsheet calls the writers make, over libxlsxwriter. One XlsxWorkbook
// is one saved file: the library streams each sheet's rows to temporary files
// in a private folder beside the target (constant memory: rows in order, a
// row once done cannot be changed), and Save() writes the workbook in that
// folder and renames it over the target only when complete.
// Numbers are written under the C numeric locale whatever the thread's locale.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace platform {

class PrivateTempFolder;

// Text as an XML 1.0 document can hold it: valid UTF-8 (other bytes
// dropped, as RepairUTF8 does) without the characters XML forbids, the C0
// controls but tab, line feed and carriage return, and U+FFFE and U+FFFF.
// The text of every cell of the workbooks and of the ODS package.
std::string XmlText(std::string_view text);

// A cell format: alignment, number format (a built-in id or a custom text) and bold.
struct XlsxFormat
{
    enum class Align { Default, Left, Right };
    Align align = Align::Default;
    int builtinNumFormat = 0; // 0: the general format
    std::string customNumFormat;
    bool bold = false;
};

class XlsxWorkbook
{
  public:
    // The most characters a cell holds.
    static constexpr int64_t kMaxCellChars = 32767;

    // Prepares the workbook of target; the temporary file is made at once, so
    // a folder that cannot take it fails here (IOException naming target).
    explicit XlsxWorkbook(std::filesystem::path target);
    // Without Save() nothing is written: the temporary file goes, the old target stays.
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook &) = delete;
    XlsxWorkbook &operator=(const XlsxWorkbook &) = delete;

    const std::filesystem::path &Target() const { return target_; }

    // Handles count from 0 in the order made; sheets stand in that order.
    int AddFormat(const XlsxFormat &format);
    int AddSheet(const std::string &name);
    void SetColumnWidth(int sheet, int firstCol, int lastCol, double width);
    void ShowGridlines(int sheet, bool show);

    // Cell writes; rows of a sheet go in ascending order. Each throws
    // IOException when the library refuses the cell.
    void WriteString(int sheet, int64_t row, int col, std::string_view text, int format);
    void WriteNumber(int sheet, int64_t row, int col, double value, int format);
    void WriteDate(int sheet, int64_t row, int col, int year, int month, int day, int format);

    // Writes the file and renames it over the target; IOException naming the
    // target on failure, which leaves the old target as it was.
    void Save();

    // Cell text as the file takes it: XmlText, cut at kMaxCellChars characters.
    static std::string CellText(std::string_view text);

  private:
    lxw_worksheet *sheet(int index) const;
    lxw_format *format(int index) const;
    void check(int error, const char *what) const;
    void discard();

    std::filesystem::path target_;
    std::unique_ptr<PrivateTempFolder> folder_;
    std::filesystem::path temp_;
    std::string tempFolder_;
    lxw_workbook *book_ = nullptr;
    std::vector<lxw_worksheet *> sheets_;
    std::vector<lxw_format *> formats_;
};

} // namespace platform
