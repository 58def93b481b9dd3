#pragma once
// The numbers of the texts the report charts add of their own, in the
// language table like every other text they show.
#include <cstdint>

namespace ReportMessages {

// Between the day and the balance on the balance chart's hover line ("is :").
inline constexpr int64_t kBalanceIs = 186;
// Prompt and title of the save dialog of a chart picture.
inline constexpr int64_t kSaveTitle = 187;
// A query, a date or an opening balance of a chart's fill that failed.
inline constexpr int64_t kFailed = 188;
// A chart picture that could not be made or written; the reason follows.
inline constexpr int64_t kSaveFailed = 189;

} // namespace ReportMessages
