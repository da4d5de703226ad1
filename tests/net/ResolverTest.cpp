/*
 * Checks host name resolution against a DNS peer on loopback, then the message reader and builder
 * on bytes made in memory. The resolver tests act on process-wide caches and hooks, so the fixture
 * clears them around each test. Many checks work in two steps: resolve a name, then take the
 * peer's query log to see whether the answer came from the network or from a cache. Taking the log
 * also empties it, so the order of those calls decides which queries a check counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetPeers.h"
#include "core/DateTime.h"
#include "core/MemoryReleaser.h"
#include "net/Resolver.h"
#include "platform/Registry.h"

namespace {


// The queries the DNS peer saw since the last call, as "proto name" lines.
std::vector<std::string> TakeDnsQueries() {
    // Each log line is a three-letter protocol, a space and the query in hex. The name starts at
    // byte 12, after the DNS header, as labels led by their length: 02 "ok" 04 "test" 00 is read
    // at p = 12, 15 and 20, where the zero ends it, giving "ok.test".
    std::vector<std::string> out;
    const std::string log = PeerCommand("dnslog");
    size_t at = 0;
    while (at < log.size()) {
        size_t eol = log.find('\n', at);
        const std::string line = log.substr(at, eol - at);
        at = eol + 1;
        const std::string proto = line.substr(0, 3);
        std::string hex = line.substr(4), bytes;
        for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
        std::string name;
        for (size_t p = 12; p < bytes.size() && bytes[p]; p += 1 + size_t(uint8_t(bytes[p]))) {
            if (!name.empty()) name += '.';
            name += bytes.substr(p + 1, size_t(uint8_t(bytes[p])));
        }
        out.push_back(proto + " " + name);
    }
    return out;
}

// Skips the protocol and its space, so UDP and TCP queries count alike. The comparison is exact,
// including upper and lower case.
int CountQueriesFor(const std::vector<std::string>& queries, const std::string& name) {
    int n = 0;
    for (const std::string& q : queries) n += q.substr(4) == name;
    return n;
}

// The hooks are plain functions without a context argument, so tests steer them through these
// globals. A test sets its global before it relies on the hook, since the fixture resets the hooks
// but not these values.
uint32_t g_fakeTick = 0;
uint32_t FakeTick() { return g_fakeTick; }
int g_clockShiftMinutes = 0;
// Moves the real local time by whole minutes, which lets an entry age an hour without waiting.
void ShiftedClock(DateTime& now) {
    now.NowLocal();
    now.AddMinutes(g_clockShiftMinutes);
}

// Both caches are cleared before and after each test, because an entry left by one test would
// answer the next without a query.
class ResolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(0, SocketStartup());
        DnsCacheClear();
        DnsNegativeCacheClear();
        // Throws away queries logged earlier, so that the first count in a test covers its own
        // queries alone.
        TakeDnsQueries();
    }
    void TearDown() override {
        // A null source takes the test's function out again, so no later test runs on a frozen
        // tick or a shifted clock.
        SetDnsTickSource(nullptr);
        SetDnsClock(nullptr);
        DnsCacheClear();
        DnsNegativeCacheClear();
    }
};

// The rows depend on their order: the first "nodata.test" asks the peer and fills the negative
// cache, and the second must then be answered without a query.
TEST_F(ResolverTest, SystemResolverAnswersAndMapsFailures) {
    struct Row {
        const char* name;
        int code;
        const char* address;
        bool asks;  // a query reaches the DNS peer
    };
    const Row rows[] = {
        {"LOCALHOST", 0, "127.0.0.1", false},
        {"10.1.2.3", 0, "10.1.2.3", false},
        {"ok.test", 0, "127.0.0.7", true},
        {"OK.Test", 0, "127.0.0.7", true},      // the system is asked first, every time
        {"nosuch.test", 16, "", true},          // a valid name that does not exist
        {"bad_name.test", 8, "", true},         // an invalid one
        {"nodata.test", 4, "", true},           // no address record
        {"nodata.test", 4, "", false},          // ... answered from the negative cache
        {"", 4, "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IP_Address ip(9, 9, 9, 9);
        EXPECT_EQ(row.code, ResolveHost(row.name, &ip, 0, nullptr));
        EXPECT_EQ(row.address, Str(ip.ToText()));
        // The log is taken once per row, which keeps one row's queries from counting for the next.
        const std::vector<std::string> queries = TakeDnsQueries();
        EXPECT_EQ(row.asks, !queries.empty());
    }
    IP_Address cached;
    EXPECT_TRUE(DnsCacheLookup("ok.test", &cached, false));
    EXPECT_EQ("127.0.0.7", Str(cached.ToText()));
    EXPECT_STREQ("Domain does not exist", DNS_ErrorText(16));
}

// The entry is made at minute 0, still answers at 59 and has expired at 61. The first count covers
// two calls and must be 1. The last call is spelled differently, and the exact match in
// CountQueriesFor shows that the name goes out as it was typed.
TEST_F(ResolverTest, NegativeEntriesExpireAfterAnHour) {
    SetDnsClock(ShiftedClock);
    g_clockShiftMinutes = 0;
    IP_Address ip;
    EXPECT_EQ(4, ResolveHost("nodata.test", &ip, 0, nullptr));
    g_clockShiftMinutes = 59;
    EXPECT_EQ(4, ResolveHost("nodata.test", &ip, 0, nullptr));
    EXPECT_EQ(1, CountQueriesFor(TakeDnsQueries(), "nodata.test"));
    g_clockShiftMinutes = 61;
    EXPECT_EQ(4, ResolveHost("NoData.test", &ip, 0, nullptr));
    EXPECT_EQ(1, CountQueriesFor(TakeDnsQueries(), "NoData.test"));
}

// Lookups here pass a null address to test presence alone. Where a name must be missing, the last
// argument is true, which accepts expired entries too, so a false result means the name is not
// stored at all.
TEST_F(ResolverTest, CacheFlagsAndKeyLengths) {
    IP_Address ip;
    EXPECT_EQ(0, ResolveHost("www.ok.test", &ip, kResolveNoStore, nullptr));
    EXPECT_EQ("127.0.0.8", Str(ip.ToText()));
    EXPECT_FALSE(DnsCacheLookup("www.ok.test", nullptr, true));

    // 98 bytes are cached, 99 are resolved but never cached.
    const std::string tail = "." + std::string(60, 'b') + ".wild.test";
    // The tail has 71 characters, so the first label gets 27 or 28 letters. Both names then stay
    // below the DNS limit of 63 per label, and only their total length separates them.
    const std::string name98 = std::string(98 - tail.size(), 'a') + tail;
    const std::string name99 = std::string(99 - tail.size(), 'a') + tail;
    EXPECT_EQ(0, ResolveHost(name98.c_str(), &ip, 0, nullptr));
    EXPECT_EQ(0, ResolveHost(name99.c_str(), &ip, 0, nullptr));
    EXPECT_EQ("127.0.0.13", Str(ip.ToText()));
    EXPECT_TRUE(DnsCacheLookup(name98.c_str(), nullptr, false));
    EXPECT_FALSE(DnsCacheLookup(name99.c_str(), nullptr, true));
    // One entry in all: the 98-byte name. Neither the lookup with kResolveNoStore nor the 99-byte
    // name added another.
    EXPECT_EQ(1, DnsCacheCount());

    // A zero address is not stored, and a null or empty name is simply not found.
    DnsCachePut("zero.test", IP_Address());
    EXPECT_FALSE(DnsCacheLookup("zero.test", nullptr, true));
    EXPECT_FALSE(DnsCacheLookup(nullptr, nullptr, true));
    EXPECT_FALSE(DnsCacheLookup("", nullptr, true));
}

// The tick goes from 1000 to 3601000, which makes both entries exactly an hour old. That is
// already too old for a normal lookup, while a lookup that accepts stale entries still finds them.
TEST_F(ResolverTest, StaleEntriesServeOnlyWhenTheSystemFails) {
    SetDnsTickSource(FakeTick);
    g_fakeTick = 1000;
    DnsCachePut("nosuch.test", IP_Address(1, 2, 3, 4));
    DnsCachePut("ok.test", IP_Address(5, 6, 7, 8));
    g_fakeTick += 3600000;  // an hour later
    IP_Address ip;
    EXPECT_FALSE(DnsCacheLookup("nosuch.test", &ip, false));
    EXPECT_TRUE(DnsCacheLookup("nosuch.test", &ip, true));

    // The system reports that the name does not exist, and the stale entry turns this into a
    // success. With kResolveNoCache the same failure comes through as 16.
    EXPECT_EQ(0, ResolveHost("nosuch.test", &ip, 0, nullptr));
    EXPECT_EQ("1.2.3.4", Str(ip.ToText()));
    EXPECT_EQ(16, ResolveHost("nosuch.test", &ip, kResolveNoCache, nullptr));
    // The system's answer wins over a cached one and refreshes it.
    EXPECT_EQ(0, ResolveHost("ok.test", &ip, 0, nullptr));
    EXPECT_EQ("127.0.0.7", Str(ip.ToText()));
    // The put at tick 1000 would be too old for this lookup, so success here means the entry got
    // both a new address and a new time.
    EXPECT_TRUE(DnsCacheLookup("ok.test", &ip, false));
    EXPECT_EQ("127.0.0.7", Str(ip.ToText()));
}

TEST_F(ResolverTest, TheLeastRecentlyUsedNameMakesRoom) {
    // Fills the cache to its limit of 2500. The index is split over the last two address bytes:
    // 2499 becomes 10.0.9.195. The leading 10 keeps host0 from having a zero address, which would
    // not be stored.
    for (int i = 0; i < 2500; ++i)
        DnsCachePut(("host" + std::to_string(i) + ".test").c_str(), IP_Address(10, 0, uint8_t(i >> 8), uint8_t(i)));
    EXPECT_EQ(2500, DnsCacheCount());
    EXPECT_TRUE(DnsCacheLookup("host0.test", nullptr, false));  // now the most recent
    DnsCachePut("host2500.test", IP_Address(10, 1, 1, 1));
    EXPECT_EQ(2500, DnsCacheCount());
    EXPECT_TRUE(DnsCacheLookup("host0.test", nullptr, false));
    // The lookup of host0 left host1 as the oldest, so host1 was dropped for host2500. Accepting
    // stale entries here rules out mere expiry as the reason for the miss.
    EXPECT_FALSE(DnsCacheLookup("host1.test", nullptr, true));
    EXPECT_TRUE(DnsCacheLookup("host2500.test", nullptr, false));
}

// ReleaseMemory answers whether it freed something, hence true and then false. The cache is filled
// again before ReleaseAll, because the registered releaser needs an entry to drop before the count
// can show that it ran.
TEST_F(ResolverTest, TheReleaserEmptiesTheCaches) {
    DnsCachePut("ok.test", IP_Address(1, 1, 1, 1));
    DNS_CacheReleaser releaser;
    EXPECT_TRUE(releaser.ReleaseMemory());
    EXPECT_EQ(0, DnsCacheCount());
    EXPECT_FALSE(releaser.ReleaseMemory());  // nothing left
    DnsCachePut("ok.test", IP_Address(1, 1, 1, 1));
    EXPECT_TRUE(MemoryReleaseRegistry::ReleaseAll());  // the process-wide one is registered
    EXPECT_EQ(0, DnsCacheCount());
}

// ---- the library's own DNS client ----

bool g_abortCalled = false;
// Returning true stops the wait. The flag records that the resolver called back at all, apart from
// the result code.
bool AbortAfter300(uint32_t elapsed, uint32_t, void*) {
    g_abortCalled = true;
    return elapsed >= 300;
}

// Runs the library's own client with loopback as its one server, so no query depends on the name
// servers configured on the machine. The base SetUp runs first and the base TearDown last, around
// the changes made here.
class DnsClientTest : public ResolverTest {
protected:
    void SetUp() override {
        ResolverTest::SetUp();
        PeerCommand("dnstcp on");
        resolver_.SetMode(0);
        resolver_.Servers().RemoveAll();
        *resolver_.Servers().AppendNew() = Loopback();
    }
    void TearDown() override {
        // The peer keeps this setting between tests. Turning TCP on again here, and not at the end
        // of the test that turns it off, covers a test that stops early.
        PeerCommand("dnstcp on");
        ResolverTest::TearDown();
    }
    // The test framework builds a new fixture for each test, so timeouts, callbacks and server
    // lists set on this resolver do not carry over.
    DNS_Resolver resolver_{nullptr};
};

TEST_F(DnsClientTest, ResolvesThroughTheLoopbackServer) {
    struct Row {
        const char* name;
        int code;
        const char* address;
        const char* protocols;  // the queries the server saw
    };
    const Row rows[] = {
        {"ok.test", 0, "127.0.0.7", "udp"},
        {"multi.test", 0, "127.0.0.11", "udp"},       // a CNAME before the address
        {"wrongid.test", 0, "127.0.0.10", "udp"},     // an answer with another id is ignored
        {"spoof.test", 0, "127.0.0.14", "udp"},       // so is one from an address not asked
        {"otherq.test", 0, "127.0.0.15", "udp"},      // and one to another question
        {"tc.test", 0, "127.0.0.9", "udp tcp"},       // truncated: again over TCP
        {"nosuch.test", 16, "", "udp"},
        {"nodata.test", 4, "", "udp"},
        {"servfail.test", 15, "", "udp udp udp"},     // three tries in all
        {"a.b", 8, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IP_Address ip;
        // Nothing is stored, so a row cannot be answered from the result of an earlier one and the
        // protocol list shows what this call sent.
        EXPECT_EQ(row.code, resolver_.Resolve(row.name, &ip, kResolveNoStore));
        EXPECT_EQ(row.address, Str(ip.ToText()));
        std::string protocols;
        for (const std::string& q : TakeDnsQueries()) protocols += (protocols.empty() ? "" : " ") + q.substr(0, 3);
        EXPECT_EQ(row.protocols, protocols);
    }
}

// A log line is "udp ", the hex and a newline. The first query's hex therefore starts at 4 and the
// second's at the newline plus 5. The first four hex digits are the id, which differs between
// queries, so the fixed bytes are compared from the fifth digit on.
TEST_F(DnsClientTest, QueryBytesAndUnpredictableIds) {
    PtrVector<DNS_Response> responses;
    ASSERT_EQ(0, resolver_.Query(1, String("ok.test"), responses, ::GetTickCount()));
    ASSERT_EQ(0, resolver_.Query(1, String("ok.test"), responses, ::GetTickCount()));
    const std::string log = PeerCommand("dnslog");
    const std::string first = log.substr(4, log.find('\n') - 4);
    const std::string second = log.substr(log.find('\n') + 5, first.size());
    // Header: id, RD only, one question; then the labels, type A, class IN.
    EXPECT_EQ("01000001000000000000" "026f6b04746573740000010001", first.substr(4));
    // Not a counter: the second id is not the first plus one.
    const int firstId = std::stoi(first.substr(0, 4), nullptr, 16);
    const int secondId = std::stoi(second.substr(0, 4), nullptr, 16);
    // The mask wraps the 16-bit id: after FFFF a counter would give 0000.
    EXPECT_NE((firstId + 1) & 0xFFFF, secondId);
    EXPECT_NE(firstId, secondId);
    // Query adds to the list it is given, so two calls leave two responses.
    EXPECT_EQ(2, responses.Count());
    EXPECT_EQ(60, responses.At(0)->ttl);
}

TEST_F(DnsClientTest, TimeOutsAbortsAndMissingServers) {
    IP_Address ip;
    resolver_.SetTimeoutMs(800);
    DWORD start = ::GetTickCount();
    EXPECT_EQ(21, resolver_.Resolve("silent.test", &ip, 0));
    // Tick counts advance in steps of several milliseconds, so a wait of 800 may measure slightly
    // less; 780 allows for that. The unsigned difference stays right when the counter wraps.
    EXPECT_GE(::GetTickCount() - start, 780u);

    // The time limit is far above the 2000 ms checked below, so an early return with 23 instead of
    // 21 can only come from the callback.
    resolver_.SetTimeoutMs(5000);
    resolver_.SetAbortCallback(AbortAfter300, nullptr);
    start = ::GetTickCount();
    EXPECT_EQ(23, resolver_.Resolve("silent.test", &ip, 0));
    EXPECT_TRUE(g_abortCalled);
    EXPECT_LT(::GetTickCount() - start, 2000u);
    resolver_.SetAbortCallback(nullptr, nullptr);

    // A truncated answer and no TCP listener: refused, tried again while time remains.
    PeerCommand("dnstcp off");
    resolver_.SetTimeoutMs(1500);
    EXPECT_EQ(30, resolver_.Resolve("tc.test", &ip, 0));
    // With no TCP listener, the logged queries are the UDP ones. Two or more mean that the client
    // started over after the refusal.
    EXPECT_GE(CountQueriesFor(TakeDnsQueries(), "tc.test"), 2);

    resolver_.Servers().RemoveAll();
    PtrVector<DNS_Response> responses;
    EXPECT_EQ(20, resolver_.Query(1, String("ok.test"), responses, ::GetTickCount()));
}

TEST_F(ResolverTest, ServerListsAndDhcpOptions) {
    ScalarVector<IP_Address> servers;
    // Commas, semicolons and spaces all separate entries, and empty pieces are passed over. "bad"
    // and "1.2.3" are not addresses and are dropped without spoiling the rest, so three remain.
    // The result is false when no address is found.
    EXPECT_TRUE(ParseServerList(" 10.0.0.1, 10.0.0.2 ;  10.0.0.3,bad,1.2.3;", servers));
    ASSERT_EQ(3, servers.Count());
    EXPECT_EQ("10.0.0.3", Str(servers.At(2)->ToText()));
    ScalarVector<IP_Address> none;
    EXPECT_FALSE(ParseServerList("nothing; here", none));

    // Options are a code, a length and that many data bytes; code 6 lists name servers and code 0
    // is a single padding byte with no length. {6, 8, ...} holds two addresses of 4 bytes, each
    // written with a space after it. A bad length yields no text, not even for the addresses that
    // are complete.
    struct Row {
        std::vector<uint8_t> options;
        const char* text;
    };
    const Row rows[] = {
        {{6, 8, 10, 0, 0, 1, 10, 0, 0, 2}, "10.0.0.1 10.0.0.2 "},
        {{6, 7, 10, 0, 0, 1, 10, 0, 0}, ""},                      // not a multiple of 4
        {{0, 0, 3, 4, 1, 1, 1, 1, 6, 4, 0, 0, 0, 0}, ""},         // padding, another option, 0.0.0.0
        {{1, 4, 255, 255, 255, 0, 6, 4, 127, 0, 0, 1}, "127.0.0.1 "},
        {{6, 8, 10, 0, 0, 1}, ""},                                // runs past the end
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        String text;
        AppendDhcpNameServers(row.options.data(), int(row.options.size()), text);
        EXPECT_EQ(row.text, Str(text));
    }
}

TEST_F(ResolverTest, NameServersFromTheRegistry) {
    const char* mstcp = "System\\CurrentControlSet\\Services\\VxD\\MSTCP";
    const char* dhcp = "System\\CurrentControlSet\\Services\\VxD\\DHCP\\DhcpInfo00";
    const char* tcpip = "System\\CurrentControlSet\\Services\\Tcpip\\Parameters";
    const char* iface = "System\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\{kx-test}";
    {
        RegistryKey key;
        ASSERT_NE(0, key.OpenA(HKEY_LOCAL_MACHINE, mstcp, 0, KEY_ALL_ACCESS));
        key.SetCString("EnableDNS", "1", 0);
        key.SetCString("NameServer", "10.0.0.1, 10.0.0.2", 0);
        RegistryKey options;
        ASSERT_NE(0, options.OpenA(HKEY_LOCAL_MACHINE, dhcp, 0, KEY_ALL_ACCESS));
        const uint8_t bytes[] = {6, 8, 10, 0, 0, 2, 10, 0, 0, 3};
        options.SetValue("OptionInfo", REG_BINARY, bytes, sizeof bytes, 0);
        RegistryKey params;
        ASSERT_NE(0, params.OpenA(HKEY_LOCAL_MACHINE, tcpip, kRegOpenOnly, KEY_ALL_ACCESS));
        params.SetCString("DhcpNameServer", "10.0.0.4;0.0.0.0 junk", 0);
        RegistryKey interfaces;
        ASSERT_NE(0, interfaces.OpenA(HKEY_LOCAL_MACHINE, iface, 0, KEY_ALL_ACCESS));
        interfaces.SetCString("NameServer", "10.0.0.9", 0);
    }
    ScalarVector<IP_Address> servers;
    // Forced, because a copy taken within the last hour would otherwise answer and hide the values
    // just written.
    EXPECT_TRUE(DiscoverNameServers(servers, true));
    std::string found;
    for (int i = 0; i < servers.Count(); ++i) found += Str(servers.At(i)->ToText()) + " ";
    // In order, each once; the interfaces are read only when nothing else named a server.
    EXPECT_EQ("10.0.0.1 10.0.0.2 10.0.0.3 10.0.0.4 ", found);

    RegistryKey cleanup;
    cleanup.DeleteKeyPathA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\VxD");
    {
        // Removes just the value, since this key belongs to the system. With it and the VxD keys
        // gone, the interface is the one source left among those set up here.
        RegistryKey params;
        ASSERT_NE(0, params.OpenA(HKEY_LOCAL_MACHINE, tcpip, kRegOpenOnly, KEY_ALL_ACCESS));
        params.DeleteValue("DhcpNameServer");
    }
    // Within the hour the copy answers; forced, the registry is read again.
    ScalarVector<IP_Address> again;
    EXPECT_TRUE(DiscoverNameServers(again, false));
    EXPECT_EQ(4, again.Count());
    EXPECT_TRUE(DiscoverNameServers(again, true));
    ASSERT_EQ(1, again.Count());
    EXPECT_EQ("10.0.0.9", Str(again.At(0)->ToText()));

    cleanup.DeleteKeyPathA(HKEY_LOCAL_MACHINE, iface);
    EXPECT_FALSE(DiscoverNameServers(again, true));
    EXPECT_EQ(0, again.Count());
}

// ---- answer parsing ----

std::string Header(int flags, int questions, int answers) {
    // Twelve bytes, high byte first: id 1234, flags, question and answer counts, then two zero
    // counts. A count of 1001 becomes 03 E9. The brace list keeps the zero bytes, which would end
    // a C string.
    std::string h = {'\x12', '\x34', char(flags >> 8), char(flags), char(questions >> 8), char(questions),
                     char(answers >> 8), char(answers), 0, 0, 0, 0};
    return h;
}
// The length is explicit because of the zeros inside. The question follows the header, so its name
// is at offset 12 and the first record at 25 (0x19), the offset that the "pointer loop" row points
// back to.
const std::string kQuestion = std::string("\x02ok\x04test\x00\x00\x01\x00\x01", 13);
std::string Record(int type, const std::string& data) {
    // C0 0C points to the name at offset 12. After it come type, class 1, a lifetime of 0E10 (3600
    // seconds) and the data length, so a record must follow Header and kQuestion.
    std::string r = "\xc0\x0c";
    r += {char(type >> 8), char(type), 0, 1, 0, 0, 0x0e, 0x10, char(data.size() >> 8), char(data.size())};
    return r + data;
}

TEST(ParseDnsResponse, AnswersAndMalformedMessages) {
    struct Row {
        const char* what;
        std::string message;
        int code;
        const char* first;  // "type:data" of the first response
    };
    const std::string ok = Header(0x8180, 1, 1) + kQuestion;
    // The low four bits of the flags choose the error: 1 to 5 give codes 14 to 18, 6 to 10 give 25
    // to 29, and 11 falls to 10. The rows with 1001 entries carry no such records, yet get a code
    // for the count and not 13, the one for broken messages.
    const Row rows[] = {
        {"address", ok + Record(1, std::string("\x7f\x00\x00\x07", 4)), 0, "1:127.0.0.7"},
        {"mail exchanger", ok + Record(15, std::string("\x00\x0a\x04mail\xc0\x0c", 9)), 0, "15:mail.ok.test/10"},
        {"name server", ok + Record(2, std::string("\x02ns\xc0\x0c", 5)), 0, "2:ns.ok.test"},
        {"text strings", ok + Record(16, std::string("\x03one\x03two", 8)), 0, "16:one two"},
        {"text running past its data", ok + Record(16, std::string("\x05one", 4)), 24, ""},
        {"start of authority", ok + Record(6, std::string("\x02ns\xc0\x0c\x04mail\xc0\x0c", 12) +
                                                   std::string("\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00\x03"
                                                               "\x00\x00\x00\x04\x00\x00\x00\x05", 20)),
         0, "6:ns.ok.test/mail.ok.test/1,5"},
        {"SOA numbers cut short", ok + Record(6, std::string("\x02ns\xc0\x0c\x04mail\xc0\x0c\x00\x00", 14)), 13, ""},
        {"unknown type skipped", ok + Record(28, std::string(16, '\x01')), 4, ""},
        {"address of 5 bytes", ok + Record(1, std::string("\x7f\x00\x00\x07\x01", 5)), 13, ""},
        {"empty data", ok + Record(1, ""), 13, ""},
        {"data past the end", ok + Record(1, std::string("\x7f\x00\x00\x07", 4)).substr(0, 13), 13, ""},
        {"pointer loop", Header(0x8180, 1, 1) + kQuestion + std::string("\xc0\x19", 2) + std::string(10, '\0'), 13, ""},
        {"name past the end", Header(0x8180, 1, 0) + std::string("\x3fokay", 5), 13, ""},
        {"no answers", ok.substr(0, 6) + std::string("\x00\x00", 2) + ok.substr(8), 4, ""},
        {"too many answers", Header(0x8180, 1, 1001) + kQuestion, 22, ""},
        {"too many questions", Header(0x8180, 1001, 1), 11, ""},
        {"format error", Header(0x8181, 1, 0), 14, ""},
        {"server failure", Header(0x8182, 1, 0), 15, ""},
        {"no such name", Header(0x8183, 1, 0), 16, ""},
        {"not implemented", Header(0x8184, 1, 0), 17, ""},
        {"refused", Header(0x8185, 1, 0), 18, ""},
        {"name exists", Header(0x8186, 1, 0), 25, ""},
        {"RRset exists", Header(0x8187, 1, 0), 26, ""},
        {"RRset missing", Header(0x8188, 1, 0), 27, ""},
        {"not authoritative", Header(0x8189, 1, 0), 28, ""},
        {"not in zone", Header(0x818a, 1, 0), 29, ""},
        {"unknown code", Header(0x818b, 1, 0), 10, ""},
        {"shorter than a header", std::string("\x12\x34\x81", 3), 13, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PtrVector<DNS_Response> responses;
        EXPECT_EQ(row.code, ParseDnsResponse(String(row.message.data(), int(row.message.size())), 1, responses));
        // Flattens the first response into text. For the mail exchanger, 00 0A is the preference
        // and "mail" plus the pointer is the host: "15:mail.ok.test/10". A start of authority
        // shows its first and fifth numbers. Rows that fail expect empty text, so no response may
        // be left in the list.
        std::string first;
        if (responses.Count() > 0) {
            const DNS_Response& r = *responses.At(0);
            first = std::to_string(r.type) + ":";
            if (r.type == 1) first += Str(r.address.ToText());
            else first += Str(r.data);
            if (r.type == 15) first += "/" + std::to_string(r.preference);
            if (r.type == 6) first += "/" + Str(r.secondName) + "/" + std::to_string(r.serial) + "," + std::to_string(r.minimum);
            EXPECT_EQ(3600, r.ttl);
        }
        EXPECT_EQ(row.first, first);
    }
}

TEST(ReadDnsName, FollowsPointersWithinBounds) {
    // "www" then a pointer to "ok.test" at offset 0.
    const std::string bytes = std::string("\x02ok\x04test\x00\x03www\xc0\x00", 15) + "tail";
    const String message(bytes.data(), int(bytes.size()));
    // Offsets 0 to 8 hold "ok.test", 9 to 12 "www" with its length, and 13 and 14 the pointer.
    // Reading resumes at 15, after the pointer, and not where the pointed-to name ends.
    int position = 9;
    String name;
    ASSERT_TRUE(ReadDnsName(message, position, &name));
    EXPECT_EQ("www.ok.test", Str(name));
    EXPECT_EQ(15, position);  // after the pointer's two bytes

    // Three names that must fail instead of looping or reading outside the message: a pointer to
    // itself, a label of 5 with two bytes present, and a pointer to offset 64 in a message of two
    // bytes.
    const std::string loop = std::string("\xc0\x00", 2);
    position = 0;
    EXPECT_FALSE(ReadDnsName(String(loop.data(), 2), position, &name));
    const std::string cut = std::string("\x05" "ab", 3);
    position = 0;
    EXPECT_FALSE(ReadDnsName(String(cut.data(), 3), position, &name));
    const std::string outside = std::string("\xc0\x40", 2);
    position = 0;
    EXPECT_FALSE(ReadDnsName(String(outside.data(), 2), position, &name));
}

// One trailing dot is accepted and adds no label. An empty label inside the name is refused, since
// its zero length would end the name early, and 64 letters exceed the 63 a label may have.
TEST(BuildDnsQuery, LabelsMustFit) {
    String message;
    EXPECT_TRUE(BuildDnsQuery(7, 1, String("a.example."), message));
    EXPECT_EQ(std::string("\x00\x07\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00\x01" "a\x07" "example\x00\x00\x01\x00\x01", 27),
              Str(message));
    EXPECT_FALSE(BuildDnsQuery(7, 1, String("a..example"), message));
    EXPECT_FALSE(BuildDnsQuery(7, 1, String((std::string(64, 'x') + ".test").c_str()), message));
}

// Codes 5 and 7 share one text. Values beyond either end, 34 and -1, give "Unknown", so a caller
// can pass a code without checking its range.
TEST(DnsErrorText, CoversTheCodes) {
    EXPECT_STREQ("Success", DNS_ErrorText(0));
    EXPECT_STREQ("Unable to fetch response", DNS_ErrorText(5));
    EXPECT_STREQ("Unable to fetch response", DNS_ErrorText(7));
    EXPECT_STREQ("The DNS server refused a TCP connection", DNS_ErrorText(30));
    EXPECT_STREQ("There is no Internet connection", DNS_ErrorText(33));
    EXPECT_STREQ("Unknown", DNS_ErrorText(34));
    EXPECT_STREQ("Unknown", DNS_ErrorText(-1));
}

}  // namespace
