#include "platform/CrashGuard.h"

#include "platform/Win.h"

namespace {

// The registration record must lie on the stack and begin with the chain link and the
// handler, as the system walks it; the rest is the guard's own.
struct GuardFrame {
    GuardFrame* next;
    void* handler;
    void* jump[5];
    uint32_t code;
};

GuardFrame* ChainHead() {
    GuardFrame* head;
    __asm__ volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
}

void SetChainHead(GuardFrame* head) { __asm__ volatile("movl %0, %%fs:0" : : "r"(head) : "memory"); }

EXCEPTION_DISPOSITION __cdecl GuardHandler(EXCEPTION_RECORD* record, void* establisher, CONTEXT*, void*) {
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
    auto* frame = static_cast<GuardFrame*>(establisher);
    frame->code = record->ExceptionCode;
    // Unwind the frames between the fault and this guard (their own clean-up runs), then go
    // back to where the guard was set up.
    ::RtlUnwind(frame, nullptr, record, nullptr);
    __builtin_longjmp(frame->jump, 1);
}

void RunWork(GuardedWork work, void* context, uint32_t& code) {
    try {
        work(context);
    } catch (...) {
        code = kCppExceptionCode;
    }
}

}  // namespace

bool RunGuarded(GuardedWork work, void* context, uint32_t* code) {
    volatile GuardFrame frame;
    GuardFrame* f = const_cast<GuardFrame*>(&frame);
    f->code = 0;
    f->handler = reinterpret_cast<void*>(&GuardHandler);
    f->next = ChainHead();
    SetChainHead(f);
    uint32_t thrown = 0;
    bool completed;
    if (__builtin_setjmp(f->jump) == 0) {
        RunWork(work, context, thrown);
        completed = thrown == 0;
    } else {
        completed = false;
    }
    SetChainHead(f->next);
    if (code) *code = completed ? 0 : (thrown ? thrown : f->code);
    return completed;
}
