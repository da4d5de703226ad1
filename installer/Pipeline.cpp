#include "installer/Pipeline.h"

#include "installer/Entry.h"

// The wizard and the installation steps are not part of this build: the installer stops after
// reading and checking its payload.
[[noreturn]] void RunInstallation() { ExitInstaller(1); }
