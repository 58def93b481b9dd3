/*
 * Builds a widget whose child label is found by object name, and registers it by raw pointer while
 * the caller owns it.
 */
#include "support/MainWindowStub.h"

#include <QLabel>
#include <QString>

#include "platform_ui/ui.h"

namespace testsupport {

std::unique_ptr<QWidget> MainWindowWithLabel(const std::string &text)
{
    auto main = std::make_unique<QWidget>();
    auto *label = new QLabel(QString::fromStdString(text), main.get());
    label->setObjectName("LBfilteractief");
    platform::SetMainWindow(main.get());
    return main;
}

} // namespace testsupport
