#pragma once
// A stand-in for the program's main window: a plain widget holding the
// filter label the windows read their title from.
#include <QWidget>

#include <memory>
#include <string>

namespace testsupport {
// A widget with the label "LBfilteractief" showing text, set as the main
// window. The caller keeps it and sets the main window back to none before
// letting it go.
std::unique_ptr<QWidget> MainWindowWithLabel(const std::string &text);
} // namespace testsupport
