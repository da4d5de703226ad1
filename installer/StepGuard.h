// The installation steps' crash guard: a crash inside a step or an item writes "CRASHED!" to
// the log and, when a line is given, that line to the failure text; the run goes on.
#pragma once

#include "platform/CrashGuard.h"

// False when the work crashed.
bool GuardStep(void (*step)(), const wchar_t* failureLine);

template <class F>
bool GuardItem(F& work, const wchar_t* failureLine) {
    if (RunGuardedCall(work)) return true;
    void ReportCrash(const wchar_t* failureLine);
    ReportCrash(failureLine);
    return false;
}
