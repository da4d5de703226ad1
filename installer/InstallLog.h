// The running installation log, the failure text, and "Install.log".
//
// Every step announces its items in the running log (a temporary file, UTF-8) and writes the
// result on the same line; failures the user should see also go into InstallErrors. At the end
// both go into "Install.log" in the uninstall folder, behind a header.
#pragma once

#include "core/String.h"

// Opens the running log as a new temporary file; appends before that go nowhere.
bool OpenLog();
// Closes the running log and deletes its temporary file; nothing when no log is open.
void CloseLog();

void LogText(const char* text);           // 8-bit text in code page 1252
void LogString(const String& text);       // 8-bit, code page 1252
void LogFormat(const char* format, ...);  // formatted, then as LogString
void LogConcat(const char* first, ...);   // texts ended by a null pointer
void LogTextW(const wchar_t* text);
void LogStringW(const String& text);
void LogFormatW(const wchar_t* format, ...);
void LogConcatW(const wchar_t* first, ...);
void LogBytes(const String& bytes);       // written unchanged
// The whole running log so far (for tests and the crash report).
String RunningLogContent();

// The failure text of the run (UTF-16). Appended by the main thread, read by the notification
// thread: every access goes through these.
void AppendInstallErrors(const String& entry);
String InstallErrorsCopy();
bool HaveInstallErrors();

// Appends "<text 31> <item>\r\n<the last error's text>\r\n\r\n" to a failure text.
void AddFailure(String& failures, const wchar_t* item);

// "Install.log": %InstallDir%\<UninstallSubdir>\Install.log.
String InstallLogPath();
// Writes "Install.log", shows the end notices when asked, then closes the running log.
void WriteInstallLog(const String& failures, bool reinstall, bool endNotice);
void OpenLogInNotepad();
