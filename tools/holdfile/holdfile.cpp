// Test tool: holds a file open without sharing, so that other programs cannot write, rename or
// delete it, until a release file appears or the time runs out.
//
//   holdfile <path> <release-file> [seconds]
//
// Prints "held" once the file is open (creating it when missing), "released" at the end.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        fputws(L"usage: holdfile <path> <release-file> [seconds]\n", stderr);
        return 2;
    }
    DWORD seconds = argc > 3 ? DWORD(_wtoi(argv[3])) : 120;
    HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        printf("failed %lu\n", GetLastError());
        return 1;
    }
    printf("held\n");
    fflush(stdout);
    for (DWORD waited = 0; waited < seconds * 10; ++waited) {
        if (GetFileAttributesW(argv[2]) != INVALID_FILE_ATTRIBUTES) break;
        Sleep(100);
    }
    CloseHandle(file);
    printf("released\n");
    return 0;
}
