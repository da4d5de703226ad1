#include "platform/Clipboard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "tests/platform/GuiFixture.h"

namespace {
std::string TextOf(UINT format) {
    std::string bytes = ClipboardBytes(format);
    return bytes == "<none>" ? bytes : std::string(bytes.c_str());
}

// The clipboard's locale; the system supplies one of its own beside text put without one.
uint32_t LocaleOnClipboard() {
    std::string locale = ClipboardBytes(CF_LOCALE);
    uint32_t id = 0;
    if (locale.size() >= 4) std::memcpy(&id, locale.data(), 4);
    return id;
}
}  // namespace

TEST(ClipboardTest, TextWithItsLocaleRoundTrips) {
    ClipboardLock lock;
    ASSERT_TRUE(SetClipboardText(String("caf\xE9"), 0, 0x0407));
    EXPECT_EQ("caf\xE9", TextOf(CF_TEXT));
    EXPECT_EQ(0x0407u, LocaleOnClipboard());

    ASSERT_TRUE(SetClipboardText(String("first text"), 0, 0));
    EXPECT_EQ("first text", TextOf(CF_TEXT));
    EXPECT_NE(0x0407u, LocaleOnClipboard()) << "locale 0 puts the text alone, after emptying";
    ASSERT_TRUE(SetClipboardText(String("again"), 0, 0x0407));

    // UTF-16 text with its terminating zero character.
    String wide(L"\u20AC and more");
    ASSERT_TRUE(SetClipboardFormat(wide, CF_UNICODETEXT, 0));
    std::string unicode = ClipboardBytes(CF_UNICODETEXT);
    ASSERT_GE(unicode.size(), size_t(wide.Length() + 2));
    EXPECT_EQ(0, std::memcmp(unicode.data(), wide.Chars(), size_t(wide.Length() + 2)));
    EXPECT_NE(0x0407u, LocaleOnClipboard()) << "the clipboard was emptied first";

    // Flag 1 keeps what is there.
    ASSERT_TRUE(SetClipboardFormat(String("beside"), CF_TEXT, kClipboardKeep));
    EXPECT_EQ("beside", TextOf(CF_TEXT));
    ASSERT_GE(ClipboardBytes(CF_UNICODETEXT).size(), size_t(wide.Length()));

    // An empty text is a text: one zero byte.
    ASSERT_TRUE(SetClipboardText(String(), 0, 0));
    EXPECT_EQ("", TextOf(CF_TEXT));

    // A private format gets the bytes alone.
    UINT custom = ::RegisterClipboardFormatW(L"KxTestBytes");
    ASSERT_TRUE(SetClipboardFormat(String("\x01\x02\x03", 3), custom, 0));
    EXPECT_EQ(0, ClipboardBytes(custom).compare(0, 3, "\x01\x02\x03"));

    EXPECT_FALSE(SetClipboardFormat(String("x"), 0, 0)) << "format 0";
}

TEST(ClipboardTest, AnOpenClipboardIsTheCallersToClose) {
    ClipboardLock lock;
    ASSERT_TRUE(OpenClipboardRetry());
    ASSERT_TRUE(SetClipboardText(String("inside"), kClipboardAlreadyOpen, 0x0409));
    ASSERT_TRUE(SetClipboardFormat(String(L"inside"), CF_UNICODETEXT, kClipboardAlreadyOpen | kClipboardKeep));
    EXPECT_TRUE(::CloseClipboard()) << "it was still open";
    EXPECT_EQ("inside", TextOf(CF_TEXT));
    EXPECT_EQ(0x0409u, LocaleOnClipboard());

    // Claiming it is open when it is not: the system refuses the data, which is a failure.
    EXPECT_FALSE(SetClipboardFormat(String("lost"), CF_TEXT, kClipboardAlreadyOpen));
    EXPECT_EQ("inside", TextOf(CF_TEXT));
}

TEST(ClipboardTest, GivesUpAfterAboutAHundredAndFiftyMilliseconds) {
    ClipboardLock lock;
    std::atomic<bool> held{false}, release{false};
    // Another thread holds it open for a window of its own.
    std::thread holder([&] {
        HWND owner = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        EXPECT_TRUE(::OpenClipboard(owner));
        held = true;
        while (!release) ::Sleep(5);
        ::CloseClipboard();
        ::DestroyWindow(owner);
    });
    while (!held) ::Sleep(5);
    DWORD start = ::GetTickCount();
    EXPECT_FALSE(OpenClipboardRetry());
    DWORD spent = ::GetTickCount() - start;
    EXPECT_GE(spent, 140u);
    EXPECT_LT(spent, 1000u);
    EXPECT_FALSE(SetClipboardText(String("blocked"), 0, 0x0409));
    release = true;
    holder.join();
    EXPECT_TRUE(SetClipboardText(String("free again"), 0, 0));
    EXPECT_EQ("free again", TextOf(CF_TEXT));
}
