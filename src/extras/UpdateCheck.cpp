#include "extras/UpdateCheck.h"

#include <atomic>
#include <vector>

#include "extras/WebAddresses.h"
#include "platform/text.h"
#include "platform_ui/net.h"
#include "shared/DECLenFUNCT.h"

namespace UpdateCheck {

// The stop flag of the running check's thread, for Uptodate's request.
std::atomic<const std::atomic<bool> *> gStop{nullptr};

namespace {
std::atomic<int> gTimeoutMs{kTimeoutMs};

// Digit groups of a version that LooksLikeVersion accepted.
std::vector<unsigned long> groups(std::string_view v)
{
    std::vector<unsigned long> out;
    for (const std::string &g : platform::Split(v, "."))
        out.push_back(std::stoul(g));
    return out;
}
} // namespace

int TimeoutMs()
{
    return gTimeoutMs.load();
}

void SetTimeoutMs(int ms)
{
    gTimeoutMs.store(ms);
}

bool LooksLikeVersion(std::string_view v)
{
    std::vector<std::string> parts = platform::Split(v, ".");
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    for (const std::string &p : parts) {
        if (p.empty() || p.size() > 9)
            return false;
        for (char c : p)
            if (c < '0' || c > '9')
                return false;
    }
    return true;
}

bool IsNewer(std::string_view offered, std::string_view running)
{
    if (!LooksLikeVersion(offered) || !LooksLikeVersion(running))
        return false;
    // Compared as numbers: as text, "1.2.5" would sort after "1.03".
    std::vector<unsigned long> a = groups(offered), b = groups(running);
    a.resize(3, 0);
    b.resize(3, 0);
    return a > b;
}

Verdict Judge(const std::string &body, const std::string &running)
{
    Verdict v;
    std::vector<std::string> parts = platform::Split(body, "|");
    if (parts.empty() || !IsNewer(parts[0], running))
        return v;
    v.newer = true;
    if (parts.size() > 1)
        v.notes = platform::ReplaceAll(parts[1], "/n", "\r\n");
    return v;
}

void RunAndPublish(const std::atomic<bool> *stop)
{
    gStop.store(stop);
    bool upToDate = true;
    try {
        upToDate = DECLenFUNCT::Uptodate();
    } catch (...) {
        // A failed check counts as "no newer version"; the flag below still goes up.
    }
    gStop.store(nullptr);
    DECLenFUNCT::bUpdate.store(upToDate, std::memory_order_relaxed);
    DECLenFUNCT::bUpdateklaar.store(true, std::memory_order_release);
}

} // namespace UpdateCheck

namespace DECLenFUNCT {

bool Uptodate()
{
    try {
        platform::HttpReply reply =
            platform::HttpGet(WebAddresses::sUpdateURL(), UpdateCheck::TimeoutMs(),
                              UpdateCheck::kMaxReplyBytes, UpdateCheck::gStop.load());
        // Only a complete 200 reply is a version file; an error page is not.
        if (!reply.Ok())
            return true;
        UpdateCheck::Verdict v = UpdateCheck::Judge(reply.body, sProgvers);
        if (!v.newer)
            return true;
        sUpdate = v.notes;
        return false;
    } catch (...) {
        return true;
    }
}

} // namespace DECLenFUNCT
