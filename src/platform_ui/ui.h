#pragma once
// The desktop side of the framework layer: message boxes and file dialogs
// behind one replaceable interface, centring, clipboard, opening pages.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace platform {

enum class MessageKind { Information, Warning, Critical };

// A file type of a dialog: a description and its extensions without dots.
struct FileType
{
    std::string name;
    std::vector<std::string> extensions;
};

class Dialogs
{
  public:
    virtual ~Dialogs() = default;
    virtual void Message(MessageKind kind, const std::string &title, const std::string &text) = 0;
    // True for OK/Yes, false for Cancel/No or a closed box.
    virtual bool Question(const std::string &title, const std::string &text,
                          const std::string &okCaption, const std::string &cancelCaption) = 0;
    // Chosen files (empty when cancelled).
    virtual std::vector<std::filesystem::path> OpenFiles(const std::string &title,
                                                         const std::filesystem::path &startFolder,
                                                         const std::vector<FileType> &types,
                                                         bool multiple) = 0;
    // Chosen target, nullopt when cancelled.
    virtual std::optional<std::filesystem::path> SaveFile(const std::string &title,
                                                          const std::filesystem::path &startFolder,
                                                          const std::string &suggestedName,
                                                          const std::vector<FileType> &types) = 0;
};

// The dialogs in use; Qt's by default.
Dialogs &dialogs();
// Replaces them (tests); returns the previous ones.
std::unique_ptr<Dialogs> SetDialogs(std::unique_ptr<Dialogs> d);

// Left/top of a window centred on another: the other's edge plus half the
// difference of the sizes, as real numbers with the fraction dropped.
int CentredCoordinate(int ownerEdge, int ownerSize, int size);
void CentreOn(QWidget *window, const QWidget *owner);

// The program's main window, registered by the shell; windows centre on it.
void SetMainWindow(QWidget *w);
QWidget *MainWindow();
// Centres window on the main window (no-op before one is registered).
void CentreOnMainWindow(QWidget *window);

void SetClipboardText(const std::string &text);
std::string ClipboardText();

// Opens an http(s) page or a local file with the system's handler (never a shell).
bool OpenWithSystem(const std::string &urlOrPath);
// Opens a web page with the system's handler; anything but an http(s) address
// with a host is refused, so a changed setting cannot open a local file.
bool OpenWebPage(const std::string &url);

} // namespace platform
