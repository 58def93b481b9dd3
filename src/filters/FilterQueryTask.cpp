/*
 * Runs the filter query on the status window's worker and hands its result back through a shared
 * object. Register stores the task and returns that object; the task later fills it, publishes the
 * data only for Done, then finishes the window.
 */
#include "filters/FilterQueryTask.h"

#include "analysis/WindowSTATUSgeneral.h"
#include "statements/CAMTMT940.h"

namespace {

class StatusProgress : public FilterQueryProgress
{
  public:
    explicit StatusProgress(WindowSTATUSgeneral &w) : w_(w) {}
    void BeginCount(int64_t total) override { w_.BeginCount(total); }
    void CountOne() override { w_.CountOne(); }
    bool StopRequested() const override { return w_.StopRequested(); }

  private:
    WindowSTATUSgeneral &w_;
};

} // namespace

namespace FilterQueryTask {

std::shared_ptr<FilterQueryResult> Register(FilterQueryInput input)
{
    auto outcome = std::make_shared<FilterQueryResult>();
    const std::filesystem::path database = CAMTMT940::StatementDatabaseFile().Path();
    // The lambda owns its copies of the path and definition and shares the outcome, so they
    // outlive this call.
    WindowSTATUSgeneral::SetTask(
        1, [outcome, database, input = std::move(input)](WindowSTATUSgeneral &w) {
            StatusProgress progress(w);
            *outcome = FilterQuery::Uitvoeren(database, input, progress);
            if (outcome->status == FilterQueryResult::Status::Done)
                w.Publish(outcome->data);
            w.Finish();
        });
    return outcome;
}

} // namespace FilterQueryTask
