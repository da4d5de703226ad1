// The checks an entered destination folder must pass before the installation may use it, in
// their fixed order. The system is asked through a probe, so that tests can stand in for the
// drives, folders and questions.
#pragma once
#include <cstdint>

#include "core/String.h"

class DestinationProbe {
public:
    virtual ~DestinationProbe() = default;

    // The desktops, start menus and the profiles root (empty entries are skipped).
    virtual void ReservedFolders(String folders[5]) = 0;
    virtual String ProgramFilesFolder(int view) = 0;  // 1: 32-bit, 2: 64-bit
    virtual bool SameFolder(const String& a, const String& b) = 0;
    // Drives by letter.
    virtual bool DriveExists(wchar_t letter) = 0;
    virtual bool IsNetworkDrive(wchar_t letter) = 0;
    virtual bool IsReadOnlyVolume(wchar_t letter) = 0;  // also when the volume cannot be read
    virtual bool IsRemovableDrive(wchar_t letter) = 0;
    virtual int64_t NeededSpace(wchar_t letter) = 0;
    virtual int64_t FreeSpace(wchar_t letter) = 0;  // -1 when unknown
    // Folders.
    virtual bool FolderExists(const String& folder) = 0;
    // False with the reason's text when the folder tree cannot be made.
    virtual bool CreateFolder(const String& folder, String& reason) = 0;
    virtual bool CanMakeTempFile(const String& folder) = 0;  // the file is removed again
    // A question with Yes and No; true for Yes.
    virtual bool Ask(const String& question, const String& caption) = 0;
};

struct DestinationRefusal {
    int check = 0;        // the refusing row, 1..12; 0 when the folder is accepted
    bool asked = false;   // the message was a question that the user answered with No
    String message;       // what was or is to be shown
};

// Runs the checks in order on a folder without a trailing backslash; the first that fails
// decides. Questions are asked through the probe; error messages are only returned.
DestinationRefusal CheckDestination(const String& folder, DestinationProbe& probe);

// The probe over the real system.
DestinationProbe& SystemDestinationProbe();
