/*
 * Binds the Windows Sockets functions into one process-wide table the first time somebody asks for
 * it. Callers get the table through WinSock, or null when binding failed; a failure is kept as
 * well, so binding is not tried again. Nothing here calls WSAStartup, so holding the table does
 * not mean that sockets are started.
 */
#include "net/detail/WinSock.h"

#include "platform/DynamicLibrary.h"

namespace {

WinSockApi g_api;

bool BindWinSock() {
    // Static, because the pointers in g_api lead into this library and are used long after the
    // function has returned.
    static DynamicLibrary library;
    if (!library.Load("ws2_32.dll", DynamicLibrary::kFromSystemFolder)) return false;
    // Only GetHostNameW has 1 in the last column; it is the member that the header marks as
    // optional.
    const ProcTableRow rows[] = {
        {"WSAStartup", reinterpret_cast<void**>(&g_api.startup), 0},
        {"WSACleanup", reinterpret_cast<void**>(&g_api.cleanup), 0},
        {"WSAGetLastError", reinterpret_cast<void**>(&g_api.getLastError), 0},
        {"WSASetLastError", reinterpret_cast<void**>(&g_api.setLastError), 0},
        {"socket", reinterpret_cast<void**>(&g_api.socket), 0},
        {"closesocket", reinterpret_cast<void**>(&g_api.closesocket), 0},
        {"shutdown", reinterpret_cast<void**>(&g_api.shutdown), 0},
        {"bind", reinterpret_cast<void**>(&g_api.bind), 0},
        {"connect", reinterpret_cast<void**>(&g_api.connect), 0},
        {"send", reinterpret_cast<void**>(&g_api.send), 0},
        {"sendto", reinterpret_cast<void**>(&g_api.sendto), 0},
        {"recv", reinterpret_cast<void**>(&g_api.recv), 0},
        {"recvfrom", reinterpret_cast<void**>(&g_api.recvfrom), 0},
        {"select", reinterpret_cast<void**>(&g_api.select), 0},
        {"ioctlsocket", reinterpret_cast<void**>(&g_api.ioctlsocket), 0},
        {"getsockopt", reinterpret_cast<void**>(&g_api.getsockopt), 0},
        {"setsockopt", reinterpret_cast<void**>(&g_api.setsockopt), 0},
        {"gethostname", reinterpret_cast<void**>(&g_api.gethostname), 0},
        {"gethostbyname", reinterpret_cast<void**>(&g_api.gethostbyname), 0},
        {"GetHostNameW", reinterpret_cast<void**>(&g_api.getHostNameW), 1},
        {nullptr, nullptr, 0},
    };
    return library.GetProcs(rows);
}

}  // namespace

const WinSockApi* WinSock() {
    static const bool bound = BindWinSock();  // once, also when several threads start together
    return bound ? &g_api : nullptr;
}

int WinSockLastError() {
    // This may itself be the first use and do the binding.
    const WinSockApi* api = WinSock();
    return api ? api->getLastError() : WSASYSNOTREADY;
}
