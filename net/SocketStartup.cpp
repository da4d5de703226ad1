// Process-wide socket state: the Windows Sockets start-up, the local host's names and address,
// the default proxy, and the error texts.
#include <cstdlib>
#include <cstring>

#include "core/CodePage.h"
#include "net/Socket.h"
#include "net/detail/WinSock.h"
#include "platform/LastError.h"

namespace {

// Lies outside the results RunStartup can give (0, 1, 3, 4 and 5), so SocketStartup can tell a
// first call from a later one.
constexpr int kNotRun = 6;

struct StartupState {
    int result = kNotRun;
    String hostName;
    String hostNameW;
    String fullHostName;
    IP_Address localAddress;
};

// The static is built on first use, so the getters below may be called before SocketStartup; until
// it has run they give empty names and an address that was never filled in.
StartupState& State() {
    static StartupState state;
    return state;
}

// Registered only after WSAStartup succeeded, so the process makes one WSACleanup for its one
// successful start.
void CleanupAtExit() {
    if (const WinSockApi* api = WinSock()) api->cleanup();
}

// Fills the state step by step and stops at the first thing that rules out an address. Result 1
// leaves every field untouched; results 3, 4 and 5 leave Windows Sockets running and the names
// filled as far as they were found, with only localAddress unset.
int RunStartup(StartupState& s) {
    const WinSockApi* api = WinSock();
    WSADATA data;
    if (!api || api->startup(0x0202, &data) != 0) return 1;
    std::atexit(CleanupAtExit);

    // The call is told of 99 bytes and the last one is forced to zero, so a name that fills the
    // buffer still ends inside it. A failed call leaves an empty name and does not stop the
    // start-up.
    char name[100] = {};
    if (api->gethostname(name, 99) != 0) name[0] = 0;
    name[99] = 0;
    s.hostName.AssignCStr(name);
    if (api->getHostNameW) {
        wchar_t wide[100] = {};
        if (api->getHostNameW(wide, 99) == 0) {
            wide[99] = 0;
            s.hostNameW.AssignW(wide);
        }
    }
    // The wide call may be absent from the table or may fail; the UTF-16 name is then made from
    // the 8-bit one, read in the ANSI code page.
    if (s.hostNameW.IsEmpty()) CodePageToString(name, INT_MAX, s.hostNameW, kAnsiCodePage);

    // The hostent belongs to Windows Sockets and a later lookup may overwrite it, so its name is
    // copied at once and nothing is freed. Failure here is not an error yet. Blanks inside the
    // name become dots: "my pc" is stored as "my.pc".
    if (hostent* entry = api->gethostbyname(name)) {
        s.fullHostName.AssignCStr(entry->h_name);
        s.fullHostName.Trim();
        s.fullHostName.ReplaceChar(' ', '.');
    }
    hostent* entry = api->gethostbyname(name);
    if (!entry) return 3;
    if (entry->h_addrtype != AF_INET) return 4;
    if (entry->h_length != 4 || !entry->h_addr_list || !entry->h_addr_list[0]) return 5;
    std::memcpy(s.localAddress.bytes, entry->h_addr_list[0], 4);
    return 0;
}

}  // namespace

// A failure is remembered like a success: RunStartup is not tried again once it has returned.
int SocketStartup() {
    StartupState& s = State();
    if (s.result == kNotRun) s.result = RunStartup(s);
    return s.result;
}

IP_Address GetLocalAddress() { return State().localAddress; }
const String& LocalHostName() { return State().hostName; }
const String& LocalHostNameW() { return State().hostNameW; }
const String& LocalFullHostName() { return State().fullHostName; }

// The answer is never null and is the same object each time, so a change made through the pointer
// holds for the whole process. It starts with version 0, which means no proxy.
ProxySettings* GetDefaultProxy() {
    static ProxySettings proxy;
    return &proxy;
}

// Codes 8 and 997 are general Windows errors, those from 10004 to 11004 come from Windows Sockets,
// and -1 to -4 are the Socket class's own, which the system has no text for.
String SocketErrorText(int code) {
    const char* text = nullptr;
    switch (code) {
        case 8: text = "out of memory"; break;
        case 997: text = "operation will finish later"; break;
        case 10004: text = "operation was canceled"; break;
        case 10013: text = "socket does not have correct permissions"; break;
        case 10014: text = "invalid address passed to function"; break;
        case 10022: text = "invalid function parameter"; break;
        case 10024: text = "too many sockets are in use"; break;
        case 10035: text = "operation would block thread"; break;
        case 10036: case 10037: text = "an operation is already in progress"; break;
        case 10038: text = "handle is not a socket"; break;
        case 10039: text = "no destination address was specified"; break;
        case 10040: text = "the datagram is too large"; break;
        case 10041: text = "invalid protocol"; break;
        case 10042: text = "invalid protocol option"; break;
        case 10043: text = "protocol not supported"; break;
        case 10044: text = "invalid socket type"; break;
        case 10045: text = "operation not supported"; break;
        case 10046: text = "protocol family not supported"; break;
        case 10047: text = "address family not supported"; break;
        case 10048: text = "address is already bound"; break;
        case 10049: text = "bind address is invalid"; break;
        case 10050: text = "the network is down"; break;
        case 10051: case 10065: text = "no route to remote host"; break;
        case 10052: text = "the remote host was reset"; break;
        case 10053: text = "the connection was aborted by software (usually a firewall)"; break;
        case 10054: text = "connection closed by remote host"; break;
        case 10055: text = "out of buffer space"; break;
        case 10056: text = "socket is already connected"; break;
        case 10057: text = "socket is not connected"; break;
        case 10058: text = "the socket was shut down"; break;
        case 10059: text = "too many references to kernal object: cannot splice"; break;
        case 10060: text = "timeout error waiting for response"; break;
        case 10061: text = "connection actively refused"; break;
        case 10064: text = "the remote host is down"; break;
        case 10067: text = "too many processes are using wsock32.dll"; break;
        case 10091: text = "network system unavailable, possible missing DLL"; break;
        case 10092: text = "winsock.dll or wsock32.dll is wrong version"; break;
        case 10093: text = "wsock32.dll was not initialized"; break;
        case 10094: text = "the remote host is disconnecting"; break;
        case 11001: text = "no such host is known"; break;
        case 11002: text = "the authoritative name server did not respond"; break;
        case 11003: text = "an unspecified severe DNS error has occurred"; break;
        case 11004: text = "host found, but no DNS record of the specified type exists"; break;
        case -1: text = "unknown"; break;
        case -2: text = "the proxy server failed"; break;
        case -3: text = "cannot listen on unbound socket"; break;
        case -4: text = "socket not created"; break;
        // Codes not listed go to the system's message table. This case returns directly, so text
        // is never null after the switch.
        default: return SystemErrorTextA(uint32_t(code));
    }
    return String(text);
}
