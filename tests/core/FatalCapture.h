// Fatal callbacks for death tests. Each writes the text it receives to the child's standard
// error between markers, with CR, LF and backslash escaped as \r, \n and \\ (the parent reads
// the output as text), so that the parent can compare the whole output byte for byte: the 8-bit
// callback writes "<A>text</A>", the UTF-16 one "<W>UTF-8 of text</W>".
#pragma once
#include <gmock/gmock.h>

#include <string>

void CaptureFatalNarrow(const char* text);
void CaptureFatalWide(const wchar_t* text);
void WriteToStderr(const std::string& bytes);
std::string Escaped(const std::string& bytes);

std::string NarrowCapture(const std::string& text);
std::string WideCapture(const std::wstring& text);
std::string Unescaped(const std::string& text);

// A matcher for the output of a death test that accepts anything and keeps it for the checks
// that follow the death test.
::testing::Matcher<const std::string&> KeepOutput(std::string* into);
