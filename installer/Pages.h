// The wizard pages and the other modal dialogs of the installer. Each answers the result its
// caller tests: a page's button id (1001 OK / next, 1003 Cancel), or a bool.
#pragma once

#include "core/String.h"
#include "platform/Win.h"

int RunLanguageDlg();                  // 1003: cancelled
bool ShowGreeting();                   // false: cancelled
bool AskPassword();                    // true at once without a password; false: cancelled
int RunLicenseDlg(const String& text); // UTF-16 text or RTF bytes; 1003: cancelled
int RunReadmeDlg(const String& text);
int RunMustUninstall();                // 1001: "Uninstall"
int RunChooseDirDlg();                 // edits InstallDir; 1003: cancelled
int RunStartMenuDlg();                 // edits the start-menu folder; 1003: cancelled
int RunSupportOffer();                 // 1001: take the offer
bool ShowSummaryDialog();              // true: open the log afterwards
void CreateProgressDialog();
