// Every validator of the table against hostile values: each answers, none ends the program.
#include <cstdio>
#include <string>

#include "core/Fatal.h"
#include "tests/css/CssTesting.h"

namespace {

// A slip into the fatal path would end the whole test program: say which value did it.
std::string g_current;

void ReportFatal(const char* message) {
    std::fprintf(stderr, "fatal error while validating %s: %s\n", g_current.c_str(), message);
}

std::string Repeat(const std::string& piece, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += piece;
    return text;
}

TEST(CssRobustness, EveryValidatorAnswersHostileValues) {
    SetFatalCallback(ReportFatal);
    // The pointer-and-length constructor keeps the zero bytes; a plain literal would end at the
    // first one. The 20000-fold openings aim at nesting depth, the 5000-fold lists at length, and
    // 10001 quotes, an odd number, leave the last string open.
    const std::string hostile[] = {
        "",        " ",       "(",       ")",        "\"",          "'",        "\\",
        std::string("\0", 1), std::string("a\0b", 3), "url(",  "url(\"", "#",  ",",
        "/",       ",,",      "a,",      "[",        "]",           "calc(",    "attr(",
        "\xFF\xFE", "-",      "--",      "+",        ".",           "0",        "1e999999px",
        "99999999999999999999", "rgb(", "repeat(",  "minmax(",     "symbols(", "image-set(",
        "cross-fade(", "-webkit-gradient(", "polygon(", "steps(",   "cubic-bezier(",
        Repeat("calc(", 20000),  Repeat("cross-fade(", 20000), Repeat("(", 20000),
        Repeat("symbols(cyclic ", 20000), Repeat("[a] ", 5000), Repeat("a, ", 5000),
        Repeat("\"", 10001),
    };
    int rows = 0;
    for (const CssPropertyRow* row = CssPropertyTable; row->name; ++row) {
        if (!row->validator) continue;
        ++rows;
        for (const std::string& value : hostile) {
            // Set before the call, because ReportFatal learns the property and value only from
            // here. The cut to 40 bytes keeps values of 100000 bytes out of the messages.
            g_current = std::string(row->name) + ": '" + value.substr(0, 40) + "'";
            Streng s = ValueStream(value);
            row->validator(s);
            // Either verdict passes; only a position outside the text fails.
            EXPECT_TRUE(s.Tell() >= 0 && s.Tell() <= s.Size()) << g_current;
        }
    }
    // Giving a row a validator, or taking one away, means changing this count, which also catches
    // a table that ends early.
    EXPECT_EQ(rows, 387);
}

}  // namespace
