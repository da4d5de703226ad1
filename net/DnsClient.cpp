// The library's own DNS client: A-record queries over UDP with a TCP fallback for truncated
// answers, and the parser of answer messages.
#include <atomic>
#include <cstring>

#include "core/Random.h"
#include "net/Resolver.h"
#include "net/detail/HostCache.h"
#include "platform/DynamicLibrary.h"
#include "platform/Win.h"

// The code is the index into the table, so the order of the texts is fixed by the result codes.
// ParseDnsResponse relies on this when it returns 14 to 18 and 25 to 29 as plain numbers. A code
// outside the table gives "Unknown".
const char* DNS_ErrorText(int code) {
    static const char* const kTexts[] = {
        "Success",
        "Unable to create socket",
        "Unable to connect to server",
        "Unable to send request",
        "No information available for the domain",
        "Unable to fetch response",
        "Unable to fetch response",
        "Unable to fetch response",
        "Invalid domain requested",
        "The DNS server returned an invalid Request ID",
        "The DNS server returned an invalid Response Code",
        "The DNS server returned an invalid Question Count",
        "The DNS server returned a different domain",
        "The DNS server returned an invalid response",
        "Format error in request",
        "The DNS server was unable to process the request due to an internal error",
        "Domain does not exist",
        "Function not implemented",
        "The DNS server has refused to provide information",
        "The DNS server did not respond with an adequate number of bytes",
        "No DNS server is set",
        "Timeout waiting for DNS server to respond",
        "The DNS server returned an invalid Answer Count",
        "DNS query aborted by the user",
        "A TXT record is not in legal format",
        "A name that should not exist, does exist",
        "An RRset that should not exist, does exist",
        "An RRset that should exist does not",
        "The server is not authoritative for the zone",
        "A name used in the Prerequisite or Update Section is not within the zone denoted by the Zone Section",
        "The DNS server refused a TCP connection",
        "An unknown error occurred",
        "The connection was reset by the remote host",
        "There is no Internet connection",
    };
    if (code < 0 || code >= int(sizeof kTexts / sizeof kTexts[0])) return "Unknown";
    return kTexts[code];
}

namespace {

constexpr int kMaxResponses = 200;
// Bounds the compression pointers followed in one name, so that pointers leading back to each
// other end in failure instead of an endless loop.
constexpr int kMaxPointers = 100;
constexpr int kMaxMessage = 16384;

// Network byte order: the bytes 01 02 give 258. There is no bounds check here; the caller must
// know that at + 1 lies within the message.
uint16_t Read16(const String& m, int at) {
    return uint16_t(uint8_t(m.Chars()[at]) << 8 | uint8_t(m.Chars()[at + 1]));
}
uint32_t Read32(const String& m, int at) { return uint32_t(Read16(m, at)) << 16 | Read16(m, at + 2); }

void Append16(String& m, int value) {
    m.AppendChar(char((value >> 8) & 0xFF));
    m.AppendChar(char(value & 0xFF));
}

// An id no off-path sender can guess: the system's random source, else the library's.
uint16_t NewQueryId() {
    using GenRandom = BOOLEAN(WINAPI*)(void* buffer, ULONG length);
    // Static, and declared before genRandom because that initialiser uses it. The library object
    // has to outlive the function pointer taken from it, and the lookup runs just once.
    static DynamicLibrary advapi;
    static GenRandom genRandom = [] {
        GenRandom f = nullptr;
        if (advapi.Load("advapi32.dll", DynamicLibrary::kFromSystemFolder)) advapi.GetProc("SystemFunction036", &f);
        return f;
    }();
    uint16_t id = 0;
    if (!genRandom || !genRandom(&id, sizeof id)) id = uint16_t(Random31() ^ ::GetTickCount());
    // Zero is replaced by 1, so a query never carries the id 0.
    return id == 0 ? 1 : id;
}

// The question of an answer must be the one asked: one entry with the name (any case) and type.
bool AsksSameQuestion(const String& message, const String& name, int type) {
    // The header takes 12 bytes, with the question count at offset 4.
    if (message.Length() < 12 || Read16(message, 4) != 1) return false;
    int position = 12;
    String asked;
    if (!ReadDnsName(message, position, &asked) || position + 4 > message.Length()) return false;
    String expected(name);
    // ReadDnsName joins labels without a final dot, so a dot at the end of the requested name has
    // to go before the comparison.
    expected.StripLastChar('.');
    return asked.IsEqualNoCase(expected.Chars()) && Read16(message, position) == type &&
           Read16(message, position + 2) == 1;
}

}  // namespace

