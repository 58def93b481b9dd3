// The ODS package of a result table against its floor, in one run:
//   ods:   ODSwrite::maakODSbestand of the table;
//   floor: a minimal writer of the same content.xml, each line appended to
//          one buffer with the numbers formatted in place, deflated by zlib
//          straight into a zip file of that one member.
//
//   build/bench/ods_bench [--rows N] [--pairs K] [--keep DIR]
//
// The table has N rows (default 1,000,000) of 8 columns of types 1, 2, 3, 4,
// 5, 1, 2, 3, every cell set, some texts not ASCII. The two run in turn, K
// pairs (default 5, A B A B ...), and the line gives the medians of each, the
// median of the per-pair ratios as ratio= and the writer's peak memory above
// the filled table as peak_MB=; same_content= tells whether the package's
// content.xml has the floor's size and CRC. Exits 1 when the ratio is over
// 1.2 or the content differs.
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PeakMemory.h"
#include "ResultTable.h"
#include "platform/files.h"
#include "shared/DECLenFUNCT.h"
#include "writers/ODSwrite.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Takes a copy, so the caller's order survives the sort. An even count averages the two middle
// values, so 1, 2, 3, 10 gives 2.5; the list must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A zip file of one deflated member, written as the bytes come.
class MinimalZip
{
  public:
    MinimalZip(const fs::path &file, const char *name) : name_(name)
    {
        f_ = std::fopen(file.c_str(), "wb");
        // Negative window bits make zlib emit a raw deflate stream, without the zlib header and
        // trailer, which is the form a zip member holds.
        deflateInit2(&zs_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        // Local header with the data descriptor flag: sizes and CRC follow the data.
        unsigned char h[30] = {0x50, 0x4B, 0x03, 0x04, 20, 0, 8, 0, 8, 0};
        put16(h + 26, uint16_t(name_.size()));
        std::fwrite(h, 1, sizeof h, f_);
        std::fwrite(name_.data(), 1, name_.size(), f_);
        out_.resize(1 << 16);
    }

    // The CRC and size are taken over the uncompressed bytes, before deflate sees them. One call
    // must fit zlib's 32-bit lengths; FloorContent hands over its buffer each time it passes 128
    // KiB.
    void Write(const std::string &bytes)
    {
        crc_ = crc32(crc_, reinterpret_cast<const Bytef *>(bytes.data()), uInt(bytes.size()));
        size_ += bytes.size();
        run(bytes.data(), bytes.size(), Z_NO_FLUSH);
    }

    // Finishes the deflate stream first, because the descriptor and the central directory need the
    // final compressed size. After this the object can still report Crc and Size but takes no more
    // data.
    void Close()
    {
        run(nullptr, 0, Z_FINISH);
        deflateEnd(&zs_);
        // Data descriptor: signature, CRC, compressed size and uncompressed size, the figures left
        // zero in the local header.
        unsigned char d[16] = {0x50, 0x4B, 0x07, 0x08};
        put32(d + 4, uint32_t(crc_));
        put32(d + 8, uint32_t(compressed_));
        put32(d + 12, uint32_t(size_));
        std::fwrite(d, 1, sizeof d, f_);
        // The central directory entry leaves its local header offset at zero, since the one member
        // starts at the first byte of the file.
        unsigned char c[46] = {0x50, 0x4B, 0x01, 0x02, 20, 0, 20, 0, 8, 0, 8, 0};
        put32(c + 16, uint32_t(crc_));
        put32(c + 20, uint32_t(compressed_));
        put32(c + 24, uint32_t(size_));
        put16(c + 28, uint16_t(name_.size()));
        std::fwrite(c, 1, sizeof c, f_);
        std::fwrite(name_.data(), 1, name_.size(), f_);
        unsigned char e[22] = {0x50, 0x4B, 0x05, 0x06};
        put16(e + 8, 1);
        put16(e + 10, 1);
        put32(e + 12, uint32_t(46 + name_.size()));
        // The central directory starts after the 30-byte local header, the name, the compressed
        // data and the 16-byte descriptor. For content.xml, with 11 characters, that is 57 bytes
        // plus the compressed size.
        put32(e + 16, uint32_t(30 + name_.size() + compressed_ + 16));
        std::fwrite(e, 1, sizeof e, f_);
        std::fclose(f_);
    }

    uint32_t Crc() const { return uint32_t(crc_); }
    uint64_t Size() const { return size_; }

  private:
    // Zip fields are little-endian; storing byte by byte gives that order on a host of either
    // endianness.
    static void put16(unsigned char *p, uint16_t v)
    {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    }
    static void put32(unsigned char *p, uint32_t v)
    {
        put16(p, uint16_t(v));
        put16(p + 2, uint16_t(v >> 16));
    }
    // Feeds one piece of input to deflate and writes what comes out. A completely filled output
    // buffer may mean more is pending, so the loop repeats until a call leaves room. With Z_FINISH
    // the same loop drains the end of the stream.
    void run(const char *data, size_t n, int flush)
    {
        zs_.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        zs_.avail_in = uInt(n);
        do {
            zs_.next_out = reinterpret_cast<Bytef *>(out_.data());
            zs_.avail_out = uInt(out_.size());
            deflate(&zs_, flush);
            const size_t produced = out_.size() - zs_.avail_out;
            std::fwrite(out_.data(), 1, produced, f_);
            compressed_ += produced;
        } while (zs_.avail_out == 0);
    }

    std::string name_;
    std::FILE *f_ = nullptr;
    z_stream zs_{};
    std::string out_;
    // Called with a null buffer, zlib's crc32 returns the starting value for a running CRC.
    uLong crc_ = crc32(0, nullptr, 0);
    uint64_t size_ = 0, compressed_ = 0;
};

// The floor's content.xml: the lines of the package's content part for a
// table of whole rows, with tables of at most tableRows rows.
class FloorContent
{
  public:
    // Twice the flush threshold used in line(), so a line that crosses 128 KiB normally fits
    // without a reallocation.
    FloorContent(MinimalZip &zip) : zip_(zip) { buf_.reserve(1 << 18); }

