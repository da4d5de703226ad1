/*
 * Checks type library registration end to end, with real files and the real registry. Each case
 * saves a newly made library in a scratch folder, then registers and unregisters it through its
 * path text, looking under HKEY_CLASSES_ROOT before, between and after. The refused paths must
 * make both calls fail. COM has to be initialised first.
 */
#include "platform/TypeLibrary.h"

#include <gtest/gtest.h>

#include "platform/Win.h"

#include <oleauto.h>

#include <string>

#include "core/CodePage.h"
#include "tests/platform/FileFixture.h"

namespace {

// Writes a type library of its own, with a fresh id, version 1.0.
bool MakeTypeLibrary(const std::wstring& path, GUID& id) {
    if (FAILED(::CoCreateGuid(&id))) return false;
    ICreateTypeLib2* library = nullptr;
    // This only makes the library in memory. The file appears with SaveAllChanges, which therefore
    // comes last in the chain below, once id, version, locale and name are set.
    if (FAILED(::CreateTypeLib2(SYS_WIN32, path.c_str(), &library))) return false;
    bool ok = SUCCEEDED(library->SetGuid(id)) && SUCCEEDED(library->SetVersion(1, 0)) &&
              SUCCEEDED(library->SetLcid(LOCALE_NEUTRAL)) &&
              SUCCEEDED(library->SetName(const_cast<LPOLESTR>(L"KxTestLibrary"))) &&
              SUCCEEDED(library->SaveAllChanges());
    library->Release();
    return ok;
}

// Looks for the key TypeLib\{id}\1.0. The last part must match the SetVersion(1, 0) in
// MakeTypeLibrary, or a registered library would count as absent.
bool Registered(const GUID& id) {
    wchar_t text[64];
    ::StringFromGUID2(id, text, 64);
    std::wstring key = L"TypeLib\\" + std::wstring(text) + L"\\1.0";
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    ::RegCloseKey(opened);
    return true;
}

std::string Utf8Path(const std::wstring& path) {
    String utf8;
    StringToCodePage(path.c_str(), INT_MAX, utf8, 65001, nullptr);
    return "|" + Bytes(utf8);
}

}  // namespace

TEST(TypeLibrary, RegistersAndUnregistersALibraryOfItsOwn) {
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        // The inner block destroys the folder and the other locals before CoUninitialize runs.
        ScratchFolder folder(L"typelib");
        struct Case {
            const char* why;
            std::wstring name;
        } cases[] = {
            {"an ANSI name", L"plain.tlb"},
            {"a name outside the ANSI code page, as UTF-8", L"\x0442\x0438\x043F.tlb"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.why);
            std::wstring path = folder.Path(c.name);
            GUID id;
            ASSERT_TRUE(MakeTypeLibrary(path, id));
            std::string text = Utf8Path(path);
            // The id is new for each case, so a key left by an earlier run cannot make the later
            // check pass.
            ASSERT_FALSE(Registered(id));
            EXPECT_TRUE(RegisterTypeLibrary(text.c_str()));
            EXPECT_TRUE(Registered(id));
            EXPECT_TRUE(UnregisterTypeLibrary(text.c_str()));
            EXPECT_FALSE(Registered(id));
        }

        std::wstring notLibrary = folder.Path(L"text.tlb");
        ASSERT_TRUE(MakeFile(notLibrary, "not a type library"));
        struct Refused {
            const char* why;
            std::string path;
        } refused[] = {
            {"a missing file", Utf8Path(folder.Path(L"missing.tlb"))},
            {"a file that is no type library", Utf8Path(notLibrary)},
            {"an empty path", ""},
        };
        for (const Refused& r : refused) {
            SCOPED_TRACE(r.why);
            EXPECT_FALSE(RegisterTypeLibrary(r.path.c_str()));
            EXPECT_FALSE(UnregisterTypeLibrary(r.path.c_str()));
        }
        EXPECT_FALSE(RegisterTypeLibrary(nullptr));
    }
    ::CoUninitialize();
}
