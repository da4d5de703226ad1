#include "crash/CrashHandler.h"

#include <cstring>

#include "platform/Process.h"
#include "platform/Thread.h"

namespace {

// Statically initialised: the crash path allocates nothing of its own.
CrashRecord gRecord;
CrashCallback gCallback = nullptr;
uint8_t gInCallback = 0;
int gLastResult = 0;

constexpr DWORD kBreakpoint = 0x80000003u;
constexpr DWORD kSingleStep = 0x80000004u;
constexpr DWORD kNoncontinuable = 0xC0000025u;
constexpr DWORD kThrownByProgram = 0xE06D7363u;
constexpr DWORD kAccessViolation = 0xC0000005u;
constexpr DWORD kStackOverflow = 0xC00000FDu;

// What the system keeps for its own handling: debugger events, and the program's throws.
bool LeftToSystem(DWORD code) {
    return code == kBreakpoint || code == kSingleStep || code == kNoncontinuable ||
           code == kThrownByProgram;
}

void Fill(const EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD* exception = pointers->ExceptionRecord;
    gRecord.code = exception->ExceptionCode;
    gRecord.address = uint32_t(uintptr_t(exception->ExceptionAddress));
    gRecord.memoryAddress = 0;
    gRecord.continuable = (exception->ExceptionFlags & EXCEPTION_NONCONTINUABLE) == 0;
    gRecord.write = 0;
    if (exception->ExceptionCode == kAccessViolation) {
        if (exception->NumberParameters >= 1) gRecord.write = exception->ExceptionInformation[0] != 0;
        if (exception->NumberParameters >= 2)
            gRecord.memoryAddress = uint32_t(exception->ExceptionInformation[1]);
    }
    std::memcpy(&gRecord.context, pointers->ContextRecord, sizeof gRecord.context);
}

// Steps after the pass-on test. reported tells whether the callback ran.
LONG Handle(EXCEPTION_POINTERS* pointers, bool& reported) {
    reported = false;
    if (ThreadIdSet::ContainsCurrent()) return EXCEPTION_EXECUTE_HANDLER;
    if (!gCallback) return EXCEPTION_CONTINUE_SEARCH;
    // One exchange tests and takes the flag, so a second crashing thread never waits here.
    if (__atomic_exchange_n(&gInCallback, uint8_t(1), __ATOMIC_ACQ_REL)) return EXCEPTION_CONTINUE_SEARCH;
    Fill(pointers);
    gLastResult = gCallback(&gRecord);
    reported = true;
    __atomic_store_n(&gInCallback, uint8_t(0), __ATOMIC_RELEASE);
    return gLastResult;
}

LONG __cdecl HandleOverflow(EXCEPTION_POINTERS* pointers) {
    bool reported;
    LONG result = Handle(pointers, reported);
    // The frames given up for room cannot be returned into.
    if (reported) KillProcess(nullptr, kStackOverflowExitCode);
    return result;
}

// After a stack overflow only a few pages are left below the filter. The frames of the
// overflowed thread above it are dead, since the process ends after the report: the work runs
// 128 KiB further up (half the distance to the stack's base for a smaller stack). The exception
// record, the context and the filter's own frames stay below and intact for the way back.
__attribute__((noinline)) LONG CallInRoomAbove(LONG(__cdecl* work)(EXCEPTION_POINTERS*),
                                               EXCEPTION_POINTERS* pointers) {
    uintptr_t here = uintptr_t(__builtin_frame_address(0));
    uintptr_t base;
    asm("movl %%fs:4, %0" : "=r"(base));  // the thread's stack base, from its information block
    uintptr_t room = base > here ? (base - here) / 2 : 0;
    if (room > 0x20000) room = 0x20000;
    if (room < 0x1000) return work(pointers);
    uintptr_t top = (here + room) & ~uintptr_t(15);
    LONG result;
    asm volatile(
        "movl %%esp, %%ebx\n\t"
        "movl %1, %%esp\n\t"
        "subl $12, %%esp\n\t"
        "pushl %3\n\t"
        "call *%2\n\t"
        "movl %%ebx, %%esp\n\t"
        : "=a"(result)
        : "r"(top), "r"(work), "r"(pointers)
        : "ebx", "ecx", "edx", "memory", "cc");
    return result;
}

}  // namespace

void SetCrashHandler(CrashCallback callback) {
    gCallback = callback;
    ::SetUnhandledExceptionFilter(CrashFilter);
}

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* pointers) {
    if (!pointers || !pointers->ExceptionRecord || !pointers->ContextRecord) return EXCEPTION_CONTINUE_SEARCH;
    DWORD code = pointers->ExceptionRecord->ExceptionCode;
    if (LeftToSystem(code)) return EXCEPTION_CONTINUE_SEARCH;
    if (code == kStackOverflow) return CallInRoomAbove(HandleOverflow, pointers);
    bool reported;
    return Handle(pointers, reported);
}
