/*
 * Carries a request from URL text to a status code. Request loops over redirects; for each URL it
 * calls Connect and then SendRequest, which goes on into ReadResponse. One int carries both HTTP
 * statuses and the client's own codes, and between the internal steps 200 means "go on". A single
 * receive buffer passes from the status line to the headers to the body, so bytes that arrive
 * early are kept for the next stage. Waiting, cancelling and size limits for reads all meet in
 * ReceiveUntil.
 */
#include "net/HttpClient.h"

#include <cstring>

#include "core/CharClass.h"
#include "core/List.h"
#include "core/Number.h"
#include "core/UrlCodec.h"
#include "net/Resolver.h"
#include "platform/Win.h"

namespace {

// The phases share this scale: resolving at 0, connecting at 200, querying at 500, status from
// 750, headers from 1000, and the body from 1250 over a span of 8750.
constexpr int kProgressTotal = 10000;
constexpr int kReadChunk = 16384;
constexpr uint32_t kProgressEveryMs = 200;

// 0..65535 from a non-empty run of digits, else -1.
int PortNumber(const char* p, int n) {
    if (n <= 0) return -1;
    int value = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return -1;
        value = value * 10 + (p[i] - '0');
        // Checking after each digit keeps value from overflowing on long runs: "70000" reaches
        // 7000, then 70000, and is refused.
        if (value > 65535) return -1;
    }
    return value;
}

// "name:" before any '/', '?' or '#': an absolute location.
bool HasScheme(const String& location) {
    const char* p = location.Chars();
    if (!IsAsciiAlpha(p[0])) return false;
    int i = 1;
    while (IsAsciiAlnum(p[i]) || p[i] == '+' || p[i] == '-' || p[i] == '.') ++i;
    return p[i] == ':';
}

bool IsSuccess(int status) { return status >= 200 && status <= 299; }

}  // namespace

HttpClient::HttpClient() {
    socket_.SetRemotePort(80);
    socket_.SetTimeoutMs(30000);
}

// A derived part is already destroyed here, so Close reaches this class's empty hooks, not a
// derived client's overrides.
HttpClient::~HttpClient() { Close(); }

// Received bytes must be added behind those already in buffer: ReceiveUntil measures its progress
// by the buffer's total length.
int HttpClient::Receive(String& buffer, int max) {
    return socket_.Receive(&buffer, max, Socket::kIntoString | Socket::kKeepString);
}

bool HttpClient::Send(const String& bytes) { return socket_.SendString(bytes); }

void HttpClient::Close() {
    OnBeforeClose();
    socket_.Close();
    OnAfterClose();
}

// True asks the caller to stop. Without a callback nothing is recorded and nothing can cancel. The
// total argument is not used; the callback gets the fixed scale.
bool HttpClient::Progress(int position, int total, const char* text) {
    if (!progress_) return false;
    if (position < 0) position = 0;
    if (position > kProgressTotal) position = kProgressTotal;
    progressPos_ = position;
    progressTotal_ = kProgressTotal;
    return progress_(position, kProgressTotal, text, user_);
}

void HttpClient::ResetResponse() {
    headers_.RemoveAll();
    mediaType_.Clear();
    mediaSubtype_.Clear();
    charset_.Clear();
}

// The name is stored as given, while FindHeader looks up the lower-cased form, so names are to be
// passed in lower case, as ParseHeaderLine does.
bool HttpClient::AddHeader(const String& name, const String& value) {
    if (name.IsEmpty()) return false;
    headers_.EnsureBuckets(20);
    headers_.Set(name, value);
    return true;
}

bool HttpClient::ParseHeaderLine(const String& line) {
    const int colon = line.Find(':');
    if (colon < 0) return false;
    String name = line.Mid(0, colon);
    name.MakeLower();
    String value = line.Mid(colon + 1, INT_MAX);
    value.Trim();
    return AddHeader(name, value);
}

String* HttpClient::FindHeader(const char* name) {
    String key(name);
    key.MakeLower();
    return headers_.Lookup(key);
}

// Reads the leading digits and ignores what follows them, so "120 x" gives 120; a sign gives
// INT_MIN. ReadResponse takes a negative result as "no length given".
int HttpClient::HeaderInt(const char* name) {
    const String* value = FindHeader(name);
    if (!value) return INT_MIN;
    const char* p = value->Chars();
    if (*p < '0' || *p > '9') return INT_MIN;
    int64_t number = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        number = number * 10 + (*p - '0');
        if (number > INT_MAX) return INT_MIN;
    }
    return int(number);
}

