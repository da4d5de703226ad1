// Reference counts of shared files under SharedDLLs, and the "SharedFiles" text that tells the
// uninstaller which counts this installation raised.
#include "core/CodePage.h"
#include "installer/InstallLog.h"
#include "installer/InstallVars.h"
#include "installer/Registration.h"
#include "installer/RegistrationLists.h"
#include "installer/Settings.h"
#include "installer/WizardFlow.h"
#include "platform/LastError.h"
#include "platform/Path.h"
#include "platform/Registry.h"
#include "platform/SpecialFolders.h"

void IncrementSharedFileCounts() {
    String& counted = SharedFilesText();
    // A reinstallation goes on from the earlier installation's list: a file it counted already is
    // not counted again, and the uninstaller still finds every count that was raised.
    if (counted.IsEmpty()) counted = OldSharedFiles;
    if (!(InstallOptions1 & 0x4) || PortableInstall) return;
    PtrVector<String>& entries = SharedFileEntries();
    // Without shared files there is nothing to count: a missing key is then no failure.
    if (entries.Count() == 0) return;

    const String keyPath = SharedDllsKeyPathW();
    RegistryKey key;
    // The key is created when it is missing: its absence only means that nothing is counted yet.
    if (key.Open(HKEY_LOCAL_MACHINE, keyPath.CharsW(), 0, 0x2000F) == kRegOpenFailed) {
        uint32_t error = ::GetLastError();
        AppendInstallErrors(String::FormatW(
            L"Registry error: unable to increment shared file reference counts.\r\nHKLM\\%s\r\n0x%08X: %s\r\n\r\n",
            keyPath.CharsW(), error, SystemErrorText(error).CharsW()));
        return;
    }
    for (int i = 0; i < entries.Count(); ++i) {
        const String& entry = *entries.At(i);
        String quoted("\"");
        quoted.Append(entry);
        quoted.AppendChar('"');
        if (counted.FindText(quoted.Chars(), 0, kSearchNoCase, quoted.Length()) >= 0) continue;

        String name = entry;
        name.StripLastChar('^');
        name.StripLastChar(' ');
        name.StripLastChar(char(0xA9));
        String nameW;
        ToWide(name, nameW, kAnsiCodePage);
        int count = key.GetIntW(nameW.CharsW(), 0);
        if (!key.SetDwordW(nameW.CharsW(), uint32_t(count + 1), 0)) {
            String reason = LastErrorText();
            LogConcatW(L"Failed to increment reference count of shared file \"", nameW.CharsW(), L"\" : ",
                       reason.CharsW(), L"\r\n", static_cast<const wchar_t*>(nullptr));
        }
        if (!counted.IsEmpty()) counted.AppendChar(';');
        counted.Append(quoted);
    }
}
