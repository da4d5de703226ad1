#include "core/Fatal.h"

#include "tests/core/FatalCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using ::testing::Eq;
using ::testing::ExitedWithCode;

namespace {

// Which of the application's callbacks a case registers.
enum Callbacks { kNone = 0, kNarrow = 1, kWide = 2, kBoth = 3 };

void Register(int callbacks) {
    SetFatalCallback(callbacks & kNarrow ? CaptureFatalNarrow : nullptr);
    SetFatalCallbackW(callbacks & kWide ? CaptureFatalWide : nullptr);
}

std::string LongNarrow() {
    std::string text;
    for (int i = 0; text.size() < 5000; ++i) text += char('a' + i % 26);
    return text;
}

std::wstring LongWide() {
    std::wstring text;
    for (int i = 0; text.size() < 5000; ++i) text += wchar_t(0x410 + i % 32);  // Cyrillic letters
    return text;
}

// A second fatal error raised from inside the callback that is reporting the first.
void ReportThenFailAgain(const char* text) {
    CaptureFatalNarrow(text);
    FatalError("second %d", 2);
}
void ReportThenFailAgainW(const wchar_t* text) {
    CaptureFatalWide(text);
    FatalErrorW(L"second %d", 2);
}

}  // namespace

TEST(FatalPathDeathTest, EachReporterDeliversItsTextAndEndsWithMinusOne) {
    struct Row {
        const char* why;
        int callbacks;
        void (*raise)();
        std::string output;  // everything the callbacks wrote
    } rows[] = {
        {"printf-style text to the 8-bit callback", kNarrow,
         [] { FatalError("%s=%d (%I64d)", "x", 5, -7LL); }, NarrowCapture("x=5 (-7)")},
        {"8-bit text is cut at 4095 bytes", kNarrow,
         [] { FatalError("%s", LongNarrow().c_str()); }, NarrowCapture(LongNarrow().substr(0, 4095))},
        {"internal errors name module and line on three lines", kNarrow,
         [] { InternalFatalError("kx_core", 9303); },
         NarrowCapture("Internal Fatal Error\r\nModule: kx_core\r\nLine: 9303")},
        {"a raised text is passed as it is", kNarrow, [] { RaiseFatal("100% plain\r\n"); },
         NarrowCapture("100% plain\r\n")},
        {"the 8-bit path never uses the UTF-16 callback", kWide, [] { FatalError("narrow"); }, ""},
        {"UTF-16 text to the UTF-16 callback", kWide,
         [] { FatalErrorW(L"%s %d \x263A", L"wide", 7); }, WideCapture(L"wide 7 \x263A")},
        {"UTF-16 text is cut at 4095 units", kWide,
         [] { FatalErrorW(L"%s", LongWide().c_str()); }, WideCapture(LongWide().substr(0, 4095))},
        {"with both callbacks only the UTF-16 one hears UTF-16 text", kBoth,
         [] { RaiseFatalW(L"only wide"); }, WideCapture(L"only wide")},
        {"without a UTF-16 callback the text goes to the 8-bit one in the ANSI code page", kNarrow,
         [] { FatalErrorW(L"caf\xE9 \x4E2D%d", 1); }, NarrowCapture("caf\xE9 ?1")},
        {"a long UTF-16 text reaches the 8-bit callback whole", kNarrow,
         [] { RaiseFatalW(std::wstring(9000, L'x').c_str()); }, NarrowCapture(std::string(9000, 'x'))},
        {"without callbacks the process just ends", kNone, [] { FatalError("silent"); }, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EXIT((Register(row.callbacks), row.raise()), ExitedWithCode(-1), Eq(row.output));
    }
}

TEST(FatalPathDeathTest, AFatalErrorInsideTheCallbackEndsWithoutASecondReport) {
    EXPECT_EXIT((SetFatalCallback(ReportThenFailAgain), FatalError("first")), ExitedWithCode(-1),
                Eq(NarrowCapture("first")));
    EXPECT_EXIT((SetFatalCallbackW(ReportThenFailAgainW), FatalErrorW(L"first")), ExitedWithCode(-1),
                Eq(WideCapture(L"first")));
    // The UTF-16 path shares the flag: an 8-bit error raised from its callback ends at once too.
    EXPECT_EXIT((SetFatalCallback(CaptureFatalNarrow),
                 SetFatalCallbackW([](const wchar_t* text) {
                     CaptureFatalWide(text);
                     FatalError("from the wide callback");
                 }),
                 RaiseFatalW(L"first")),
                ExitedWithCode(-1), Eq(WideCapture(L"first")));
}
