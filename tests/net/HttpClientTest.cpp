/*
 * Drives the HTTP client against local test peers on ports 8080 and 8081 and compares exact
 * request bytes, result codes and bodies. Most tests go through HttpTest::Call, then read what the
 * peer received with TakeHttpLog. Taking the log also empties it, so each check sees only the
 * requests made since the last one. Results below 1000 are HTTP statuses, and those from 1001 up
 * are the client's own failures.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetPeers.h"
#include "net/HttpClient.h"
#include "platform/Win.h"

namespace {


// Without a line break find returns npos, and the whole text comes back.
std::string RequestLine(const std::string& request) { return request.substr(0, request.find("\r\n")); }

class HttpTest : public ::testing::Test {
protected:
    // Taking the log here throws away requests that an earlier test left unread.
    void SetUp() override {
        ASSERT_EQ(0, SocketStartup());
        TakeHttpLog();
    }
    // HttpCall with the usual arguments; the body in body_.
    int Call(const std::string& url, int flags = 0, const char* block = nullptr) {
        // Cleared first, so a call that delivers nothing cannot pass with the body of the one
        // before.
        body_.Clear();
        const IP_Address none;
        return HttpCall(String(url.c_str()), &body_, flags, nullptr, nullptr, block, nullptr, &none);
    }
    String body_;
};

TEST_F(HttpTest, RequestLineHostAndAgent) {
    // The path is cut at the space; the Host line has no port; the connection goes to 8081.
    EXPECT_EQ(200, Call("http://localhost:8081/echo b?c"));
    // The peer's /echo answers with the request it received, so the same text is expected as the
    // body and in the log.
    const std::string sent =
        "GET /echo HTTP/1.1\r\nHost: localhost\r\nUser-Agent: Kestrion 18.1\r\nAccept-Encoding: identity\r\n\r\n";
    EXPECT_EQ(sent, Str(body_));
    const std::vector<std::string> log = TakeHttpLog();
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(sent, log[0]);

    // No path: "/"; no scheme and leading slashes are fine too.
    EXPECT_EQ(404, Call("//127.0.0.1:8080"));
    EXPECT_EQ("no such path", Str(body_));
    EXPECT_EQ("GET / HTTP/1.1", RequestLine(TakeHttpLog().at(0)));

    // The caller's own agent, in any case, leaves out both lines.
    EXPECT_EQ(200, Call("http://127.0.0.1:8080/echo", 0, "uSER-aGENT: Mine\r\n"));
    EXPECT_EQ("GET /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nuSER-aGENT: Mine\r\n\r\n", Str(body_));

    // The whole request line from the block.
    EXPECT_EQ(200, Call("http://127.0.0.1:8080/ignored", kHttpRequestLineInBlock, "PUT /echo/put HTTP/1.1\r\nX-A: 1\r\n"));
    // The first line of the block replaces the request line, and "/ignored" is not sent. The
    // address still supplies host and port, and the rest of the block follows the client's own
    // headers.
    EXPECT_EQ("PUT /echo/put HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Kestrion 18.1\r\n"
              "Accept-Encoding: identity\r\nX-A: 1\r\n\r\n", Str(body_));
}

// Blanks around the address are dropped, and the one inside becomes %20, where a narrow address is
// cut instead. U+00FC is turned into UTF-8 first, the bytes C3 BC, and then escaped as %C3%BC.
TEST_F(HttpTest, Utf16AddressesAreEncoded) {
    body_.Clear();
    const IP_Address none;
    String url(L"  http://127.0.0.1:8080/echo/\x00FC x ");
    EXPECT_EQ(200, HttpCall(url, &body_, kHttpUtf16Url, nullptr, nullptr, nullptr, nullptr, &none));
    EXPECT_EQ("GET /echo/%C3%BC%20x HTTP/1.1", RequestLine(TakeHttpLog().at(0)));
}

TEST_F(HttpTest, StatusAndBodies) {
    struct Row {
        const char* path;
        int flags;
        int status;
        // What the caller holds afterwards, which on a failure can be the part received until
        // then: /chunked-huge fails with 1001 but keeps "abc".
        const char* body;
    };
    const Row rows[] = {
        {"/hello", 0, 200, "hello"},
        {"/empty", 0, 200, ""},                          // Content-Length: 0
        {"/close", 0, 200, "until the peer closes"},     // no length: read to the close
        {"/close404", 0, 404, "gone"},
        {"/chunked", 0, 200, "hello"},
        {"/chunked-split", 0, 200, "abcdefghijklmnopqrstuvwxyz123"},  // extensions, split reads
        {"/chunked-huge", 0, 1001, "abc"},               // a size that does not fit is not read
        {"/overlong", 0, 200, "abc"},                    // nothing past the declared length
        {"/nocontent", 0, 204, ""},
        {"/404", 0, 404, "nope"},
        {"/nospace", 0, 1002, ""},                       // a status line without a space
        {"/hello", kHttpHead, 200, ""},
        {"/rst", 0, 1014, ""},                           // reset by the peer before the length arrived
        {"/longline", 0, 1002, ""},                      // headers beyond the limit
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(row.status, Call(std::string("http://127.0.0.1:8080") + row.path, row.flags));
        EXPECT_EQ(row.body, Str(body_));
    }
    // Index 11 is the row with kHttpHead, as each row before it leaves one request in the log. A
    // row inserted above it, or one that sends twice, shifts this number.
    EXPECT_EQ("HEAD /hello HTTP/1.1", RequestLine(TakeHttpLog().at(11)));
}

// Separates an unusable address (1004), a name that does not resolve (1008) and a connection that
// cannot be made (1005). The port 65617 is 65536 + 81, so a parser that kept only 16 bits would
// try port 81 instead of failing.
TEST_F(HttpTest, ConnectionFailures) {
    EXPECT_EQ(1004, Call(""));
    EXPECT_EQ(1004, Call("http:///"));
    EXPECT_EQ(1008, Call("http://nosuch.test/x"));
    // A client object is used here because HttpCall gives no access to the socket error behind the
    // result.
    HttpClient client;
    String out;
    EXPECT_EQ(1005, client.RequestToString(String("http://127.0.0.1:1/x"), &out, 0, nullptr, nullptr));
    // WSAECONNREFUSED: nothing listens on port 1.
    EXPECT_EQ(10061, client.SocketError());
    // A port out of range is not a port: the name does not resolve.
    EXPECT_EQ(1008, Call("http://127.0.0.1:65617/hello"));
    // No secure transport: nothing is resolved or sent.
    EXPECT_EQ(1005, Call("https://127.0.0.1:8080/hello"));
    // The scheme is recognised in any letter case. The same unknown host gave 1008 over http, so
    // 1005 shows that the refusal comes before the name lookup.
    EXPECT_EQ(1005, Call("HTTPS://nosuch.test/"));
    // Covers the whole test so far: none of the failed calls reached a peer.
    EXPECT_TRUE(TakeHttpLog().empty());
    // Given an address, the host is not resolved.
    const IP_Address loopback = Loopback(), none;
    // The host name is the one that failed above. With the address passed in, only the port is
    // still taken from the URL.
    EXPECT_EQ(200, HttpCall(String("http://nosuch.test:8080/hello"), &out, 0, nullptr, nullptr, nullptr, &loopback, &none));
    EXPECT_EQ("hello", Str(out));
}

TEST_F(HttpTest, RedirectsAreFollowedByTheRules) {
    struct Row {
        const char* from;      // the path that redirects
        const char* location;
        int flags;
        int status;
        const char* second;    // the request line that followed, or "" for none
    };
    // A 404 in these rows is no failure of the redirect: the peer has no such page, and the
    // request line in the last column is what proves the target. The https row ends with 1005
    // after one logged request, because the redirect is read but its target is refused.
    const Row rows[] = {
        {"/dir/page", "next.html", 0, 404, "GET /dir/next.html HTTP/1.1"},
        {"/dir/", "next.html", 0, 404, "GET /next.html HTTP/1.1"},
        {"/dir/page", "sub/page.html", 0, 404, "GET /dir/sub/page.html HTTP/1.1"},  // relative, not a host
        {"/dir/page", "/hello", 0, 200, "GET /hello HTTP/1.1"},
        {"/dir/page", "//127.0.0.1:8081/hello", 0, 200, "GET /hello HTTP/1.1"},
        {"/dir/page", "http://localhost:8081/echo", 0, 200, "GET /echo HTTP/1.1"},
        {"/dir/page", "/a b", 0, 404, "GET /a%20b HTTP/1.1"},
        {"/dir/page", "/hello", kHttpNoFollow302, 302, ""},
        {"/dir/page", "https://127.0.0.1:8080/hello", 0, 1005, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.from) + " -> " + row.location);
        // The peer must know the new location before the call, as the same path serves several
        // rows.
        ASSERT_EQ("ok\n", PeerCommand(std::string("redirect ") + row.from + " " + row.location));
        EXPECT_EQ(row.status, Call(std::string("http://127.0.0.1:8080") + row.from, row.flags));
        const std::vector<std::string> log = TakeHttpLog();
        // An empty last column means that only the redirecting request itself may appear in the
        // log.
        ASSERT_EQ(*row.second ? 2u : 1u, log.size());
        if (*row.second) {
            EXPECT_EQ(row.second, RequestLine(log[1]));
        }
    }

    // 301 and 308 follow the other flag.
    EXPECT_EQ(200, Call("http://127.0.0.1:8080/status?code=301&location=/hello", kHttpNoFollow302));
    // The same address gives 200 with kHttpNoFollow302, so each flag holds back only its own group
    // of codes.
    EXPECT_EQ(301, Call("http://127.0.0.1:8080/status?code=301&location=/hello", kHttpNoFollow301));
    EXPECT_EQ(308, Call("http://127.0.0.1:8080/status?code=308&location=/hello", kHttpNoFollow301));
    EXPECT_EQ(200, Call("http://127.0.0.1:8080/status?code=307&location=/hello"));
    // Without a location the redirect status is the result.
    EXPECT_EQ(302, Call("http://127.0.0.1:8080/status?code=302"));
}

// The first request counts among the ten. When the limit is reached, the status of the last
// redirect becomes the result.
TEST_F(HttpTest, TenRequestsAtMost) {
    EXPECT_EQ(302, Call("http://127.0.0.1:8080/loop"));
    EXPECT_EQ(10u, TakeHttpLog().size());
}

TEST_F(HttpTest, SeeOtherTurnsAPostIntoAGet) {
    // The block closes the headers itself with the blank line and carries the body behind it.
    const char block[] = "Content-Length: 3\r\n\r\nabc";
    EXPECT_EQ(200, Call("http://127.0.0.1:8080/status?code=303&location=/echo", kHttpPost, block));
    const std::vector<std::string> log = TakeHttpLog();
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ("POST /status?code=303&location=/echo HTTP/1.1", RequestLine(log[0]));
    EXPECT_EQ("GET /echo HTTP/1.1", RequestLine(log[1]));
    // The line break after "abc" is the one the client adds behind any block.
    EXPECT_NE(std::string::npos, log[1].find("\r\n\r\nabc\r\n"));  // the block still goes along
}

TEST_F(HttpTest, HeadersOfARedirectDoNotGovernTheNextBody) {
    // The 302 is chunked; the page it leads to has a length.
    EXPECT_EQ(200, Call("http://127.0.0.1:8080/te-redirect"));
    // If the chunked setting of the 302 were still in force, "hello" would be read as a chunk
    // size.
    EXPECT_EQ("hello", Str(body_));
}

// A 500 leads to one repeat, and the answer to the second request decides both status and body.
// The log count of 2 in the lasting case shows that there is no third attempt.
TEST_F(HttpTest, AFirstServerErrorIsTriedOnceMore) {
    EXPECT_EQ(200, Call("http://127.0.0.1:8080/500once"));
    EXPECT_EQ("second", Str(body_));
    EXPECT_EQ(2u, TakeHttpLog().size());
    EXPECT_EQ(500, Call("http://127.0.0.1:8080/500always"));
    EXPECT_EQ("always", Str(body_));
    EXPECT_EQ(2u, TakeHttpLog().size());
}

// kHttpFinalUrl changes the output only if a redirect was followed. The page is still requested,
// and its status is still the result.
TEST_F(HttpTest, FinalUrlInPlaceOfTheBody) {
    EXPECT_EQ(200, Call("http://127.0.0.1:8080/status?code=302&location=/hello", kHttpFinalUrl));
    EXPECT_EQ("http://127.0.0.1:8080/hello", Str(body_));
    EXPECT_EQ(200, Call("http://127.0.0.1:8080/hello", kHttpFinalUrl));  // no redirect: the body
    EXPECT_EQ("hello", Str(body_));
}

TEST_F(HttpTest, ResponseHeadersAndContentType) {
    HttpClient client;
    String out;
    EXPECT_EQ(200, client.RequestToString(String("http://127.0.0.1:8080/ctype"), &out, 0, nullptr, nullptr));
    EXPECT_EQ("text", Str(client.MediaType()));
    EXPECT_EQ("html", Str(client.MediaSubtype()));
    EXPECT_EQ("utf-8", Str(client.Charset()));
    ASSERT_NE(nullptr, client.FindHeader("X-SPACED"));
    EXPECT_EQ("value", Str(*client.FindHeader("x-spaced")));
    // A header line without a colon is skipped, and the lines after it are still read.
    EXPECT_EQ(nullptr, client.FindHeader("this line has no colon"));
    EXPECT_EQ(4, client.Headers().Count());  // the three above and Connection
    // INT_MIN stands both for a header that is not a number and for one that is missing, so the
    // two cannot be told apart by this call.
    EXPECT_EQ(INT_MIN, client.HeaderInt("content-type"));
    EXPECT_EQ(3, client.HeaderInt("Content-Length"));
    EXPECT_EQ(INT_MIN, client.HeaderInt("missing"));
    // A header with an empty name is refused.
    EXPECT_FALSE(client.AddHeader(String(), String("x")));
}

TEST_F(HttpTest, InactivityAndBodyLimits) {
    HttpClient client;
    client.SetInactivityMs(600);
    client.SetTimeout(200);
    String out;
    const DWORD start = ::GetTickCount();
    EXPECT_EQ(1007, client.RequestToString(String("http://127.0.0.1:8080/stall"), &out, 0, nullptr, nullptr));
    // A generous upper bound: the stall must end through the limit of 600 ms set above, not
    // through some longer default.
    EXPECT_LT(::GetTickCount() - start, 5000u);
    EXPECT_EQ("", Str(out));

    HttpClient small;
    // The body has 262144 bytes, so this limit stops it with 1001, while the client below, with
    // its default limit, takes it whole.
    small.SetMaxBodyBytes(100000);
    EXPECT_EQ(1001, small.RequestToString(String("http://127.0.0.1:8080/bigbody"), &out, 0, nullptr, nullptr));
    HttpClient large;
    EXPECT_EQ(200, large.RequestToString(String("http://127.0.0.1:8080/bigbody"), &out, 0, nullptr, nullptr));
    EXPECT_EQ(262144, out.Length());
}

struct ProgressLog {
    std::vector<std::string> texts;
    std::vector<int64_t> positions;
    // Null means that the call is never cancelled; otherwise the phase text at which to cancel.
    const char* cancelAt = nullptr;
    bool badTotal = false;
};

// Returning true cancels the call, which then ends with 1006. A null text reports only a new
// position, so it must be handled before the text is stored or compared.
bool RecordProgress(int64_t position, int64_t total, const char* text, void* user) {
    ProgressLog& log = *static_cast<ProgressLog*>(user);
    if (total != 10000) log.badTotal = true;
    log.positions.push_back(position);
    if (!text) return false;
    log.texts.push_back(text);
    return log.cancelAt && std::string(text) == log.cancelAt;
}

TEST_F(HttpTest, ProgressReportsAndCancels) {
    ProgressLog log;
    String out;
    const IP_Address none;
    EXPECT_EQ(200, HttpCall(String("http://127.0.0.1:8080/chunked-split"), &out, 0, RecordProgress, &log,
                            nullptr, nullptr, &none));
    // Each phase is announced once and in this order. The chunked answer arrives in several
    // pieces, yet "Downloading..." must not be repeated.
    const std::vector<std::string> phases = {"Resolving...", "Connecting...", "Querying...",
                                             "Receiving status...", "Receiving headers...", "Downloading..."};
    EXPECT_EQ(phases, log.texts);
    EXPECT_FALSE(log.badTotal);
    // Progress may stand still but not go back, and 10000 is the full scale whatever the size of
    // the body.
    for (size_t i = 1; i < log.positions.size(); ++i) {
        EXPECT_GE(log.positions[i], log.positions[i - 1]);
        EXPECT_LE(log.positions[i], 10000);
    }
    // Empties the log of the completed call, so that the last check sees only the cancelled one.
    TakeHttpLog();

    ProgressLog cancel;
    cancel.cancelAt = "Querying...";
    EXPECT_EQ(1006, HttpCall(String("http://127.0.0.1:8080/hello"), &out, 0, RecordProgress, &cancel,
                             nullptr, nullptr, &none));
    EXPECT_TRUE(TakeHttpLog().empty());  // cancelled before anything was sent
}

TEST(MultipartForm, ExactBytes) {
    String form;
    // Arguments come in pairs of name and value. Only a null in the place of a name ends the list;
    // the null after "empty" is a value and gives an empty field.
    BuildMultipartFormV(form, "email", "joe@example.com", "empty", nullptr, "text", "two\r\nlines", nullptr);
    const std::string body =
        "--AaB03x\r\nContent-Disposition: form-data; name=\"email\"\r\n\r\njoe@example.com\r\n"
        "--AaB03x\r\nContent-Disposition: form-data; name=\"empty\"\r\n\r\n\r\n"
        "--AaB03x\r\nContent-Disposition: form-data; name=\"text\"\r\n\r\ntwo\r\nlines\r\n"
        "--AaB03x--\r\n";
    // Content-Length counts from the first boundary to the line break after the closing one,
    // without the blank line in front.
    EXPECT_EQ("Content-Type: multipart/form-data; boundary=AaB03x\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\n\r\n" + body,
              Str(form));
    const char* const none[] = {nullptr};
    // The form text is reused and must be replaced, not extended. With no fields only the closing
    // boundary remains: 2 + 6 + 2 characters and a line break make 12 bytes.
    BuildMultipartForm(form, none);
    EXPECT_EQ("Content-Type: multipart/form-data; boundary=AaB03x\r\nContent-Length: 12\r\n\r\n--AaB03x--\r\n", Str(form));
}

// The built form holds header lines, blank line and body in one text, so it can be passed as the
// block unchanged. The final line break in the expected request is the client's own and lies
// outside the declared length.
TEST_F(HttpTest, MultipartPostReachesTheServer) {
    String form;
    BuildMultipartFormV(form, "name", "Joe", nullptr);
    EXPECT_EQ(200, Call("http://127.0.0.1:8080/echo/form", kHttpPost, form.Chars()));
    const std::string expected = "POST /echo/form HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Kestrion 18.1\r\n"
                                 "Accept-Encoding: identity\r\n" + Str(form) + "\r\n";
    EXPECT_EQ(expected, TakeHttpLog().at(0));
}

}  // namespace

namespace {

// A client whose replaceable operations refuse: the results they lead to.
class RefusingClient : public HttpClient {
public:
    // 200 lets the request go on; another value ends the call and becomes its result, as 403 does
    // below.
    int connectedAnswer = 200;
    bool sendWorks = true;
    int closes = 0;
    // While sendWorks is false the base class is not called at all, so no byte reaches the socket.
    bool Send(const String& bytes) override { return sendWorks && HttpClient::Send(bytes); }
    int OnConnected(int flags) override { return connectedAnswer; }
    void OnAfterClose() override { ++closes; }
};

TEST_F(HttpTest, ReplaceableOperationsDecideTheResult) {
    String out;
    RefusingClient refusing;
    refusing.sendWorks = false;
    EXPECT_EQ(1012, refusing.RequestToString(String("http://127.0.0.1:8080/hello"), &out, 0, nullptr, nullptr));
    RefusingClient forbidden;
    forbidden.connectedAnswer = 403;
    EXPECT_EQ(403, forbidden.RequestToString(String("http://127.0.0.1:8080/hello"), &out, 0, nullptr, nullptr));
    // The connection was already open when OnConnected refused, so it must still be closed.
    EXPECT_GE(forbidden.closes, 1);
    EXPECT_TRUE(TakeHttpLog().empty());  // neither sent a request
    // A request on a client that is not connected.
    RefusingClient idle;
    // SendRequest relies on an earlier connect. Without one it reports 1005 and the socket error
    // 10057, WSAENOTCONN.
    EXPECT_EQ(1005, idle.SendRequest(String("/hello"), nullptr, 0, nullptr));
    EXPECT_EQ(10057, idle.SocketError());
}

}  // namespace
