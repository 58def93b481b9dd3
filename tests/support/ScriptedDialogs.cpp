/*
 * Plays back answers the test has queued and records what the program asked. Each dialog call
 * first stores its arguments, then takes the front of its own answer queue, or falls back to no or
 * cancel when that queue is empty. The guard swaps a fresh instance in through
 * platform::SetDialogs and swaps the earlier dialogs back at its end.
 */
#include "support/ScriptedDialogs.h"

namespace testsupport {

void ScriptedDialogs::Message(MessageKind kind, const std::string &title, const std::string &text)
{
    messages.push_back({kind, title, text});
}

bool ScriptedDialogs::Question(const std::string &, const std::string &text, const std::string &,
                               const std::string &)
{
    questions.push_back(text);
    // An empty queue means no, so an unexpected question never blocks the test and still shows up
    // in questions.
    if (questionAnswers.empty())
        return false;
    bool a = questionAnswers.front();
    questionAnswers.pop_front();
    return a;
}

std::vector<std::filesystem::path>
ScriptedDialogs::OpenFiles(const std::string &title, const std::filesystem::path &startFolder,
                           const std::vector<FileType> &types, bool)
{
    openTitles.push_back(title);
    startFolders.push_back(startFolder);
    fileTypes.push_back(types);
    if (openAnswers.empty())
        return {};
    auto a = openAnswers.front();
    openAnswers.pop_front();
    return a;
}

std::optional<std::filesystem::path>
ScriptedDialogs::SaveFile(const std::string &title, const std::filesystem::path &startFolder,
                          const std::string &suggestedName, const std::vector<FileType> &types)
{
    saveTitles.push_back(title);
    startFolders.push_back(startFolder);
    saveSuggestions.push_back(suggestedName);
    fileTypes.push_back(types);
    if (saveAnswers.empty())
        return std::nullopt;
    auto a = saveAnswers.front();
    saveAnswers.pop_front();
    return a;
}

ScriptedDialogsGuard::ScriptedDialogsGuard()
{
    auto d = std::make_unique<ScriptedDialogs>();
    // The raw pointer is taken before the move, because ownership passes to SetDialogs.
    d_ = d.get();
    previous_ = platform::SetDialogs(std::move(d));
}

ScriptedDialogsGuard::~ScriptedDialogsGuard()
{
    platform::SetDialogs(std::move(previous_));
}

} // namespace testsupport