// Walks the labels of a name and joins them with dots, following compression pointers. On success
// position stands just behind the name as stored at the starting place: after the zero byte, or
// after the first pointer, never at a pointer's target. With a null out the name is only skipped.
// On failure position and out may already have changed.
bool ReadDnsName(const String& message, int& position, String* out) {
    if (out) out->Clear();
    const int size = message.Length();
    const uint8_t* m = reinterpret_cast<const uint8_t*>(message.Chars());
    int at = position;
    int pointers = 0;
    bool jumped = false;
    for (;;) {
        if (at < 0 || at >= size) return false;
        const int length = m[at];
        if (length == 0) {
            if (!jumped) position = at + 1;
            return true;
        }
        // A pointer keeps its target in the low 6 bits of this byte and the whole next byte,
        // counted from the start of the message: C0 0C leads to offset 12, the first byte after
        // the header. Only the first jump sets position, since later ones are read elsewhere in
        // the message.
        if (length >= 64) {
            if (at + 1 >= size || ++pointers > kMaxPointers) return false;
            const int target = (length & 0x3F) << 8 | m[at + 1];
            if (!jumped) position = at + 2;
            jumped = true;
            at = target;
            continue;
        }
        if (at + 1 + length > size) return false;
        if (out) {
            if (!out->IsEmpty()) out->AppendChar('.');
            out->AppendBytes(m + at + 1, length);
        }
        at += 1 + length;
    }
}

bool BuildDnsQuery(uint16_t id, int type, const String& name, String& message) {
    message.Clear();
    Append16(message, id);
    message.AppendChar(0x01);  // RD
    message.AppendChar(0x00);
    Append16(message, 1);      // QDCOUNT
    Append16(message, 0);
    Append16(message, 0);
    Append16(message, 0);
    String labels(name);
    labels.StripLastChar('.');
    int start = 0;
    // The loop also runs when start equals the length, so an empty last label is seen and refused:
    // "ab." would come round again with start 3 and length 0. An empty name fails the same way.
    while (start <= labels.Length()) {
        int end = labels.Find('.', start);
        if (end < 0) end = labels.Length();
        const int length = end - start;
        if (length < 1 || length > 63) return false;
        message.AppendChar(char(length));
        message.AppendBytes(labels.Chars() + start, length);
        start = end + 1;
    }
    message.AppendChar(0);
    Append16(message, type);
    Append16(message, 1);  // IN
    return true;
}

