/*
 * Exercises Socket over real loopback connections to test peers: one obeys a text command line,
 * one echoes datagrams, and one plays a SOCKS5 proxy in front of an HTTP peer. The plain fixture
 * starts the socket library; the proxy fixture builds on it, puts the proxy peer into a mode
 * before connecting and afterwards compares the hex log of what the peer received. Failures are
 * checked through LastError, mostly as Winsock numbers, with -2 for a proxy failure whose details
 * are in ProxyErrorText. The proxy's mode and log live in the peer, not in a socket, so the order
 * of mode changes, connections and log reads matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "NetPeers.h"
#include "net/Socket.h"
#include "platform/Win.h"

namespace {


class SocketTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs on sockets that did not
    // start.
    void SetUp() override { ASSERT_EQ(0, SocketStartup()); }

    // A socket connected to the command peer, which has been told the line.
    void Command(Socket& socket, const std::string& line) {
        ASSERT_TRUE(ConnectLoopback(socket, kCommandPort));
        // The newline ends the command for the peer, so callers pass the line without it.
        const std::string text = line + "\n";
        ASSERT_TRUE(socket.Send(text.data(), int(text.size())));
    }
};

TEST_F(SocketTest, StartupLearnsTheLocalHost) {
    EXPECT_EQ(0, SocketStartup());  // the first result again
    EXPECT_EQ("127.0.0.1", Str(GetLocalAddress().ToText()));
    EXPECT_FALSE(LocalHostName().IsEmpty());
    // The wide name's length counts bytes, two for each character: a name of 6 gives 12.
    EXPECT_EQ(LocalHostName().Length() * 2, LocalHostNameW().Length());
    EXPECT_FALSE(LocalFullHostName().IsEmpty());
    Socket fresh;
    EXPECT_EQ(GetLocalAddress(), fresh.RemoteAddress());
    // -1 marks a remote port that was never set.
    EXPECT_EQ(-1, fresh.RemotePort());
    EXPECT_EQ(Socket::kDefaultTimeoutMs, fresh.TimeoutMs());
}

TEST_F(SocketTest, ReceiveStopsForTheRightReason) {
    struct Row {
        const char* command;
        int n;
        int flags;
        uint32_t timeoutMs;
        int count;           // bytes answered; -1: some, fewer than asked
        int error;           // LastError afterwards
        const char* bytes;   // what arrived
        uint32_t minMs;      // at least this long
    };
    const Row rows[] = {
        // Nothing there and no waiting: 0 at once, no error.
        {"silent", 10, Socket::kNoWait, 30000, 0, 0, "", 0},
        // Without kWaitAll what is there is enough.
        {"send hello", 100, 0, 30000, 5, 0, "hello", 0},
        // kWaitAll waits for bytes that trickle in.
        {"trickle 6 60", 6, Socket::kWaitAll, 30000, 6, 0, "xxxxxx", 250},
        // The peer closes after sending: the bytes it sent, and 10054.
        {"sendclose hello world", 100, Socket::kWaitAll, 30000, 11, 10054, "hello world", 0},
        // Nothing arrives within the time-out.
        {"silent", 10, 0, 300, 0, 10060, "", 300},
        {"trickle 100 100", 50, Socket::kWaitAll, 400, -1, 10060, "x", 400},
        // Bad sizes.
        {"send x", 0, 0, 30000, 0, 10022, "", 0},
        {"send x", Socket::kMaxReceive + 1, 0, 30000, 0, 10022, "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        Socket socket;
        Command(socket, row.command);
        socket.SetTimeoutMs(row.timeoutMs);
        // Without kWaitAll, Receive may return with just the first part of the bytes. The pause
        // lets the whole of "hello" arrive, so that the count of 5 is certain; it is the one row
        // that meets this condition.
        if (row.count > 0 && !(row.flags & Socket::kWaitAll) && row.timeoutMs == 30000) ::Sleep(200);
        // The refused sizes 0 and kMaxReceive + 1 get a buffer of one byte. That keeps &buffer[0]
        // valid, and it relies on Receive checking the size before it writes.
        std::string buffer(size_t(row.n > 0 && row.n <= Socket::kMaxReceive ? row.n : 1), '\0');
        const DWORD start = ::GetTickCount();
        const int count = socket.Receive(&buffer[0], row.n, row.flags);
        // Unsigned subtraction gives the right span even if the tick count wraps to 0 between the
        // two readings.
        const DWORD elapsed = ::GetTickCount() - start;
        EXPECT_EQ(row.error, socket.LastError());
        if (row.count >= 0) {
            EXPECT_EQ(row.count, count);
            EXPECT_EQ(row.bytes, buffer.substr(0, size_t(count > 0 ? count : 0)));
        } else {
            // How many bytes beat the time-out varies from run to run, so only the range is
            // checked: at least 1, at most 49 of the 50 asked for.
            EXPECT_GT(count, 0);
            EXPECT_LT(count, row.n);
            // The expected text repeats the row's single character, so a count of 3 must have
            // brought "xxx".
            EXPECT_EQ(std::string(size_t(count), row.bytes[0]), buffer.substr(0, size_t(count)));
        }
        // The tick count moves in steps of some 10 to 16 ms, so a wait may look short. With 20 ms
        // of slack, a 300 ms row passes from 280 on.
        EXPECT_GE(elapsed + 20, row.minMs);
    }
}

TEST_F(SocketTest, ReceiveIntoAString) {
    Socket socket;
    Command(socket, "sendclose abcdef");
    String text("old:");
    // The return value counts the new bytes alone: 3, although the string now holds 7.
    EXPECT_EQ(3, socket.ReceiveString(&text, 3, Socket::kWaitAll | Socket::kKeepString));
    EXPECT_EQ("old:abc", Str(text));
    // Ten bytes are asked for but three are left before the peer's close. The call still delivers
    // them and reports the close through LastError.
    EXPECT_EQ(3, socket.ReceiveString(&text, 10, Socket::kWaitAll));
    EXPECT_EQ("def", Str(text));  // emptied first without kKeepString
    EXPECT_EQ(10054, socket.LastError());
    EXPECT_EQ(0, socket.ReceiveString(&text, 10, Socket::kWaitAll));
    EXPECT_TRUE(socket.PeerClosed());
}

TEST_F(SocketTest, PeekLeavesTheBytes) {
    Socket socket;
    Command(socket, "send peekaboo");
    char buffer[16] = {};
    ::Sleep(200);
    EXPECT_EQ(4, socket.Receive(buffer, 4, Socket::kWaitAll | Socket::kPeek));
    // The peek took 4 bytes without removing them, so this read still finds all 8. Had they been
    // consumed, it would wait for bytes that never come.
    EXPECT_EQ(8, socket.Receive(buffer, 8, Socket::kWaitAll));
    EXPECT_EQ("peekaboo", std::string(buffer, 8));
    EXPECT_FALSE(socket.PeerClosed());
}

TEST_F(SocketTest, StreamInterfacesReadAndWrite) {
    Socket socket;
    ASSERT_TRUE(ConnectLoopback(socket, kCommandPort));
    OutputStream& out = socket;
    // The doubled backslashes send \x00 as four visible characters, because a real zero would end
    // the C string here. The peer turns each into a zero byte, which ReadCString needs to find the
    // end of "first".
    ASSERT_TRUE(out.WriteCStr("sendclose first\\x00second\\x00\n"));
    InputStream& in = socket;
    String text;
    ASSERT_TRUE(in.ReadCString(text));
    EXPECT_EQ("first", Str(text));
    char rest[7];
    EXPECT_TRUE(in.Read(rest, 7));
    // The length of 7 takes in the literal's own terminating zero, matching the zero the peer sent
    // after "second".
    EXPECT_EQ(std::string("second", 7), std::string(rest, 7));
    // Nothing is left and the peer has closed, so even a single byte cannot be read.
    EXPECT_FALSE(in.Read(rest, 1));
}

TEST_F(SocketTest, SendInChunksOfTheBufferSize) {
    Socket socket;
    const int size = 300000;
    Command(socket, "echo " + std::to_string(size));
    // 300000 bytes are more than 73 times this buffer, so Send has to get through many bufferfuls
    // in one call.
    ASSERT_TRUE(socket.SetSendBufferSize(4096));
    EXPECT_EQ(4096, socket.SendBufferSize());
    std::string data(size_t(size), '\0');
    // i * 7 alone repeats every 256 bytes, and 4096 is a multiple of that, so swapped chunks would
    // look the same. The slow i / 251 term tells them apart: byte 0 is 0, while byte 4096 is 16.
    for (int i = 0; i < size; ++i) data[size_t(i)] = char(i * 7 + i / 251);
    ASSERT_TRUE(socket.Send(data.data(), size));
    String back;
    EXPECT_EQ(size, socket.ReceiveString(&back, size, Socket::kWaitAll));
    // Compared as a bool so that a mismatch does not print both 300000-byte strings.
    EXPECT_TRUE(Str(back) == data);
}

TEST_F(SocketTest, SendAndConnectRefuseBadCalls) {
    Socket socket;
    // Each step removes the cause of the refusal before it, which pins the order of the checks:
    // first the handle, then the remote port, then the connection.
    EXPECT_FALSE(socket.Connect());
    EXPECT_EQ(10038, socket.LastError());  // no handle
    ASSERT_TRUE(socket.Create());
    EXPECT_FALSE(socket.Connect());
    EXPECT_EQ(10022, socket.LastError());  // no remote port
    EXPECT_FALSE(socket.Send("x", 1));
    EXPECT_EQ(10057, socket.LastError());  // not connected
    char buffer[4];
    EXPECT_EQ(0, socket.Receive(buffer, 4, 0));
    EXPECT_EQ(10057, socket.LastError());

    socket.SetRemotePort(1);  // nothing listens there
    EXPECT_FALSE(socket.ConnectTo(Loopback()));
    EXPECT_EQ(10061, socket.LastError());
    EXPECT_EQ("connection actively refused", Str(socket.ErrorText()));
    EXPECT_EQ(0u, socket.State() & (Socket::kReadable | Socket::kWritable));

    // With a live connection, 10022 can only come from the arguments; on an unconnected socket
    // 10057 would hide it.
    Socket connected;
    Command(connected, "silent");
    EXPECT_FALSE(connected.Send("", 0));
    EXPECT_EQ(10022, connected.LastError());
    EXPECT_FALSE(connected.Send(nullptr, 5));
    EXPECT_EQ(10022, connected.LastError());
}

TEST_F(SocketTest, DatagramsStayApart) {
    Socket socket(Socket::kDatagram);
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Bind(Loopback()));
    EXPECT_TRUE(socket.State() & Socket::kBound);
    // A datagram socket makes no connection here; Send takes its target from these two settings.
    socket.SetRemoteAddress(Loopback());
    socket.SetRemotePort(kUdpEchoPort);
    // INT_MAX as the size makes Send measure the zero-terminated text, 12 bytes here.
    ASSERT_TRUE(socket.Send("first|second", INT_MAX));  // two datagrams come back
    ::Sleep(300);
    String text;
    // Both answers have had time to arrive and 1000 bytes are asked for, yet one call returns one
    // datagram.
    EXPECT_EQ(5, socket.ReceiveString(&text, 1000, 0));
    EXPECT_EQ("first", Str(text));
    EXPECT_EQ(Loopback(), socket.SenderAddress());
    EXPECT_EQ(kUdpEchoPort, socket.SenderPort());
    // kWaitAll does not make a datagram read wait for the full 1000 bytes either; the 6 of the
    // second datagram end it.
    EXPECT_EQ(6, socket.ReceiveString(&text, 1000, Socket::kWaitAll));
    EXPECT_EQ("second", Str(text));
    EXPECT_FALSE(socket.PeerClosed());
    socket.Close();
    // PeerClosed also reports true once this side has closed the socket.
    EXPECT_TRUE(socket.PeerClosed());
}

TEST(SocketErrorText, NamesTheCodes) {
    struct Row {
        int code;
        const char* text;
    };
    const Row rows[] = {
        {8, "out of memory"},
        {10036, "an operation is already in progress"},
        {10037, "an operation is already in progress"},
        {10054, "connection closed by remote host"},
        {10059, "too many references to kernal object: cannot splice"},
        {10065, "no route to remote host"},
        {11004, "host found, but no DNS record of the specified type exists"},
        {-1, "unknown"},
        {-2, "the proxy server failed"},
        {-4, "socket not created"},
        {2, "File not found."},  // the system's own text
    };
    // The comparison is exact to the letter, so rewording a message in the library means changing
    // its row here.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(row.text, Str(SocketErrorText(row.code)));
    }
}

// ---- SOCKS5 ----

class Socks5Test : public SocketTest {
protected:
    void SetUp() override {
        // The override replaces the base set-up, so it has to be called by hand for the socket
        // library to start.
        SocketTest::SetUp();
        Mode("relay");
        proxy_.version = 5;
        proxy_.proxyHost.AssignCStr("127.0.0.1");
        proxy_.proxyPort = kSocksPort;
    }
    // The mode outlasts the test in the peer. gtest runs this even after a fatal failure in the
    // test body, so the next test does not inherit a failing proxy.
    void TearDown() override { Mode("relay"); }
    static void Mode(const std::string& mode) { ASSERT_EQ("ok\n", PeerCommand("socksmode " + mode)); }
    // Reading the log also empties it. The later checks for an empty log depend on that, since the
    // same test has read earlier entries.
    static std::string Log() { return PeerCommand("sockslog"); }

    // Connects through the proxy to the HTTP peer and fetches /hello.
    bool FetchHello(Socket& socket, std::string& body) {
        socket.SetProxy(&proxy_);
        // This is the port of the final destination; the proxy's own port is in proxy_.
        socket.SetRemotePort(kHttpPort);
        if (!socket.Create() || !socket.ConnectTo(Loopback())) return false;
        const char request[] = "GET /hello HTTP/1.1\r\nHost: x\r\n\r\n";
        if (!socket.Send(request, INT_MAX)) return false;
        String reply;
        // The reply is shorter than 4096 bytes, so a short count is normal here and the result is
        // not checked.
        socket.ReceiveString(&reply, 4096, Socket::kWaitAll);
        body = Str(reply);
        return true;
    }

    // A socket given this address reads the settings again at each connection, so they must
    // outlive it. As a fixture member it does outlive the sockets local to a test.
    ProxySettings proxy_;
};

TEST_F(Socks5Test, ConnectsThroughTheProxy) {
    Socket socket;
    std::string reply;
    ASSERT_TRUE(FetchHello(socket, reply)) << Str(socket.ProxyErrorText());
    EXPECT_NE(std::string::npos, reply.find("\r\n\r\nhello"));
    // A greeting of 3 bytes, and a CONNECT of 10 to 127.0.0.1:8080.
    EXPECT_EQ("greeting 050100\nrequest 050100017f0000011f90\n", Log());
    EXPECT_TRUE(proxy_.destinationHost.IsEmpty());  // the caller's settings are not written
}

TEST_F(Socks5Test, UserNameAndPassword) {
    Mode("relay joe secret");
    proxy_.user.AssignCStr("joe");
    proxy_.password.AssignCStr("secret");
    Socket socket;
    std::string reply;
    ASSERT_TRUE(FetchHello(socket, reply)) << Str(socket.ProxyErrorText());
    EXPECT_NE(std::string::npos, reply.find("hello"));
    // A user name makes the greeting offer two methods instead of one. In the auth line each text
    // follows its length byte: 03 before joe, 06 before secret.
    EXPECT_EQ("greeting 05020002\nauth 01036a6f6506736563726574\nrequest 050100017f0000011f90\n", Log());

    // Only the peer's expected password changes; proxy_ still sends secret, so the refusal comes
    // from the proxy's answer.
    Mode("relay joe other");
    Socket refused;
    EXPECT_FALSE(FetchHello(refused, reply));
    EXPECT_EQ(-2, refused.LastError());
    EXPECT_EQ("The proxy server rejected the user name/password.", Str(refused.ProxyErrorText()));
}

TEST_F(Socks5Test, ProxyFailuresAreNamed) {
    struct Row {
        const char* mode;
        const char* user;
        const char* text;
    };
    // Reply code 2 has two rows because its text depends on the settings: without a user name it
    // asks for one, with joe it blames the ruleset. Codes 1 to 8 have texts of their own, and 9
    // shows the fallback that prints the number.
    const Row rows[] = {
        {"badversion", "", "Proxy server returned incorrect version."},
        {"reject", "", "Proxy server rejected our authentication methods."},
        // A method that was not offered is refused too.
        {"method1", "", "Proxy server rejected our authentication methods."},
        {"badreplyversion", "", "Proxy server returned incorrect version."},
        {"reply1", "", "Proxy server error: general failure."},
        {"reply2", "", "Proxy server error: user name/password required."},
        {"reply2 joe pw", "joe", "Proxy server error: connection not allowed by ruleset."},
        {"reply3", "", "Proxy server error: network unreachable."},
        {"reply4", "", "Proxy server error: host unreachable."},
        {"reply5", "", "Proxy server error: connection refused."},
        {"reply6", "", "Proxy server error: TTL expired."},
        {"reply7", "", "Proxy server error: command not supported."},
        {"reply8", "", "Proxy server error: address type not supported."},
        {"reply9", "", "Proxy server error: code 9"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        Mode(row.mode);
        proxy_.user.AssignCStr(row.user);
        // The password must match the one in the "reply2 joe pw" mode, or the attempt would end at
        // the login and never reach the reply code.
        proxy_.password.AssignCStr(*row.user ? "pw" : "");
        Socket socket;
        std::string reply;
        EXPECT_FALSE(FetchHello(socket, reply));
        EXPECT_EQ(-2, socket.LastError());
        EXPECT_EQ(row.text, Str(socket.ProxyErrorText()));
    }
}

TEST_F(Socks5Test, BoundAddressIsReadWhateverItsType) {
    // These are the SOCKS5 address types for IPv4, a name and IPv6. Their lengths differ, so the
    // handshake must work out from the type how much of the reply to read.
    for (int type : {1, 3, 4}) {
        SCOPED_TRACE(type);
        Mode("bound" + std::to_string(type));
        Socket socket;
        socket.SetProxy(&proxy_);
        socket.SetRemotePort(kHttpPort);
        ASSERT_TRUE(socket.Create());
        ASSERT_TRUE(socket.ConnectTo(Loopback())) << Str(socket.ProxyErrorText());
        char after[5];
        // The peer sends these bytes right behind its reply. Reading too little or too much of the
        // bound address would shift or cut this text.
        ASSERT_TRUE(socket.Read(after, 5));
        EXPECT_EQ("after", std::string(after, 5));  // nothing of the reply is left unread
    }
}

TEST_F(Socks5Test, HandshakeChecksAndNamedDestinations) {
    Socket socket;
    // Connects straight to the proxy port, so that Socks5Handshake can be called by itself with a
    // destination chosen here.
    ASSERT_TRUE(ConnectLoopback(socket, kSocksPort));
    ProxySettings p = proxy_;
    p.destinationHost.AssignCStr("www.ok.test.x");  // 13 bytes: a CONNECT of 20
    p.destinationPort = kHttpPort;
    EXPECT_TRUE(socket.Socks5Handshake(p) == false);  // the relay only goes to loopback names
    EXPECT_EQ("Proxy server error: user name/password required.", Str(socket.ProxyErrorText()));
    // The 20 bytes are 4 fixed ones, a length byte (0d for 13), the 13 of the name and 2 for the
    // port.
    EXPECT_EQ("greeting 050100\nrequest 050100030d7777772e6f6b2e746573742e781f90\n", Log());
    // The handshake must leave the socket's time-out as it found it.
    EXPECT_EQ(30000u, socket.TimeoutMs());

    struct Row {
        size_t user, password, destination;
        const char* text;
    };
    // Each row breaks a single rule: the user name and password rows carry a valid 9-byte
    // destination, so the expected message can come from one check only. 256 is the first length
    // that a one-byte length field cannot hold.
    const Row rows[] = {
        {256, 1, 9, "The user name for the proxy server must not exceed 255 characters."},
        {1, 256, 9, "The password for the proxy server must not exceed 255 characters."},
        {0, 0, 0, "The proxy server's destination is not specified."},
        {0, 0, 256, "The proxy server's destination must not exceed 255 characters."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        p.user.AssignCStr(std::string(row.user, 'u').c_str());
        p.password.AssignCStr(std::string(row.password, 'p').c_str());
        p.destinationHost.AssignCStr(std::string(row.destination, 'd').c_str());
        EXPECT_FALSE(socket.Socks5Handshake(p));
        EXPECT_EQ(row.text, Str(socket.ProxyErrorText()));
    }
    EXPECT_EQ("", Log());  // nothing was sent for those
    // Version 0 means no proxy and succeeds before any check: p still holds the 256-byte
    // destination refused in the last row.
    p.version = 0;
    EXPECT_TRUE(socket.Socks5Handshake(p));
}

TEST_F(Socks5Test, DefaultProxyUnlessTheSocketOptsOut) {
    // These settings are shared by sockets without a proxy of their own, so the test resets them
    // at its end to keep later ones direct.
    ProxySettings* defaults = GetDefaultProxy();
    *defaults = proxy_;
    Socket socket;
    socket.SetRemotePort(kHttpPort);
    ASSERT_TRUE(socket.Create());
    EXPECT_TRUE(socket.ConnectTo(Loopback()));
    // This read also clears the log, so the empty log further down proves that the second socket
    // went around the proxy.
    EXPECT_NE(std::string::npos, Log().find("request 050100017f0000011f90"));
    EXPECT_TRUE(defaults->destinationHost.IsEmpty());

    Socket direct(Socket::kNoDefaultProxy);
    direct.SetRemotePort(kHttpPort);
    ASSERT_TRUE(direct.Create());
    EXPECT_TRUE(direct.ConnectTo(Loopback()));
    EXPECT_EQ("", Log());
    *defaults = ProxySettings();
}

TEST_F(Socks5Test, UnreachableProxies) {
    Socket socket;
    proxy_.proxyHost.AssignCStr("nosuch.test");
    socket.SetProxy(&proxy_);
    socket.SetRemotePort(kHttpPort);
    ASSERT_TRUE(socket.Create());
    EXPECT_FALSE(socket.ConnectTo(Loopback()));
    EXPECT_EQ(-2, socket.LastError());
    EXPECT_EQ("Failed to resolve the proxy server, code 16: Domain does not exist", Str(socket.ProxyErrorText()));
    EXPECT_EQ("the proxy server failed", Str(socket.ErrorText()));

    // SetProxy is not called again: the socket kept the address of proxy_, so the new host and
    // port count at the next connect.
    proxy_.proxyHost.AssignCStr("127.0.0.1");
    proxy_.proxyPort = 1;
    // Creating again gives the same object a fresh start after the failed attempt.
    ASSERT_TRUE(socket.Create());
    EXPECT_FALSE(socket.ConnectTo(Loopback()));
    EXPECT_EQ("Failed to connect to the proxy server.", Str(socket.ProxyErrorText()));
    EXPECT_EQ(0u, socket.State() & (Socket::kReadable | Socket::kWritable));
}

}  // namespace
