/*
 * Runs a script in a python3 child process, feeding its stdin and collecting its stdout, with
 * starting and finishing each bounded by the timeout.
 */
#include "PythonCheck.h"

#include <QProcess>
#include <QStringList>

namespace charttest {

bool RunPython(const std::string &script, const std::string &input, std::string &out, int timeoutMs)
{
    QProcess p;
    p.start("python3", QStringList{"-c", QString::fromStdString(script)});
    if (!p.waitForStarted(timeoutMs))
        return false;
    p.write(input.data(), qint64(input.size()));
    // Without this end of input, a script that reads stdin to its end would wait until the
    // timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    out = p.readAllStandardOutput().toStdString();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace charttest
