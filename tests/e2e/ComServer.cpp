// A COM server for the end-to-end tests: each registration entry point counts its calls under
// HKLM\Software\KxE2E ComServer. Registering fails on purpose, so that an installer sees
// regsvr32 fail and registers the server in its own process.
#include <windows.h>

namespace {

void Count(const wchar_t* name) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\KxE2E ComServer", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          &key, nullptr) != ERROR_SUCCESS)
        return;
    DWORD value = 0, size = sizeof value;
    ::RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    ++value;
    ::RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    ::RegCloseKey(key);
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT WINAPI DllRegisterServer() {
    Count(L"Registered");
    return E_FAIL;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllUnregisterServer() {
    Count(L"Unregistered");
    return S_OK;
}
