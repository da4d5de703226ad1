// The SOCKS5 client handshake: no authentication or user name and password, then CONNECT.
#include <cstring>

#include "net/Socket.h"

// Returns false so that a caller can set the text and leave in one statement.
bool Socket::HandshakeFailed(const char* text) {
    errorText_.AssignCStr(text);
    return false;
}

// The format must hold one %d and then one %s, in that order. It reads lastError_, so it must be
// called straight after the failed Send or Read, before another socket call changes the code.
bool Socket::HandshakeIoFailed(const char* format) {
    errorText_.AssignFormat(format, lastError_, SocketErrorText(lastError_).Chars());
    return false;
}

namespace {

// The texts are literals and need no freeing; null means an unlisted code, which the caller prints
// as a number. Code 2 without a user name is worded as a hint to supply one.
const char* ReplyCodeText(int code, bool hasUser) {
    switch (code) {
        case 1: return "general failure.";
        case 2: return hasUser ? "connection not allowed by ruleset." : "user name/password required.";
        case 3: return "network unreachable.";
        case 4: return "host unreachable.";
        case 5: return "connection refused.";
        case 6: return "TTL expired.";
        case 7: return "command not supported.";
        case 8: return "address type not supported.";
        default: return nullptr;
    }
}

}  // namespace

// Runs over a connection already made to the proxy. Every reply is read to its exact length,
// because the bytes after the last one belong to the destination. On false the reason is in
// errorText_ and the socket stays open.
bool Socket::Socks5Handshake(ProxySettings& p) {
    errorText_.Clear();
    if (p.version == 0) return true;
    // This length, like the password's and the host's, travels in a single byte; 256 would be sent
    // as 0.
    if (p.user.Length() > 255) return HandshakeFailed("The user name for the proxy server must not exceed 255 characters.");
    if (p.password.Length() > 255) return HandshakeFailed("The password for the proxy server must not exceed 255 characters.");
    if (p.destinationHost.IsEmpty()) return HandshakeFailed("The proxy server's destination is not specified.");
    if (p.destinationHost.Length() > 255) return HandshakeFailed("The proxy server's destination must not exceed 255 characters.");

    // The destructor puts the caller's time-out back on each of the many returns below.
    struct TimeoutOverride {
        Socket& socket;
        uint32_t saved;
        explicit TimeoutOverride(Socket& s) : socket(s), saved(s.TimeoutMs()) { s.SetTimeoutMs(30000); }
        ~TimeoutOverride() { socket.SetTimeoutMs(saved); }
    } timeout(*this);

    const bool hasUser = !p.user.IsEmpty();
    const uint8_t version = p.version;
    // With a user name the 4 bytes offer two methods, 0x00 (none) and 0x02 (user name and
    // password). Without one the count is 1 and only 3 bytes are sent, so 0x02 is never offered.
    uint8_t greeting[4] = {version, uint8_t(hasUser ? 2 : 1), 0x00, 0x02};
    if (!Send(greeting, hasUser ? 4 : 3)) return HandshakeIoFailed("Failed to send greeting to proxy server, code %d: %s");
    uint8_t reply[2];
    if (!Read(reply, 2)) return HandshakeIoFailed("Failed to receive acknowledgement from proxy server, code %d: %s");
    if (reply[0] != version) return HandshakeFailed("Proxy server returned incorrect version.");
    // Only a method offered in the greeting may follow.
    if (reply[1] == 0xFF || (reply[1] != 0x00 && !(reply[1] == 0x02 && hasUser)))
        return HandshakeFailed("Proxy server rejected our authentication methods.");

    // The proxy chooses: even when a user name is set it may answer 0x00, and then the name and
    // password are not sent.
    if (reply[1] == 0x02) {
        String auth;
        // This 1 is the version of the log-in exchange, not of SOCKS. User "joe" with password
        // "pw" gives 01 03 "joe" 02 "pw", 8 bytes in all.
        auth.AppendChar(0x01);
        auth.AppendChar(char(p.user.Length()));
        auth.Append(p.user);
        auth.AppendChar(char(p.password.Length()));
        auth.Append(p.password);
        if (!SendString(auth)) return HandshakeIoFailed("Failed to send authentication to proxy server, code %d: %s");
        if (!Read(reply, 2)) return HandshakeIoFailed("Failed to receive authentication from proxy server, code %d: %s");
        if (reply[1] != 0) return HandshakeFailed("The proxy server rejected the user name/password.");
    }

    String request;
    request.AppendChar(char(version));
    request.AppendChar(0x01);
    request.AppendChar(0x00);
    IP_Address dotted;
    // A dotted address is sent as its 4 bytes; anything else goes as a name with its length in
    // front, and the proxy resolves it.
    if (dotted.Parse(p.destinationHost.Chars(), true)) {
        request.AppendChar(0x01);
        request.AppendBytes(dotted.bytes, 4);
    } else {
        request.AppendChar(0x03);
        request.AppendChar(char(p.destinationHost.Length()));
        request.Append(p.destinationHost);
    }
    // The high byte goes first: port 8080 is 0x1F90 and is sent as 1F 90.
    request.AppendChar(char((p.destinationPort >> 8) & 0xFF));
    request.AppendChar(char(p.destinationPort & 0xFF));
    if (!SendString(request)) return HandshakeIoFailed("Failed to send connection instructions to proxy server, code %d: %s");

    if (!Read(reply, 2)) return HandshakeIoFailed("Failed to receive status from proxy server, code %d: %s");
    if (reply[0] != version) return HandshakeFailed("Proxy server returned incorrect version.");
    if (reply[1] != 0) {
        errorText_.AssignCStr("Proxy server error: ");
        if (const char* text = ReplyCodeText(reply[1], hasUser)) {
            errorText_.AppendBytes(text, INT_MAX);
        } else {
            errorText_.AppendFormat("code %d", reply[1]);
        }
        return false;
    }

    uint8_t bound[2];
    if (!Read(bound, 2)) return HandshakeIoFailed("Failed to receive evaluation from proxy server, code %d: %s");
    // The bound address and port are not used, but they must be taken off the stream or the first
    // later read would get them. The longest case is a name of 255 bytes plus 2 for the port, 257,
    // which fits.
    uint8_t scratch[262];
    switch (bound[1]) {
        case 1:
            if (!Read(scratch, 6)) return HandshakeIoFailed("Failed to receive IP4 from proxy server, code %d: %s");
            break;
        case 3: {
            uint8_t length;
            if (!Read(&length, 1) || !Read(scratch, length + 2))
                return HandshakeIoFailed("Failed to receive domain from proxy server, code %d: %s");
            break;
        }
        case 4:
            if (!Read(scratch, 18)) return HandshakeIoFailed("Failed to receive IP6 from proxy server, code %d: %s");
            break;
        default:
            break;
    }
    return true;
}
