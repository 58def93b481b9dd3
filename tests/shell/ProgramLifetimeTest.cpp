// When the program ends: after its last window closes, and through the quit item.
#include "MainWindowFixture.h"

#include "extras/WebAddresses.h"
#include "platform/jobs.h"
#include "support/LocalHttpServer.h"
#include "support/Wait.h"

#include "extras/UpdateCheck.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

using ProgramLifetime = MainWindowFixture;

// Runs the event loop until the program quits; a guard ends it after a while
// with exit code 99 so a program that never quits fails instead of hanging.
int runEventLoop()
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(99); });
    guard.start(60000);
    return QApplication::exec();
}

// A 127.0.0.1 port whose accept queue is full: a connect to it hangs in its
// handshake, as one to an unreachable server does.
class StuckPort
{
  public:
    StuckPort()
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(listen_, reinterpret_cast<sockaddr *>(&a), len);
        ::listen(listen_, 0);
        ::getsockname(listen_, reinterpret_cast<sockaddr *>(&a), &len);
        port_ = ntohs(a.sin_port);
        for (int &fd : fillers_) {
            fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr *>(&a), len);
        }
        ::usleep(100000);
    }
    ~StuckPort()
    {
        for (int fd : fillers_)
            ::close(fd);
        ::close(listen_);
    }
    int Port() const { return port_; }

  private:
    int listen_ = -1;
    int port_ = 0;
    int fillers_[3] = {-1, -1, -1};
};

} // namespace

TEST_F(ProgramLifetime, AnOpenWindowKeepsTheProgramRunningUntilItClosesToo)
{
    Hoofdscherm *w = start();
    w->show();
    QWidget other; // a non-modal window such as the update window
    other.setWindowTitle("Nieuwe versie");
    other.show();

    bool runningAfterMainClosed = false;
    QTimer::singleShot(0, [&] {
        w->close();
        QTimer::singleShot(200, [&] {
            runningAfterMainClosed = true;
            other.close();
        });
    });
    EXPECT_EQ(runEventLoop(), 0);
    EXPECT_TRUE(runningAfterMainClosed);
}

TEST_F(ProgramLifetime, TheQuitItemClosesEveryWindowAndEndsWithCodeZero)
{
    Hoofdscherm *w = start();
    w->show();
    QWidget other;
    other.show();
    QTimer::singleShot(0, [w] { w->FileQuit()->trigger(); });
    EXPECT_EQ(runEventLoop(), 0);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(other.isVisible());
}

TEST_F(ProgramLifetime, QuitCutsAVersionCheckShort)
{
    // A server that answers only after the quit: the check must not hold the program.
    testsupport::LocalHttpServer server;
    server.SetReply(testsupport::LocalHttpServer::Reply(200, "9.9|later"), 60000);
    const std::string keep = std::getenv(WebAddresses::kUpdateURLEnv);
    setenv(WebAddresses::kUpdateURLEnv, server.Url("/update.txt").c_str(), 1);
    Hoofdscherm *w = start();
    w->show();
    const bool asked = testsupport::WaitUntil([&] { return !server.Requests().empty(); }, 5000);
    setenv(WebAddresses::kUpdateURLEnv, keep.c_str(), 1);
    ASSERT_TRUE(asked);
    ASSERT_TRUE(w->ThreadUpdate()->Running());
    QTimer::singleShot(0, [w] { w->FileQuit()->trigger(); });
    EXPECT_EQ(runEventLoop(), 0);
    // Far less than the server's delay and the check's own time-out (10 s).
    EXPECT_TRUE(w->StopUpdateCheck(5000));
    EXPECT_FALSE(DECLenFUNCT::bUpdateklaar && !DECLenFUNCT::bUpdate)
        << "no notice of a newer version";
}

TEST_F(ProgramLifetime, AVersionCheckStuckInItsConnectIsReportedStillBusy)
{
    // The program then ends without waiting for it (main); here the check
    // gives up at a short time-out so the test's own clean-up is quick.
    StuckPort stuck;
    const int keepTimeout = UpdateCheck::TimeoutMs();
    // Long enough that a busy start does not reach it before the wait of 0.5 s.
    UpdateCheck::SetTimeoutMs(5000);
    const std::string keep = std::getenv(WebAddresses::kUpdateURLEnv);
    const std::string url = "http://127.0.0.1:" + std::to_string(stuck.Port()) + "/update.txt";
    setenv(WebAddresses::kUpdateURLEnv, url.c_str(), 1);
    Hoofdscherm *w = start();
    EXPECT_FALSE(w->StopUpdateCheck(500));
    setenv(WebAddresses::kUpdateURLEnv, keep.c_str(), 1);
    EXPECT_TRUE(w->StopUpdateCheck(15000)) << "the check's own time-out still ends it";
    UpdateCheck::SetTimeoutMs(keepTimeout);
}
