/*
 * Wraps the system's recursive CRITICAL_SECTION and records the holding thread beside it. Enter
 * and TryEnter both finish in Entered, and Leave undoes one level. Init must come before any of
 * them. Non-blocking attempts go through g_tryEnter and fail while it is null.
 */
#include "core/CriticalSection.h"

#include "core/Module.h"
#include "core/Process.h"
#include "core/detail/WinApi.h"

static_assert(sizeof(CRITICAL_SECTION) == CriticalSection::kStorageBytes, "section storage size");
static_assert(alignof(CRITICAL_SECTION) <= 4, "section storage alignment");

namespace {
TryEnterFunction g_tryEnter = nullptr;

CRITICAL_SECTION* Raw(unsigned char* storage) { return reinterpret_cast<CRITICAL_SECTION*>(storage); }
}

void BindTryEnterCriticalSection() {
    GetProcAddressTo(GetKernel32Module(), "TryEnterCriticalSection", &g_tryEnter);
}

TryEnterFunction SetTryEnterFunction(TryEnterFunction function) {
    TryEnterFunction previous = g_tryEnter;
    g_tryEnter = function;
    return previous;
}

void CriticalSection::Init() {
    ::InitializeCriticalSection(Raw(section_));
    owner_.store(0);
    depth_ = 0;
}

void CriticalSection::Delete() { ::DeleteCriticalSection(Raw(section_)); }

void CriticalSection::Entered() {
    if (depth_++ == 0) owner_.store(::GetCurrentThreadId());
}

void CriticalSection::Enter() {
    ::EnterCriticalSection(Raw(section_));
    Entered();
}

void CriticalSection::Leave() {
    // The owner is cleared while the lock is still held; done later, the store could erase the id
    // of the next thread to enter.
    if (--depth_ == 0) owner_.store(0);
    ::LeaveCriticalSection(Raw(section_));
}

bool CriticalSection::TryEnter() {
    TryEnterFunction tryEnter = g_tryEnter;
    if (!tryEnter || !tryEnter(section_)) return false;
    Entered();
    return true;
}

// The system lets the holder enter again, so TryEnter alone would succeed for a nested call.
bool CriticalSection::TryEnterIfFree() { return !IsHeldByCurrentThread() && TryEnter(); }

bool CriticalSection::IsHeldByCurrentThread() const { return owner_.load() == ::GetCurrentThreadId(); }

bool TimedEnterCriticalSection(CriticalSection& section, uint32_t limitMs) {
    if (!g_tryEnter) return false;
    uint32_t start = TickCount();
    for (;;) {
        if (section.TryEnter()) return true;
        // The attempt comes before this test, so a limit of 0 still tries once.
        if (uint32_t(TicksSince(start)) >= limitMs) return false;
        SleepMs(1);
    }
}
