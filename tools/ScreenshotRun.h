#pragma once
// The start-up the screenshot tools of the windows share: a fresh temporary
// home (the user's own settings are never touched), the application, the
// output folder and the main window on the screen; and the pictures.
#include "platform/db.h"

#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class App;
class Hoofdscherm;
class QWidget;

namespace screenshots {

// Runs the event loop for ms milliseconds, so windows are laid out and drawn.
void Settle(int ms);

// Saves what the widget draws as a PNG picture and prints its name and its
// title; a window without a frame around it gets a bar with its title.
bool Save(QWidget *w, const QString &file);
// The window's picture under a bar that shows its title.
QPixmap Titled(QWidget *w, const QPixmap &content);

// A new statement database with the statement tables where the program
// looks for it, for the tool to fill with its rows.
platform::Database CreateStatementDatabase();

// Puts a main filter in force as the filter window's OK does (the filter,
// the date range, the main window's filter line); no accounts and no dates
// take it away again.
void SetMainFilter(const std::vector<std::string> &accounts, const std::string &startDate = {},
                   const std::string &endDate = {});

class ScreenshotRun
{
  public:
    // tool: the program's name, for its usage line and its temporary home.
    explicit ScreenshotRun(const char *tool);
    // Takes the main window down and removes the temporary home.
    ~ScreenshotRun();
    ScreenshotRun(const ScreenshotRun &) = delete;
    ScreenshotRun &operator=(const ScreenshotRun &) = delete;

    // Reads "<output folder>", makes the home and the application and shows
    // the main window; 0, or the exit code to end with (2 for a wrong usage).
    int Start(int &argc, char **argv);
    Hoofdscherm *Main() const { return main_; }
    // The picture file of name in the output folder for the language code.
    QString File(const QString &name, const QString &code) const;
    // Calls take for each interface language with its lower-case code,
    // switching to the next language after each.
    void ForEachLanguage(const std::function<void(const QString &code)> &take);

  private:
    std::string tool_;
    std::string home_;
    QString out_;
    std::unique_ptr<App> app_;
    Hoofdscherm *main_ = nullptr;
};

} // namespace screenshots
