// Windows Sockets 2.2, bound from the system folder on first use. Only the network library
// includes this header.
#pragma once
#include <winsock2.h>

#include "platform/Win.h"

struct WinSockApi {
    decltype(&::WSAStartup) startup;
    decltype(&::WSACleanup) cleanup;
    decltype(&::WSAGetLastError) getLastError;
    decltype(&::WSASetLastError) setLastError;
    decltype(&::socket) socket;
    decltype(&::closesocket) closesocket;
    decltype(&::shutdown) shutdown;
    decltype(&::bind) bind;
    decltype(&::connect) connect;
    decltype(&::send) send;
    decltype(&::sendto) sendto;
    decltype(&::recv) recv;
    decltype(&::recvfrom) recvfrom;
    decltype(&::select) select;
    decltype(&::ioctlsocket) ioctlsocket;
    decltype(&::getsockopt) getsockopt;
    decltype(&::setsockopt) setsockopt;
    decltype(&::gethostname) gethostname;
    decltype(&::gethostbyname) gethostbyname;
    int(WINAPI* getHostNameW)(wchar_t* name, int length);  // optional
};

// Null when ws2_32.dll or one of its required functions is missing.
const WinSockApi* WinSock();

// The last Windows Sockets error, or WSASYSNOTREADY without the library.
int WinSockLastError();

