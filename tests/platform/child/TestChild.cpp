// Child program of the process tests. Arguments, in order:
//   cwd:<file>   writes the working folder (UTF-16) into the file
//   sleep:<ms>   waits that long
//   exit:<n>     the exit code (default 0)
#include <windows.h>

#include <cwchar>
#include <cstdlib>

int wmain(int argc, wchar_t** argv) {
    int code = 0;
    for (int i = 1; i < argc; ++i) {
        const wchar_t* a = argv[i];
        if (wcsncmp(a, L"cwd:", 4) == 0) {
            wchar_t folder[MAX_PATH];
            DWORD n = GetCurrentDirectoryW(MAX_PATH, folder);
            HANDLE file = CreateFileW(a + 4, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            if (file == INVALID_HANDLE_VALUE) return 100;
            DWORD written = 0;
            WriteFile(file, folder, n * 2, &written, nullptr);
            CloseHandle(file);
        } else if (wcsncmp(a, L"sleep:", 6) == 0) {
            Sleep(DWORD(wcstoul(a + 6, nullptr, 10)));
        } else if (wcsncmp(a, L"exit:", 5) == 0) {
            code = int(wcstol(a + 5, nullptr, 10));
        }
    }
    return code;
}
