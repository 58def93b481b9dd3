#pragma once
// Writes one result table to a spreadsheet file on the status window's
// worker thread: an XLSX workbook (numbered workbooks from the split size on)
// or an ODS package. The window reads iRowCount while the writer runs and may
// ask it to stop; the writer checks that request once per row. A failure is
// raised as an IOException (or RuntimeException) whose text names the file;
// the target is written under a temporary name and renamed only when whole.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "shared/Dataset.h"

class ODSwrite
{
  public:
    ODSwrite() = default;
    virtual ~ODSwrite() = default;
    ODSwrite(const ODSwrite &) = delete;
    ODSwrite &operator=(const ODSwrite &) = delete;

    DatasetRef datasetIN;              // the table to write; set before the call
    platform::FolderItem fODSfileOUT;  // the target; set before the call
    bool CONTENTinFILE = false;        // ODS: the content part went to fContentFile
    platform::FolderItem fContentFile; // ODS: the file ODSmaakContentfile writes
    std::atomic<int64_t> iRowCount{0}; // data rows begun so far

    // Above this many cells (highest index) the package's content part splits
    // into tables of tableRows rows, as the file variant does; tests lower it.
    int64_t spoolAbove = 500000;
    // Most data rows per table of the file variant; tests lower it.
    int64_t tableRows = 999999;
    // Where the content part's bytes go, in pieces.
    using ContentSink = std::function<void(std::string_view bytes)>;

    // The stop request of the thread that runs the writer (nullptr: none).
    void SetStopFlag(const std::atomic<bool> *flag) { stop_ = flag; }
    bool StopRequested() const { return stop_ && stop_->load(std::memory_order_acquire); }

    // The ODS package of datasetIN at fODSfileOUT, its content part written
    // straight into the deflater (no spool file, nothing held whole).
    virtual void maakODSbestand();
    // The whole content part in memory.
    virtual std::string ODSmaakContent();
    // The fixed parts of the package.
    virtual std::string ODSmaakMinetype();
    virtual std::string ODSmaakMetaXML();
    virtual std::string ODSmaakStyles();
    virtual std::string ODSmaakManifest();
    // The bytes made well-formed UTF-8; with modifiedNul, C0 80 becomes a zero byte.
    virtual std::string MakeValidUTF8(const std::string &text, bool modifiedNul);
    // The content part written into fContentFile, a table per tableRows rows.
    virtual void ODSmaakContentfile();
    // The XLSX workbook(s) of datasetIN.
    virtual void XLSXcreate();

    // Every row of datasetIN in order with its cells, fewer than colcount only
    // in a short last row of a table that holds its cells. A lazy table's rows
    // come from its query as they are read, never all in memory, and at most
    // its rowcount of them. A stop request ends the pass with JobCancelled.
    using RowSink = std::function<void(const std::string *cells, int64_t count)>;
    void eachRow(const RowSink &fn) const;
    // The cells of datasetIN, whatever holds them.
    int64_t cellCount() const;

    // Text as XML character data: markup escaped, line breaks as references,
    // and the characters XML cannot hold removed.
    static std::string escapeXMLdata(std::string_view text);
    // The head of the content part, its lines 1 to 26, without the last line end.
    static std::string_view ContentHead();
    // The meta part for a moment (seconds since 1970, written in UTC).
    static std::string MetaXML(std::time_t when);

  private:
    // The declaration that opens each XML part, and the namespaces that the
    // roots of the content and styles parts declare.
    static constexpr std::string_view kXmlDeclaration =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
    static constexpr std::string_view kNamespaces =
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
        "xmlns:msoxl=\"http://schemas.microsoft.com/office/excel/formula\"";

    void checkStop() const;
    // The content part into out, with tables of rowsPerTable rows (0: one table).
    void writeContent(const ContentSink &out, int64_t rowsPerTable);
    const std::atomic<bool> *stop_ = nullptr;
};
