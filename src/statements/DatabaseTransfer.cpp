#include "statements/DatabaseTransfer.h"

#include <fstream>

#include "platform/PrivateTempFolder.h"
#include "platform/db.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "statements/ForeignDatabase.h"

namespace fs = std::filesystem;

namespace DatabaseTransfer {

namespace {

// Streams source into the temporary file of out (large databases never sit
// in memory whole) and closes it; throws on any failure.
void copyInto(const fs::path &source, platform::AtomicFile &out,
              const std::function<bool()> &stop = {})
{
    std::ifstream in(source, std::ios::binary);
    if (!in)
        throw platform::IOException("Cannot open " + source.string());
    std::string buf(1 << 20, '\0');
    platform::BinaryOutputStream &stream = out.Stream();
    while (in) {
        in.read(buf.data(), std::streamsize(buf.size()));
        std::streamsize n = in.gcount();
        if (n > 0)
            stream.Write(std::string_view(buf.data(), size_t(n)));
        if (stop && stop())
            return;
    }
    if (in.bad())
        throw platform::IOException("Cannot read " + source.string());
    stream.Close();
}

bool isFile(const fs::path &p)
{
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

} // namespace

Result CopyOut(const fs::path &dataFile, const fs::path &target)
{
    Result r;
    if (!isFile(dataFile)) {
        r.status = Result::NoDatabase;
        r.error = "there is no statement database";
        return r;
    }
    try {
        platform::AtomicFile out(target);
        copyInto(dataFile, out);
        out.Commit();
    } catch (const std::exception &e) {
        r.status = Result::CopyFailed;
        r.error = e.what();
    }
    return r;
}

Result ReplaceWith(const fs::path &source, const fs::path &dataFile, const Steps &steps)
{
    Result r;
    if (!isFile(source)) {
        r.status = Result::CopyFailed;
        r.error = "the file does not exist: " + source.string();
        return r;
    }
    int step = 1;
    bool stopped = false;
    const std::function<bool()> stop = [&] { return stopped = stopped || (steps && steps(step)); };
    try {
        // The chosen file is read once, into a private copy that cannot change
        // between the check and the copying of its rows.
        platform::AtomicFile raw(dataFile);
        stop();
        copyInto(source, raw, stop);
        std::string reason;
        bool good = false;
        if (!stop()) {
            step = 2;
            good = ForeignDatabase::Check(raw.TempPath(), &reason, stop) && !stop();
        }
        platform::AtomicFile fresh(dataFile);
        if (good) {
            step = 3;
            if (!ForeignDatabase::CopyRows(raw.TempPath(), fresh.TempPath(), &reason, stop)) {
                r.status = Result::CopyFailed;
                r.error = reason;
            }
        } else {
            r.status = Result::NotAStatementDatabase;
            r.error = reason;
        }
        // A stop anywhere leaves the work undone, whatever a step made of it.
        if (stop()) {
            r.status = Result::Cancelled;
            r.error.clear();
        }
        raw.Discard();
        platform::RemoveDatabaseFiles(raw.TempPath());
        if (!r.Ok()) {
            fresh.Discard();
            platform::RemoveDatabaseFiles(fresh.TempPath());
            return r;
        }
        // A journal or WAL of the old file must never be applied to the new one.
        for (const char *suffix : platform::kDatabaseSideSuffixes) {
            std::error_code ec;
            fs::remove(fresh.TempPath().string() + suffix, ec);
            fs::remove(dataFile.string() + suffix, ec);
        }
        fresh.Commit();
    } catch (const std::exception &e) {
        r.status = stopped ? Result::Cancelled : Result::CopyFailed;
        r.error = stopped ? std::string() : e.what();
    }
    return r;
}

bool Remove(const fs::path &dataFile)
{
    return platform::RemoveDatabaseFiles(dataFile);
}

} // namespace DatabaseTransfer
