#pragma once
// The once-per-run check for a newer program version: the version file is
// "version|notes|..." where "/n" in the notes stands for a line break.
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace UpdateCheck {

inline constexpr int kTimeoutMs = 10000;
// The time-out the check passes; tests shorten it.
int TimeoutMs();
void SetTimeoutMs(int ms);
inline constexpr size_t kMaxReplyBytes = size_t(64) * 1024;

// "1.3" or "1.3.2": two or three groups of at most nine digits.
bool LooksLikeVersion(std::string_view v);
// Whether offered names a later version than running; false unless both look
// like versions. Groups compare as numbers, a missing group counts as 0.
bool IsNewer(std::string_view offered, std::string_view running);

struct Verdict
{
    bool newer = false;
    std::string notes; // CR LF line breaks; empty when not newer
};
// Judges the body of the version file against the running version.
Verdict Judge(const std::string &body, const std::string &running);

// The update thread's work: runs the check and publishes its result, the
// finished flag last, whatever happens inside. A raised stop flag (the
// program is closing) ends the wait for the server early.
void RunAndPublish(const std::atomic<bool> *stop = nullptr);

} // namespace UpdateCheck

namespace DECLenFUNCT {
// Fetches and judges the version file. True when no newer version is offered
// or the check failed; false when one is, with its notes in sUpdate.
bool Uptodate();
} // namespace DECLenFUNCT