// ---- the redirect loop ----

int HttpClient::RequestToString(const String& url, String* out, int flags, const char* headerBlock,
                                const IP_Address* address) {
    Streng sink;
    const int status = Request(url, out ? &sink : nullptr, flags, headerBlock, address);
    if (out) {
        // Request rewinds the sink before each attempt, so a short last body can leave the tail of
        // a longer earlier one behind it; that tail is cut before the text is handed over.
        sink.Truncate();
        out->MoveFrom(sink.Data());
    }
    return status;
}

int HttpClient::Request(const String& urlIn, Streng* sink, int flags, const char* headerBlock,
                        const IP_Address* address) {
    if (sink) sink->Seek(0);
    ResetResponse();
    // Only the proxy bit follows this call's flags; the socket's other flags stay as they were.
    socket_.SetFlags((socket_.Flags() & ~Socket::kNoDefaultProxy) |
                     ((flags & kHttpNoDefaultProxy) ? uint32_t(Socket::kNoDefaultProxy) : 0u));
    socket_.SetLastError(0);

    String url(urlIn);
    if (flags & kHttpUtf16Url) UrlEncodeUtf16(urlIn, url);

    int status = kHttpNoPath;
    int redirects = 0;
    String current;
    // Each pass handles one URL. The loop is left by break, never by return, so the Close at the
    // end runs for every outcome.
    for (;;) {
        url.TrimLeft();
        if (url.StartsWithNoCase("http:")) {
            url.RemoveFirst(5);
            // An earlier pass may have set another port; Connect replaces 80 again when the host
            // part names one.
            socket_.SetRemotePort(80);
        } else if (url.StartsWithNoCase("https:")) {
            status = kHttpNotConnected;
            break;
        }
        url.StripLeading("/");
        const int stop = url.FindFirstOf(" \r\n\t");
        if (stop >= 0) url.SetLength(stop);
        if (url.IsEmpty()) {
            status = kHttpNoPath;
            break;
        }
        current = url;
        const int slash = url.Find('/');
        String hostPart = slash < 0 ? url : url.Mid(0, slash);
        String path("/");
        // "host/a/b" gives the host part "host" and the path "/a/b"; without a slash the path is
        // "/".
        if (slash >= 0) path.Append(url.Mid(slash + 1, INT_MAX));

        bool retried = false;
        for (;;) {
            status = Connect(hostPart, address, flags);
            if (status != 200) break;
            if (sink) sink->Seek(0);
            status = SendRequest(path, sink, flags, headerBlock);
            // Only status 500 gets a second attempt, and only one per URL. Connect opens a new
            // connection and the sink is rewound, so the second answer replaces the first.
            if (status != 500 || retried) break;
            retried = true;
        }
        if (status == kHttpReset && socket_.LastError() == 10060) status = kHttpInactive;

        bool follow = false;
        if (status == 301 || status == 308) {
            follow = !(flags & kHttpNoFollow301);
        } else if (status == 302 || status == 307) {
            follow = !(flags & kHttpNoFollow302);
        } else if (status == 303) {
            // flags is the copy used by later passes, so after a 303 the request line built by
            // SendRequest says GET, or HEAD with kHttpHead, instead of POST. The other redirects
            // keep the method.
            flags &= ~kHttpPost;
            follow = !(flags & kHttpNoFollow302);
        }
        if (!follow) break;
        String* location = FindHeader("location");
        // A redirect without a location is handed back with its own 3xx status.
        if (!location) break;

        String next;
        if (location->StartsWith("//") || HasScheme(*location)) {
            next = *location;  // the leading slashes go with the next pass
        } else if (location->StartsWithChar('/')) {
            next = hostPart;
            next.Append(*location);
        } else {
            // Relative to the current folder.
            next = current;
            next.StripLastChar('/');
            const int last = next.FindLast('/');
            if (last >= 0) next.SetLength(last);
            next.AppendChar('/');
            next.Append(*location);
        }
        // A '%' is taken as a sign that the location is already encoded, so only its spaces are
        // changed. They have to be, since the next pass cuts the URL at the first space.
        if (next.ContainsChar('%')) {
            next.SearchReplaceStr(" ", "%20");
        } else {
            PercentEncodeNonPrintable(next);
        }
        url = next;
        // The caller's address belongs to the first host only; later hosts are resolved by name.
        address = nullptr;
        // The tenth redirect is not followed: the loop ends with its 3xx status, so at most nine
        // are.
        if (++redirects >= 10) break;
    }

    if ((flags & kHttpFinalUrl) && status == 200 && sink && redirects > 0) {
        sink->Seek(0);
        sink->WriteCStr("http://");  // the client only ever speaks plain HTTP, whatever the port
        sink->WriteString(current);
    }
    Close();
    return status;
}

