/*
 * Runs batch text with the installation's variables set. BuildBatchText puts a SET line for each
 * listed variable ahead of the text; RunBatch writes the result to a file, hands it to the command
 * interpreter, copies captured output to the log and removes its files. RunHiddenCommand is
 * separate: it starts an existing file without a window and does not wait for it.
 */
#include "installer/Batch.h"

#include "core/CodePage.h"
#include "installer/InstallLog.h"
#include "installer/InstallVars.h"
#include "installer/InstallerState.h"
#include "installer/MessageBoxes.h"
#include "platform/Directory.h"
#include "platform/FileOps.h"
#include "platform/FileStream.h"
#include "platform/LastError.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/Win.h"

#include <shellapi.h>

namespace {

// The quoted SET lines, in the batch's order; then the unquoted ones.
const wchar_t* const kQuoted[] = {
    L"InstallDir", L"Bits", L"UninstallDir", L"SharedDir", L"InstallerFilepath", L"InstallerDir",
    L"InstallerFilename", L"InstallerDrive", L"SystemDir", L"DeviceDir", L"MediaDir", L"FavoritesDir",
    L"FavoritesAllDir", L"FontDir", L"DesktopDir", L"DesktopAllDir", L"DesktopShortcuts", L"DocumentDir",
    L"DocumentAllDir", L"ProductName", L"CompanyName", L"ProgramsDir", L"ProgramsDir32", L"ProgramsDir64",
    L"StartMenuAllDir", L"StartMenuChosen", L"StartMenuDir", L"SMProgramsDir", L"SMProgramsAllDir",
    L"StartupDir", L"StartupAllDir", L"CommonDir", L"CommonDir32", L"CommonDir64", L"Inetpub",
    L"AppDataDir", L"AppDataAllDir",
};
const wchar_t* const kPlain[] = {
    L"InstallDrive", L"BootDrive", L"Version", L"OldVersion", L"Portable", L"Existing", L"OldVersionMajor",
    L"OldVersionMinor", L"OS", L"OSMajor", L"OSMinor", L"OSName", L"OSDescription", L"OSServer",
};

// Looks for the name between percent signs, ignoring case. An unknown name gives an empty value,
// and its SET line then clears any variable of that name inherited from the environment.
String VariableValue(const wchar_t* name) {
    String wanted = String::FormatW(L"%%%s%%", name);
    for (int i = 0; i < InstallVariableCount(); ++i)
        if (wanted.IsEqualNoCaseWStr(InstallVariableName(i))) return InstallVariableValue(i);
    return String();
}

// A "%" in a SET value would be read by the interpreter as a variable reference.
String EscapedForBatch(String value) {
    // Inside a batch file "%%" stands for one percent sign, so "50%" is written as "50%%" and read
    // back as "50%".
    value.SearchReplaceStrW(L"%", L"%%");
    return value;
}

void Fail(const String& message) {
    // Automatic runs get no message box, which would wait for an answer; the log receives the
    // message either way.
    if (!AutomaticMode) ShowMessageBox(message.CharsW(), L"Error", MB_ICONHAND | MB_SETFOREGROUND, OwnerWindow());
    LogStringW(message);
    LogTextW(L"\r\n");
}

}  // namespace

String BuildBatchText(const String& text, bool stripPauses) {
    String batch(L"@echo off\r\n");
    batch.AppendFormatW(L"SET Automatic=%d\r\n", AutomaticMode ? 1 : 0);
    // Quotes around the whole assignment let a value hold characters such as "&" without the
    // interpreter acting on them, and do not become part of the value.
    for (const wchar_t* name : kQuoted)
        batch.AppendFormatW(L"SET \"%s=%s\"\r\n", name, EscapedForBatch(VariableValue(name)).CharsW());
    for (const wchar_t* name : kPlain)
        batch.AppendFormatW(L"SET %s=%s\r\n", name, EscapedForBatch(VariableValue(name)).CharsW());
    // A copy, since the pause lines are removed in place. The text is in code page 1252 and is
    // widened to join the wide SET lines, which come first so that its commands can use them.
    String slot = text;
    if (stripPauses) RemovePauseLines(slot);
    String wide;
    CodePageStringToWide(slot, wide, 1252);
    batch.Append(wide);
    return batch;
}

