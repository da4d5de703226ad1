/*
 * Checks what the reallocation helpers do when the system has no memory to give: how often they
 * ask the releasers, when they give up and what happens to the caller's block. The fixture routes
 * system reallocations through FailingRealloc, and some tests add a counting new-handler, so tries
 * and questions can be compared with exact numbers. A shortage ends in a later success, a null
 * result, an exception or a report that ends the process. The last kind runs in child processes,
 * whose output is kept and then taken apart by Parse.
 */
#include "core/Memory.h"

#include "core/Fatal.h"
#include "tests/core/FatalCapture.h"
#include "tests/core/MemoryFakes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

// MemoryFakes.h only declares these counters. More than one source includes it, so they must be
// defined in a single source file or the link fails.
int FailingRealloc::failures = 0;
int FailingRealloc::calls = 0;

namespace {

// Fifteen characters and the terminator. The terminator is copied too, so the block can be
// compared as a string after it has moved.
const char kPayload[] = "sixteen bytes!!";

// Uses malloc directly, so the block is not counted in FailingRealloc::calls and fits the realloc
// and free used on it later. The caller must free it.
void* NewBlock() {
    void* block = std::malloc(sizeof kPayload);
    std::memcpy(block, kPayload, sizeof kPayload);
    return block;
}

// A new-handler of the test's own that answers `answer` and counts its calls.
struct CountingHandler {
    // The state is static because a handler is a plain function pointer and carries no object with
    // it.
    static int calls;
    static size_t lastSize;
    static int answer;
    static int Handle(size_t size) {
        ++calls;
        lastSize = size;
        return answer;
    }
};
int CountingHandler::calls = 0;
size_t CountingHandler::lastSize = 0;
int CountingHandler::answer = 0;

class MemoryTest : public FailingReallocTest {
protected:
    // Puts the library's handler back; otherwise later tests would run with the counting one. The
    // base class then restores the system reallocation, so its call must stay.
    void TearDown() override {
        SetNewHandler(OutOfMemoryHandler);
        FailingReallocTest::TearDown();
    }
    // The counters are cleared before the handler is installed, so each row of a table starts from
    // zero.
    void UseCountingHandler(int answer) {
        CountingHandler::calls = 0;
        CountingHandler::lastSize = 0;
        CountingHandler::answer = answer;
        SetNewHandler(CountingHandler::Handle);
    }
};

}  // namespace

