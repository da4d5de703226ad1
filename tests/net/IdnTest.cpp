#include <gtest/gtest.h>

#include <cstdlib>

#include "net/HostName.h"
#include "platform/DynamicLibrary.h"

namespace {

std::string Str(const String& s) { return std::string(s.Chars(), size_t(s.Length())); }

// The suite runs once more with normaliz.dll disabled (KX_EXPECT_NO_IDN set): the same test
// then checks the fallback.
bool SystemHasIdn() {
    HMODULE module = LoadLibraryFlags("normaliz.dll", DynamicLibrary::kFromSystemFolder);
    if (!module) return false;
    const bool found = ::GetProcAddress(module, "IdnToAscii") != nullptr;
    ::FreeLibrary(module);
    return found;
}

TEST(HostToAscii, ConvertsThroughTheSystemOrFallsBack) {
    const bool expectMissing = std::getenv("KX_EXPECT_NO_IDN") != nullptr;
    const bool present = SystemHasIdn();
    ASSERT_NE(expectMissing, present);

    String out("untouched");
    const wchar_t cyrillic[] = L"\x043F\x0440\x0438\x043C\x0435\x0440.example";  // "пример"
    if (present) {
        EXPECT_TRUE(WideHostToAscii(L"b\x00FC" L"cher.example", out, 0));
        EXPECT_EQ("xn--bcher-kva.example", Str(out));
        EXPECT_TRUE(WideHostToAscii(cyrillic, out, kIdnNoFallback));
        EXPECT_EQ("xn--e1afmkfd.example", Str(out));
        EXPECT_TRUE(WideHostToAscii(L"plain.example", out, 0));
        EXPECT_EQ("plain.example", Str(out));

        String host("b\xC3\xBC" "cher.example");
        EXPECT_TRUE(HostToAscii(host, 65001, 0));
        EXPECT_EQ("xn--bcher-kva.example", Str(host));
    } else {
        // The ANSI form ("?" for what the code page lacks), and false.
        EXPECT_FALSE(WideHostToAscii(cyrillic, out, 0));
        EXPECT_EQ("??????.example", Str(out));
        out.AssignCStr("untouched");
        EXPECT_FALSE(WideHostToAscii(cyrillic, out, kIdnNoFallback));
        EXPECT_EQ("untouched", Str(out));
    }

    // A conversion that fails (a label of 64 letters) leaves the host as it was either way.
    String longLabel((std::string(64, 'x') + "\xC3\xBC.example").c_str());
    const String before(longLabel);
    EXPECT_FALSE(HostToAscii(longLabel, 65001, 0));
    EXPECT_TRUE(longLabel.Equals(before));
}

}  // namespace
