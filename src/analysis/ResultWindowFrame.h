#pragma once
// What the result window and the chart window share around their content:
// the window's flags and sizes, the OK and save buttons, the counter box and
// the explanatory box and their places as the window grows, the stored
// window size, the opening's common steps and the save dialog's folder.
#include <QString>
#include <Qt>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform_ui/ui.h"

class QDialog;
class QKeyEvent;
class QLabel;
class QPushButton;
class QWidget;
class RectangleControl;
class StoredWindowSize;

class ResultWindowFrame
{
  public:
    static constexpr int kBaseWidth = 754;
    static constexpr int kBaseHeight = 400;

    // Sets the window up (title "Details", base and largest size, flags plus
    // extraFlags) and makes the shared controls; the save button gets the
    // object name saveName and the first text saveText.
    ResultWindowFrame(QDialog &window, const char *saveName, const QString &saveText,
                      Qt::WindowFlags extraFlags = {});

    // The content above the controls, contentHeight high with the
    // explanatory box (306 without it), growing with the window.
    void SetContent(QWidget *content, int contentHeight);
    // The opening's first steps: the explanatory text from sExtraInfo (the
    // box hidden without one), the stored size, the places, the window
    // centred on the screen, and the texts of OK, save (text number
    // saveText) and the counter's caption.
    void Open(int64_t saveText);
    void Place();
    // From the window's resize and close handling.
    void Resized();
    void Closed();

    // A window title is kept to about this many characters.
    static constexpr int64_t kTitleChars = 120;
    // lead and the window's name, then " - " and the main filter as a person
    // reads it, unless withFilter is false (the main filter did not make what
    // the window shows) or the main window's filter line is empty. Within
    // kTitleChars the filter names fewer accounts first, then the name is cut.
    static std::string Title(const std::string &lead, const std::string &windowName,
                             bool withFilter = true);
    // Asks for a target in the folder the last save used (else Documents)
    // and remembers the folder chosen.
    static std::optional<std::filesystem::path>
    AskSaveTarget(const std::string &title, const std::string &name,
                  const std::vector<platform::FileType> &types);
    // A document window: Escape and Return do not close it. True when the
    // key was taken.
    static bool TakeDocumentKey(QKeyEvent *e);

    QPushButton *ok = nullptr;
    QPushButton *save = nullptr;
    RectangleControl *showRect = nullptr;
    QLabel *showed = nullptr;
    QLabel *nrShows = nullptr;
    RectangleControl *extraRect = nullptr;
    QLabel *extra = nullptr;
    StoredWindowSize *size = nullptr;
    bool hasExtra = true;

  private:
    QDialog &window_;
    QWidget *content_ = nullptr;
    int contentHeight_ = 306;
};
