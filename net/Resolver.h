// Host-name resolution: "localhost" and dotted addresses answered at once, international names
// converted to ASCII, then the system's resolver or the library's own DNS client, with a
// process-wide positive cache (2500 names, one hour) and a negative cache of names that have
// no address record (60 minutes).
#pragma once
#include <cstdint>

#include "core/MemoryReleaser.h"
#include "core/PtrVector.h"
#include "core/ScalarVector.h"
#include "core/String.h"
#include "net/IP_Address.h"
#include "net/Socket.h"

class DateTime;

// Build-time configuration.
constexpr bool DnsUseSystemServers = true;
constexpr int DnsDefaultPort = 53;
constexpr const char* DnsConfiguredServers = "";
constexpr uint32_t DnsTimeoutMs = 30000;

// DNS_Error codes.
enum : int {
    kDnsSuccess = 0,
    kDnsNoSocket = 1,
    kDnsNoConnect = 2,
    kDnsSendFailed = 3,
    kDnsNoInformation = 4,
    kDnsNoLength = 5,
    kDnsShortAnswer = 6,
    kDnsInvalidDomain = 8,
    kDnsInvalidResponseCode = 10,
    kDnsInvalidQuestionCount = 11,
    kDnsInvalidResponse = 13,
    kDnsServerFailure = 15,
    kDnsNoSuchDomain = 16,
    kDnsTooFewBytes = 19,
    kDnsNoServer = 20,
    kDnsTimeout = 21,
    kDnsInvalidAnswerCount = 22,
    kDnsAborted = 23,
    kDnsBadText = 24,
    kDnsTcpRefused = 30,
    kDnsUnknown = 31,
};
const char* DNS_ErrorText(int code);

// ResolveHost flags.
enum : int {
    kResolveNoCache = 0x1,  // do not answer from the cache
    kResolveNoStore = 0x2,  // do not store the result
};

// A DNS_Error code; the address in out. bindAddress (may be null) is the local address for the
// library's own DNS client.
int ResolveHost(const char* name, IP_Address* out, int flags, const IP_Address* bindAddress);
// gethostbyname with the negative cache; the reason in the Windows Sockets last error.
bool SystemResolveHost(const char* name, IP_Address* out);

// The positive cache: keys of 1..98 bytes, lower-cased; entries are fresh for an hour.
bool DnsCacheLookup(const char* name, IP_Address* out, bool allowStale);
void DnsCachePut(const char* name, const IP_Address& address);  // 0.0.0.0 is not stored
int DnsCacheCount();
// The clear operations answer whether the cache held entries; they give up at once when the
// cache's lock is busy.
bool DnsCacheClear();
bool DnsReverseCacheClear();
bool DnsMailCacheClear();
bool DnsTextCacheClear();
bool DnsNegativeCacheClear();

// Test seams: the tick count of the caches and the discovery, and the local clock of the
// negative cache. Null restores the system's.
void SetDnsTickSource(uint32_t (*tick)());
void SetDnsClock(void (*now)(DateTime&));

// Name servers from the registry, kept for an hour unless force; true when one was found.
bool DiscoverNameServers(Vector<IP_Address>& servers, bool force);
// ';'-separated groups of ','-separated dotted addresses; true when one was added.
bool ParseServerList(const char* text, Vector<IP_Address>& servers);
// DHCP options (tag, length, data; tag 0 stands alone): the addresses of option 6 as dotted
// texts, each followed by a space, appended to out.
void AppendDhcpNameServers(const uint8_t* options, int length, String& out);

struct DNS_Response {
    int32_t type = 0;
    int32_t preference = 0;  // MX
    String data;             // a name, or the text of TXT records
    IP_Address address;
    int32_t ttl = 0;
    String secondName;       // the SOA mailbox
    uint32_t serial = 0, refresh = 0, retry = 0, expire = 0, minimum = 0;
};

// Answers of a DNS message: 0 when at least one was collected (200 at most), else a code.
int ParseDnsResponse(const String& message, int type, Vector<DNS_Response>& responses);
// A possibly compressed name at position; position moves past it. False when the name runs
// outside the message or follows more than 100 pointers.
bool ReadDnsName(const String& message, int& position, String* out);
// The query message for one name; false (code 8) for a label of 0 or more than 63 bytes.
bool BuildDnsQuery(uint16_t id, int type, const String& name, String& message);

// Abort callback of the DNS client: true stops the query.
using DnsAbortCallback = bool (*)(uint32_t elapsedMs, uint32_t timeoutMs, void* user);

class DNS_Resolver {
public:
    explicit DNS_Resolver(const IP_Address* bindAddress);

    // The system's resolver or the own client, as the mode and the configuration say.
    int Resolve(const char* name, IP_Address* out, int flags);
    int Query(int type, const String& name, Vector<DNS_Response>& responses, uint32_t startTick);
    int QueryWithRetries(int type, const String& name, Vector<DNS_Response>& responses);

    ScalarVector<IP_Address>& Servers() { return servers_; }
    void SetTimeoutMs(uint32_t ms) { timeoutMs_ = ms; }
    void SetAbortCallback(DnsAbortCallback callback, void* user) {
        abort_ = callback;
        abortUser_ = user;
    }
    void SetMode(int mode) { mode_ = mode; }
    void SetPort(int port) { socket_.SetRemotePort(port); }

private:
    int QueryOverTcp(const IP_Address& server, const String& message, int type,
                     Vector<DNS_Response>& responses);
    bool IsServer(const IP_Address& address, int port) const;

    Socket socket_;
    ScalarVector<IP_Address> servers_;
    uint32_t serverCounter_ = 0;
    DnsAbortCallback abort_ = nullptr;
    void* abortUser_ = nullptr;
    uint32_t timeoutMs_ = DnsTimeoutMs;
    IP_Address bindAddress_;
    int mode_ = 1;
};

// Empties the four positive caches when memory runs low.
class DNS_CacheReleaser : public MemoryReleaser {
public:
    bool ReleaseMemory() override;
};
