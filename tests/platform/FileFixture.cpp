/*
 * Gives the file tests a clean place on disk and plain Win32 helpers that do not depend on the
 * file operations under test. Before the first test runs, an environment object fills the folder
 * queries in TheFileServices. Each ScratchFolder makes its own folder and deletes the tree when it
 * goes. Reboot-time operations live in the registry for the whole machine, so they outlast the
 * folder and are removed separately.
 */
#include "tests/platform/FileFixture.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstdio>
#include <vector>

#include "platform/FileServices.h"

namespace {
String ShellFolder(int id) {
    wchar_t buffer[MAX_PATH] = {};
    return SUCCEEDED(::SHGetFolderPathW(nullptr, id, nullptr, 0, buffer)) ? String(buffer) : String();
}

// Only view 1 is answered; other values give an empty string.
String ProgramFiles(int view) { return view == 1 ? ShellFolder(CSIDL_PROGRAM_FILES) : String(); }
String CommonFiles(int view) { return view == 1 ? ShellFolder(CSIDL_PROGRAM_FILES_COMMON) : String(); }

// The test program stands in for the modules that provide these queries in the product.
class FileServicesForTests : public testing::Environment {
public:
    void SetUp() override {
        FileServices& s = TheFileServices();
        s.programFilesFolder = ProgramFiles;
        s.commonFilesFolder = CommonFiles;
        s.profileFolder = [] { return ShellFolder(CSIDL_PROFILE); };
    }
};
// Registers during static initialisation, ahead of the test run. googletest owns the object and
// deletes it.
testing::Environment* const g_services = testing::AddGlobalTestEnvironment(new FileServicesForTests);

int g_counter = 0;
}  // namespace

ScratchFolder::ScratchFolder(const wchar_t* name) {
    wchar_t buffer[96];
    // With name "ops", process 4120 and counter 3 this gives C:\kx-ops-4120-3. The counter keeps
    // folders of one process apart.
    std::swprintf(buffer, 96, L"C:\\kx-%ls-%lu-%d", name, ::GetCurrentProcessId(), ++g_counter);
    path_ = buffer;
    // Process ids are reused, so an earlier run may have left a folder of the same name.
    RemoveTreeForTest(path_);
    ::CreateDirectoryW(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() { RemoveTreeForTest(path_); }

String ScratchFolder::PathString(const std::wstring& child) const {
    return W(child.empty() ? path_ : Path(child));
}

void RemoveTreeForTest(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // A link is handled as a leaf: listing it would delete the contents of its target.
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        // DeleteFileW fails on a folder link; RemoveDirectoryW then removes the link alone.
        if (!::DeleteFileW(path.c_str())) ::RemoveDirectoryW(path.c_str());
        return;
    }
    WIN32_FIND_DATAW found;
    HANDLE h = ::FindFirstFileW((path + L"\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            // Following these two entries would recurse into the same folder or climb to its
            // parent.
            if (name != L"." && name != L"..") RemoveTreeForTest(path + L"\\" + name);
        } while (::FindNextFileW(h, &found));
        ::FindClose(h);
    }
    ::RemoveDirectoryW(path.c_str());
}

bool MakeFile(const std::wstring& path, const std::string& bytes) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // A short write counts as failure; an empty file needs no write.
    bool ok = bytes.empty() || (::WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
                                written == bytes.size());
    ::CloseHandle(h);
    return ok;
}

std::string FileBytes(const std::wstring& path) {
    // Sharing everything lets a file be read while others have it open, unless they refuse
    // sharing.
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes;
    char block[4096];
    DWORD got;
    while (::ReadFile(h, block, sizeof block, &got, nullptr) && got) bytes.append(block, got);
    ::CloseHandle(h);
    return bytes;
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void ForgetPendingRenamesIn(const std::wstring& folder) {
    HKEY key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                        KEY_READ | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    DWORD type = 0, size = 0;
    if (::RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        size > 0) {
        // The size is in bytes, two per character; the spare character keeps the buffer non-empty
        // and ended by a zero.
        std::wstring data(size / 2 + 1, L'\0');
        ::RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &size);
        data.resize(size / 2);
        std::vector<std::wstring> items;
        // Empty strings are kept because an empty destination means deletion. The data
        // a,0,0,b,0,c,0,0 gives a, "", b, c, "": the pairs (a, "") and (b, c), with the last item
        // left over.
        for (size_t start = 0; start < data.size();) {
            size_t end = data.find(L'\0', start);
            if (end == std::wstring::npos) end = data.size();
            items.push_back(data.substr(start, end - start));
            start = end + 1;
        }
        std::wstring kept;
        for (size_t i = 0; i + 1 < items.size(); i += 2) {
            // The added backslash keeps folder ...-1 from matching ...-12.
            if (items[i].empty() || items[i].find(folder + L"\\") != std::wstring::npos) continue;
            kept += items[i] + L'\0' + items[i + 1] + L'\0';
        }
        if (kept.empty()) {
            ::RegDeleteValueW(key, L"PendingFileRenameOperations");
        } else {
            // A second zero ends the whole list, as REG_MULTI_SZ requires.
            kept += L'\0';
            ::RegSetValueExW(key, L"PendingFileRenameOperations", 0, REG_MULTI_SZ,
                             reinterpret_cast<const BYTE*>(kept.data()), DWORD(kept.size() * 2));
        }
    }
    ::RegCloseKey(key);
}
