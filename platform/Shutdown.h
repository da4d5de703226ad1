// Shutting down, restarting, logging off, suspending or hibernating the computer.
#pragma once
#include <cstdint>

#include "platform/Win.h"

enum ShutdownKind : int {
    kShutDown = 0,
    kPowerOff = 1,
    kRestart = 2,
    kLogOff = 3,
    kSuspend = 4,
    kHibernate = 5,
    kRestartApplications = 6,  // restart and reopen the registered applications
};
enum : uint32_t {
    kShutdownForce = 0x1,         // close applications without asking
    kShutdownNoWakeEvents = 0x2,  // suspend and hibernate only
};

// The installer and the uninstaller restart with kRestart, no options and this reason
// (planned, application, installation).
constexpr uint32_t kRestartForInstallation = 0x80040002;

// False with the system's last error; 87 for an unknown type; a missing suspend function gives
// 120.
bool ShutdownWindows(int type, uint32_t options, uint32_t reason);

// The one door to the calls that end the session: tests put recorders in their place.
struct ShutdownCalls {
    BOOL(WINAPI* exitWindowsEx)(UINT flags, DWORD reason) = &::ExitWindowsEx;
    // Null: powrprof's SetSuspendState, bound on first use.
    BOOLEAN(WINAPI* setSuspendState)(BOOLEAN hibernate, BOOLEAN force, BOOLEAN disableWakeEvents) = nullptr;
};
ShutdownCalls& CurrentShutdownCalls();

// Puts other calls in place for its lifetime.
class ScopedShutdownCalls {
public:
    explicit ScopedShutdownCalls(const ShutdownCalls& calls) : saved_(CurrentShutdownCalls()) {
        CurrentShutdownCalls() = calls;
    }
    ~ScopedShutdownCalls() { CurrentShutdownCalls() = saved_; }
    ScopedShutdownCalls(const ScopedShutdownCalls&) = delete;
    ScopedShutdownCalls& operator=(const ScopedShutdownCalls&) = delete;

private:
    ShutdownCalls saved_;
};
