/*
 * Turns a host name into an IPv4 address. ResolveHost answers "localhost" and dotted text itself,
 * converts other names to ASCII and passes them to DNS_Resolver::Resolve. That method uses
 * SystemResolveHost or its own DNS query, reads and fills the positive cache, and returns a
 * DNS_Error code.
 */
#include <cstring>

#include "core/CodePage.h"
#include "net/HostName.h"
#include "net/Resolver.h"
#include "net/detail/HostCache.h"
#include "net/detail/WinSock.h"

bool SystemResolveHost(const char* name, IP_Address* out) {
    const WinSockApi* api = WinSock();
    if (name && out && out->Parse(name, true)) return true;
    if (out) out->Clear();
    if (!api) return false;
    if (!name || !*name || !out) {
        api->setLastError(WSAEINVAL);
        return false;
    }
    String key(name);
    key.MakeLower();
    // The key is lower-cased here and for NegativeCacheAdd alike, so differently cased spellings
    // share one entry.
    if (NegativeCacheIsCurrent(key)) {
        api->setLastError(WSANO_DATA);
        return false;
    }
    // Clears any older error, so that the checks after the call see only what this lookup set.
    api->setLastError(0);
    hostent* entry = api->gethostbyname(name);
    if (!entry) {
        if (api->getLastError() == WSANO_DATA) NegativeCacheAdd(key);
        return false;
    }
    if (entry->h_addrtype != AF_INET || entry->h_length != 4 || !entry->h_addr_list || !entry->h_addr_list[0]) {
        if (api->getLastError() == 0) api->setLastError(WSAEPFNOSUPPORT);
        return false;
    }
    std::memcpy(out->bytes, entry->h_addr_list[0], 4);
    return !out->IsNone();
}

int DNS_Resolver::Resolve(const char* name, IP_Address* out, int flags) {
    // The own client runs only when servers are set and the mode does not choose the system.
    if (servers_.Count() == 0 || mode_ == 2 || (mode_ == 1 && DnsUseSystemServers)) {
        if (SystemResolveHost(name, out)) {
            if (!(flags & kResolveNoStore)) DnsCachePut(name, *out);
            return kDnsSuccess;
        }
        const int error = WinSockLastError();
        // The error was read first, since the cache lookup might disturb it. After a system
        // failure even an expired entry is accepted, unlike in the own-client path below.
        if (!(flags & kResolveNoCache) && DnsCacheLookup(name, out, true)) return kDnsSuccess;
        switch (error) {
            case -1: return kDnsUnknown;
            case WSAETIMEDOUT: return kDnsTimeout;
            case WSAHOST_NOT_FOUND:
                return IsValidHostName(String(name), 0) ? kDnsNoSuchDomain : kDnsInvalidDomain;
            default: return kDnsNoInformation;
        }
    }
    out->Clear();
    if (!(flags & kResolveNoCache) && DnsCacheLookup(name, out, false)) return kDnsSuccess;
    PtrVector<DNS_Response> responses;
    const int code = QueryWithRetries(1, String(name), responses);
    if (code != kDnsSuccess) return code;
    for (int i = 0; i < responses.Count(); ++i) {
        const DNS_Response& r = *responses.At(i);
        // Only address records (type 1) with a real address count; the first one wins.
        if (r.type != 1 || r.address.IsNone()) continue;
        *out = r.address;
        if (!(flags & kResolveNoStore)) DnsCachePut(name, *out);
        return kDnsSuccess;
    }
    return kDnsNoInformation;
}

int ResolveHost(const char* name, IP_Address* out, int flags, const IP_Address* bindAddress) {
    IP_Address scratch;
    // Lets callers that only want the code pass null, as Resolve writes through out.
    if (!out) out = &scratch;
    if (name && String(name).IsEqualNoCase("localhost")) {
        out->Set(127, 0, 0, 1);
        return kDnsSuccess;
    }
    if (name && out->Parse(name, true)) return kDnsSuccess;
    String ascii(name ? name : "");
    HostToAscii(ascii, 0, 0);  // unchanged when it cannot be converted
    DNS_Resolver resolver(bindAddress);
    return resolver.Resolve(ascii.Chars(), out, flags);
}
