/*
 * Runs each way of raising a fatal error in a child process and compares the child's whole
 * standard error and exit code with the expected ones. The rows register callbacks or handlers
 * inside the death test statement, so that state changes only in the child and the cases do not
 * affect each other. Text goes from the raising call through the handlers, on the 8-bit path only,
 * to a callback that writes it out in the marked form. A second fatal error raised during a report
 * must end the process without another report.
 */
#include "core/Fatal.h"

#include "core/FatalHandlers.h"

#include "tests/core/FatalCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using ::testing::Eq;
using ::testing::ExitedWithCode;

namespace {

// Which of the application's callbacks a case registers.
enum Callbacks { kNone = 0, kNarrow = 1, kWide = 2, kBoth = 3 };

// The values of Callbacks are bits, so kBoth (3) passes both tests. A callback that is not asked
// for is set to null explicitly.
void Register(int callbacks) {
    SetFatalCallback(callbacks & kNarrow ? CaptureFatalNarrow : nullptr);
    SetFatalCallbackW(callbacks & kWide ? CaptureFatalWide : nullptr);
}

// 5000 characters exceed the limit of 4095, and the cycling alphabet makes a cut at the wrong
// place or a shifted text visible.
std::string LongNarrow() {
    std::string text;
    for (int i = 0; text.size() < 5000; ++i) text += char('a' + i % 26);
    return text;
}

// Each of these letters takes two bytes in UTF-8, so a limit counted in bytes would differ from
// one counted in units: 4095 units come out as 8190 bytes.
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
        // The comma expression registers first and raises second, both in the child. Eq compares
        // the complete output, so an extra or repeated report fails the row too.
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
                     // Both callbacks are registered here, so a second report would show up as an
                     // <A> block after the <W> one.
                     CaptureFatalWide(text);
                     FatalError("from the wide callback");
                 }),
                 RaiseFatalW(L"first")),
                ExitedWithCode(-1), Eq(WideCapture(L"first")));
}

namespace {

void HandlerOne(const char* text) { WriteToStderr(std::string("<1>") + Escaped(text) + "</1>"); }
void HandlerTwo(const char* text) { WriteToStderr(std::string("<2>") + Escaped(text) + "</2>"); }
// Writes its marker before it throws, so the output proves that it ran and that the exception did
// not stop the handlers after it.
void ThrowingHandler(const char*) {
    WriteToStderr("<throws>");
    throw 7;
}
// HandlerTwo stands behind this one in its row. The expected output is "<fails>" alone, so neither
// that handler nor the callback may run after the nested error.
void FailingHandler(const char*) {
    WriteToStderr("<fails>");
    FatalError("from a handler");
}
// Counted in the child only; the parent never runs CountedHandler, so the child starts from 0.
int g_countedRuns = 0;
void CountedHandler(const char*) { ++g_countedRuns; }
// Runs as the callback, after the handlers, so the list already shows what they left: 101 added
// less 100 taken off is 1.
void ReportCount(const char* text) {
    WriteToStderr("ran " + std::to_string(g_countedRuns) + ", left " +
                  std::to_string(FatalHandlers().Count()) + ": ");
    CaptureFatalNarrow(text);
}

// Appends in the order given, which is the order the rows expect the handlers to run in. Null
// entries are added like the others.
void Add(std::initializer_list<FatalHandler> handlers) {
    for (FatalHandler h : handlers) FatalHandlers().AddTail(h);
}

}  // namespace

TEST(FatalPathDeathTest, HandlersRunInOrderBeforeTheCallback) {
    struct Row {
        const char* why;
        void (*raise)();
        std::string output;
    } rows[] = {
        {"each handler in turn, then the 8-bit callback",
         [] { Add({HandlerOne, HandlerTwo}); FatalError("boom\r\n"); },
         "<1>boom\\r\\n</1><2>boom\\r\\n</2>" + NarrowCapture("boom\r\n")},
        {"a null entry is skipped and a throwing handler does not stop the others",
         [] { Add({nullptr, ThrowingHandler, HandlerTwo}); RaiseFatal("x"); },
         "<throws><2>x</2>" + NarrowCapture("x")},
        {"a handler's own fatal error ends the process at once",
         [] { Add({FailingHandler, HandlerTwo}); RaiseFatal("x"); }, "<fails>"},
        {"at most 100 handlers run, each taken off the list",
         [] {
             // One more than the limit of 100, so that a handler is left over to be counted.
             for (int i = 0; i < 101; ++i) FatalHandlers().AddTail(CountedHandler);
             SetFatalCallback(ReportCount);
             RaiseFatal("x");
         },
         "ran 100, left 1: " + NarrowCapture("x")},
        {"the UTF-16 path runs no handler", [] { Add({HandlerOne}); RaiseFatalW(L"w"); },
         NarrowCapture("w")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The capturing callback is set before the row runs, so a row can replace it, as the one
        // with ReportCount does. No UTF-16 callback is set, which is why the row with RaiseFatalW
        // expects its text in the 8-bit form.
        EXPECT_EXIT((SetFatalCallback(CaptureFatalNarrow), row.raise()), ExitedWithCode(-1), Eq(row.output));
    }
}
