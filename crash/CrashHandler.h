// The process's last line of defence: one crash callback of the application receives every
// unhandled exception as a CrashRecord, on the faulting thread.
#pragma once
#include <cstdint>

#include "platform/Win.h"

// The code a record carries when it stands for a fatal error rather than an exception.
constexpr uint32_t kFatalErrorCode = 0xD1EB17CCu;

struct CrashRecord {
    uint32_t code = kFatalErrorCode;
    uint32_t address = 0;        // where the exception was raised
    uint32_t memoryAddress = 0;  // access violations only
    const char* message = nullptr;  // fatal errors only
    uint8_t continuable = 1;
    uint8_t write = 0;  // the faulting access was a write
    CONTEXT context{};  // the faulting thread's processor state
};

// Its answer is what the system receives from the filter: 0 lets the system's own handling run,
// 1 ends the process without it.
using CrashCallback = int (*)(CrashRecord* record);

// Stores the callback (null: nothing is reported) and installs CrashFilter for the process.
void SetCrashHandler(CrashCallback callback);

// The unhandled-exception filter. Debugger events and the program's own throw statements go
// to the system; so does a crash while the callback runs, on whatever thread. After a stack
// overflow the process ends inside the filter once the callback has run.
LONG WINAPI CrashFilter(EXCEPTION_POINTERS* pointers);

// The exit code of a process ended by the filter after a stack overflow: the exception's code,
// as the system gives any other process that ends on an unhandled exception.
constexpr UINT kStackOverflowExitCode = 0xC00000FDu;
