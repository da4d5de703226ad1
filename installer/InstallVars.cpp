/*
 * Replaces named placeholders in two kinds of text. Settings texts are UTF-16 and go through one
 * table that pairs each name with a function giving its current value; the same table serves
 * callers that list the variables by index. Notification addresses are 8-bit and have a smaller
 * set of names of their own, with free text URL-encoded. Values are read at the moment of
 * expansion from the settings, the installer's state and the system, so the result depends on how
 * far those have been filled in.
 */
#include "installer/InstallVars.h"

#include <cstdio>

#include "core/CodePage.h"
#include "core/Number.h"
#include "core/SearchFlags.h"
#include "core/UrlCodec.h"
#include "installer/InstallerState.h"
#include "installer/Settings.h"
#include "installer/UninstallRecord.h"
#include "platform/OsVersion.h"
#include "platform/Path.h"
#include "platform/Process.h"
#include "platform/SpecialFolders.h"
#include "platform/Win.h"

String OldVersion;
bool PortableInstall = false;

namespace {

// Folder views of the product's bitness: the 64-bit folder for a 64-bit product.
int ProductView() { return Settings.bitness == 1 ? 2 : 3; }

// "%I64d" is the Windows runtime's form for a 64-bit integer.
String Decimal(long long value) { return String::FormatW(L"%I64d", value); }

// Gives the drive in upper case: "c:\Apps" becomes "C:". A path that does not start with a letter
// and a colon, such as a network path, gives an empty text.
String DriveOf(const String& path) {
    wchar_t c = path.CharAtW(0);
    if (path.CharAtW(1) != L':' || !((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'))) return String();
    if (c >= L'a') c = wchar_t(c - 32);
    wchar_t drive[3] = {c, L':', 0};
    return String(drive);
}

// The part of the old version before its first ".", or between the first and the second.
String OldVersionPart(int which) {
    // "3.12.4" gives "3" for part 0 and "12" for part 1. In "3.12" there is no second point, so
    // part 1 runs to the end of the text. A version without a point, such as "3", gives an empty
    // text for both parts.
    int first = OldVersion.FindW(L'.');
    if (first < 0) return String();
    if (which == 0) return OldVersion.MidW(0, first);
    int second = OldVersion.FindW(L'.', first + 1);
    return OldVersion.MidW(first + 1, second < 0 ? INT_MAX : second - first - 1);
}

String StartMenuChosen() {
    // The chosen folder lies under the common programs folder for an installation for all users,
    // otherwise under the current user's own.
    String programs = Settings.allUsers == 1 ? GetCommonProgramsDir() : GetProgramsDir();
    return JoinPath(programs, Settings.ProductStartMenu);
}

// The value is a function and not a stored text, so that it is computed on demand and follows
// later changes, for instance to the install folder.
struct Variable {
    const wchar_t* name;
    String (*value)();
};

// The order has an effect, because each name is searched for in the text that the earlier
// replacements left. If the company name contains "%Version%", that is still expanded, since
// %Version% comes later in the table; "%AppDataDir%" inside it is not, since its turn is over.
const Variable kVariables[] = {
    {L"%AppDataAllDir%", [] { return GetCommonAppDataDir(); }},
    {L"%AppDataDir%", [] { return GetAppDataDir(); }},
    {L"%Automatic%", [] { return String(AutomaticMode ? L"1" : L"0"); }},
    {L"%Bits%", [] { return OsBitnessText(); }},
    {L"%BootDrive%", [] {
         wchar_t drive[3] = {wchar_t(GetBootDrive()), L':', 0};
         return String(drive);
     }},
    {L"%CommonDir%", [] { return GetCommonFilesDir(ProductView()); }},
    {L"%CommonDir32%", [] { return GetCommonFilesDir(3); }},
    {L"%CommonDir64%", [] { return GetCommonFilesDir(2); }},
    {L"%DesktopAllDir%", [] { return GetCommonDesktopDir(); }},
    {L"%DesktopDir%", [] { return GetDesktopDir(); }},
    {L"%DesktopShortcuts%", [] { return Settings.DesktopShortcuts; }},
    {L"%DeviceDir%", [] { return GetDeviceDir(); }},
    {L"%DocumentAllDir%", [] { return GetCommonDocumentsDir(); }},
    {L"%DocumentDir%", [] { return GetDocumentsDir(); }},
    {L"%Existing%", [] {
         String code;
         CodePageToString(ExistingVersionCode(), INT_MAX, code, kAnsiCodePage);
         return code;
     }},
    {L"%FavoritesAllDir%", [] { return GetCommonFavoritesDir(); }},
    {L"%FavoritesDir%", [] { return GetFavoritesDir(); }},
    {L"%FontDir%", [] { return GetFontsDir(); }},
    {L"%Inetpub%", [] { return GetInetpubDir(); }},
    {L"%InstallDir%", [] { return InstallDir; }},
    {L"%InstallDrive%", [] { return DriveOf(InstallDir); }},
    {L"%InstallerDir%", [] { return ProgramFolder(); }},
    {L"%InstallerDrive%", [] { return DriveOf(ProgramPath()); }},
    {L"%InstallerFilename%", [] { return ProgramFileName(); }},
    {L"%InstallerFilepath%", [] { return ProgramPath(); }},
    {L"%MediaDir%", [] { return GetMediaDir(); }},
    {L"%OldVersion%", [] { return OldVersion; }},
    {L"%OldVersionMajor%", [] { return OldVersionPart(0); }},
    {L"%OldVersionMinor%", [] { return OldVersionPart(1); }},
    {L"%Portable%", [] { return String(PortableInstall ? L"1" : L"0"); }},
    {L"%ProductName%", [] { return ProductName; }},
    {L"%CompanyName%", [] { return Settings.CompanyName; }},
    {L"%ProgramsDir%", [] { return GetProgramFilesDir(ProductView()); }},
    {L"%ProgramsDir32%", [] { return GetProgramFilesDir(3); }},
    {L"%ProgramsDir64%", [] { return GetProgramFilesDir(2); }},
    {L"%SharedDir%", [] { return Settings.SharedDir; }},
    {L"%SMProgramsAllDir%", [] { return GetCommonProgramsDir(); }},
    {L"%SMProgramsDir%", [] { return GetProgramsDir(); }},
    {L"%StartMenuAllDir%", [] { return GetCommonStartMenuDir(); }},
    {L"%StartMenuChosen%", [] { return StartMenuChosen(); }},
    {L"%StartMenuDir%", [] { return GetStartMenuDir(); }},
    {L"%StartupAllDir%", [] { return GetCommonStartupDir(); }},
    {L"%StartupDir%", [] { return GetStartupDir(); }},
    {L"%SystemDir%", [] { return GetSystemDir(); }},
    {L"%Temp%", [] { return GetTempFolder(); }},
    {L"%UninstallDir%", [] { return UninstallFolderPath(); }},
    {L"%Version%", [] { return Settings.Version; }},
    {L"%WinDir%", [] { return GetWindowsFolderW(); }},
    {L"%OS%", [] { return Decimal(TheOsVersionInfo().Code()); }},
    {L"%OSMajor%", [] { return Decimal(TheOsVersionInfo().version.dwMajorVersion); }},
    {L"%OSMinor%", [] { return Decimal(TheOsVersionInfo().version.dwMinorVersion); }},
    {L"%OSName%", [] { return TheOsVersionInfo().DescribeTrimmed(OsVersionInfo::kShortForm); }},
    {L"%OSDescription%", [] { return TheOsVersionInfo().DescribeTrimmed(0); }},
    {L"%OSServer%", [] { return String(TheOsVersionInfo().IsServer() ? L"1" : L"0"); }},
};

// Stops the build when an entry is added or dropped without the count being changed here; the
// header states the same number.
static_assert(sizeof kVariables / sizeof kVariables[0] == 54, "the install variables");

// The quick search in ExpandInstallVars ignores case for these two as well, but the replacement
// does not: "%oldversionmajor%" gets its value computed and still stays in the text.
bool IsCaseSensitive(const wchar_t* name) {
    return wcscmp(name, L"%OldVersionMajor%") == 0 || wcscmp(name, L"%OldVersionMinor%") == 0;
}

String Narrow(const String& wide) {
    String out;
    WideStringToCodePage(wide, out, kAnsiCodePage, "?");
    return out;
}

}  // namespace

int InstallVariableCount() { return int(sizeof kVariables / sizeof kVariables[0]); }
// The index must lie between 0 and InstallVariableCount() - 1; the same holds for
// InstallVariableValue.
const wchar_t* InstallVariableName(int index) { return kVariables[index].name; }
String InstallVariableValue(int index) { return kVariables[index].value(); }

// Works on the caller's text in place. An exception ends the expansion without reaching the
// caller, and the text stays as it is at that point.
void ExpandInstallVars(String& text) {
    try {
        for (const Variable& v : kVariables) {
            if (text.FindTextW(v.name, 0, kSearchNoCase) < 0) continue;  // values computed only when named
            String value = v.value();
            text.SearchReplaceStrStringW(v.name, value, IsCaseSensitive(v.name) ? 0 : kSearchNoCase);
        }
        // Comes last, so environment variables inside inserted values are expanded too, and an
        // install variable takes precedence over an environment variable of the same name.
        ExpandEnvironment(text);
    } catch (...) {
    }
}

const char* ExistingVersionCode() {
    if (OldVersion.IsEmpty()) return "0";
    // The old version is UTF-16 and the new one is 8-bit, so the old one is narrowed before the
    // two are compared.
    String old = Narrow(OldVersion);
    // The old version is the left operand: old 1.2 against new 1.3 compares below zero and gives
    // "2", the code for an older installation.
    int c = CompareVersion(old.Chars(), Settings.DisplayVersion.Chars());
    return c == 0 ? "1" : c < 0 ? "2" : "3";
}

void ExpandSystemVariables(String& address, const char* version) {
    address.Trim();
    const OsVersionInfo& os = TheOsVersionInfo();
    char session[24];
    // Sixteen hexadecimal digits with leading zeros: session number 255 becomes
    // "00000000000000FF". With the terminator that takes 17 of the 24 characters.
    snprintf(session, sizeof session, "%016I64X", (unsigned long long)SessionNumber);
    String name = Narrow(os.Describe(OsVersionInfo::kShortForm));
    String description = Narrow(os.Describe(0));
    // A null version is replaced by an empty text. Version, name and description are URL-encoded
    // because they may hold blanks or other characters with a meaning in an address; the digits
    // and flags need no encoding.
    address.SearchReplaceStrString("%version%", UrlEncodeString(String(version ? version : ""), 0), kSearchNoCase);
    address.SearchReplaceStr("%Session%", session, kSearchNoCase);
    address.SearchReplaceStrString("%OS%", String::Format("%d", os.Code()), kSearchNoCase);
    address.SearchReplaceStrString("%OSMajor%", String::Format("%lu", os.version.dwMajorVersion), kSearchNoCase);
    address.SearchReplaceStrString("%OSMinor%", String::Format("%lu", os.version.dwMinorVersion), kSearchNoCase);
    address.SearchReplaceStrString("%OSName%", UrlEncodeString(name, 0), kSearchNoCase);
    address.SearchReplaceStrString("%OSDescription%", UrlEncodeString(description, 0), kSearchNoCase);
    address.SearchReplaceStr("%OSServer%", os.IsServer() ? "1" : "0", kSearchNoCase);
}
