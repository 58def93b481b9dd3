#pragma once
// Set-up work of the libraries under the first picture, begun on threads of
// their own while the main thread builds the window: the cipher library's and
// SQLite's first use (the settings database is encrypted) and the font database (the
// system's font configuration and Qt's list of fonts, read when the first
// text is measured). The threads only prepare what the main thread would
// otherwise prepare itself, in the libraries' own caches, and touch no state
// of the program.
#include <future>
#include <thread>

class StartUpWarmUp
{
  public:
    // Starts both threads; the font thread reads the font configuration,
    // then waits for the application object.
    StartUpWarmUp();
    // The application object exists: the font thread fills Qt's font
    // database, under that database's own lock, so a first text measured on
    // the main thread meanwhile waits for it instead of doing it again.
    void ApplicationReady();
    // True once the application object exists, false when none will.
    std::shared_future<bool> Application() const { return applicationReady_; }
    // Waits until the font thread has read the font configuration. The
    // library reads it again for a thread that asks before it is in place,
    // so the main thread waits for it before its first text.
    void WaitForFontConfiguration() const;
    // Waits for both threads; before the application object goes.
    void Finish();
    ~StartUpWarmUp();

    StartUpWarmUp(const StartUpWarmUp &) = delete;
    StartUpWarmUp &operator=(const StartUpWarmUp &) = delete;

  private:
    std::promise<bool> application_; // false: no application object comes
    std::shared_future<bool> applicationReady_ = application_.get_future().share();
    std::promise<void> fontConfiguration_;
    std::shared_future<void> fontConfigured_ = fontConfiguration_.get_future().share();
    bool told_ = false;
    // The fonts first: theirs is the longer work.
    std::thread fonts_, cipher_;
};
