/*
 * Wraps one Windows Sockets handle for IPv4 traffic, stream or datagram. Create makes the handle,
 * Bind can tie it to a local address, and Connect opens the connection directly or through a
 * SOCKS5 proxy. A successful Connect sets kReadable and kWritable in state_, which Receive and
 * Send demand of a stream socket; datagram sockets skip that check. Failures leave a code in
 * lastError_, and Close returns handle, state and buffer sizes to their empty values.
 */
#include "net/Socket.h"

#include <climits>
#include <cstring>

#include "net/Resolver.h"
#include "net/detail/WinSock.h"

namespace {

constexpr int kSolSocket = 0xFFFF;
constexpr int kMinSendChunk = 4096;

// The port is byte-swapped for the network: 80 (0x0050) becomes 0x5000. The address needs no swap
// because its bytes are already stored in network order.
sockaddr_in SocketAddress(const IP_Address& address, int port) {
    sockaddr_in out;
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = uint16_t((port & 0xFF) << 8 | ((port >> 8) & 0xFF));
    std::memcpy(&out.sin_addr, address.bytes, 4);
    return out;
}

// Errors after which Send closes the socket instead of just marking it as not writable.
bool IsNetworkDownError(int code) {
    switch (code) {
        case 10050: case 10052: case 10053: case 10054: case 10060: case 10065:
            return true;
        default:
            return false;
    }
}

}  // namespace

Socket::Socket(uint32_t flags) : flags_(flags) {
    if (flags & kDatagram) protocol_ = 17;
    remoteAddress_ = GetLocalAddress();
}

Socket::~Socket() { Close(); }

// Forgets the handle without closing it, so Close calls this only after closesocket. The cached
// buffer sizes go too, as they belong to the old handle. lastError_ is kept.
void Socket::Reset() {
    handle_ = kNoHandle;
    state_ = 0;
    receiveBufferSize_ = 0;
    sendBufferSize_ = 0;
}

// Closes an earlier handle first, so the object can be used again without leaking it.
bool Socket::Create() {
    Close();
    const WinSockApi* api = WinSock();
    if (!api) {
        lastError_ = WSASYSNOTREADY;
        return false;
    }
    SOCKET s = api->socket(family_, IsDatagram() ? SOCK_DGRAM : SOCK_STREAM, protocol_);
    if (s == INVALID_SOCKET) {
        lastError_ = api->getLastError();
        return false;
    }
    handle_ = s;
    return true;
}

void Socket::Close() {
    if (HasHandle()) {
        if (const WinSockApi* api = WinSock()) {
            api->shutdown(handle_, SD_BOTH);
            api->closesocket(handle_);
        }
    }
    Reset();
}

bool Socket::Bind(const IP_Address& local) {
    localAddress_ = local;
    return Bind();
}

