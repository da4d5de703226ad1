// The library's synchronous HTTP/1.1 client over a plain TCP socket: one call resolves,
// connects, sends one request, reads the status, the headers and the body, and follows
// redirects. Results are the HTTP status or the client's own codes 1001..1014.
#pragma once
#include <cstdint>

#include "core/HashMap.h"
#include "core/Streng.h"
#include "core/String.h"
#include "net/IP_Address.h"
#include "net/Socket.h"

// Progress: position 0..10000 of the total 10000, a phase text or null; true cancels.
using HttpProgressCallback = bool (*)(int64_t position, int64_t total, const char* text, void* user);

// Request flags.
enum : int {
    kHttpPost = 0x1,
    kHttpNoFollow302 = 0x2,      // nor 303 and 307
    kHttpNoFollow301 = 0x4,      // nor 308
    kHttpNoDefaultProxy = 0x10,
    kHttpHead = 0x20,            // when kHttpPost is clear
    kHttpFinalUrl = 0x40,        // after a followed redirect ending in 200: the final URL as the response
    kHttpUtf16Url = 0x80,
    kHttpRequestLineInBlock = 0x200,  // the header block begins with the whole request line
};

// The client's own results.
enum : int {
    kHttpReceiveFailed = 1001,
    kHttpBadStatusLine = 1002,   // also: a status line or header block beyond the size limits
    kHttpNoPath = 1004,
    kHttpNotConnected = 1005,    // also for "https:" addresses: there is no secure transport
    kHttpCancelled = 1006,
    kHttpInactive = 1007,
    kHttpNoHost = 1008,
    kHttpNoSocket = 1009,
    kHttpSendFailed = 1012,
    kHttpReset = 1014,
};

class HttpClient {
public:
    static constexpr int kUnbounded = INT_MAX;
    static constexpr int kMaxHeaderBytes = 1 << 20;      // status line and headers together
    static constexpr int kDefaultMaxBodyBytes = 64 << 20;

    HttpClient();
    // The operations a derived client may replace.
    virtual int Receive(String& buffer, int max);  // bytes appended
    virtual bool Send(const String& bytes);
    virtual void OnBeforeClose() {}
    virtual void OnAfterClose() {}
    virtual int OnConnected(int flags) { return 200; }
    virtual ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    int RequestToString(const String& url, String* out, int flags, const char* headerBlock, const IP_Address* address);
    int Request(const String& url, Streng* sink, int flags, const char* headerBlock, const IP_Address* address);
    int Connect(const String& hostAndPort, const IP_Address* address, int flags);
    int SendRequest(const String& path, Streng* sink, int flags, const char* headerBlock);
    int ReadResponse(Streng* sink, int flags);
    int ReceiveStatusLine(String& buffer);
    // 200 once the buffer holds minSize bytes (and a line break with read flag 1), or a code.
    // Read flag 2: the peer closing ends the read successfully.
    int ReceiveUntil(String& buffer, int progressBase, int progressSpan, int minSize, int maxSize, int readFlags);
    bool Progress(int position, int total, const char* text);

    bool ParseHeaderLine(const String& line);
    bool AddHeader(const String& name, const String& value);
    String* FindHeader(const char* name);
    int HeaderInt(const char* name);  // INT_MIN when absent, not a number, or too large
    void ResetResponse();
    void Close();
    void SetTimeout(uint32_t ms) { socket_.SetTimeoutMs(ms); }

    void SetProgress(HttpProgressCallback progress, void* user) {
        progress_ = progress;
        user_ = user;
    }
    void SetBindAddress(const IP_Address& address) { bindAddress_ = address; }
    void SetInactivityMs(uint32_t ms) { inactivityMs_ = ms; }
    void SetMaxBodyBytes(int bytes) { maxBodyBytes_ = bytes; }

    Socket& GetSocket() { return socket_; }
    const String& Host() const { return host_; }
    int SocketError() const { return socketError_; }
    const HashMap<String, String>& Headers() const { return headers_; }
    const String& MediaType() const { return mediaType_; }
    const String& MediaSubtype() const { return mediaSubtype_; }
    const String& Charset() const { return charset_; }

private:
    int ReadChunkedBody(String& buffer, Streng* sink);
    int ReadHeaders(String& buffer, int status, int flags);
    void ParseContentType();

    Socket socket_;
    String host_;
    HttpProgressCallback progress_ = nullptr;
    void* user_ = nullptr;
    int32_t progressPos_ = 0;
    int32_t progressTotal_ = 0;
    uint32_t inactivityMs_ = 60000;
    uint32_t startTick_ = 0;
    uint32_t lastDataTick_ = 0;
    int32_t socketError_ = 0;
    IP_Address bindAddress_;
    HashMap<String, String> headers_;
    String mediaType_;
    String mediaSubtype_;
    String charset_;
    int headerBytes_ = 0;
    int maxBodyBytes_ = kDefaultMaxBodyBytes;
};

// The one entry point for callers: builds a client, runs the request, destroys it. The URL is
// 8-bit, or UTF-16 with kHttpUtf16Url; response (may be null) receives the body; headerBlock
// holds extra header lines and, for a POST, the blank line and the body; address (may be null)
// replaces resolving the first host; bindAddress (null or 0.0.0.0: none) is bound before
// connecting.
int HttpCall(const String& url, String* response, int flags, HttpProgressCallback progress, void* user,
             const char* headerBlock, const IP_Address* address, const IP_Address* bindAddress);

// The header block and body of a "multipart/form-data" POST: name/value texts ending with a
// null name (a null value writes nothing).
void BuildMultipartForm(String& out, const char* const* pairs);
void BuildMultipartFormV(String& out, const char* name1, ...);