// Leaves a connected socket and the bare host name in host_, which SendRequest needs for its Host
// line. 200 means connected; any other result makes Request skip the sending.
int HttpClient::Connect(const String& hostAndPort, const IP_Address* address, int flags) {
    socketError_ = 0;
    if (Progress(0, kProgressTotal, "Resolving...")) return kHttpCancelled;
    Close();
    String host(hostAndPort);
    const int colon = host.FindLast(':');
    if (colon > 0) {
        const int port = PortNumber(host.Chars() + colon + 1, host.Length() - colon - 1);
        // "example.com:8080" sets port 8080 and cuts the host to "example.com". If the text after
        // the colon is no valid port, the host stays whole and goes to the resolver that way.
        if (port >= 0) {
            socket_.SetRemotePort(port);
            host.SetLength(colon);
        }
    }
    IP_Address ip;
    if (address) {
        ip = *address;
    } else if (ResolveHost(host.Chars(), &ip, 0, &bindAddress_) != 0) {
        return kHttpNoHost;
    }
    if (Progress(200, kProgressTotal, "Connecting...")) return kHttpCancelled;
    if (!socket_.Create()) return kHttpNoSocket;
    if (!bindAddress_.IsNone()) socket_.Bind(bindAddress_);
    if (!socket_.ConnectTo(ip)) {
        // Saved here because Request closes the socket before its caller can ask; SocketError
        // still answers afterwards.
        socketError_ = socket_.LastError();
        return kHttpNotConnected;
    }
    host_ = host;
    // A derived client can do its own work on the open connection here and stop the request by
    // returning anything but 200.
    return OnConnected(flags);
}

int HttpClient::SendRequest(const String& pathIn, Streng* sink, int flags, const char* headerBlock) {
    const uint32_t both = Socket::kReadable | Socket::kWritable;
    if ((socket_.State() & both) != both) {
        socketError_ = 10057;
        return kHttpNotConnected;
    }
    String path(pathIn);
    path.Trim();
    if (path.IsEmpty()) return kHttpNoPath;
    if (Progress(500, kProgressTotal, "Querying...")) return kHttpCancelled;

    String block(headerBlock ? headerBlock : "");
    String request;
    if (flags & kHttpRequestLineInBlock) {
        // The block's first line becomes the request line and is taken out of the block, so it is
        // not sent twice. The path is then unused, though it still must not be empty.
        request = block.PopLineWithBreak();
    } else {
        request.AssignCStr((flags & kHttpPost) ? "POST" : (flags & kHttpHead) ? "HEAD" : "GET");
        request.AppendChar(' ');
        request.Append(path);
        request.AppendBytes(" HTTP/1.1\r\n", INT_MAX);
    }
    request.AppendBytes("Host: ", INT_MAX);
    request.Append(host_);
    request.AppendBytes("\r\n", 2);
    // A block with its own User-Agent gets neither default line, so Accept-Encoding is then left
    // to the block too.
    if (block.FindText("User-Agent:", 0, kSearchNoCase) < 0)
        request.AppendBytes("User-Agent: Kestrion 18.1\r\nAccept-Encoding: identity\r\n", INT_MAX);
    request.Append(block);
    // With header lines alone, each ending in a line break, this forms the blank line that closes
    // the header.
    request.AppendBytes("\r\n", 2);
    if (!Send(request)) return kHttpSendFailed;
    return ReadResponse(sink, flags);
}

// ---- reading the response ----

int HttpClient::ReceiveStatusLine(String& buffer) {
    // Both clocks start here, before the first byte. The later ReceiveUntil calls of the same
    // response go on using them, so this must run first.
    startTick_ = lastDataTick_ = ::GetTickCount();
    if (Progress(750, kProgressTotal, "Receiving status...")) return kHttpCancelled;
    return ReceiveUntil(buffer, 750, 250, 2, kMaxHeaderBytes, 1);
}

