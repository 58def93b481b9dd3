#include "extras/UpdateCheck.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "extras/Updatebeschikbaar.h"
#include "extras/WebAddresses.h"
#include "shared/DECLenFUNCT.h"
#include "shared/SettingsStore.h"
#include "support/LocalHttpServer.h"
#include "support/TestEnv.h"
#include "support/UrlRecorder.h"
#include "support/Wait.h"

using testsupport::LocalHttpServer;

TEST(UpdateCheck, VersionComparisonAgainstRunningVersion)
{
    struct Case
    {
        const char *offered;
        bool newer;
    };
    const Case cases[] = {
        {"1.2", false},   {"1.3", false},     {"1.4", true},   {"1.10", true},
        {"1.30", true},   {"2.0", true},      {"", false},     {"1.3.0", false},
        {"1.3.1", true},  {"1.2.5", false},   {"1.03", false}, {"0.9.9", false},
        {"1.4\n", false}, {" 1.4", false},    {"v1.4", false}, {"1.4.", false},
        {"1", false},     {"1.4.1.1", false}, {"1.-4", false}, {"99999999999.0", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UpdateCheck::IsNewer(c.offered, "1.3"), c.newer) << '"' << c.offered << '"';
    // A running version that is not one never sees an offer.
    EXPECT_FALSE(UpdateCheck::IsNewer("9.9", ""));
}

TEST(UpdateCheck, JudgesTheVersionFile)
{
    struct Case
    {
        const char *body;
        bool newer;
        const char *notes;
    };
    const Case cases[] = {
        {"1.4|A/nB", true, "A\r\nB"},
        {"1.4|A|B", true, "A"},
        {"1.4", true, ""},
        {"1.4|", true, ""},
        {"1.3|Same version", false, ""},
        {"", false, ""},
        {"<html><body>1.4|x</body></html>", false, ""},
        {"|1.4", false, ""},
        {"2.0|line1/nline2/n\xc3\xa9", true, "line1\r\nline2\r\n\xc3\xa9"},
    };
    for (const Case &c : cases) {
        UpdateCheck::Verdict v = UpdateCheck::Judge(c.body, "1.3");
        EXPECT_EQ(v.newer, c.newer) << c.body;
        EXPECT_EQ(v.notes, c.notes) << c.body;
    }
}

namespace {

using testsupport::UrlRecorder;

// Runs one whole check: the thread publishes, a fast timer polls.
class UpdateRun : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        DECLenFUNCT::ResetToInitialValues();
        DECLenFUNCT::sProgvers = "1.3";
        // Long enough for a prompt reply on a loaded machine, well short of
        // the time-out case's 3 s delay.
        UpdateCheck::SetTimeoutMs(1500);
    }
    void TearDown() override
    {
        unsetenv(WebAddresses::kUpdateURLEnv);
        UpdateCheck::SetTimeoutMs(UpdateCheck::kTimeoutMs);
        if (Updatebeschikbaar *w = Updatebeschikbaar::Existing())
            w->close();
        testsupport::PumpEvents(20);
    }

    // Returns whether the notice opened; ticks counts the timer's ticks.
    bool run(const std::string &url)
    {
        setenv(WebAddresses::kUpdateURLEnv, url.c_str(), 1);
        QTimer timer;
        timer.setInterval(5);
        ticks = 0;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            UpdateCheck::TimerTick(&timer);
        });
        timer.start();
        std::thread worker([] { UpdateCheck::RunAndPublish(); });
        bool stopped = testsupport::WaitUntil([&] { return !timer.isActive(); }, 5000);
        worker.join();
        EXPECT_TRUE(stopped) << "the timer must stop after the check reported";
        EXPECT_TRUE(DECLenFUNCT::bUpdateklaar.load());
        Updatebeschikbaar *w = Updatebeschikbaar::Existing();
        return w && w->isVisible();
    }
    int ticks = 0;
};

} // namespace

