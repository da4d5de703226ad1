// HTTP/1.0 requests through the system's internet functions, so that the system's proxy and
// dial-up settings apply. One internet handle per process, opened by InternetInit.
#pragma once
#include <cstdint>

#include "core/Streng.h"
#include "core/String.h"

// WinInetRequest flags.
enum : int {
    kWinInetReload = 0x8,        // reload, no cache pragma
    kWinInetNoCacheWrite = 0x10,
    kWinInetNoBody = 0x20,       // do not read the body
};

// 0 failed (no library, no InternetOpenA, no handle), 1 handle open, 2 handle open and the
// automatic dial-up functions present, 3 called before (nothing is done again). A null agent
// is the product name.
int InternetInit(const char* agent);
// The HTTP status; -1 without a handle or a required function (last error 120), or when the
// connection, the request or its status fails; -2 when the body does not arrive within the
// time limit (last error 1460). The body goes into response only for a 200.
int WinInetRequest(const char* host, const char* object, String* response, int flags, const char* headers,
                   const void* body, int bodyLength, const char* verb, int port, uint32_t timeLimitMs);
bool HttpReadBody(void* request, Streng& sink, uint32_t startTick, uint32_t timeLimitMs);
void InternetCloseSafe(void* handle);