    // Writes the whole document, starting a new table whenever one reaches tableRows. The cell
    // count must be a multiple of the column count, because the inner loop reads a full row
    // without checking, and each column needs an entry in kResultTypes.
    void Run(const Dataset &ds, int64_t tableRows)
    {
        const int64_t C = ds.colcount, cells = int64_t(ds.sData.size());
        line(ODSwrite::ContentHead());
        int64_t pos = 0;
        for (int64_t table = 1;; ++table) {
            buf_ += "<table:table table:name=\"Blad";
            number(table);
            line("\" table:style-name=\"ta1\">");
            line("<table:table-column table:style-name=\"co1\" "
                 "table:number-columns-repeated=\"16384\" table:default-cell-style-name=\"ce1\"/>");
            line("<table:table-row table:style-name=\"ro1\">");
            for (int64_t c = 1; c <= C; ++c) {
                buf_ += "<table:table-cell office:value-type=\"string\" "
                        "table:style-name=\"ce2\"><text:p>";
                text(ds.GetHead(c));
                line("</text:p></table:table-cell>");
            }
            // One repeated cell stands for the unused columns: with 8 columns the repeat count is
            // 16384 - 8 - 1 = 16375.
            filler(16384 - C - 1);
            line("</table:table-row>");
            int64_t R = 0;
            while (pos < cells && R < tableRows) {
                line("<table:table-row table:style-name=\"ro1\">");
                for (int64_t c = 0; c < C; ++c)
                    cell(ds.sData[size_t(pos++)], bench::kResultTypes[c]);
                filler(16384 - 1 - C);
                line("</table:table-row>");
                ++R;
            }
            buf_ += "<table:table-row table:number-rows-repeated=\"";
            // The blank rows below the data are one repeated row as well: 1,000,000 data rows give
            // a count of 1048576 - 1000000 - 2 = 48574.
            number(1048576 - R - 2);
            line("\" table:style-name=\"ro1\">");
            line("<table:table-cell table:number-columns-repeated=\"16384\"/>");
            line("</table:table-row>");
            line("</table:table>");
            // A table that is not full is the last one. When the rows exactly fill a table, one
            // more follows with its heading and no data rows.
            if (R < tableRows)
                break;
        }
        line("</office:spreadsheet>");
        line("</office:body>");
        line("</office:document-content>");
        // Hands over what remains below the flush threshold; without it the end of the document
        // would be missing when the zip is closed.
        zip_.Write(buf_);
    }