int HttpClient::ReceiveUntil(String& buffer, int base, int span, int minSize, int maxSize, int readFlags) {
    // Set one interval back so that the first pass reports and checks for inactivity at once.
    uint32_t lastReport = ::GetTickCount() - kProgressEveryMs;
    for (;;) {
        if (buffer.Length() >= minSize && (!(readFlags & 1) || buffer.FindText("\r\n") >= 0)) return 200;
        const uint32_t now = ::GetTickCount();
        if (now - lastReport >= kProgressEveryMs) {
            lastReport = now;
            if (now - lastDataTick_ >= inactivityMs_) return kHttpInactive;
            double fraction;
            // With an exact size the position follows the bytes: 500 of 1000 with base 1250 and
            // span 8750 gives 5625. Otherwise it follows the time since startTick_, measured
            // against the inactivity limit.
            if (minSize == maxSize && maxSize != kUnbounded) {
                fraction = minSize > 0 ? double(buffer.Length()) / minSize : 1.0;
            } else {
                fraction = inactivityMs_ ? double(now - startTick_) / inactivityMs_ : 1.0;
            }
            if (fraction > 1) fraction = 1;
            if (Progress(base + int(span * fraction), kProgressTotal, nullptr)) return kHttpCancelled;
        }
        const int64_t room = int64_t(maxSize) - buffer.Length();
        const int ask = room < kReadChunk ? int(room) : kReadChunk;
        // A full buffer also answers 200, even without the wanted line break, so callers must look
        // for the break or compare the length themselves.
        if (ask <= 0) return 200;
        if (Receive(buffer, ask) > 0) {
            lastDataTick_ = ::GetTickCount();
            continue;
        }
        const int error = socket_.LastError();
        // These two errors count as "nothing yet": the loop sleeps briefly and tries again until
        // inactivityMs_ has passed since the last data.
        if (error == 0 || error == 10060) {
            if (!socket_.HasHandle()) return kHttpReceiveFailed;
            if (::GetTickCount() - lastDataTick_ >= inactivityMs_) return kHttpInactive;
            ::Sleep(20);
        } else if (error == 10054) {
            // A body without a declared length ends when the peer closes, so read flag 2 makes
            // that a success; elsewhere the data is incomplete.
            return (readFlags & 2) ? 200 : kHttpReset;
        } else {
            return kHttpReceiveFailed;
        }
    }
}

int HttpClient::ReadHeaders(String& buffer, int status, int flags) {
    headers_.SetBucketCount(20);  // each response brings its own headers
    for (;;) {
        // The limit shrinks by what has been consumed, so the status line and all headers together
        // stay within kMaxHeaderBytes.
        const int got = ReceiveUntil(buffer, 1000, 250, 2, kMaxHeaderBytes - headerBytes_, 1);
        // For a HEAD request the status is already the answer, so a failed header read does not
        // replace it.
        if (got != 200) return (flags & kHttpHead) ? status : got;
        if (buffer.FindText("\r\n") < 0) return kHttpBadStatusLine;  // beyond the size limit
        const int before = buffer.Length();
        String line = buffer.PopLine();
        headerBytes_ += before - buffer.Length();
        // The blank line ends the headers; whatever is left in buffer is the start of the body.
        if (line.IsEmpty()) return 200;
        ParseHeaderLine(line);
    }
}

int HttpClient::ReadResponse(Streng* sink, int flags) {
    String buffer;
    headerBytes_ = 0;
    int got = ReceiveStatusLine(buffer);
    if (got != 200) return got;
    if (buffer.FindText("\r\n") < 0) return kHttpBadStatusLine;
    const int before = buffer.Length();
    String line = buffer.PopLine();
    headerBytes_ = before - buffer.Length();
    const int space = line.Find(' ');
    if (space < 0) return kHttpBadStatusLine;
    // "HTTP/1.1 404 Not Found" is cut to "404 Not Found" before the number is read.
    line.RemoveFirst(space + 1);
    const int status = line.FirstIntFrom(0);

    if (Progress(1000, kProgressTotal, "Receiving headers...")) return kHttpCancelled;
    got = ReadHeaders(buffer, status, flags);
    if (got != 200) return got;
    if ((flags & kHttpHead) || status == 204) return status;
    if (Progress(1250, kProgressTotal, "Downloading...")) return kHttpCancelled;

    const String* encoding = FindHeader("transfer-encoding");
    // Checked before the content length, so chunked framing wins when both headers are present.
    if (encoding && encoding->StartsWithNoCase("chunked")) {
        got = ReadChunkedBody(buffer, sink);
        if (got != 200) return got;
    } else {
        const int length = HeaderInt("content-length");
        if (length < 0) {
            // One byte more than allowed is requested, which tells a body exactly at the limit
            // from one beyond it.
            got = ReceiveUntil(buffer, 1250, 8750, kUnbounded, maxBodyBytes_ + 1, 2);
            if (got == 200 && buffer.Length() > maxBodyBytes_) got = kHttpReceiveFailed;
            if (sink) sink->WriteString(buffer);
            // The part received is already in the sink. A read error replaces only a 2xx status;
            // for others the server's status says more.
            if (got != 200 && IsSuccess(status)) return got;
        } else if (length > 0) {
            if (length > maxBodyBytes_) return kHttpReceiveFailed;
            got = ReceiveUntil(buffer, 1250, 8750, length, length, 0);
            if (got != 200) return got;
            // Never more than the declared length.
            if (sink) sink->Write(buffer.Chars(), buffer.Length() < length ? buffer.Length() : length);
        }
    }
    ParseContentType();
    return status;
}

