// System Restore points around a change of the system.
#pragma once
#include <cstdint>

#include "core/String.h"
#include "platform/Win.h"

#include <srrestoreptapi.h>

using SetRestorePointFunction = BOOL(WINAPI*)(RESTOREPOINTINFOW* point, STATEMGRSTATUS* status);

class SystemRestore {
public:
    // Sets the process's COM security, then begins an application-install point with the
    // description (cut to 255 characters). False with the reason (8-bit, when one is asked for).
    bool Begin(const wchar_t* description, String* reason);
    // Ends the begun point; false when none is begun or the call fails. No point is kept after.
    bool End();
    int64_t SequenceNumber() const { return sequence_; }

private:
    int64_t sequence_ = 0;  // of the begun point; 0 = none
};

// Seam for tests: used in place of srclient's SRSetRestorePointW while set (null = srclient's);
// returns the previous one.
SetRestorePointFunction SetRestorePointOverride(SetRestorePointFunction function);