  private:
    // Ends a line with CR LF and is the one place where Run's buffer is flushed and emptied
    // midway. The other helpers just append, so a position in buf_ stays valid until the next call
    // of line().
    void line(std::string_view l)
    {
        buf_ += l;
        buf_ += "\r\n";
        if (buf_.size() >= (1 << 17)) {
            zip_.Write(buf_);
            buf_.clear();
        }
    }
    void number(int64_t v)
    {
        char d[24];
        // Formats into a local array, 24 characters being enough for a sign and the 19 digits of a
        // 64-bit value, and appends without a temporary string.
        buf_.append(d, size_t(std::to_chars(d, d + sizeof d, v).ptr - d));
    }
    void filler(int64_t n)
    {
        buf_ += "<table:table-cell table:number-columns-repeated=\"";
        number(n);
        line("\"/>");
    }
    // Runs without markup go at once; the table's texts are valid UTF-8 without controls.
    void text(const std::string &s)
    {
        // Marks the start of the run not yet copied. For A&B the loop appends A and the entity and
        // moves the mark to B, which the append after the loop copies.
        size_t from = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            const char *entity = s[i] == '&'    ? "&amp;"
                                 : s[i] == '<'  ? "&lt;"
                                 : s[i] == '>'  ? "&gt;"
                                 : s[i] == '"'  ? "&quot;"
                                 : s[i] == '\'' ? "&apos;"
                                                : nullptr;
            if (entity) {
                buf_.append(s, from, i - from).append(entity);
                from = i + 1;
            }
        }
        buf_.append(s, from, std::string::npos);
    }
    // Formats the absolute value and adds the sign afterwards, so a negative that rounds to zero
    // loses it: with two decimals -0.004 becomes 0.00 and -1.5 becomes -1.50. The 400 characters
    // hold the largest double, which has 309 digits before the point.
    void fixed(double v, int decimals)
    {
        char d[400];
        char *end =
            std::to_chars(d, d + sizeof d, std::fabs(v), std::chars_format::fixed, decimals).ptr;
        bool zero = true;
        for (char *p = d; p < end; ++p)
            zero = zero && (*p == '0' || *p == '.');
        if (v < 0 && !zero)
            buf_ += '-';
        buf_.append(d, size_t(end - d));
    }
    void cell(const std::string &s, int64_t type)
    {
        if (type == 2 || type == 5) {
            // Stays zero when the text does not start with a number, as from_chars then leaves it
            // unchanged.
            double v = 0;
            std::from_chars(s.data(), s.data() + s.size(), v);
            buf_ += "<table:table-cell office:value-type=\"float\" office:value=\"";
            const size_t at = buf_.size();
            fixed(v, type == 2 ? 2 : 0);
            // Copies the number just formatted, to show the same digits in the attribute and in
            // the paragraph. This must come before line(), which may empty the buffer.
            const std::string shown = buf_.substr(at);
            buf_ += "\" table:style-name=\"ce1\"><text:p>";
            buf_ += shown;
            line("</text:p></table:table-cell>");
        } else if (type == 3) {
            buf_ += "<table:table-cell office:value-type=\"date\" office:date-value=\"";
            buf_.append(s, 0, 10);
            buf_ += "\" table:style-name=\"ce1\"><text:p>";
            // Reorders the year-first date by position: 2023-01-31 is shown as 31-01-2023. The
            // text must have at least 8 characters, or append throws.
            buf_.append(s, 8, 2).append("-").append(s, 5, 2).append("-").append(s, 0, 4);
            line("</text:p></table:table-cell>");
        } else {
            buf_ += "<table:table-cell office:value-type=\"string\" "
                    "table:style-name=\"ce1\"><text:p>";
            text(s);
            line("</text:p></table:table-cell>");
        }
    }

    MinimalZip &zip_;
    std::string buf_;
};