// Alternates between two states: with outstanding at 0 a size line is due, otherwise that many
// bytes of chunk data. For "5\r\nhello\r\n0\r\n" it reads size 5, writes "hello", drops the line
// break, then reads 0 and ends.
int HttpClient::ReadChunkedBody(String& buffer, Streng* sink) {
    int64_t outstanding = 0;
    int64_t total = 0;
    bool previousComplete = false;
    for (;;) {
        // Leaves room beyond the current chunk for its closing line break and the next size line.
        const int64_t limit = int64_t(kMaxHeaderBytes) + (outstanding < kReadChunk ? kReadChunk : outstanding);
        const int got = ReceiveUntil(buffer, 1250, 8750, 2, limit > INT_MAX ? INT_MAX : int(limit), 1);
        if (got != 200) return got;
        if (outstanding == 0) {
            if (previousComplete && buffer.StartsWith("\r\n")) {
                buffer.RemoveFirst(2);
                previousComplete = false;
                // The next size line may not have arrived yet; going round again waits for it.
                if (buffer.FindText("\r\n") < 0) continue;
            }
            const int lineEnd = buffer.FindText("\r\n");
            if (lineEnd < 0) return kHttpReceiveFailed;  // a size line beyond the limit
            int64_t size = 0;
            int digits = 0;
            // Stopping once size passes INT_MAX keeps the 64-bit value from overflowing. The first
            // non-hex character ends the number, so "1a;x=1" gives 26.
            for (const char* p = buffer.Chars(); IsHexDigit(*p) && size <= INT_MAX; ++p, ++digits)
                size = size * 16 + HexDigitValue(*p);
            if (size == 0 || digits == 0) return 200;
            // A size that does not fit, or a body beyond the limit, is not read.
            if (size > INT_MAX || total + size > maxBodyBytes_) return kHttpReceiveFailed;
            buffer.RemoveFirst(lineEnd + 2);
            outstanding = size;
            total += size;
            continue;
        }
        // The buffer may hold less than the chunk or run past it; only bytes of this chunk are
        // taken.
        const int take = buffer.Length() < outstanding ? buffer.Length() : int(outstanding);
        if (sink) sink->Write(buffer.Chars(), take);
        buffer.RemoveFirst(take);
        outstanding -= take;
        if (outstanding == 0) previousComplete = true;
    }
}

// For "Text/HTML; charset=\"UTF-8\"" the fields become "text", "html" and "utf-8". Without the
// header all three stay empty.
void HttpClient::ParseContentType() {
    mediaType_.Clear();
    mediaSubtype_.Clear();
    charset_.Clear();
    const String* value = FindHeader("content-type");
    if (!value) return;
    List<String> items;
    value->Split(items, ";", String::kSplitKeepEmpty);
    auto* node = items.Head();
    if (!node) return;
    String type, subtype;
    if (!node->value.SplitAt("/", type, subtype)) type = node->value;
    type.TrimRight();
    subtype.TrimLeft();
    type.MakeLower();
    subtype.MakeLower();
    mediaType_ = type;
    mediaSubtype_ = subtype;
    for (node = node->next; node; node = node->next) {
        String name, parameter;
        if (!node->value.SplitAt("=", name, parameter)) continue;
        name.Trim();
        parameter.Trim();
        parameter.StripEnclosing('"');
        if (name.IsEqualNoCase("charset")) {
            parameter.MakeLower();
            charset_ = parameter;
        }
    }
}

int HttpCall(const String& url, String* response, int flags, HttpProgressCallback progress, void* user,
             const char* headerBlock, const IP_Address* address, const IP_Address* bindAddress) {
    // The client lives for this call only, so the caller gets the response text and the result
    // code, but not the headers or the socket error.
    HttpClient client;
    client.SetProgress(progress, user);
    if (bindAddress) client.SetBindAddress(*bindAddress);
    return client.RequestToString(url, response, flags, headerBlock, address);
}
