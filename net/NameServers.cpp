// The name servers of the system, read from the registry at most once an hour.
#include "core/CriticalSection.h"
#include "core/List.h"
#include "net/Resolver.h"
#include "net/detail/HostCache.h"
#include "platform/Registry.h"

namespace {

constexpr uint32_t kDiscoveryMs = 3600000;

// The last discovery, shared by the whole process; lock guards all the other fields.
struct Discovery {
    AutoCriticalSection lock;
    bool done = false;
    uint32_t tick = 0;
    bool result = false;
    ScalarVector<IP_Address> servers;
};

Discovery& TheDiscovery() {
    static Discovery discovery;
    return discovery;
}

// The value as text followed by a space; nothing when it is missing or not text.
void AppendValue(RegistryKey& key, const char* name, String& out) {
    DWORD type = 0;
    String data;
    if (!key.QueryRaw(name, nullptr, 0, type, data)) return;
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) return;
    // Drops the stored terminator, which would otherwise end up in the middle of the joined text.
    // Of a REG_MULTI_SZ value only the first string remains.
    data.CutAtNul();
    out.Append(data);
    out.AppendChar(' ');
}

bool OpenLocalMachine(RegistryKey& key, const char* path) {
    return !OpenFailed(key.OpenA(HKEY_LOCAL_MACHINE, path, kRegOpenOnly, KEY_READ));
}

// Joins the raw server lists from several registry places into one text, each entry followed by a
// space. Nothing is validated or made unique here; DiscoverNameServers does that after splitting.
String CollectServerText() {
    String text;
    {
        RegistryKey key;
        if (OpenLocalMachine(key, "System\\CurrentControlSet\\Services\\VxD\\MSTCP")) {
            DWORD type = 0;
            String enabled;
            if (key.QueryRaw("EnableDNS", nullptr, 0, type, enabled) && type == REG_SZ) {
                enabled.CutAtNul();
                if (enabled.IsEqualCStr("1")) AppendValue(key, "NameServer", text);
            }
        }
    }
    {
        RegistryKey key;
        if (OpenLocalMachine(key, "System\\CurrentControlSet\\Services\\VxD\\DHCP\\DhcpInfo00")) {
            DWORD type = 0;
            String options;
            if (key.QueryRaw("OptionInfo", nullptr, 0, type, options))
                AppendDhcpNameServers(reinterpret_cast<const uint8_t*>(options.Chars()), options.Length(), text);
        }
    }
    {
        RegistryKey key;
        if (OpenLocalMachine(key, "System\\CurrentControlSet\\Services\\Tcpip\\Parameters"))
            AppendValue(key, "DhcpNameServer", text);
    }
    // The single interfaces are consulted only when the places above gave nothing.
    if (text.IsBlank()) {
        const char* interfaces = "System\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces";
        RegistryKey key;
        if (OpenLocalMachine(key, interfaces)) {
            List<String> names;
            key.EnumSubKeys(names);
            for (auto* node = names.Head(); node; node = node->next) {
                RegistryKey sub;
                String path(interfaces);
                path.AppendChar('\\');
                path.Append(node->value);
                if (!OpenLocalMachine(sub, path.Chars())) continue;
                AppendValue(sub, "NameServer", text);
                AppendValue(sub, "DhcpNameServer", text);
            }
        }
    }
    return text;
}

bool AddServer(const String& piece, Vector<IP_Address>& servers) {
    IP_Address address;
    if (!address.Parse(piece.Chars(), true) || address.IsNone()) return false;
    *servers.AppendNew() = address;
    return true;
}

}  // namespace

void AppendDhcpNameServers(const uint8_t* options, int length, String& out) {
    int i = 0;
    while (options && i < length) {
        const uint8_t tag = options[i++];
        if (tag == 0) continue;
        if (i >= length) break;
        const int size = options[i++];
        // An option that claims more bytes than are left ends the walk, which keeps the reads
        // below inside the buffer; addresses appended earlier stay.
        if (i + size > length) break;
        if (tag == 6 && size % 4 == 0) {
            for (int k = 0; k < size; k += 4) {
                IP_Address address(options[i + k], options[i + k + 1], options[i + k + 2], options[i + k + 3]);
                if (address.IsNone()) continue;
                out.Append(address.ToText());
                out.AppendChar(' ');
            }
        }
        i += size;
    }
}

// The lock is held during the registry read too, so a second caller waits and then gets the fresh
// result instead of reading again, unless it forces. The caller's vector is replaced, not
// extended.
bool DiscoverNameServers(Vector<IP_Address>& servers, bool force) {
    Discovery& d = TheDiscovery();
    CriticalSectionLock hold(d.lock);
    // The unsigned difference stays right when the tick count wraps around to zero.
    if (!force && d.done && DnsTick() - d.tick < kDiscoveryMs) {
        servers.RemoveAll();
        servers.AddAll(d.servers);
        return d.result;
    }
    // Set whatever the outcome, so finding no server is also remembered for the hour.
    d.done = true;
    d.tick = DnsTick();
    String text = CollectServerText();
    text.Trim();
    List<String> pieces;
    text.Split(pieces, " ,;\r\n", String::kSplitTrim);
    List<String> unique;
    d.servers.RemoveAll();
    d.result = false;
    for (auto* node = pieces.Head(); node; node = node->next) {
        bool seen = false;
        // Duplicates are found by comparing the text, before parsing; the order of first
        // appearance is kept.
        for (auto* u = unique.Head(); u && !seen; u = u->next) seen = u->value.Equals(node->value);
        if (seen) continue;
        unique.AddTail(node->value);
        if (AddServer(node->value, d.servers)) d.result = true;
    }
    servers.RemoveAll();
    servers.AddAll(d.servers);
    return d.result;
}

bool ParseServerList(const char* text, Vector<IP_Address>& servers) {
    if (!text) return false;
    bool added = false;
    List<String> groups;
    String(text).Split(groups, ";", 0);
    for (auto* group = groups.Head(); group; group = group->next) {
        group->value.TrimLeft();
        List<String> pieces;
        group->value.Split(pieces, ",", String::kSplitTrim);
        for (auto* piece = pieces.Head(); piece; piece = piece->next) {
            IP_Address address;
            if (!address.Parse(piece->value.Chars(), true)) continue;
            *servers.AppendNew() = address;
            added = true;
        }
    }
    return added;
}
