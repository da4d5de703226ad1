/*
 * Turns the argument string into a CommandLineOptions value and words the usage box.
 * ParseCommandLine takes one atom after another from a copy of the line, strips its lead character
 * and compares the rest with the known switches. The first atom it can't place ends the parse with
 * an error text, which the caller can hand to UsageError. No global state is touched; the caller
 * applies the options.
 */
#include "installer/CommandLine.h"

#include <cwchar>

#include "core/CodePage.h"
#include "core/Fatal.h"
#include "platform/Process.h"

namespace {

// Atoms after the nineteenth stay unread and raise no error.
const int kMaxAtoms = 19;

// Folds a to z only, by their distance of 32: "d" (100) becomes "D" (68). Other letters must match
// exactly, whatever the locale.
wchar_t FoldAscii(wchar_t c) { return (c >= L'a' && c <= L'z') ? wchar_t(c - 32) : c; }

bool StartsWithNoCase(const String& text, const wchar_t* prefix) {
    const wchar_t* t = text.CharsW();
    int n = text.LengthW(), i = 0;
    for (; prefix[i]; ++i)
        if (i >= n || FoldAscii(t[i]) != FoldAscii(prefix[i])) return false;
    return true;
}

// The length test turns the prefix match into a whole match: "A" accepts "/a" but not "/abc".
bool EqualsNoCase(const String& text, const wchar_t* word) {
    return StartsWithNoCase(text, word) && text.LengthW() == int(wcslen(word));
}

String RestAfter(const String& atom, int characters) { return atom.MidW(characters, INT_MAX); }

void RemoveEnclosingQuotes(String& text) {
    int n = text.LengthW();
    // The minimum of two keeps a single quote from counting as both the opening and the closing
    // one.
    if (n >= 2 && text.CharAtW(0) == L'"' && text.CharAtW(n - 1) == L'"') {
        text.RemoveLastW(1);
        text.RemoveFirstW(1);
    }
}

void RemoveTrailing(String& text, wchar_t c) {
    if (text.LengthW() > 0 && text.CharAtW(text.LengthW() - 1) == c) text.RemoveLastW(1);
}

void BackQuotesToQuotes(String& text) {
    for (int i = 0; i < text.LengthW(); ++i)
        if (text.CharAtW(i) == L'`') text.SetCharAtW(i, L'"');
}

// Batch additions are batch text in the ANSI code page; "~~" stands for a line break.
String BatchAddition(const String& rest) {
    // The closing quote goes before back quotes are converted; otherwise a final back quote in an
    // atom without a closing quote would be dropped in its place.
    String wide = rest;
    RemoveTrailing(wide, L'"');
    BackQuotesToQuotes(wide);
    String narrow;
    WideStringToCodePage(wide, narrow, kAnsiCodePage, "?");
    String out;
    for (int i = 0; i < narrow.Length(); ++i) {
        // The extra step over the second "~" makes pairs count from the left: "a~~~b" becomes "a",
        // a line break, "~b".
        if (narrow.CharAt(i) == '~' && narrow.CharAt(i + 1) == '~') {
            out.AppendBytes("\r\n", 2);
            ++i;
        } else {
            out.AppendChar(narrow.CharAt(i));
        }
    }
    return out;
}

}  // namespace

bool ParseCommandLine(const String& arguments, CommandLineOptions& options, String& error) {
    // TakeCommandToken shortens the string it reads from, so it works on a copy.
    String line = arguments;
    for (int count = 0; count < kMaxAtoms; ++count) {
        String atom = TakeCommandToken(line);
        if (atom.IsEmpty()) break;
        wchar_t lead = atom.CharAtW(0);
        if (lead != L'/' && lead != L'-') {
            error = String(L"Unexpected command line parameter:\r\n");
            error.Append(atom);
            return false;
        }
        // From here on, lengths are counted without the lead character: 2 for D:, 3 for R:" and 4
        // for B1:".
        atom.RemoveFirstW(1);
        if (EqualsNoCase(atom, L"A")) {
            options.automatic = true;
        } else if (StartsWithNoCase(atom, L"D:")) {
            options.installDir = RestAfter(atom, 2);
            // Quotes go first so that the backslash is the last character when it is looked for:
            // "C:\App\" in quotes ends as C:\App.
            RemoveEnclosingQuotes(options.installDir);
            RemoveTrailing(options.installDir, L'\\');
            // The flag records that the switch was given, so even an empty value replaces the
            // default.
            options.hasInstallDir = true;
        } else if (StartsWithNoCase(atom, L"N:")) {
            options.productName = RestAfter(atom, 2);
            RemoveEnclosingQuotes(options.productName);
            options.hasProductName = true;
        } else if (StartsWithNoCase(atom, L"U")) {
            options.uninstall = true;
            String rest = RestAfter(atom, 1);
            // Only the form with a colon fills the target. A plain /u leaves it empty, and the
            // uninstall branch in Entry.cpp answers that with the usage box.
            if (rest.CharAtW(0) == L':') {
                rest.RemoveFirstW(1);
                RemoveEnclosingQuotes(rest);
                options.uninstallTarget = rest;
            }
        } else if (StartsWithNoCase(atom, L"R:\"")) {
            // The opening quote is part of the match, so /r:calc.exe without quotes ends as an
            // illegal atom. Back quotes stand for quotes inside the value.
            options.runAfterSuccess = RestAfter(atom, 3);
            RemoveTrailing(options.runAfterSuccess, L'"');
            BackQuotesToQuotes(options.runAfterSuccess);
        } else if (StartsWithNoCase(atom, L"B1:\"") || StartsWithNoCase(atom, L"B2:\"") ||
                   StartsWithNoCase(atom, L"B3:\"")) {
            // The digit picks the slot: "2" minus "1" gives index 1. A repeated switch replaces
            // the earlier text.
            options.batchAdditions[atom.CharAtW(1) - L'1'] = BatchAddition(RestAfter(atom, 4));
        } else if (EqualsNoCase(atom, L"Silent")) {
            options.automatic = true;
            options.silent = true;
        } else if (EqualsNoCase(atom, L"MIN")) {
            options.minimised = true;
        } else if (!atom.IsEmpty()) {
            // A lone "/" or "-" is empty by now and is passed over without an error.
            error = String(L"Illegal command line atom:\r\n");
            error.Append(atom);
            return false;
        }
    }
    return true;
}

[[noreturn]] void UsageError(const String& message) {
    String program = ProgramFileName();
    // The message holds text from the command line: it is an argument, never the format.
    FatalErrorW(L"%s\r\n\r\nUsage:\r\n%s [/a] [/b1:\"commands\"] [/b2:\"commands\"] [/b3:\"commands\"] "
                L"[/d:\"dir\"] [/n:\"name\"] [/u:\"name\"] [/r:\"program\"] [/silent]\r\n\r\n"
                L"/a                  \tAutomatic mode.\r\n"
                L"/d:\"dir\"        \tOverride installation path.\r\n"
                L"/b1:\"commands\"\tAdd commands to the end of the Pre-Installation Batch.\r\n"
                L"/b2:\"commands\"\tAdd commands to the end of the Post-Installation Batch.\r\n"
                L"/b3:\"commands\"\tAdd commands to the end of the Installation-Exit Batch.\r\n"
                L"/n:\"name\"\tOverride product name.\r\n"
                L"/u:\"name\"\tUninstall product by name.\r\n"
                L"/r:\"program\"\tRun the specified program after a successful installation.\r\n"
                L"/silent\tDisplay no user interface.",
                message.CharsW(), program.CharsW());
}
