// One IPv4 Windows Sockets socket, stream (TCP) or datagram (UDP), with its own error code and
// text, polling receive and chunked send loops with time-outs, and an optional SOCKS5 proxy.
#pragma once
#include <cstdint>

#include "core/Stream.h"
#include "core/String.h"
#include "net/IP_Address.h"

// A SOCKS5 proxy. Version 0 means no proxy; the version byte is sent as the SOCKS version
// and must come back in every reply.
struct ProxySettings {
    uint8_t version = 0;
    String proxyHost;
    String destinationHost;
    int32_t proxyPort = 0;
    int32_t destinationPort = 0;
    String user;
    String password;
};

class Socket : public InputStream, public OutputStream {
public:
    // Socket flags.
    enum : uint32_t {
        kDatagram = 0x2,
        kNoDefaultProxy = 0x4,  // ignore the process-wide default proxy
    };
    // State bits.
    enum : uint32_t {
        kReadable = 0x1,
        kWritable = 0x2,
        kBound = 0x4,
    };
    // Receive flags.
    enum : int {
        kNoWait = 0x1,        // only what is there now
        kWaitAll = 0x2,       // until all n bytes arrived
        kIntoString = 0x4,    // the target is a String; the bytes go at its end
        kKeepString = 0x8,    // with kIntoString: keep its content (else emptied first)
        kPeek = 0x10,
        kOutOfBand = 0x20,
    };
    // The socket's own error codes.
    enum : int {
        kErrorUnknown = -1,
        kErrorProxy = -2,
        kErrorNotBound = -3,
        kErrorNotCreated = -4,
    };
    static constexpr int kMaxReceive = 0x100000;
    static constexpr uint32_t kDefaultTimeoutMs = 30000;

    explicit Socket(uint32_t flags = 0);  // kDatagram makes a UDP socket; nothing is created yet
    ~Socket() override;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool Create();  // closes any earlier socket first
    bool Bind();    // the stored local address and port
    bool Bind(const IP_Address& local);
    bool ConnectTo(const IP_Address& remote);
    bool Connect();
    void Close();   // shutdown, close, Reset
    void Reset();   // no handle, state 0, buffer sizes forgotten

    // Bytes received; the reason it stopped in LastError (10060 time-out, 10054 peer closed,
    // 10057 not connected, 8 no memory).
    int Receive(void* target, int n, int flags);
    int ReceiveString(String* target, int n, int flags) { return Receive(target, n, flags | kIntoString); }
    bool Send(const void* data, int n);  // n INT_MAX: up to the zero byte
    bool SendString(const String& bytes) { return Send(bytes.Chars(), bytes.Length()); }

    int BytesAvailable();  // -1 on failure
    bool PeerClosed();
    int ReceiveBufferSize();
    int SendBufferSize();
    bool SetSendBufferSize(int bytes);
    bool GetOption(int option, int* value);
    bool SetOption(int option, const void* value, int length);

    String ErrorText() const;  // SocketErrorText of the last error
    bool Socks5Handshake(ProxySettings& proxy);

    // InputStream: exactly n bytes. OutputStream: Send.
    bool Read(void* buffer, int n) override;
    bool Write(const void* buffer, int n) override;

    uintptr_t Handle() const { return handle_; }
    bool HasHandle() const { return handle_ != kNoHandle; }
    uint32_t Flags() const { return flags_; }
    void SetFlags(uint32_t flags) { flags_ = flags; }
    uint32_t State() const { return state_; }
    bool IsDatagram() const { return (flags_ & kDatagram) != 0; }
    int LastError() const { return lastError_; }
    void SetLastError(int code) { lastError_ = code; }
    const String& ProxyErrorText() const { return errorText_; }
    const IP_Address& RemoteAddress() const { return remoteAddress_; }
    void SetRemoteAddress(const IP_Address& address) { remoteAddress_ = address; }
    int RemotePort() const { return remotePort_; }
    void SetRemotePort(int port) { remotePort_ = port; }
    const IP_Address& LocalAddress() const { return localAddress_; }
    void SetLocalAddress(const IP_Address& address) { localAddress_ = address; }
    int LocalPort() const { return localPort_; }
    void SetLocalPort(int port) { localPort_ = port; }
    uint32_t TimeoutMs() const { return timeoutMs_; }
    void SetTimeoutMs(uint32_t ms) { timeoutMs_ = ms; }
    void SetProxy(ProxySettings* proxy) { proxy_ = proxy; }
    // Where the last datagram came from (datagram sockets).
    const IP_Address& SenderAddress() const { return senderAddress_; }
    int SenderPort() const { return senderPort_; }

private:
    static constexpr uintptr_t kNoHandle = ~uintptr_t(0);

    bool ConnectDirect(const IP_Address& address, int port);
    bool ConnectThroughProxy(ProxySettings& settings);
    bool HandshakeFailed(const char* text);  // sets the error text, false
    bool HandshakeIoFailed(const char* format);  // the format filled with the socket error
    bool IsReadable() const { return (state_ & kReadable) != 0; }

    uintptr_t handle_ = kNoHandle;
    uint32_t flags_ = 0;
    uint32_t state_ = 0;
    int32_t lastError_ = 0;
    IP_Address remoteAddress_;
    IP_Address localAddress_;
    int32_t remotePort_ = -1;
    int32_t localPort_ = 0;
    uint16_t protocol_ = 6;
    uint16_t family_ = 2;
    uint32_t timeoutMs_ = kDefaultTimeoutMs;
    int32_t receiveBufferSize_ = 0;
    int32_t sendBufferSize_ = 0;
    ProxySettings* proxy_ = nullptr;
    String errorText_;
    IP_Address senderAddress_;
    int32_t senderPort_ = 0;
};

// Starts Windows Sockets once and learns the local host's names and address. 0 ready,
// 1 WSAStartup failed, 3 the local name does not resolve, 4 not to IPv4, 5 not to 4 bytes.
// Later calls answer the first call's result.
int SocketStartup();
String SocketErrorText(int code);
ProxySettings* GetDefaultProxy();
IP_Address GetLocalAddress();
// The names SocketStartup learnt: 8-bit, UTF-16, and the full name.
const String& LocalHostName();
const String& LocalHostNameW();
const String& LocalFullHostName();
