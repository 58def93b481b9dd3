#pragma once
// Records the addresses the program hands to the system's opener: a test
// installs it as the handler of a scheme with QDesktopServices::setUrlHandler.
#include <QObject>
#include <QUrl>
#include <vector>

namespace testsupport {

class UrlRecorder : public QObject
{
    Q_OBJECT
  public:
    std::vector<QUrl> opened;
  public slots:
    void open(const QUrl &url) { opened.push_back(url); }
};

} // namespace testsupport