bool RunBatch(const String& text, bool hidden, const char* title) {
    if (text.IsBlank()) return true;
    // Must come before the batch is built, because a hidden run also drops the pause lines: nobody
    // could press the key.
    if (SilentMode) hidden = true;
    if (title) LogConcat("\r\nRunning ", title, "...\r\n", static_cast<const char*>(nullptr));
    String interpreter = CommandInterpreter();
    if (!FileExists(interpreter.CharsW())) {
        LogConcatW(L"The CLI ", interpreter.CharsW(), L" does not exist!\r\n", static_cast<const wchar_t*>(nullptr));
        return false;
    }
    String batch = BuildBatchText(text, AutomaticMode || hidden);
    PrepareBatchCodePage(batch);
    // The final line end matters when the text stops in the middle of a line, so that the last
    // command is complete.
    batch.ToCrLf();
    batch.EnsureLineEnd();

    // The same folder holds the batch file and the capture file and is the working directory of
    // the run.
    String folder = DirectoryExists(InstallDir) ? InstallDir : GetTempFolder();
    // A name of its own for each run: a fixed name in a shared folder could be planted or
    // raced by another user before this elevated run starts it.
    String path = MakeTempName(folder, L"bat", 0);
    if (path.IsEmpty()) path = JoinPath(folder, String(L"SETUPBAT.BAT"));
    FileError written = WriteFileString(path.CharsW(), batch);
    if (written != kFileOk) {
        Fail(String::FormatW(L"Unable to create batch file \"%s\".\r\n\r\n%s", path.CharsW(),
                             FileErrorString(written).CharsW()));
        return false;
    }
    String target = String::FormatW(L"\"%s\"", ShortPathName(path).CharsW());
    String capture;
    if (title) {
        // The capture file is created empty before the run. If that fails, the batch still runs,
        // without redirection, and just its output is missing from the log.
        capture = MakeTempName(folder, L"log", 0);
        FileError made = capture.IsEmpty() ? kFileUnknownError : WriteFileString(capture.CharsW(), String());
        if (made == kFileOk) {
            target.AppendFormatW(L" > \"%s\"", ShortPathName(capture).CharsW());
        } else {
            LogConcat("Failed to create batch output capture file.  ", FileErrorText(made), "\r\n",
                      static_cast<const char*>(nullptr));
            capture.Clear();
        }
    }
    // /s keeps the interpreter from taking the quotes of the command apart.
    String command = String::FormatW(L"\"%s\" /s /c \"%s\"", interpreter.CharsW(), target.CharsW());
    uint32_t result = RunProcess(command.CharsW(), 0x101 | (hidden ? 0x10 : 0), folder.CharsW(), nullptr);
    // This value marks a failed launch. Any other result counts as started, so a batch that ends
    // with an error code still makes RunBatch return true.
    bool started = result != 0x80000000u;
    if (!started) {
        Fail(String::FormatW(L"Unable to launch batch file \"%s\".\r\n%s\r\nCommand line: %s", path.CharsW(),
                             LastErrorText().CharsW(), command.CharsW()));
    } else if (!capture.IsEmpty()) {
        String output;
        ReadFileDataW(capture.CharsW(), output);
        // The trimmed copy serves to detect output of nothing but white space, which is not
        // logged; what is logged is the untrimmed text.
        String trimmed = output;
        trimmed.TrimRight();
        if (!trimmed.IsEmpty()) {
            output.AppendBytes("\r\n\r\n", 4);
            LogBytes(output);
        }
    }
    // Cleanup follows both outcomes, so the files are removed after a failed launch too.
    if (!capture.IsEmpty()) RemoveFile(capture.CharsW(), kRemoveMissingIsDone);
    RemoveFile(path.CharsW(), kRemoveMissingIsDone);
    return started;
}

// True means that the file was started, not that it succeeded; exceptions end as false.
bool RunHiddenCommand(const wchar_t* file) {
    try {
        String command = String::FormatW(L"\"%s\" /c %s", CommandInterpreter().CharsW(),
                                         ShortPathName(String(file)).CharsW());
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        // Without this flag Windows ignores wShowWindow and the console would appear.
        si.dwFlags = STARTF_USESHOWWINDOW;
        si.wShowWindow = SW_HIDE;
        PROCESS_INFORMATION pi = {};
        // CreateProcessW may write into its command line, so it needs a modifiable buffer.
        if (::CreateProcessW(nullptr, command.BufferW(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
                             nullptr, &si, &pi)) {
            ::CloseHandle(pi.hThread);
            ::CloseHandle(pi.hProcess);
            return true;
        }
        // Second attempt through the shell, whose return value is above 31 on success.
        return reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", file, nullptr, nullptr, SW_HIDE)) > 31;
    } catch (...) {
        return false;
    }
}