TEST_F(UpdateRun, NewerVersionShowsTheNoticeWithPlainNotesOnce)
{
    LocalHttpServer server;
    server.SetReply(LocalHttpServer::Reply(200, "1.4|<b>Nieuw</b>/nRegel 2|extra"));
    ASSERT_TRUE(run(server.Url("/update/Saldivo.txt")));
    EXPECT_FALSE(DECLenFUNCT::bUpdate.load());
    Updatebeschikbaar *w = Updatebeschikbaar::Existing();
    EXPECT_EQ(w->TAupdate()->toPlainText().toStdString(), "<b>Nieuw</b>\nRegel 2");
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].rfind("GET /update/Saldivo.txt ", 0), 0u);
    // Only one check per run: the stopped timer never asks again.
    testsupport::PumpEvents(50);
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(UpdateRun, NothingShowsWithoutANewerVersion)
{
    struct Case
    {
        const char *name;
        std::string raw;
        int delayMs;
    };
    const Case cases[] = {
        {"same version", LocalHttpServer::Reply(200, "1.3|Zelfde"), 0},
        {"older version", LocalHttpServer::Reply(200, "1.2|Oud"), 0},
        {"404 page", LocalHttpServer::Reply(404, "1.9|not found"), 0},
        {"500 page", LocalHttpServer::Reply(500, "1.9"), 0},
        {"HTML body", LocalHttpServer::Reply(200, "<!DOCTYPE html><p>1.9|x</p>", "text/html"), 0},
        {"too long", LocalHttpServer::Reply(200, "1.9|" + std::string(70000, 'x')), 0},
        {"time-out", LocalHttpServer::Reply(200, "1.9|late"), 3000},
    };
    for (const Case &c : cases) {
        DECLenFUNCT::ResetToInitialValues();
        DECLenFUNCT::sProgvers = "1.3";
        LocalHttpServer server;
        server.SetReply(c.raw, c.delayMs);
        EXPECT_FALSE(run(server.Url("/update/Saldivo.txt"))) << c.name;
        EXPECT_TRUE(DECLenFUNCT::bUpdate.load()) << c.name;
        EXPECT_TRUE(DECLenFUNCT::sUpdate.empty()) << c.name;
    }
    int port = testsupport::UnusedLocalPort();
    EXPECT_FALSE(run("http://127.0.0.1:" + std::to_string(port) + "/update/Saldivo.txt"))
        << "refused connection";
    EXPECT_TRUE(DECLenFUNCT::bUpdate.load());
}

