/*
 * Runs platform::HttpGet against a small HTTP server on the local machine and checks what comes
 * back in the HttpReply. Each test scripts the server's raw reply, and where needed a delay,
 * before it sends the request. Together they cover complete replies, malformed ones, the body
 * limit, and waits ended by a time-out or a cancel.
 */
#include "platform_ui/net.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/LocalHttpServer.h"

using testsupport::LocalHttpServer;

TEST(HttpGet, ReturnsStatusAndBodyAndSendsPathAndHost)
{
    LocalHttpServer server;
    server.SetReply(LocalHttpServer::Reply(200, "1.4|notes"));
    // The last two numbers are the time-out in milliseconds and the largest body kept, in bytes.
    platform::HttpReply r = platform::HttpGet(server.Url("/update/Saldivo.txt"), 5000, 65536);
    EXPECT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "1.4|notes");
    // An assertion that stops the test, since the next line indexes the first request.
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string req = server.Requests()[0];
    // Searching backwards from position 0 can only match at the very start, so this checks a
    // prefix.
    EXPECT_EQ(req.rfind("GET /update/Saldivo.txt HTTP/1.0\r\n", 0), 0u) << req;
    EXPECT_NE(req.find("Host: 127.0.0.1:" + std::to_string(server.Port())), std::string::npos);
}

TEST(HttpGet, RepliesThatAreNotAPlain200)
{
    struct Case
    {
        const char *name;
        std::string raw;
        // 0 means the status is not checked, as for a body that ends after 3 of its 50 announced
        // bytes.
        int status;
        bool ok;
        std::string body;
    };
    // Ok() asks for more than status 200: the chunked reply has it and still fails, with an empty
    // body. A redirect is reported as 302, not followed.
    const Case cases[] = {
        {"404 page", LocalHttpServer::Reply(404, "<html>gone</html>", "text/html"), 404, false,
         "<html>gone</html>"},
        {"redirect", "HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:1/\r\n\r\n", 302, false, ""},
        {"no length, ends at close", "HTTP/1.0 200 OK\r\n\r\n1.3|x", 200, true, "1.3|x"},
        {"body cut short", "HTTP/1.0 200 OK\r\nContent-Length: 50\r\n\r\nabc", 0, false, ""},
        {"not HTTP at all", "hello there\r\n\r\n", 0, false, ""},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         200, false, ""},
    };
    LocalHttpServer server;
    for (const Case &c : cases) {
        server.SetReply(c.raw);
        platform::HttpReply r = platform::HttpGet(server.Url("/v.txt"), 5000, 65536);
        EXPECT_EQ(r.Ok(), c.ok) << c.name << ": " << r.error;
        if (c.status) {
            EXPECT_EQ(r.status, c.status) << c.name;
        }
        EXPECT_EQ(r.body, c.body) << c.name;
    }
}

TEST(HttpGet, CapsTheBody)
{
    LocalHttpServer server;
    // 70000 bytes against a limit of 65536: the first 65536 are kept and the reply is marked
    // truncated, which alone makes Ok() false despite status 200.
    server.SetReply(LocalHttpServer::Reply(200, std::string(70000, 'x')));
    platform::HttpReply r = platform::HttpGet(server.Url("/big"), 5000, 65536);
    EXPECT_TRUE(r.truncated);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.body.size(), 65536u);

    // A body of exactly the limit is still complete; only a longer one counts as truncated.
    server.SetReply(LocalHttpServer::Reply(200, std::string(65536, 'y')));
    r = platform::HttpGet(server.Url("/exact"), 5000, 65536);
    EXPECT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.body.size(), 65536u);
}

TEST(HttpGet, RefusedConnectionTimeOutAndBadAddresses)
{
    // Nothing listens on this port, so no status line ever arrives and the status stays 0.
    int port = testsupport::UnusedLocalPort();
    platform::HttpReply r =
        platform::HttpGet("http://127.0.0.1:" + std::to_string(port) + "/x", 5000, 100);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.empty());

    // The server would answer "1.9" after a minute: only the time-out of
    // 300 ms can end the wait with no body and the time-out's word.
    LocalHttpServer slow;
    slow.SetReply(LocalHttpServer::Reply(200, "1.9"), 60000);
    r = platform::HttpGet(slow.Url("/slow"), 300, 100);
    EXPECT_FALSE(r.Ok());
    EXPECT_TRUE(r.body.empty());
    EXPECT_EQ(r.error, "no complete reply in time");

    // Other schemes, an empty address and one without a host must each fail with an error text.
    for (const char *bad :
         {"https://127.0.0.1/x", "file:///etc/passwd", "ftp://127.0.0.1/", "", "http:///nohost"}) {
        r = platform::HttpGet(bad, 1000, 100);
        EXPECT_FALSE(r.Ok()) << bad;
        EXPECT_FALSE(r.error.empty()) << bad;
    }
}

TEST(HttpGet, ASlowButTimelyReplyArrives)
{
    LocalHttpServer server;
    server.SetReply(LocalHttpServer::Reply(200, "1.4|later"), 450);
    platform::HttpReply r = platform::HttpGet(server.Url("/v.txt"), 5000, 100);
    EXPECT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.body, "1.4|later");
}

TEST(HttpGet, ACancelEndsTheWaitForTheReply)
{
    // Neither the server (a minute) nor the time-out (30 s) ends this wait.
    LocalHttpServer slow;
    slow.SetReply(LocalHttpServer::Reply(200, "1.9"), 60000);
    // Atomic because the canceller thread writes it while HttpGet reads it through the pointer.
    std::atomic<bool> cancel{false};
    std::thread canceller([&] {
        // The pause lets the request get under way, so that the flag turns true during the wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        cancel = true;
    });
    platform::HttpReply r = platform::HttpGet(slow.Url("/slow"), 30000, 100, &cancel);
    // Joined before the checks: destroying a thread that is still joinable would terminate the
    // program.
    canceller.join();
    // Only the cancel ends it so: the time-out would say so, the server send "1.9".
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.error, "cancelled");
    EXPECT_TRUE(r.body.empty());
}
