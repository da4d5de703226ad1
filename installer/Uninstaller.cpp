#include "installer/Uninstaller.h"

#include "platform/Win.h"

namespace {
String g_notifyAddress;
}

// Not built yet: no uninstall record can be read, so every run reports failure and the entry
// function leaves through its normal uninstall exit without deleting anything.
bool RunUninstall(const String&) {
    ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
}

bool WriteSelfDeleteBatch() { return true; }

const String& UninstallNotifyAddress() { return g_notifyAddress; }
