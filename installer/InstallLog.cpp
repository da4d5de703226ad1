/*
 * Collects the run's messages in a temporary file and turns them into the permanent "Install.log"
 * at the end. The Log functions convert their text to UTF-8 and append it to one shared stream,
 * whose open state decides whether anything is written. The failure text is kept apart, in memory
 * behind a lock. WriteInstallLog brings things together: it queues the failure notification, shows
 * the end notices, writes header, running log and closing text, and then closes the running log,
 * so it has to be the last step that needs the log.
 */
#include "installer/InstallLog.h"

#include <cstdarg>

#include "core/CodePage.h"
#include "core/CriticalSection.h"
#include "core/DateTime.h"
#include "core/Stream.h"
#include "installer/InstallerState.h"
#include "installer/LangText.h"
#include "installer/MessageBoxes.h"
#include "installer/Notify.h"
#include "installer/Payload.h"
#include "installer/Settings.h"
#include "installer/InstallVars.h"
#include "installer/Pages.h"
#include "installer/UninstallRecord.h"
#include "platform/FileOps.h"
#include "platform/FileStream.h"
#include "platform/LastError.h"
#include "platform/OsVersion.h"
#include "platform/Process.h"
#include "platform/Security.h"
#include "platform/ShellLaunch.h"
#include "platform/SpecialFolders.h"

namespace {

// Shared by all the writers below. While it is closed they return without doing anything, so steps
// may log without asking whether a log exists.
FileStream g_runningLog;
String g_installErrors;
CriticalSection g_errorsLock;

// Initialises the lock while the program's static objects are constructed, so no step has to call
// Init before it enters the lock.
struct LockInit {
    LockInit() { g_errorsLock.Init(); }
} g_lockInit;

// Text that cannot be converted is left out rather than written in part.
void WriteUtf8(const String& wide) {
    if (!g_runningLog.IsOpen() || wide.IsEmpty()) return;
    String utf8;
    if (WideStringToCodePage(wide, utf8, kUtf8CodePage)) g_runningLog.Write(utf8.Chars(), utf8.Length());
}

// Tolerates a null pointer and a length of zero or less, which is why LogText can pass 0 for a
// null text.
void Write1252(const char* text, int n) {
    if (!g_runningLog.IsOpen() || !text || n <= 0) return;
    String utf8;
    if (BytesToUtf8(text, n, utf8, 1252)) g_runningLog.Write(utf8.Chars(), utf8.Length());
}

// Text 40 comes from the payload and is used as a format for the log's path: one "%s" at most.
bool IsSafePathFormat(const String& text) {
    // Counts the conversions that would take an argument. "Open %s?" and "100%% done: %s" pass;
    // "%d" fails because the argument is a text pointer, and "%s %s" fails because only one
    // argument is passed.
    int conversions = 0;
    for (int i = 0; i < text.LengthW(); ++i) {
        if (text.CharAtW(i) != L'%') continue;
        // The index moves on to the character after the percent sign, so the second sign of "%%"
        // is not taken for the start of a new conversion.
        wchar_t next = text.CharAtW(++i);
        if (next == L'%') continue;
        if (next != L's' || ++conversions > 1) return false;
    }
    return true;
}

void AppendLine(String& header, const wchar_t* label, const String& value) {
    header.AppendW(label);
    header.Append(value);
    header.AppendW(L"\r\n");
}

}  // namespace

bool OpenLog() {
    if (g_runningLog.IsOpen()) return true;
    return g_runningLog.Open(L"log", FileStream::kTempInTempFolder | FileStream::kCreateAlways, 0x80) == kFileOk;
}

void CloseLog() {
    if (!g_runningLog.IsOpen()) return;
    // The path is copied before the stream closes, because the deletion needs it and can only
    // follow once the file is no longer held open.
    String path = g_runningLog.Name();
    g_runningLog.Close();
    RemoveFile(path.CharsW(), 0);
}

void LogText(const char* text) { Write1252(text, text ? int(strlen(text)) : 0); }
void LogString(const String& text) { Write1252(text.Chars(), text.Length()); }

void LogFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    String text;
    text.AssignFormatV(format, args);
    // The argument list is finished before the text is logged; the formatted copy no longer
    // depends on it.
    va_end(args);
    LogString(text);
}

void LogConcat(const char* first, ...) {
    va_list args;
    va_start(args, first);
    String text(first);
    text.AppendConcatV(args);
    va_end(args);
    LogString(text);
}

void LogTextW(const wchar_t* text) { WriteUtf8(String(text)); }
void LogStringW(const String& text) { WriteUtf8(text); }

void LogFormatW(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    String text;
    text.AssignFormatVW(format, args);
    va_end(args);
    WriteUtf8(text);
}

void LogConcatW(const wchar_t* first, ...) {
    va_list args;
    va_start(args, first);
    String text(first);
    text.AppendConcatVW(args);
    va_end(args);
    WriteUtf8(text);
}

void LogBytes(const String& bytes) {
    if (g_runningLog.IsOpen() && bytes.Length() > 0) g_runningLog.Write(bytes.Chars(), bytes.Length());
}

String RunningLogContent() {
    String content;
    if (!g_runningLog.IsOpen()) return content;
    int64_t size = g_runningLog.Size();
    // The upper bound keeps the cast to int in range. An empty log, or one at or above the bound,
    // gives an empty text.
    if (size > 0 && size < 0x7FFFFFF0) g_runningLog.ReadAt(content, 0, int(size));
    // Leaves the position at the end, so that the next line logged is appended and does not
    // overwrite earlier ones.
    g_runningLog.Seek64(size);
    return content;
}

void AppendInstallErrors(const String& entry) {
    g_errorsLock.Enter();
    g_installErrors.Append(entry);
    g_errorsLock.Leave();
}

String InstallErrorsCopy() {
    // The copy is taken under the lock, so that an append on another thread cannot change the text
    // halfway through.
    g_errorsLock.Enter();
    String copy = g_installErrors;
    g_errorsLock.Leave();
    return copy;
}

bool HaveInstallErrors() {
    g_errorsLock.Enter();
    bool any = !g_installErrors.IsEmpty();
    g_errorsLock.Leave();
    return any;
}

void AddFailure(String& failures, const wchar_t* item) {
    // Must stay the first statement: fetching the heading and formatting may call system functions
    // that replace the last error.
    String reason = LastErrorText();
    String heading = GetLangText(31);
    failures.AppendFormatW(L"%s %s\r\n%s\r\n\r\n", heading.CharsW(), item ? item : L"", reason.CharsW());
}

String InstallLogPath() { return UninstallFolderFile(L"Install.log"); }