// Checks the header, skips the questions and appends the records of known kinds to responses,
// which is not cleared first. Records read before a malformed one stay there although an error is
// returned. Callers that need the id, the sender or the question verified must do it beforehand,
// as Query does.
int ParseDnsResponse(const String& message, int type, Vector<DNS_Response>& responses) {
    const int size = message.Length();
    if (size < 12) return kDnsInvalidResponse;
    // The low four bits of the flags are the response code. Codes 1 to 5 map to texts 14 to 18 and
    // codes 6 to 10 to texts 25 to 29, because the table holds other texts in between.
    switch (Read16(message, 2) & 0x0F) {
        case 0: break;
        case 1: return 14;
        case 2: return 15;
        case 3: return 16;
        case 4: return 17;
        case 5: return 18;
        case 6: return 25;
        case 7: return 26;
        case 8: return 27;
        case 9: return 28;
        case 10: return 29;
        default: return kDnsInvalidResponseCode;
    }
    const int questions = Read16(message, 4);
    const int answers = Read16(message, 6);
    if (questions > 1000) return kDnsInvalidQuestionCount;
    int position = 12;
    for (int i = 0; i < questions; ++i) {
        // The name is followed by two bytes of type and two of class.
        if (!ReadDnsName(message, position, nullptr) || position + 4 > size) return kDnsInvalidResponse;
        position += 4;
    }
    if (answers == 0) return kDnsNoInformation;
    if (answers > 1000) return kDnsInvalidAnswerCount;

    for (int i = 0; i < answers && responses.Count() < kMaxResponses; ++i) {
        // Ten fixed bytes follow the owner name: type 2, class 2, time to live 4, data length 2.
        if (!ReadDnsName(message, position, nullptr) || position + 10 > size) return kDnsInvalidResponse;
        const int recordType = Read16(message, position);
        const int32_t ttl = int32_t(Read32(message, position + 4));
        const int length = Read16(message, position + 8);
        position += 10;
        if (length == 0 || position + length > size) return kDnsInvalidResponse;
        const int end = position + length;
        DNS_Response r;
        r.type = recordType;
        r.ttl = ttl;
        // Names are read with a cursor of their own, because they may be compressed and end at any
        // place. The next record starts at end, as given by the data length, whatever p has
        // reached.
        int p = position;
        bool keep = true;
        switch (recordType) {
            case 1:
                if (length != 4) return kDnsInvalidResponse;
                r.address.Set(uint8_t(message.Chars()[p]), uint8_t(message.Chars()[p + 1]),
                              uint8_t(message.Chars()[p + 2]), uint8_t(message.Chars()[p + 3]));
                break;
            // SOA data: two names, then five 32-bit numbers, which are the 20 bytes checked here.
            case 6:
                if (!ReadDnsName(message, p, &r.data) || !ReadDnsName(message, p, &r.secondName) || p + 20 > end)
                    return kDnsInvalidResponse;
                r.serial = Read32(message, p);
                r.refresh = Read32(message, p + 4);
                r.retry = Read32(message, p + 8);
                r.expire = Read32(message, p + 12);
                r.minimum = Read32(message, p + 16);
                break;
            case 15:
                // Two bytes of preference and at least one byte of name.
                if (length < 3) return kDnsInvalidResponse;
                r.preference = Read16(message, p);
                p += 2;
                if (!ReadDnsName(message, p, &r.data) || p > end) return kDnsInvalidResponse;
                break;
            case 2:
            case 5:
            case 12:
                if (!ReadDnsName(message, p, &r.data) || p > end) return kDnsInvalidResponse;
                break;
            // Text data is a run of strings, each with a length byte in front. They are joined by
            // a space: 2 "ab" 1 "c" gives "ab c". A string reaching past the record's end is
            // refused before it is copied.
            case 16:
            case 99:
                while (p < end) {
                    const int n = uint8_t(message.Chars()[p]);
                    if (p + 1 + n > end) return kDnsBadText;
                    if (!r.data.IsEmpty()) r.data.AppendChar(' ');
                    r.data.AppendBytes(message.Chars() + p + 1, n);
                    p += 1 + n;
                }
                if (p != end) return kDnsBadText;
                break;
            // Other kinds, such as type 28 (AAAA), are stepped over without an error and do not
            // count towards kMaxResponses.
            default:
                keep = false;
                break;
        }
        if (keep) *responses.AppendNew() = r;
        position = end;
    }
    return responses.Count() > 0 ? kDnsSuccess : kDnsNoInformation;
}

// ---- the resolver ----

DNS_Resolver::DNS_Resolver(const IP_Address* bindAddress) : socket_(Socket::kDatagram) {
    if (bindAddress) bindAddress_ = *bindAddress;
    socket_.SetRemotePort(DnsUseSystemServers ? 53 : DnsDefaultPort);
    if (DnsUseSystemServers) {
        DiscoverNameServers(servers_, false);
    } else {
        ParseServerList(DnsConfiguredServers, servers_);
    }
}

// Any configured server qualifies, not just the one asked last, since a slow answer to an earlier
// send may arrive after the query has moved on to another server.
bool DNS_Resolver::IsServer(const IP_Address& address, int port) const {
    if (port != socket_.RemotePort()) return false;
    for (int i = 0; i < servers_.Count(); ++i)
        if (*servers_.At(i) == address) return true;
    return false;
}

