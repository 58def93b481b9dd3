#pragma once
// A timer of the chart control as the chart logic sees it: a mode (off, once,
// repeating), a period in milliseconds, an enabled flag and the handler it
// calls. This base only keeps the state; the control's window side makes
// timers that really run (ChartView), and tests call Fire themselves.
#include <cstdint>
#include <functional>

class ChartTimer
{
  public:
    enum class Mode { Off, Single, Multiple };

    virtual ~ChartTimer() = default;

    Mode GetMode() const { return mode_; }
    // Single or Multiple starts the timer (when enabled), Off stops it.
    void SetMode(Mode m)
    {
        mode_ = m;
        changed();
    }
    int64_t Period() const { return period_; }
    // A new period restarts a running timer.
    void SetPeriod(int64_t ms)
    {
        period_ = ms;
        changed();
    }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e)
    {
        enabled_ = e;
        changed();
    }
    bool Running() const { return enabled_ && mode_ != Mode::Off; }

    // The handler; empty when detached.
    std::function<void()> Action;

    // One tick: a single-shot timer turns itself off, then the handler runs.
    void Fire()
    {
        if (!Running())
            return;
        if (mode_ == Mode::Single) {
            mode_ = Mode::Off;
            changed();
        }
        if (Action) {
            auto action = Action; // the handler may detach itself
            action();
        }
    }

  protected:
    // Called after every change of mode, period or enabled flag.
    virtual void changed() {}

  private:
    Mode mode_ = Mode::Off;
    int64_t period_ = 0;
    bool enabled_ = true;
};