// A non-empty failure text is what makes the run count as failed. The notices come before the file
// is written, so their answer is only remembered in openAfterwards and acted on once the log is
// complete.
void WriteInstallLog(const String& failures, bool reinstall, bool endNotice) {
    bool openAfterwards = false;
    try {
        String path = InstallLogPath();
        bool failed = !failures.IsEmpty();
        // Queued even when no end notice is wanted, and before any box can hold the run up.
        if (failed) QueueNotification(Settings.addresses[kFailureAddress].Chars(), 1);
        if (endNotice) {
            if (failed) {
                if (!AutomaticMode) {
                    String question = GetLangText(40);
                    // A text that fails the check is shown as it stands, without the path, and
                    // never reaches the formatter.
                    String text = IsSafePathFormat(question) ? String::FormatW(question.CharsW(), path.CharsW())
                                                             : question;
                    String caption = GetLangText(41);
                    openAfterwards = AskYesNo(text.CharsW(), caption.CharsW());
                }
            } else if (!AutomaticMode && !(InstallOptions1 & 0x400000)) {
                // With the log option off, the 0x2000000 bit is cleared too, so it cannot by
                // itself bring up the summary dialog.
                if (!(InstallOptions1 & 0x40)) InstallOptions2 &= ~0x2000000u;
                bool offer = !Settings.addresses[kOfferApplication].IsEmpty() ||
                             !Settings.addresses[kOfferDocument].IsEmpty() ||
                             !Settings.addresses[kOfferFile].IsEmpty() || (InstallOptions2 & 0x2000000);
                if (offer && !(InstallOptions1 & 0x4000)) {
                    openAfterwards = ShowSummaryDialog();
                } else {
                    String text = GetLangText(42), caption = GetLangText(43);
                    ShowMessageBox(text.CharsW(), caption.CharsW(), MB_ICONINFORMATION);
                }
            }
        }
        // A failed run writes the log even when the option is off.
        if ((InstallOptions1 & 0x40) || failed) {
            FileStream log;
            if (log.OpenRequiredW(path.CharsW(), FileStream::kOpenAlways | FileStream::kShareRead, 0x80) != kFileOk) {
                // Without a written log there is nothing to show, whatever the user answered.
                openAfterwards = false;
            } else {
                // Taken before any conversion. Below it only tells an existing log, which gets a
                // separator, from a new one, which gets the UTF-8 mark.
                int64_t size = log.Size();
                if (size > 0 && SniffBom(log) != kBomUtf8) {
                    // An older log written in code page 1252 becomes UTF-8 with a mark in front.
                    String old, utf8;
                    log.Seek64(0);
                    log.ReadAll(old);
                    BytesToUtf8(old.Chars(), old.Length(), utf8, 1252);
                    utf8.PrependCStr("\xEF\xBB\xBF");
                    log.Rewrite(utf8);
                }
                // The mark check or the rewrite may have moved the position; the new section must
                // go behind the old ones.
                log.Seek64(log.Size());
                if (size > 0)
                    log.WriteCStr("\r\n\r\n**********************************************\r\n");
                else
                    log.WriteCStr("\xEF\xBB\xBF");
                String header;
                AppendLine(header, L"Installation log for: ", ProductName);
                DateTime now;
                now.NowLocal();
                AppendLine(header, L"Install date: ", now.FormatW("yy/mm/dd HH:ii:ss"));
                if (InstallOptions1 & 0x4) AppendLine(header, L"Install type: ", String(reinstall ? L"Reinstall" : L"New"));
                AppendLine(header, L"Install location: ", InstallDir);
                AppendLine(header, L"Installer version: ", String(L"41.1.1"));
                if (!Settings.Version.IsBlankW()) AppendLine(header, L"Product version: ", Settings.Version);
                if (!OldVersion.IsBlankW()) AppendLine(header, L"Overwriting version: ", OldVersion);
                AppendLine(header, L"Operating system: ", GetOsDescriptionW(0));
                header.AppendW(L"\r\n");
                String utf8;
                WideStringToCodePage(header, utf8, kUtf8CodePage);
                log.WriteString(utf8);
                // Copied byte for byte, since the running log already holds UTF-8.
                if (g_runningLog.IsOpen()) log.CopyRange(g_runningLog, 0, g_runningLog.Size());
                log.WriteCStr("\r\n");
                String closing;
                if (failed) {
                    closing.AssignW(L"*** FAILURE SUMMARY ***\r\n");
                    closing.Append(failures);
                } else {
                    // Text 43 serves twice: as the caption of the success box above and as the
                    // last line of a successful log.
                    closing = GetLangText(43);
                    closing.AppendW(L"\r\n");
                }
                WideStringToCodePage(closing, utf8, kUtf8CodePage);
                log.WriteString(utf8);
                log.Close();
                // Done after closing, when the file is complete and no longer held by this stream.
                GrantFileAccess(path.CharsW());
            }
        }
        if (openAfterwards) OpenLogInNotepad();
    } catch (...) {
    }
    // Stands outside the try block, so the temporary file is closed and deleted even when writing
    // the log threw an exception.
    CloseLog();
}

void OpenLogInNotepad() {
    String path = InstallLogPath();
    if (ShellOpenW(path.CharsW(), ProgramFolder().CharsW(), SW_SHOWNORMAL)) return;
    // Fallback for when the shell cannot open the file. The path is quoted because the install
    // folder may contain spaces.
    String command = SystemProgramPath(L"notepad.exe");
    command.AppendW(L" \"");
    command.Append(path);
    command.AppendW(L"\"");
    RunProcess(command.CharsW(), 0, nullptr, nullptr);
}
