/*
 * Sends HTTP requests through WinINet, whose functions are looked up at run time instead of being
 * linked. InternetInit must come first: it loads the library, fills the shared function table and
 * opens the one session handle that all requests use. WinInetRequest then opens a connection and a
 * request under that session, reads the status, and lets HttpReadBody collect the body within a
 * time limit. Failures are told by the return value, with the Windows last error giving the reason
 * where one was set.
 */
#include "net/WinInet.h"

#include <cstdlib>
#include <cstring>

#include "core/ProductIdentity.h"
#include "platform/DynamicLibrary.h"
#include "platform/Win.h"

#include <wininet.h>

namespace {

// All pointers are null until BindInternet has filled them, so a function is tested before use
// unless start-up has already made sure of it.
struct InternetFunctions {
    decltype(&::HttpOpenRequestA) httpOpenRequest;
    decltype(&::HttpSendRequestA) httpSendRequest;
    decltype(&::HttpQueryInfoA) httpQueryInfo;
    decltype(&::InternetAutodial) autodial;
    decltype(&::InternetAutodialHangup) autodialHangup;
    decltype(&::InternetCloseHandle) closeHandle;
    decltype(&::InternetConnectA) connect;
    decltype(&::InternetGetConnectedState) getConnectedState;
    decltype(&::InternetGetLastResponseInfoA) getLastResponseInfo;
    decltype(&::InternetOpenA) open;
    decltype(&::InternetOpenUrlA) openUrlA;
    decltype(&::InternetOpenUrlW) openUrlW;
    decltype(&::InternetReadFile) readFile;
    decltype(&::InternetDialA) dial;
    decltype(&::InternetHangUp) hangUp;
};

using RasEnumEntries = DWORD(WINAPI*)(void* reserved, const char* phonebook, void* entries, DWORD* size,
                                      DWORD* count);

uint8_t g_initialised = 0;  // plain byte: InternetInit runs once, on the main thread
DynamicLibrary g_ras;
RasEnumEntries g_rasEnumEntries = nullptr;
// Kept for the life of the process, because the pointers in g_fn are valid only while the library
// stays loaded.
DynamicLibrary g_internet;
InternetFunctions g_fn = {};
HINTERNET g_handle = nullptr;

// Clearing the handle makes a WinInetRequest that comes later in the shutdown fail cleanly with
// -1.
void CloseAtExit() {
    InternetCloseSafe(g_handle);
    g_handle = nullptr;
}

// InternetInit calls InternetOpenA without a test of its own, so true has to mean that this one
// was found; its row alone carries 0 in the last column. The null row ends the table.
bool BindInternet() {
    if (!g_internet.Load("WinInet.DLL", DynamicLibrary::kFromSystemFolder)) return false;
    const ProcTableRow rows[] = {
        {"HttpOpenRequestA", reinterpret_cast<void**>(&g_fn.httpOpenRequest), 1},
        {"HttpSendRequestA", reinterpret_cast<void**>(&g_fn.httpSendRequest), 1},
        {"HttpQueryInfoA", reinterpret_cast<void**>(&g_fn.httpQueryInfo), 1},
        {"InternetAutodial", reinterpret_cast<void**>(&g_fn.autodial), 1},
        {"InternetAutodialHangup", reinterpret_cast<void**>(&g_fn.autodialHangup), 1},
        {"InternetCloseHandle", reinterpret_cast<void**>(&g_fn.closeHandle), 1},
        {"InternetConnectA", reinterpret_cast<void**>(&g_fn.connect), 1},
        {"InternetGetConnectedState", reinterpret_cast<void**>(&g_fn.getConnectedState), 1},
        {"InternetGetLastResponseInfoA", reinterpret_cast<void**>(&g_fn.getLastResponseInfo), 1},
        {"InternetOpenA", reinterpret_cast<void**>(&g_fn.open), 0},
        {"InternetOpenUrlA", reinterpret_cast<void**>(&g_fn.openUrlA), 1},
        {"InternetOpenUrlW", reinterpret_cast<void**>(&g_fn.openUrlW), 1},
        {"InternetReadFile", reinterpret_cast<void**>(&g_fn.readFile), 1},
        {"InternetDialA", reinterpret_cast<void**>(&g_fn.dial), 1},
        {"InternetHangUp", reinterpret_cast<void**>(&g_fn.hangUp), 1},
        {nullptr, nullptr, 0},
    };
    return g_internet.GetProcs(rows);
}

}  // namespace