bool Socket::Bind() {
    const WinSockApi* api = WinSock();
    if (!HasHandle() || !api) {
        lastError_ = WSAENOTSOCK;
        state_ &= ~kBound;
        return false;
    }
    sockaddr_in address = SocketAddress(localAddress_, localPort_);
    if (api->bind(handle_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        lastError_ = api->getLastError();
        state_ &= ~kBound;
        return false;
    }
    state_ |= kBound;
    return true;
}

bool Socket::ConnectTo(const IP_Address& remote) {
    remoteAddress_ = remote;
    return Connect();
}

// Needs an open handle and a loaded WinSock; Connect checks both before either route gets here.
bool Socket::ConnectDirect(const IP_Address& address, int port) {
    const WinSockApi* api = WinSock();
    sockaddr_in target = SocketAddress(address, port);
    if (api->connect(handle_, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        lastError_ = api->getLastError();
        return false;
    }
    return true;
}

bool Socket::Connect() {
    if (!HasHandle() || !WinSock()) {
        lastError_ = WSAENOTSOCK;
        return false;
    }
    // A port of -1 means that none was set.
    if (remotePort_ == -1) {
        lastError_ = WSAEINVAL;
        return false;
    }
    ProxySettings* proxy = proxy_;
    // The socket's own proxy goes first, then the default one unless kNoDefaultProxy forbids it. A
    // proxy with version 0 means a direct connection.
    if (!proxy && !(flags_ & kNoDefaultProxy)) proxy = GetDefaultProxy();
    bool ok;
    if (proxy && proxy->version != 0) {
        // The destination goes into a copy: the default settings are shared by every socket.
        ProxySettings settings(*proxy);
        ok = ConnectThroughProxy(settings);
    } else {
        ok = ConnectDirect(remoteAddress_, remotePort_);
    }
    if (ok) {
        state_ |= kReadable | kWritable;
    } else {
        state_ &= ~(kReadable | kWritable);
    }
    return ok;
}

// On failure lastError_ is always kErrorProxy, which replaces the system code that ConnectDirect
// stored.
bool Socket::ConnectThroughProxy(ProxySettings& settings) {
    IP_Address proxyAddress;
    const int code = ResolveHost(settings.proxyHost.Chars(), &proxyAddress, 0, &localAddress_);
    if (code != 0) {
        errorText_.AssignFormat("Failed to resolve the proxy server, code %d: %s", code, DNS_ErrorText(code));
        lastError_ = kErrorProxy;
        return false;
    }
    if (!ConnectDirect(proxyAddress, settings.proxyPort)) {
        errorText_.AssignCStr("Failed to connect to the proxy server.");
        lastError_ = kErrorProxy;
        return false;
    }
    // Set before the handshake, because Send and Receive refuse a stream socket without these
    // flags. If the handshake fails, Connect clears them again.
    state_ |= kReadable | kWritable;
    settings.destinationPort = remotePort_;
    settings.destinationHost = remoteAddress_.ToText();
    if (!Socks5Handshake(settings)) {
        lastError_ = kErrorProxy;
        return false;
    }
    return true;
}

// The number of bytes that can be read without waiting, or -1 with the reason in lastError_. Zero
// does not tell an idle connection from a closed one; PeerClosed does that.
int Socket::BytesAvailable() {
    const WinSockApi* api = WinSock();
    u_long available = 0;
    if (!HasHandle() || !api) {
        lastError_ = WSAENOTSOCK;
        return -1;
    }
    if (api->ioctlsocket(handle_, FIONREAD, &available) != 0) {
        lastError_ = api->getLastError();
        return -1;
    }
    return available > u_long(INT_MAX) ? INT_MAX : int(available);
}

bool Socket::PeerClosed() {
    if (!HasHandle()) return true;
    if (IsDatagram()) return false;
    const WinSockApi* api = WinSock();
    if (!api) return true;
    fd_set readable;
    readable.fd_count = 1;
    readable.fd_array[0] = handle_;
    timeval zero = {0, 0};
    // With a zero timeout select only polls. A stream that is not readable has neither data nor an
    // end to report, so it counts as open.
    if (api->select(0, &readable, nullptr, nullptr, &zero) <= 0 || readable.fd_count == 0) return false;
    char byte;
    // Peeking leaves the byte in the queue for the next Receive. On a readable stream a result of
    // 0 means that the peer has finished sending.
    const int n = api->recv(handle_, &byte, 1, MSG_PEEK);
    if (n > 0) return false;
    if (n == 0) return true;
    switch (api->getLastError()) {
        case 10052: case 10053: case 10054: case 10022:
            return true;
        default:
            return false;
    }
}

// Returns the number of bytes read, which can be less than n; lastError_ then tells a timeout or
// failure from a plain short read. With kIntoString the target is a String, which is emptied first
// unless kKeepString is set.
int Socket::Receive(void* target, int n, int flags) {
    if (!target || n < 1 || n > kMaxReceive) {
        lastError_ = WSAEINVAL;
        return 0;
    }
    if (!IsDatagram() && !IsReadable()) {
        lastError_ = WSAENOTCONN;
        return 0;
    }
    const WinSockApi* api = WinSock();
    String* text = (flags & kIntoString) ? static_cast<String*>(target) : nullptr;
    char* bytes = text ? nullptr : static_cast<char*>(target);
    if (text && !(flags & kKeepString)) text->ClearKeepCapacity();
    int systemFlags = 0;
    if (flags & kPeek) systemFlags |= MSG_PEEK;
    if (flags & kOutOfBand) systemFlags |= MSG_OOB;

    lastError_ = 0;
    const DWORD start = ::GetTickCount();
    DWORD sleepMs = 10;
    int total = 0;
    for (;;) {
        // This also catches a missing handle or WinSock, so api is usable below. A failure clears
        // kReadable, and later calls on a stream socket then stop at the check above.
        const int available = BytesAvailable();
        if (available < 0) {
            state_ &= ~kReadable;
            return total;
        }
        if (available == 0) {
            if (flags & kNoWait) return total;
            // The limit runs from the start of the call and is not renewed when data arrives, but
            // it is tested only while nothing is waiting.
            if (::GetTickCount() - start >= timeoutMs_) {
                lastError_ = WSAETIMEDOUT;
                return total;
            }
            if (!IsDatagram() && !IsReadable()) {
                if (lastError_ == 0) lastError_ = WSAENOTCONN;
                return total;
            }
            if (PeerClosed()) {
                lastError_ = WSAECONNRESET;
                return total;
            }
            ::Sleep(sleepMs);
            // The pause grows from 10 to 60 ms while the line is idle, and starts again at 10
            // after data.
            if (sleepMs < 60) sleepMs += 5;
            continue;
        }

        int take = available < n ? available : n;
        const int bufferSize = ReceiveBufferSize();
        if (take > bufferSize) take = bufferSize;
        char* into = bytes;
        int oldLength = 0;
        if (text) {
            oldLength = text->Length();
            into = text->TryGrowBy(take);
            if (!into) {
                lastError_ = ERROR_NOT_ENOUGH_MEMORY;
                return total;
            }
        }
        int received;
        if (IsDatagram()) {
            sockaddr_in from;
            int fromLength = sizeof from;
            std::memset(&from, 0, sizeof from);
            received = api->recvfrom(handle_, into, take, systemFlags, reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (received > 0) {
                std::memcpy(senderAddress_.bytes, &from.sin_addr, 4);
                // Swaps the port back to host order: 0x5000 becomes 80.
                senderPort_ = (from.sin_port & 0xFF) << 8 | (from.sin_port >> 8);
            }
        } else {
            received = api->recv(handle_, into, take, systemFlags);
        }
        if (received == SOCKET_ERROR) lastError_ = api->getLastError();
        // The string was grown by the amount asked for; this cuts it back to what really arrived,
        // or to its old length after an error.
        if (text) text->SetLength(oldLength + (received > 0 ? received : 0));
        if (received <= 0) return total;

        total += received;
        // One datagram is one message: never join the next one to it.
        if (IsDatagram()) return total;
        // Without kWaitAll the loop goes on only to empty what was already waiting. With 10000
        // bytes waiting, a 4096-byte buffer size and a larger n, it reads 4096, 4096 and 1808,
        // then returns.
        if (!(flags & kWaitAll) && received >= available) return total;
        n -= received;
        if (n <= 0) return total;
        sleepMs = 10;
        if (bytes) bytes += received;
    }
}

// An n of INT_MAX means that data is NUL-terminated text to be measured here. False does not mean
// that nothing was sent, since earlier chunks may have gone out. lastError_ is not cleared on
// success, so it counts only after false.
bool Socket::Send(const void* data, int n) {
    if (data && n == INT_MAX) n = int(std::strlen(static_cast<const char*>(data)));
    if (!data || n <= 0) {
        lastError_ = WSAEINVAL;
        return false;
    }
    if (!IsDatagram() && !(state_ & kWritable)) {
        lastError_ = WSAENOTCONN;
        return false;
    }
    const WinSockApi* api = WinSock();
    if (!api || !HasHandle()) {
        lastError_ = WSAENOTSOCK;
        return false;
    }
    int chunk = SendBufferSize();
    const char* p = static_cast<const char*>(data);
    int rest = n;
    bool shrunk = false;
    sockaddr_in target = SocketAddress(remoteAddress_, remotePort_);
    while (rest > 0) {
        const int size = rest < chunk ? rest : chunk;
        const int sent = IsDatagram()
                             ? api->sendto(handle_, p, size, 0, reinterpret_cast<sockaddr*>(&target), sizeof target)
                             : api->send(handle_, p, size, 0);
        if (sent != SOCKET_ERROR) {
            p += sent;
            rest -= sent;
            continue;
        }
        lastError_ = api->getLastError();
        if (lastError_ == WSAEWOULDBLOCK) {
            ::Sleep(10);
            continue;
        }
        // When the system lacks buffer space, chunk and system buffer are cut once to 4096 bytes
        // and the same data is tried again. A second such error, or a chunk that was already this
        // small, ends the loop.
        if (lastError_ == WSAENOBUFS && !shrunk && chunk > kMinSendChunk) {
            shrunk = true;
            chunk = kMinSendChunk;
            if (!SetSendBufferSize(kMinSendChunk)) break;
            lastError_ = WSAENOBUFS;
            continue;
        }
        break;
    }
    if (rest == 0) return true;
    // A lost connection closes the handle, so Create and Connect are needed again. Other errors
    // keep the handle and clear only kWritable, so that reading can go on.
    if (IsNetworkDownError(lastError_)) {
        const int reason = lastError_;
        Close();
        lastError_ = reason;
    } else {
        state_ &= ~kWritable;
    }
    return false;
}

bool Socket::GetOption(int option, int* value) {
    const WinSockApi* api = WinSock();
    if (!api || !HasHandle() || !value) {
        lastError_ = WSAENOTSOCK;
        return false;
    }
    int length = sizeof *value;
    if (api->getsockopt(handle_, kSolSocket, option, reinterpret_cast<char*>(value), &length) != 0) {
        lastError_ = api->getLastError();
        return false;
    }
    return true;
}

bool Socket::SetOption(int option, const void* value, int length) {
    const WinSockApi* api = WinSock();
    if (!api || !HasHandle()) {
        lastError_ = WSAENOTSOCK;
        return false;
    }
    if (api->setsockopt(handle_, kSolSocket, option, static_cast<const char*>(value), length) != 0) {
        lastError_ = api->getLastError();
        return false;
    }
    return true;
}

// Asked of the system once and kept until Reset. The fallback of 4096 is kept as well, so a failed
// query is not repeated for each chunk.
int Socket::ReceiveBufferSize() {
    if (receiveBufferSize_ > 0) return receiveBufferSize_;
    int value = 0;
    receiveBufferSize_ = GetOption(SO_RCVBUF, &value) && value > 0 ? value : 4096;
    return receiveBufferSize_;
}

int Socket::SendBufferSize() {
    if (sendBufferSize_ > 0) return sendBufferSize_;
    int value = 0;
    sendBufferSize_ = GetOption(SO_SNDBUF, &value) && value > 0 ? value : 4096;
    return sendBufferSize_;
}

// Drops the cached size first, so the next SendBufferSize asks the system for the value it really
// chose.
bool Socket::SetSendBufferSize(int bytes) {
    sendBufferSize_ = 0;
    return SetOption(SO_SNDBUF, &bytes, sizeof bytes);
}

String Socket::ErrorText() const { return SocketErrorText(lastError_); }

// All or nothing for the caller: false when fewer than n bytes came, though those bytes are
// already in buffer and gone from the stream. On a datagram socket one message must have exactly n
// bytes, as Receive does not join messages.
bool Socket::Read(void* buffer, int n) { return Receive(buffer, n, kWaitAll) == n; }

bool Socket::Write(const void* buffer, int n) { return Send(buffer, n); }