TEST_F(MemoryTest, ReallocTryAsksTheReleasersBetweenTries) {
    struct Row {
        const char* why;
        int failures;  // of the system reallocation; -1 every call
        int frees;     // answers of the releaser that free something; -1 always
        bool succeeds;
        int asks;
        int calls;
    } rows[] = {
        {"the first try succeeds: nobody is asked", 0, 0, true, 0, 1},
        {"each failure asks, the retry succeeds", 3, -1, true, 3, 4},
        {"stops as soon as nothing was freed", -1, 0, false, 1, 1},
        {"frees once, then nothing", -1, 1, false, 2, 2},
        {"gives up after 100 tries even while memory comes back", -1, -1, false, 100, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // An earlier row may have left the failures at -1, so they are switched off before the
        // releaser registers itself. The second FailNext then starts the count for this row.
        FailNext(0);
        CountingReleaser releaser(row.frees);
        FailNext(row.failures);
        void* block = NewBlock();
        // With three failures and a releaser that always frees, calls one to three fail and ask
        // once each, and the fourth succeeds: 3 asks, 4 calls. With one useful answer, the second
        // failure gets a no and the loop stops: 2 asks, 2 calls.
        void* grown = ReallocTry(block, 4096);
        EXPECT_EQ(row.succeeds, grown != nullptr);
        EXPECT_EQ(row.asks, releaser.asks);
        EXPECT_EQ(row.calls, FailingRealloc::calls);
        // The text is kept either way: in the new block, or in the old one on failure.
        void* kept = grown ? grown : block;
        EXPECT_STREQ(kPayload, static_cast<char*>(kept));
        std::free(kept);
    }
}

TEST_F(MemoryTest, ReallocRetryGetsTheBlockOnceReleasersFreeEnough) {
    CountingReleaser releaser(-1);
    FailNext(3);
    void* block = NewBlock();
    void* grown = ReallocRetry(block, 100000);
    ASSERT_NE(nullptr, grown);
    EXPECT_EQ(3, releaser.asks);
    EXPECT_EQ(4, FailingRealloc::calls);
    EXPECT_STREQ(kPayload, static_cast<char*>(grown));
    std::free(grown);
    // The shortage stays on record although the request was met in the end.
    EXPECT_TRUE(OutOfMemoryOccurred());
}

TEST_F(MemoryTest, ASizeOfZeroStillGivesABlock) {
    // The system reallocation frees a block for size 0 and answers null.
    void* block = NewBlock();
    void* retried = ReallocRetry(block, 0);
    ASSERT_NE(nullptr, retried);
    // The first result is handed on as the block of the second call, so one free at the end is
    // enough. A block for size 0 also lets null mean failure and nothing else.
    void* tried = ReallocTry(retried, 0);
    ASSERT_NE(nullptr, tried);
    std::free(tried);
    EXPECT_EQ(2, FailingRealloc::calls);
}

TEST_F(MemoryTest, WithAnotherHandlerReallocRetryEndsInTheAllocationFailure) {
    struct Row {
        const char* why;
        int answer;        // of the test's handler
        int calls;         // system reallocations
        int handlerCalls;  // the loop's, and one more from the allocation failure
    } rows[] = {
        {"a handler that can do nothing stops at once", 0, 1, 2},
        {"a handler that always retries is cut off after 100 tries", 1, 100, 101},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        FailNext(0);
        CountingReleaser releaser(-1);
        FailNext(-1);
        // This takes the place of the library's handler, which is the one that asks the releasers,
        // so the releaser's count stays 0. Answering 0 gives one failed try, one handler call from
        // the loop and one from the allocation failure; answering 1 gives 100 tries and 100 + 1
        // handler calls.
        UseCountingHandler(row.answer);
        void* block = NewBlock();
        EXPECT_THROW(ReallocRetry(block, 777), std::bad_alloc);
        EXPECT_EQ(row.calls, FailingRealloc::calls);
        EXPECT_EQ(row.handlerCalls, CountingHandler::calls);
        EXPECT_EQ(777u, CountingHandler::lastSize);
        // The allocation failure emptied the registry: the releaser is not asked any more.
        EXPECT_FALSE(MemoryReleaseRegistry::ReleaseAll());
        EXPECT_EQ(0, releaser.asks);
        // The exception leaves the old block untouched and still owned by the caller, which has to
        // free it.
        EXPECT_STREQ(kPayload, static_cast<char*>(block));
        std::free(block);
    }
}

TEST_F(MemoryTest, AllocationFailedCallsTheHandlerWithTheSizeAndThrows) {
    UseCountingHandler(1);
    // The handler's 1 means try again, but there is nothing to retry here: it is called once and
    // the exception follows regardless.
    EXPECT_THROW(AllocationFailed(4242), std::bad_alloc);
    EXPECT_EQ(1, CountingHandler::calls);
    EXPECT_EQ(4242u, CountingHandler::lastSize);
}

namespace {

// Reached through a global because the fatal callback receives only the report text.
CountingReleaser* g_reportReleaser = nullptr;
void* volatile g_sink = nullptr;  // keeps the compiler from dropping an unused allocation

// Says how often the releaser was asked before the report came, then captures the report.
void CountThenCapture(const char* text) {
    // Written ahead of the report, so Parse finds it in front of the opening tag.
    WriteToStderr("asks=" + std::to_string(g_reportReleaser->asks));
    CaptureFatalNarrow(text);
}

struct ParsedReport {
    std::string before;  // what was written before the report
    std::string head;    // up to and with "Stack contents:"
    std::string separators;
    std::vector<std::string> words;
    std::string after;  // what follows the 80th word
};

// Splits the output by position. If the tags are missing, the whole output lands in before; if the
// stack mark is missing, the whole text lands in head. In both cases words stays empty and the
// later check for 80 words fails.
ParsedReport Parse(const std::string& output) {
    ParsedReport report;
    size_t open = output.find("<A>");
    size_t close = output.rfind("</A>");
    if (open == std::string::npos || close == std::string::npos || close < open) {
        report.before = output;
        return report;
    }
    report.before = output.substr(0, open);
    std::string text = Unescaped(output.substr(open + 3, close - open - 3));
    const std::string mark = "Stack contents:";
    size_t at = text.find(mark);
    if (at == std::string::npos) {
        report.head = text;
        return report;
    }
    at += mark.size();
    report.head = text.substr(0, at);
    // An entry is nine characters: one separator and eight digits. The length check keeps both
    // reads inside the text when the dump is short, and separators[i] belongs to words[i].
    while (at + 9 <= text.size() && report.words.size() < 80) {
        report.separators += text[at];
        report.words.push_back(text.substr(at + 1, 8));
        at += 9;
    }
    report.after = text.substr(at);
    return report;
}

std::string Head(const std::string& advice, const char* size) {
    return "Out Of Memory.\r\nAdvice: " + advice + "\r\nRequested size = " + size +
           "\r\n\r\nStack contents:";
}

}  // namespace

TEST_F(MemoryTest, OutOfMemoryReportEndsTheProgramWhenNothingHelps) {
    // Static, so that the lambda below can use it without a capture; a capturing lambda would not
    // convert to the plain function pointer in Row.
    static std::string longAdvice(3000, 'a');
    struct Row {
        const char* why;
        void (*fail)();
        const char* asks;  // how often the releaser (which frees twice) was asked
        std::string head;  // empty: the advice is cut (checked below)
    } rows[] = {
        {"container growth: releasers free twice, the third failure reports",
         [] { FailNext(-1); ReallocRetry(nullptr, 300); }, "asks=3",
         Head("Make sure the hard drive is not full.", "300 (0x0000012C)")},
        {"object creation passes its size to the report",
         [] { g_sink = ::operator new(0x7FFFFFF0u); }, "asks=3",
         Head("Make sure the hard drive is not full.", "2147483632 (0x7FFFFFF0)")},
        {"the advice line is the application's",
         [] { SetOutOfMemoryAdvice("Close other programs."); FailNext(-1); ReallocRetry(nullptr, 65536); },
         "asks=3", Head("Close other programs.", "65536 (0x00010000)")},
        {"text storage that fails reports through the allocation failure",
         [] { FailNext(-1); if (!ReallocTry(nullptr, 9)) AllocationFailed(9); }, "asks=3",
         Head("Make sure the hard drive is not full.", "9 (0x00000009)")},
        {"an advice too long for the report is cut and the dump stays whole",
         [] { SetOutOfMemoryAdvice(longAdvice.c_str()); FailNext(-1); ReallocRetry(nullptr, 300); },
         "asks=3", ""},
    };
    // The death tests come first: a child runs the test body up to its own death test, and
    // must not stop at a failed check of an earlier row.
    std::string outputs[sizeof rows / sizeof rows[0]];
    for (size_t r = 0; r < sizeof rows / sizeof rows[0]; ++r) {
        SCOPED_TRACE(rows[r].why);
        // The statement runs in a child, so its callback, advice and failure settings do not leak
        // into the next row. The releaser says yes to the first two failures and no to the third,
        // which gives asks=3. Only the child's output comes back, through the matcher.
        EXPECT_EXIT(
            {
                static CountingReleaser releaser(2);
                g_reportReleaser = &releaser;
                SetFatalCallback(CountThenCapture);
                rows[r].fail();
            },
            ::testing::ExitedWithCode(-1), KeepOutput(&outputs[r]));
    }
    for (size_t r = 0; r < sizeof rows / sizeof rows[0]; ++r) {
        const Row& row = rows[r];
        SCOPED_TRACE(row.why);
        ParsedReport report = Parse(outputs[r]);
        EXPECT_EQ(row.asks, report.before);
        if (!row.head.empty()) {
            EXPECT_EQ(row.head, report.head);
        } else {
            const std::string start = "Out Of Memory.\r\nAdvice: aaaa";
            const std::string end = "a\r\nRequested size = 300 (0x0000012C)\r\n\r\nStack contents:";
            // Must stop the test on failure: with a shorter head the subtraction below would wrap
            // around and substr would throw.
            ASSERT_GT(report.head.size(), start.size() + end.size());
            EXPECT_EQ(start, report.head.substr(0, start.size()));
            EXPECT_EQ(end, report.head.substr(report.head.size() - end.size()));
            // The 80 words take 80 * 9 = 720 characters, so the head has to stay below 1328 for
            // the whole text to remain under 2048.
            EXPECT_LT(report.head.size(), 2048u - 80 * 9);
        }
        // Stops here on a short dump, since the lines below index into words.
        ASSERT_EQ(80u, report.words.size()) << outputs[r];
        EXPECT_EQ("11223344", report.words[0]);
        EXPECT_EQ("55667788", report.words[1]);
        for (size_t i = 0; i < report.words.size(); ++i) {
            SCOPED_TRACE(i);
            // Eight words make a row: entries 0, 8, 16 and so on begin with a carriage return, the
            // others with a space.
            EXPECT_EQ(i % 8 == 0 ? '\r' : ' ', report.separators[i]);
            EXPECT_EQ(std::string::npos, report.words[i].find_first_not_of("0123456789ABCDEF"));
        }
        EXPECT_EQ("", report.after);
    }
}