// Accepts null, so clean-up code can pass handles that were never opened.
void InternetCloseSafe(void* handle) {
    if (handle && g_fn.closeHandle) g_fn.closeHandle(static_cast<HINTERNET>(handle));
}

// Returns 0 on failure, 1 when the session is open, 2 when the autodial functions are there as
// well, and 3 for a repeated call, whatever the first one gave.
int InternetInit(const char* agent) {
    if (g_initialised) return 3;
    // Set before the work starts, so a failed start is not tried again.
    g_initialised = 1;
    if (g_ras.Load("RASAPI32.DLL", DynamicLibrary::kFromSystemFolder)) g_ras.GetProc("RasEnumEntriesA", &g_rasEnumEntries);
    if (!BindInternet()) return 0;
    if (!agent) agent = TheProductIdentity().productName ? TheProductIdentity().productName : "";
    g_handle = g_fn.open(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!g_handle) return 0;
    std::atexit(CloseAtExit);
    return (g_fn.autodial && g_fn.autodialHangup && g_fn.getConnectedState) ? 2 : 1;
}

// True only when the whole body arrived. On false the sink may hold part of it, so the caller must
// not use it.
bool HttpReadBody(void* request, Streng& sink, uint32_t startTick, uint32_t timeLimitMs) {
    if (!g_fn.readFile) return false;
    sink.Seek(0);
    char buffer[8193];
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms. The limit is tested between reads, not during one.
    while (::GetTickCount() - startTick <= timeLimitMs) {
        DWORD read = 0;
        if (!g_fn.readFile(static_cast<HINTERNET>(request), buffer, 8192, &read)) return false;
        // A successful read of 0 bytes is how WinINet marks the end of the data.
        if (read == 0) {
            sink.Truncate();
            return true;
        }
        sink.Write(buffer, int(read));
    }
    ::SetLastError(ERROR_TIMEOUT);
    return false;
}

// Returns the HTTP status, -1 when none was obtained, or -2 when the body could not be read in
// full. The response is emptied first, so it never keeps text from an earlier request.
int WinInetRequest(const char* host, const char* object, String* response, int flags, const char* headers,
                   const void* body, int bodyLength, const char* verb, int port, uint32_t timeLimitMs) {
    if (response) response->Clear();
    if (!g_handle || !g_fn.connect || !g_fn.httpOpenRequest || !g_fn.httpSendRequest || !g_fn.httpQueryInfo) {
        ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return -1;
    }
    ::SetLastError(0);
    // Taken before connecting, so the time spent on connecting and sending counts against the
    // limit for the body.
    const uint32_t start = ::GetTickCount();
    HINTERNET connection = g_fn.connect(g_handle, host, INTERNET_PORT(port), nullptr, nullptr,
                                        INTERNET_SERVICE_HTTP, 0, 0);
    if (!connection) return -1;

    DWORD openFlags = INTERNET_FLAG_NO_UI;
    if (flags & kWinInetReload) openFlags |= INTERNET_FLAG_RELOAD | INTERNET_FLAG_PRAGMA_NOCACHE;
    if (flags & kWinInetNoCacheWrite) openFlags |= INTERNET_FLAG_NO_CACHE_WRITE;
    const char* accept[] = {"*/*", nullptr};
    int status = -1;
    HINTERNET request = g_fn.httpOpenRequest(connection, verb && *verb ? verb : "GET", object, "HTTP/1.0",
                                             nullptr, accept, openFlags, 0);
    if (request &&
        g_fn.httpSendRequest(request, headers, headers ? DWORD(std::strlen(headers)) : 0,
                             const_cast<void*>(body), body ? DWORD(bodyLength) : 0)) {
        DWORD code = 0;
        DWORD size = sizeof code;
        // The number flag makes WinINet write a DWORD instead of text, which is why the size
        // passed is that of code.
        if (g_fn.httpQueryInfo(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code, &size, nullptr)) {
            status = int(code);
            // Only a 200 has its body read; a 404, for example, returns 404 with an empty
            // response.
            if (status == 200 && !(flags & kWinInetNoBody)) {
                Streng sink;
                if (!HttpReadBody(request, sink, start, timeLimitMs)) {
                    status = -2;
                } else if (response) {
                    // Handed over only once complete, so a request that ends with -2 leaves the
                    // response empty.
                    response->MoveFrom(sink.Data());
                }
            }
        }
    }
    // Closing the handles may change the last error, so it is saved here and put back afterwards.
    // The request is closed before the connection it was opened under.
    const DWORD reason = ::GetLastError();
    InternetCloseSafe(request);
    InternetCloseSafe(connection);
    ::SetLastError(reason);
    return status;
}
