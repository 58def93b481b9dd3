// Zip throughput: an archive of one content part of N MiB (default 50) is
// stored through the folder tree (deflated), read back through the tree into
// memory and verified; prints MiB/s of each phase and the peak memory.
//
//   build/bench/zip_bench [MiB] [folder]
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"
#include "zip/ZipFolderItem.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    const long mib = argc > 1 ? std::atol(argv[1]) : 50;
    std::filesystem::path dir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
    auto path = dir / "zip_bench.ods";
    // Removes an archive left by a run that ended early, since the error returns below skip the
    // removal at the end.
    std::filesystem::remove(path);
    std::string content;
    content.reserve(static_cast<size_t>(mib) << 20);
    // Stops at the first whole line that reaches the size, so the content can be slightly larger
    // than asked; the rates below use its real length. The multiplier and modulus are both prime,
    // so the numbers vary without repeating for 1000003 lines: i = 1 gives 7919, i = 127 gives
    // 5710.
    for (long i = 0; content.size() < (static_cast<size_t>(mib) << 20); ++i)
        content += "<table:table-cell office:value-type=\"float\" office:value=\"" +
                   std::to_string(i * 7919 % 1000003) + ".25\"/>\n";
    using clock = std::chrono::steady_clock;
    auto secs = [](clock::time_point a, clock::time_point b) {
        return std::chrono::duration<double>(b - a).count();
    };
    auto t0 = clock::now();
    {
        zip::ZipArchive zar;
        platform::FolderItem f(path);
        if (!zar.Open(&f, true))
            return std::fprintf(stderr, "%s\n", zar.ErrorMessage().c_str()), 1;
        auto root = zip::ZipFolderItem::Tree(zar, false);
        if (!root->StoreStringAsFile(content, "content.xml", std::nullopt, true))
            return std::fprintf(stderr, "%s\n", root->LastErrorMessage().c_str()), 1;
        if (!zar.Close())
            return 1;
    }
    // Read after the block, so closing the archive and destroying the tree count as storing.
    auto t1 = clock::now();
    std::string back;
    {
        zip::ZipArchive zar;
        platform::FolderItem f(path);
        if (!zar.Open(&f, false))
            return 1;
        auto root = zip::ZipFolderItem::Tree(zar, false);
        // The comparison runs only when the extraction succeeded, and its time counts in the
        // extract phase.
        if (!root->Child("content.xml")->ExtractToString(back) || back != content)
            return std::fprintf(stderr, "read back differs\n"), 1;
    }
    auto t2 = clock::now();
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    double size = static_cast<double>(content.size()) / (1 << 20);
    std::printf("content %.1f MiB, archive %.1f MiB\n", size,
                static_cast<double>(std::filesystem::file_size(path)) / (1 << 20));
    std::printf("store   %.2f s  %.1f MiB/s\n", secs(t0, t1), size / secs(t0, t1));
    std::printf("extract %.2f s  %.1f MiB/s\n", secs(t1, t2), size / secs(t1, t2));
    // Linux reports ru_maxrss in KiB, hence the division by 1024. Both strings are alive together
    // after the extraction, so twice the content size is the floor to compare the peak with.
    std::printf("peak memory %.1f MiB (content and its copy: %.1f MiB)\n", ru.ru_maxrss / 1024.0,
                2 * size);
    std::filesystem::remove(path);
    return 0;
}
