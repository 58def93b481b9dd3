// Writing a package with one 50 MB XML member, against zlib's own deflate of
// the same bytes at the same level, in the same run.
//
//   build/bench/zip_write_bench [megabytes]
//
// Prints both costs and their ratio; exits 1 when the archive costs more than
// 1.1 times the bare deflate. The cost is the thread's CPU time, best of
// seven: on a loaded machine the wall time mostly measures the scheduler (it
// is printed too).
#include <zlib.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "zip/StringReader.h"
#include "zip/ZipArchive.h"

namespace {

std::string makeXml(size_t bytes)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<table:table>\n";
    unsigned seed = 7;
    for (size_t row = 0; s.size() < bytes; ++row) {
        seed = seed * 1103515245u + 12345u;
        s += "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"";
        s += std::to_string(seed % 100000) + "." + std::to_string(seed % 100);
        s += "\"><text:p>Row " + std::to_string(row) + " NL" + std::to_string(seed % 97) +
             "INGB000" + std::to_string(seed % 1000003) +
             "</text:p></table:table-cell></table:table-row>\n";
    }
    s.resize(bytes);
    return s;
}

// Wall and CPU seconds of one run.
struct Cost
{
    double wall = 1e9;
    double cpu = 1e9;
};

struct Clock
{
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    timespec cpu = now();

    static timespec now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t;
    }
    Cost elapsed() const
    {
        timespec c = now();
        return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(),
                double(c.tv_sec - cpu.tv_sec) + double(c.tv_nsec - cpu.tv_nsec) / 1e9};
    }
};

void keepBest(Cost &best, Cost c)
{
    best.wall = std::min(best.wall, c.wall);
    best.cpu = std::min(best.cpu, c.cpu);
}

Cost zlibDeflate(const std::string &in, size_t &outBytes)
{
    Clock t0;
    z_stream zs{};
    deflateInit(&zs, Z_DEFAULT_COMPRESSION);
    std::string out(65536, '\0');
    outBytes = 0;
    size_t pos = 0;
    int flush = Z_NO_FLUSH;
    do {
        size_t n = std::min<size_t>(16384, in.size() - pos);
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data() + pos));
        zs.avail_in = uInt(n);
        pos += n;
        flush = pos == in.size() ? Z_FINISH : Z_NO_FLUSH;
        do {
            zs.next_out = reinterpret_cast<Bytef *>(out.data());
            zs.avail_out = uInt(out.size());
            deflate(&zs, flush);
            outBytes += out.size() - zs.avail_out;
        } while (zs.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&zs);
    return t0.elapsed();
}

Cost archive(const std::string &in, const std::filesystem::path &target)
{
    std::filesystem::remove(target);
    // The source holds its own copy of the content; making it is the caller's
    // work, as the bare deflate gets its input ready-made.
    zip::StringReader content(in);
    Clock t0;
    platform::FolderItem f(target);
    zip::ZipArchive a;
    if (!a.Open(&f, true)) {
        std::fprintf(stderr, "open failed: %s\n", a.ErrorMessage().c_str());
        std::exit(2);
    }
    zip::StringReader mime("application/vnd.oasis.opendocument.spreadsheet");
    a.AddItemByStreams(&mime, 46, nullptr, 0, zip::MemoryBlock(), "mimetype", nullptr, std::nullopt,
                       false);
    if (a.AddItemByStreams(&content, int64_t(in.size()), nullptr, 0, zip::MemoryBlock(),
                           "content.xml", nullptr, std::nullopt, true) < 1 ||
        !a.Close()) {
        std::fprintf(stderr, "writing failed: %s\n", a.ErrorMessage().c_str());
        std::exit(2);
    }
    return t0.elapsed();
}

} // namespace

int main(int argc, char **argv)
{
    const size_t mb = argc > 1 ? size_t(std::atol(argv[1])) : 50;
    const std::string xml = makeXml(mb * 1000 * 1000);
    const auto target = std::filesystem::temp_directory_path() / "zip_write_bench.ods";
    Cost zlibBest, archiveBest;
    size_t deflated = 0;
    // Alternate the two, each first in turn, so both see the same machine.
    for (int round = 0; round < 7; ++round) {
        if (round % 2)
            keepBest(archiveBest, archive(xml, target));
        keepBest(zlibBest, zlibDeflate(xml, deflated));
        if (round % 2 == 0)
            keepBest(archiveBest, archive(xml, target));
    }
    const auto archiveBytes = std::filesystem::file_size(target);
    std::filesystem::remove(target);
    const double ratio = archiveBest.cpu / zlibBest.cpu;
    std::printf("content %zu MB, deflated %zu bytes, archive %ju bytes\n", mb, deflated,
                uintmax_t(archiveBytes));
    std::printf("wall: zlib deflate %.3f s, archive %.3f s, ratio %.3f\n", zlibBest.wall,
                archiveBest.wall, archiveBest.wall / zlibBest.wall);
    std::printf("cpu:  zlib deflate %.3f s, archive %.3f s, ratio %.3f (goal at most 1.10)\n",
                zlibBest.cpu, archiveBest.cpu, ratio);
    return ratio <= 1.10 ? 0 : 1;
}
