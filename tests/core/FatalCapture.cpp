/*
 * Turns the text a fatal callback receives into marked, escaped bytes on standard error, and
 * builds the same bytes for the parent's expectations. Callbacks and expectations share
 * NarrowCapture and WideCapture, so both sides always use one format.
 */
#include "tests/core/FatalCapture.h"

#include "core/detail/WinApi.h"

#include <cstring>
#include <cwchar>

// Writes straight to the handle, with no C runtime buffer that could be lost when the process ends
// and no newline translation.
void WriteToStderr(const std::string& bytes) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), bytes.data(), DWORD(bytes.size()), &written, nullptr);
}

namespace {
std::string Utf8(const wchar_t* text, size_t units) {
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered here.
    if (units == 0) return std::string();
    // The first call only measures: with no output buffer it returns the number of bytes needed.
    int n = ::WideCharToMultiByte(CP_UTF8, 0, text, int(units), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, int(units), &out[0], n, nullptr, nullptr);
    return out;
}
}

void CaptureFatalNarrow(const char* text) { WriteToStderr(NarrowCapture(text)); }
void CaptureFatalWide(const wchar_t* text) { WriteToStderr(WideCapture(text)); }

std::string Escaped(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out += c;
        }
    }
    return out;
}

std::string NarrowCapture(const std::string& text) { return "<A>" + Escaped(text) + "</A>"; }
std::string WideCapture(const std::wstring& text) {
    return "<W>" + Escaped(Utf8(text.data(), text.size())) + "</W>";
}

// Undoes Escaped. A backslash at the very end has no partner and is kept as it is.
std::string Unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char next = text[++i];
            out += next == 'r' ? '\r' : next == 'n' ? '\n' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

::testing::Matcher<const std::string&> KeepOutput(std::string* into) {
    // The lambda keeps only the pointer, so the string must outlive the matcher.
    return ::testing::Truly([into](const std::string& output) {
        *into = output;
        return true;
    });
}
