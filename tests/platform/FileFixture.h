// Scratch folders under C:\ for file tests, and the folder and system queries that the file
// layer takes from other modules, answered from the system for the tests.
#pragma once
#include <string>

#include "core/String.h"
#include "platform/Win.h"

// A new folder C:\kx-<name>-<pid>-<n>, removed with everything in it on destruction.
class ScratchFolder {
public:
    explicit ScratchFolder(const wchar_t* name = L"scratch");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::wstring& Path() const { return path_; }
    std::wstring Path(const std::wstring& child) const { return path_ + L"\\" + child; }
    String PathString(const std::wstring& child = L"") const;

private:
    std::wstring path_;
};

// Removes a folder tree by plain system calls (links removed, never followed).
void RemoveTreeForTest(const std::wstring& path);
// A file with these bytes; false when it cannot be written.
bool MakeFile(const std::wstring& path, const std::string& bytes);
std::string FileBytes(const std::wstring& path);  // "<missing>" when it cannot be read
bool Exists(const std::wstring& path);
// Drops the reboot-time operations whose source lies in the folder.
void ForgetPendingRenamesIn(const std::wstring& folder);

inline String W(const wchar_t* text) { return String(text); }
inline String W(const std::wstring& text) { return String(text.c_str()); }
inline std::wstring Std(const String& text) { return std::wstring(text.CharsW(), size_t(text.LengthW())); }
inline std::string Bytes(const String& text) { return std::string(text.Chars(), size_t(text.Length())); }
