/*
 * Runs a step under the crash guard; the step's function pointer travels through the guard's void*
 * argument and is cast back before the call.
 */
#include "installer/StepGuard.h"

#include "installer/InstallLog.h"

void ReportCrash(const wchar_t* failureLine) {
    LogText("CRASHED!\r\n");
    if (failureLine && *failureLine) AppendInstallErrors(String(failureLine));
}

bool GuardStep(void (*step)(), const wchar_t* failureLine) {
    if (RunGuarded([](void* s) { reinterpret_cast<void (*)()>(s)(); }, reinterpret_cast<void*>(step))) return true;
    ReportCrash(failureLine);
    return false;
}
