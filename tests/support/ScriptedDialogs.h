/*
 * Declares dialogs that a test drives through public queues and lists, and the guard that installs
 * them. The test fills the answer queues before the code under test runs, each call uses up one
 * answer from the front, and the test then reads the recorded lists. Open and save dialogs share
 * some of those lists, so their entries stand in call order across both kinds.
 */
#pragma once
// A scripted stand-in for the dialogs: answers come from queues, everything
// shown is recorded.
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform_ui/ui.h"

namespace testsupport {

using platform::FileType;
using platform::MessageKind;

class ScriptedDialogs : public platform::Dialogs
{
  public:
    struct Shown
    {
        MessageKind kind;
        std::string title;
        std::string text;
    };
    std::deque<bool> questionAnswers;                           // default when empty: false
    std::deque<std::vector<std::filesystem::path>> openAnswers; // default: cancel
    // A queued nullopt is a cancel, the same as an empty queue; queue one explicitly to cancel
    // first and answer a later call.
    std::deque<std::optional<std::filesystem::path>> saveAnswers;
    std::vector<Shown> messages;
    std::vector<std::string> questions;
    std::vector<std::string> saveSuggestions;
    std::vector<std::string> saveTitles;
    std::vector<std::string> openTitles;
    // Filled by both OpenFiles and SaveFile: after one open and one save, entry 1 here belongs to
    // saveTitles[0]. The same holds for fileTypes.
    std::vector<std::filesystem::path> startFolders;
    std::vector<std::vector<FileType>> fileTypes;

    void Message(MessageKind kind, const std::string &title, const std::string &text) override;
    bool Question(const std::string &title, const std::string &text, const std::string &okCaption,
                  const std::string &cancelCaption) override;
    std::vector<std::filesystem::path> OpenFiles(const std::string &title,
                                                 const std::filesystem::path &startFolder,
                                                 const std::vector<FileType> &types,
                                                 bool multiple) override;
    std::optional<std::filesystem::path> SaveFile(const std::string &title,
                                                  const std::filesystem::path &startFolder,
                                                  const std::string &suggestedName,
                                                  const std::vector<FileType> &types) override;
};

// Installs a ScriptedDialogs for the lifetime of the guard.
class ScriptedDialogsGuard
{
  public:
    ScriptedDialogsGuard();
    ~ScriptedDialogsGuard();
    ScriptedDialogs &operator*() { return *d_; }
    ScriptedDialogs *operator->() { return d_; }

  private:
    // Not owned; points at the instance handed to SetDialogs.
    ScriptedDialogs *d_;
    // Owned here while the scripted dialogs are installed; nested guards must end in reverse order
    // to restore the right one.
    std::unique_ptr<platform::Dialogs> previous_;
};

} // namespace testsupport
