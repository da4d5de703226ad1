// The wizard and the installation pipeline that follow the settings.
#pragma once

// Runs the checks, the wizard and the installation; ends the process.
[[noreturn]] void RunInstallation();