TEST_F(UpdateRun, AStopRequestEndsASlowCheckAndStillPublishes)
{
    // Neither the server (it would answer after two hours) nor the check's
    // own time-out (one hour) can end the call within the test's run: only
    // the stop can. Without it the join would wait until ctest ends the test.
    LocalHttpServer slow;
    slow.SetReply(LocalHttpServer::Reply(200, "1.9|late"), 2 * 3600 * 1000);
    setenv(WebAddresses::kUpdateURLEnv, slow.Url("/update/Saldivo.txt").c_str(), 1);
    UpdateCheck::SetTimeoutMs(3600 * 1000);
    std::atomic<bool> stop{false};
    std::thread worker([&] { UpdateCheck::RunAndPublish(&stop); });
    // The stop comes once the request is on its way, not before it is made.
    while (slow.Requests().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop = true;
    worker.join();
    UpdateCheck::SetTimeoutMs(UpdateCheck::kTimeoutMs);
    EXPECT_TRUE(DECLenFUNCT::bUpdateklaar.load());
    EXPECT_TRUE(DECLenFUNCT::bUpdate.load());
}

TEST_F(UpdateRun, TimerWaitsForTheCheck)
{
    // Until the check has finished, ticks do nothing and the timer keeps going.
    QTimer timer;
    timer.start(1000);
    UpdateCheck::TimerTick(&timer);
    UpdateCheck::TimerTick(&timer);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(Updatebeschikbaar::Existing(), nullptr);
    DECLenFUNCT::bUpdate = true;
    DECLenFUNCT::bUpdateklaar = true;
    UpdateCheck::TimerTick(&timer);
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(Updatebeschikbaar::Existing(), nullptr);
}

TEST(Updatebeschikbaar, ButtonsOpenTheProductPageAndClose)
{
    UrlRecorder rec;
    QDesktopServices::setUrlHandler("https", &rec, "open");
    QDesktopServices::setUrlHandler("http", &rec, "open");
    setenv(WebAddresses::kProductPageURLEnv, "https://127.0.0.1/software/saldivo-analyser", 1);
    DECLenFUNCT::ResetToInitialValues();
    DECLenFUNCT::sTeksten[175] = "New version";
    DECLenFUNCT::sTeksten[174] = "To the website";

    Updatebeschikbaar *w = Updatebeschikbaar::Instance();
    EXPECT_EQ(Updatebeschikbaar::Instance(), w);
    w->show();
    EXPECT_EQ(w->windowTitle().toStdString(), "New version");
    EXPECT_EQ(w->PBtowebsite()->text().toStdString(), "To the website");
    // Texts not loaded keep the layout's Dutch ones.
    EXPECT_EQ(w->BPannuleren()->text().toStdString(), "Annuleren");
    EXPECT_FALSE(w->PBtowebsite()->isDefault() || w->PBtowebsite()->autoDefault());
    EXPECT_FALSE(w->BPannuleren()->isDefault() || w->BPannuleren()->autoDefault());

    w->PBtowebsite()->click();
    ASSERT_EQ(rec.opened.size(), 1u);
    EXPECT_EQ(rec.opened[0].toString().toStdString(),
              "https://127.0.0.1/software/saldivo-analyser");
    EXPECT_TRUE(w->isVisible());

    // A changed address that is no web page is never handed to the system.
    QDesktopServices::setUrlHandler("file", &rec, "open");
    QDesktopServices::setUrlHandler("ftp", &rec, "open");
    for (const char *address :
         {"file:///etc/passwd", "/usr/bin/xterm", "ftp://127.0.0.1/x", "http:///no-host"}) {
        rec.opened.clear();
        setenv(WebAddresses::kProductPageURLEnv, address, 1);
        w->PBtowebsite()->click();
        EXPECT_TRUE(rec.opened.empty()) << address;
    }

    w->BPannuleren()->click();
    testsupport::WaitUntil([] { return Updatebeschikbaar::Existing() == nullptr; }, 10000);
    EXPECT_EQ(Updatebeschikbaar::Existing(), nullptr);
    for (const char *scheme : {"https", "http", "file", "ftp"})
        QDesktopServices::unsetUrlHandler(scheme);
    unsetenv(WebAddresses::kProductPageURLEnv);
}

TEST(WebAddresses, EnvironmentThenSettingThenBuiltInDefault)
{
    const char *saved = std::getenv(WebAddresses::kUpdateURLEnv);
    std::string keep = saved ? saved : "";
    unsetenv(WebAddresses::kUpdateURLEnv);
    DECLenFUNCT::ResetToInitialValues();
    EXPECT_EQ(WebAddresses::sUpdateURL(), WebAddresses::kDefaultUpdateURL);

    auto file = testsupport::home() / "web-addresses-main.sqlite";
    ASSERT_NE(SettingsStore::EnsureSettingsDatabase(file, "k").status,
              SettingsStore::OpenResult::CreateFailed);
    DECLenFUNCT::DBfolderALG = platform::FolderItem(file);
    DECLenFUNCT::sALGkey = "k";
    DECLenFUNCT::SetALGEMEEN(WebAddresses::kUpdateURLTag, "http://127.0.0.1:2/stored.txt");
    EXPECT_EQ(WebAddresses::sUpdateURL(), "http://127.0.0.1:2/stored.txt");

    setenv(WebAddresses::kUpdateURLEnv, "http://127.0.0.1:1/v.txt", 1);
    EXPECT_EQ(WebAddresses::sUpdateURL(), "http://127.0.0.1:1/v.txt");

    if (saved)
        setenv(WebAddresses::kUpdateURLEnv, keep.c_str(), 1);
    else
        unsetenv(WebAddresses::kUpdateURLEnv);
    DECLenFUNCT::ResetToInitialValues();
    SettingsStore::ResetConnection();
}
