// The ".setup" section of the installer's own file.
#pragma once

// Finds and checks the payload section of the running program; every failure is fatal.
void OpenPayload();

// Ends the program with the numbered corrupt-installer message (exit code -1).
[[noreturn]] void CorruptInstallerError(int number);
