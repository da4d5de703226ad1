// The wizard pages and the other modal dialogs of the installer. Each answers the result its
// caller tests: a page's button id (1001 OK / next, 1003 Cancel), or a bool. A page that could
// not be shown counts as cancelled: nobody agreed to it.
#pragma once

#include "core/Array.h"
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
// The summary page; its choices stay in SummaryChoices. True: open the log afterwards.
bool ShowSummaryDialog();
void CreateProgressDialog();

// What the user chose on the summary page, for the finish.
struct FinishChoices {
    bool openDocument = false;
    bool launchApplication = false;
    bool openLog = false;
    bool openFile = false;
};
extern FinishChoices SummaryChoices;

// The current language applied to the language page (its texts and buttons) and to the
// background window's default title.
void ApplyLanguage(HWND dialog);

// Rules of the pages, kept apart so that they can be checked on their own.
// The language to preselect: the first name that starts with the user's language (the locale's
// full language name up to its first "("), else "English", else the first.
int PickLanguage(const Array<String>& names, const String& localeLanguage);
// The greeting link: the first "<a>" of the text gets the address.
String GreetingLinkMarkup(const String& text, const String& address);
// A start-menu folder name OK accepts: none of / " < > | * ? : ; no leading backslash and no
// two backslashes in a row.
bool IsValidStartMenuName(const String& name);
