/*
 * Checks the texts made from system error codes and result values, and the helpers that set the
 * thread's last error. Wide and ANSI forms are compared with each other, and codes without a
 * system text must fall back to their hexadecimal value.
 */
#include "platform/LastError.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Win.h"

TEST(LastError, SystemTextsFallBackToTheCode) {
    struct Row {
        const char* why;
        uint32_t code;
        const wchar_t* text;  // null: the system's own wording, not checked
    } rows[] = {
        {"no error has no text", 0, L""},
        {"the password text is the library's own", ERROR_INVALID_PASSWORD, L"Incorrect password."},
        {"a code without system text names itself", 0x12345678, L"Error 0x12345678"},
        {"a code of the system", ERROR_FILE_NOT_FOUND, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        String text = SystemErrorText(row.code);
        // The system's wording depends on its language, so a null row only checks that there is a
        // text, that it is not the fallback, and that the line break the system usually adds is
        // gone.
        if (row.text) {
            EXPECT_STREQ(row.text, text.CharsW());
        } else {
            ASSERT_GT(text.LengthW(), 0);
            EXPECT_NE(0, wcsncmp(text.CharsW(), L"Error 0x", 8));
            wchar_t last = text.CharsW()[text.LengthW() - 1];
            EXPECT_TRUE(last != L' ' && last != L'\r' && last != L'\n' && last != L'\t') << "trailing white space cut";
        }
        String narrow = SystemErrorTextA(row.code);
        EXPECT_EQ(text.LengthW(), narrow.Length()) << "the same text in the ANSI code page";
    }
    ::SetLastError(0x12345678);
    // The code is set right before each call, since the calls in between may change it.
    EXPECT_STREQ(L"Error 0x12345678", LastErrorText().CharsW());
    ::SetLastError(0x12345678);
    EXPECT_STREQ("Error 0x12345678", LastErrorTextA().Chars());
}

TEST(LastError, ResultTextsUnwrapWin32Errors) {
    // 0x8007 in the high word marks a wrapped Win32 error; the low word 2 is ERROR_FILE_NOT_FOUND.
    EXPECT_STREQ(SystemErrorText(ERROR_FILE_NOT_FOUND).CharsW(), ResultText(0x80070002).CharsW());
    EXPECT_STREQ(L"Error 0x8007FFFE", ResultText(0x8007FFFE).CharsW()) << "no text: the full value given";
    EXPECT_STREQ(L"Error 0xA0001234", ResultText(0xA0001234).CharsW());
    EXPECT_STREQ("Error 0x8007FFFE", ResultTextA(0x8007FFFE).Chars());
    // A plain code without that mark is looked up as it stands.
    EXPECT_STREQ(SystemErrorText(ERROR_ACCESS_DENIED).CharsW(), ResultText(ERROR_ACCESS_DENIED).CharsW());
}

TEST(LastError, SettersAnswerZero) {
    // Answering zero lets a caller set the code and return failure in one statement.
    EXPECT_EQ(0, SetLastErrorValue(1157));
    EXPECT_EQ(1157u, ::GetLastError());
    SetInvalidParameterError();
    EXPECT_EQ(87u, ::GetLastError());
    ClearLastError();
    EXPECT_EQ(0u, ::GetLastError());
}