// The size and CRC of member name in the central directory of a zip file.
bool memberFigures(const fs::path &file, const std::string &name, uint32_t &crc, uint64_t &size)
{
    // Loads the whole package, then goes from the end record to the central directory and through
    // its entries. Returns false, with crc and size untouched, when there is no end record or no
    // member of that name.
    const std::string z = platform::ReadFileBytes(file);
    auto u16 = [&](size_t at) {
        return uint32_t(uint8_t(z[at])) | uint32_t(uint8_t(z[at + 1])) << 8;
    };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    // Searched from the back, since the end record closes the file and the same four bytes could
    // also occur in compressed data.
    const size_t end = z.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos)
        return false;
    size_t at = u32(end + 16);
    for (uint32_t k = 0, n = u16(end + 10); k < n; ++k) {
        const uint32_t nameLength = u16(at + 28);
        if (z.compare(at + 46, nameLength, name) == 0) {
            crc = u32(at + 16);
            size = u32(at + 24);
            return true;
        }
        // An entry is 46 fixed bytes followed by its name, extra field and comment, each with its
        // own length.
        at += 46 + nameLength + u16(at + 30) + u16(at + 32);
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    int64_t rows = 1000000;
    int pairs = 5;
    fs::path keep;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rows" && i + 1 < argc)
            rows = std::atoll(argv[++i]);
        else if (a == "--pairs" && i + 1 < argc)
            pairs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--keep" && i + 1 < argc)
            keep = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--rows N] [--pairs K] [--keep DIR]\n", argv[0]);
            return 2;
        }
    }
    const fs::path work = fs::temp_directory_path() / ("ods_bench-" + std::to_string(getpid()));
    // With --keep the results land outside the work folder, so they outlast its removal at the
    // end.
    const fs::path out = keep.empty() ? work / "out" : keep;
    fs::create_directories(out);
    fs::create_directories(work / "data");
    DECLenFUNCT::fappDATA = platform::FolderItem(work / "data");

    const DatasetRef ds = bench::MakeResultTable(rows);
    // The writer's own rule: one table up to its spool size, else tables of 999999 rows.
    ODSwrite probe;
    // INT64_MAX keeps everything in one table, because the row count can then never reach the
    // limit. The floor must split as the writer does, or the two contents would differ.
    const int64_t tableRows =
        int64_t(ds->sData.size()) - 1 > probe.spoolAbove ? probe.tableRows : INT64_MAX;
    std::vector<double> writer, floor, ratios;
    double peak = 0;
    uint32_t floorCrc = 0;
    uint64_t floorSize = 0;
    for (int p = 0; p < pairs; ++p) {
        {
            ODSwrite w;
            w.datasetIN = ds;
            w.fODSfileOUT = platform::FolderItem(out / "result.ods");
            // The baseline is taken after the table has been filled, so the table's own memory
            // stays out of the peak.
            const long base = bench::ResetPeak();
            const auto t0 = Clock::now();
            w.maakODSbestand();
            writer.push_back(seconds(t0));
            peak = std::max(peak, bench::PeakMBAbove(base));
        }
        {
            const auto t0 = Clock::now();
            MinimalZip zip(out / "floor.zip", "content.xml");
            // Run passes on its last buffer before it returns, so the zip may be closed directly
            // after. Opening, deflating and closing all fall within the floor's time.
            FloorContent(zip).Run(*ds, tableRows);
            zip.Close();
            floor.push_back(seconds(t0));
            floorCrc = zip.Crc();
            floorSize = zip.Size();
        }
        // Each ratio compares two runs made right after each other, so slow changes in machine
        // load affect both sides about equally.
        ratios.push_back(writer.back() / floor.back());
    }
    uint32_t crc = 0;
    uint64_t size = 0;
    // Checks the package left by the last pair, as each pair overwrites result.ods, against the
    // floor figures of that same pair.
    const bool same = memberFigures(out / "result.ods", "content.xml", crc, size) &&
                      crc == floorCrc && size == floorSize;
    const double ratio = median(ratios);
    std::printf("ods rows=%lld pairs=%d writer=%.2fs floor=%.2fs ratio=%.2f peak_MB=%.1f "
                "same_content=%s\n",
                static_cast<long long>(rows), pairs, median(writer), median(floor), ratio, peak,
                same ? "yes" : "no");
    fs::remove_all(work);
    return ratio <= 1.2 && same ? 0 : 1;
}
