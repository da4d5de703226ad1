// Privileges of the process token.
#pragma once

#include "platform/Win.h"

// Enables or disables a privilege in the token of the process (null = the current one).
bool SetProcessPrivilege(const char* privilege, bool enable, HANDLE process);
// A null token: last error 1008. Answers AdjustTokenPrivileges's result, so a privilege the
// token does not hold still answers true. Missing functions: last error 120.
bool EnablePrivilege(HANDLE token, const char* privilege, bool enable);
