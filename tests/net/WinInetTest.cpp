/*
 * Checks WinInetRequest from both ends: by the status and body it returns, and by the request text
 * that a loopback HTTP peer logged. Negative results are failures, with the reason left in
 * GetLastError. An environment variable decides which tests run: the fixture skips its tests when
 * WinInet is disabled, and the last test skips itself when it is not.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "NetPeers.h"
#include "net/HttpClient.h"
#include "net/WinInet.h"
#include "platform/Win.h"

namespace {

std::string RequestLine(const std::string& request) { return request.substr(0, request.find("\r\n")); }

bool WinInetDisabled() { return std::getenv("KX_EXPECT_NO_WININET") != nullptr; }

class WinInetTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (WinInetDisabled()) GTEST_SKIP() << "the run without WinInet";
        ASSERT_EQ(0, SocketStartup());
        const int first = InternetInit(nullptr);
        EXPECT_TRUE(first == 1 || first == 2 || first == 3) << first;
        // A repeated call answers 3 and does nothing. The first call above may also get 3, because
        // this set-up runs once per test in the same process.
        EXPECT_EQ(3, InternetInit("again"));
        // Drops requests logged earlier, so that entry 0 is the first one the test itself makes.
        TakeHttpLog();
    }
    int Get(const char* object, int flags, const char* verb = "") {
        // Old text in the response shows whether a request without a body really empties it.
        response_.AssignCStr("stale");
        return WinInetRequest("127.0.0.1", object, &response_, flags, nullptr, nullptr, 0, verb, kHttpPort, 30000);
    }
    String response_;
};

TEST_F(WinInetTest, StatusAndBody) {
    EXPECT_EQ(200, Get("/hello", 0));
    EXPECT_EQ("hello", Str(response_));
    // An empty verb sends a GET, as HTTP/1.0.
    EXPECT_EQ("GET /hello HTTP/1.0", RequestLine(TakeHttpLog().at(0)));

    EXPECT_EQ(404, Get("/404", 0));
    EXPECT_EQ("", Str(response_));  // no body read for anything but 200
    EXPECT_EQ(200, Get("/hello", kWinInetNoBody | kWinInetReload | kWinInetNoCacheWrite));
    EXPECT_EQ("", Str(response_));
    EXPECT_EQ(200, Get("/empty", 0));
    EXPECT_EQ("", Str(response_));
}

TEST_F(WinInetTest, PostHeadersAndBody) {
    const char headers[] = "Content-Type: text/plain\r\nX-Test: 1\r\n";
    EXPECT_EQ(200, WinInetRequest("127.0.0.1", "/echo/post", &response_, 0, headers, "abc", 3, "POST",
                                  kHttpPort, 30000));
    const std::string seen = TakeHttpLog().at(0);
    EXPECT_EQ("POST /echo/post HTTP/1.0", RequestLine(seen));
    EXPECT_NE(std::string::npos, seen.find("\r\nX-Test: 1\r\n"));
    EXPECT_NE(std::string::npos, seen.find("\r\n\r\nabc"));
    // The peer echoes the request it received, so the reply must begin with the logged request
    // line and headers.
    EXPECT_EQ(seen.substr(0, seen.find("\r\n\r\n")), Str(response_).substr(0, seen.find("\r\n\r\n")));
}

TEST_F(WinInetTest, FailuresAndTimeLimits) {
    // Nothing listens on port 1, so the request fails without a status.
    EXPECT_EQ(-1, WinInetRequest("127.0.0.1", "/hello", &response_, 0, nullptr, nullptr, 0, "GET", 1, 30000));
    EXPECT_NE(0u, ::GetLastError());

    response_.AssignCStr("stale");
    const DWORD start = ::GetTickCount();
    EXPECT_EQ(-2, WinInetRequest("127.0.0.1", "/trickle-body", &response_, 0, nullptr, nullptr, 0, "GET",
                                 kHttpPort, 300));
    EXPECT_EQ(DWORD(ERROR_TIMEOUT), ::GetLastError());  // kept across the closing of the handles
    // The bound is far above the 300 ms limit to allow for slow machines, yet below the usual
    // 30000.
    EXPECT_LT(::GetTickCount() - start, 15000u);
    EXPECT_EQ("", Str(response_));
}

// Run with WinInet disabled: nothing is set up, later calls do nothing again, requests fail with
// 120, and the library's own client still reaches the same server.
TEST(WinInetMissing, InitFailsOnceAndTheOwnClientStillWorks) {
    if (!WinInetDisabled()) GTEST_SKIP() << "only in the run without WinInet";
    EXPECT_EQ(0, InternetInit(nullptr));
    // The failed first call counts as done, so the second does not try again.
    EXPECT_EQ(3, InternetInit(nullptr));
    String response;
    EXPECT_EQ(-1, WinInetRequest("127.0.0.1", "/hello", &response, 0, nullptr, nullptr, 0, "", kHttpPort, 30000));
    EXPECT_EQ(DWORD(ERROR_CALL_NOT_IMPLEMENTED), ::GetLastError());
    ASSERT_EQ(0, SocketStartup());
    const IP_Address none;
    EXPECT_EQ(200, HttpCall(String("http://127.0.0.1:8080/hello"), &response, 0, nullptr, nullptr, nullptr, nullptr, &none));
    EXPECT_EQ("hello", Str(response));
}

}  // namespace
