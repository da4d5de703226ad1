// Driver packages (INF files): installed through the Setup API, removed by the uninstaller.
#pragma once

#include "core/List.h"
#include "core/String.h"
#include "platform/Win.h"

// The two Setup API calls; tests put their own in place. A null member is bound from
// Setupapi.dll in the system folder.
struct DriverCalls {
    BOOL(WINAPI* copyOemInf)(PCWSTR source, PCWSTR mediaLocation, DWORD mediaType, DWORD copyStyle,
                             PWSTR destination, DWORD destinationSize, PDWORD requiredSize, PWSTR* component);
    BOOL(WINAPI* uninstallOemInf)(PCWSTR infName, DWORD flags, PVOID reserved);
};

class ScopedDriverCalls {
public:
    explicit ScopedDriverCalls(const DriverCalls& calls);
    ~ScopedDriverCalls();
    ScopedDriverCalls(const ScopedDriverCalls&) = delete;
    ScopedDriverCalls& operator=(const ScopedDriverCalls&) = delete;

private:
    const DriverCalls* previous_;
};

// The uninstaller's step: each installed package (its final path) removed by its file name,
// forced; what the system answers is not looked at.
void RemoveInfDrivers(const List<String>& installedPaths);