// Sends the question over UDP, repeats it at growing intervals and waits for a matching answer.
// Datagrams that do not match are dropped and the wait goes on. startTick comes from the caller,
// so that the time limit spans all attempts of QueryWithRetries and does not restart with each
// one.
int DNS_Resolver::Query(int type, const String& name, Vector<DNS_Response>& responses, uint32_t startTick) {
    if (name.Length() < 4 || name.Length() > 255) return kDnsInvalidDomain;
    if (servers_.Count() == 0) return kDnsNoServer;
    // The socket is kept between calls and is created only when none is open.
    if (!socket_.HasHandle()) {
        if (!socket_.Create()) return kDnsNoSocket;
        if (!bindAddress_.IsNone()) socket_.Bind(bindAddress_);
    }
    const uint16_t id = NewQueryId();
    String message;
    if (!BuildDnsQuery(id, type, name, message)) return kDnsInvalidDomain;

    // A short receive timeout brings the loop round to the resend, time limit and abort checks
    // while nothing arrives.
    socket_.SetTimeoutMs(333);
    uint32_t nextSend = ::GetTickCount();
    uint32_t interval = 1000;
    String answer;
    for (;;) {
        const uint32_t now = ::GetTickCount();
        // The signed difference stays right when the tick counter wraps. Sends fall at about 0,
        // 1000, 3000 and 6000 ms, as the interval grows by a second each time.
        if (int32_t(now - nextSend) >= 0) {
            const int count = servers_.Count();
            // Sends rotate through the servers: with three of them, a counter going from 4 to 5
            // picks index 2. One server that is down therefore does not block the query.
            const int index = count == 1 ? 0 : int((++serverCounter_) % uint32_t(count));
            socket_.SetRemoteAddress(*servers_.At(index));
            if (!socket_.SendString(message)) return kDnsSendFailed;
            nextSend = now + interval;
            interval += 1000;
            ::Sleep(10);
        }
        answer.Clear();
        const int received = socket_.ReceiveString(&answer, kMaxMessage, 0);
        const uint8_t* a = reinterpret_cast<const uint8_t*>(answer.Chars());
        // Only an answer from a server asked, with our id and our question, is taken.
        if (received >= 12 && (a[2] & 0x80) && Read16(answer, 0) == id &&
            IsServer(socket_.SenderAddress(), socket_.SenderPort()) && AsksSameQuestion(answer, name, type)) {
            // 0x0200 is the truncation flag. A truncated answer is not parsed; the same query
            // bytes go over TCP to the server that sent it.
            if (!(Read16(answer, 2) & 0x0200)) return ParseDnsResponse(answer, type, responses);
            return QueryOverTcp(socket_.SenderAddress(), message, type, responses);
        }
        const uint32_t elapsed = ::GetTickCount() - startTick;
        if (elapsed >= timeoutMs_) return kDnsTimeout;
        if (abort_ && abort_(elapsed, timeoutMs_, abortUser_)) return kDnsAborted;
        ::Sleep(10);
    }
}

// Over TCP each message is preceded by its length in two bytes, so a query of 29 bytes is sent as
// 00 1D and then the message. The answer's prefix tells how many bytes to wait for.
int DNS_Resolver::QueryOverTcp(const IP_Address& server, const String& message, int type,
                               Vector<DNS_Response>& responses) {
    Socket tcp;
    tcp.SetRemotePort(socket_.RemotePort());
    tcp.SetRemoteAddress(server);
    tcp.SetFlags(Socket::kNoDefaultProxy);
    tcp.SetTimeoutMs(timeoutMs_);
    if (!tcp.Create()) return kDnsNoSocket;
    if (!bindAddress_.IsNone()) tcp.Bind(bindAddress_);
    // Last chance to abort: the calls below make no further use of the callback.
    if (abort_ && abort_(0, timeoutMs_, abortUser_)) return kDnsAborted;
    // 10061 is the Winsock code for a refused connection. It gets its own result because
    // QueryWithRetries tries again after it.
    if (!tcp.Connect()) return tcp.LastError() == 10061 ? kDnsTcpRefused : kDnsNoConnect;
    String framed;
    Append16(framed, message.Length());
    framed.Append(message);
    if (!tcp.SendString(framed)) return kDnsSendFailed;
    uint8_t prefix[2];
    if (!tcp.Read(prefix, 2)) return kDnsNoLength;
    const int length = prefix[0] << 8 | prefix[1];
    // Fewer than 12 bytes cannot hold a DNS header.
    if (length <= 11) return kDnsTooFewBytes;
    String answer;
    if (tcp.ReceiveString(&answer, length, Socket::kWaitAll) < length) return kDnsShortAnswer;
    return ParseDnsResponse(answer, type, responses);
}

// Repeats Query after a server failure or a refused TCP connection; other results go straight
// back. The third server failure is final, while refused connections are limited only by the time
// left.
int DNS_Resolver::QueryWithRetries(int type, const String& name, Vector<DNS_Response>& responses) {
    const uint32_t start = ::GetTickCount();
    int serverFailures = 0;
    for (;;) {
        const int code = Query(type, name, responses, start);
        if (code != kDnsServerFailure && code != kDnsTcpRefused) return code;
        if (code == kDnsServerFailure && ++serverFailures >= 3) return code;
        // Closing makes the next Query open and bind a new socket, away from late answers to the
        // previous id.
        socket_.Close();
        // Gives up when the pause would overrun the limit: with 5000 ms allowed, 4850 already
        // spent plus 200 is too much.
        if (::GetTickCount() - start + 200 > timeoutMs_) return code;
        ::Sleep(200);
    }
}
