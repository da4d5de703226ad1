#include "tests/platform/FileFixture.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstdio>

#include "platform/FileServices.h"

namespace {
String ShellFolder(int id) {
    wchar_t buffer[MAX_PATH] = {};
    return SUCCEEDED(::SHGetFolderPathW(nullptr, id, nullptr, 0, buffer)) ? String(buffer) : String();
}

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
testing::Environment* const g_services = testing::AddGlobalTestEnvironment(new FileServicesForTests);

int g_counter = 0;
}  // namespace

ScratchFolder::ScratchFolder(const wchar_t* name) {
    wchar_t buffer[96];
    std::swprintf(buffer, 96, L"C:\\kx-%ls-%lu-%d", name, ::GetCurrentProcessId(), ++g_counter);
    path_ = buffer;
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
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!::DeleteFileW(path.c_str())) ::RemoveDirectoryW(path.c_str());
        return;
    }
    WIN32_FIND_DATAW found;
    HANDLE h = ::FindFirstFileW((path + L"\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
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
    bool ok = bytes.empty() || (::WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
                                written == bytes.size());
    ::CloseHandle(h);
    return ok;
}

std::string FileBytes(const std::wstring& path) {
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
