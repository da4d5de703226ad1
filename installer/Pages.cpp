#include "installer/Pages.h"

#include "installer/Settings.h"

// The wizard's dialog templates and page procedures are not part of this build: an
// interactive page cannot be shown, so a run that needs one ends as if it had been cancelled.
// Automatic and silent runs take every page's default and never get here.
int RunLanguageDlg() { return 1003; }
bool ShowGreeting() { return false; }
bool AskPassword() { return Settings.password.IsEmpty(); }
int RunLicenseDlg(const String&) { return 1003; }
int RunReadmeDlg(const String&) { return 1003; }
int RunMustUninstall() { return 1003; }
int RunChooseDirDlg() { return 1003; }
int RunStartMenuDlg() { return 1003; }
int RunSupportOffer() { return 1003; }
bool ShowSummaryDialog() { return false; }
void CreateProgressDialog() {}
