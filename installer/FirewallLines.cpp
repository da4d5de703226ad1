/*
 * Adds the firewall exceptions listed in the settings and takes them back on uninstall. Both
 * directions read the same text lines through ParseLine. During installation a line that led to an
 * exception, and is not marked to be kept, is copied unchanged into the uninstall record. Removal
 * parses such lines again, so a change to the line format has to work for both. Each run connects
 * a FirewallProfile first and releases it only if Init succeeded.
 */
#include "installer/FirewallLines.h"

#include "core/CodePage.h"
#include "core/PtrVector.h"
#include "installer/InstallLog.h"
#include "installer/InstallVars.h"
#include "installer/InstallerState.h"
#include "installer/Payload.h"
#include "installer/Registration.h"
#include "installer/Settings.h"
#include "installer/UninstallRecord.h"
#include "platform/FileOps.h"
#include "platform/Path.h"

namespace {

// One parsed line of the form target;name;protocols;keep.
struct Line {
    String target;  // 8-bit
    String name;    // UTF-16
    // Bit 1 stands for TCP and bit 2 for UDP, so 3 means both; used only for ports.
    int protocols = 0;
    // A kept exception is not recorded for the uninstaller and so survives it.
    bool keep = false;
    bool isPort = false;
    long port = 0;
};

// Empty text is not a number, so an empty target is not taken for a port.
bool IsDigits(const String& text) {
    if (text.IsEmpty()) return false;
    for (int i = 0; i < text.Length(); ++i)
        if (text.CharAt(i) < '0' || text.CharAt(i) > '9') return false;
    return true;
}

// "8080;Web;3;0" gives port 8080 named Web for TCP and UDP, removed on uninstall. Empty fields
// count, so "app.exe;;0;1" is still a valid line of four; any other number of fields fails before
// out is touched.
bool ParseLine(const String& text, Line& out) {
    PtrVector<String> fields;
    text.Split(fields, ";", String::kSplitKeepEmpty | String::kSplitTrim);
    if (fields.Count() != 4) return false;
    out.target = *fields.At(0);
    CodePageStringToWide(*fields.At(1), out.name, kUtf8CodePage);
    out.protocols = int(fields.At(2)->ToInt());
    out.keep = fields.At(3)->Find('1') >= 0;
    out.isPort = IsDigits(out.target);
    if (out.isPort) out.port = long(out.target.ToInt());
    return true;
}

// Used for adding and for removing, so both arrive at the same path as long as the variables and
// InstallDir are the same.
String ExceptionProgram(const String& target8) {
    String path;
    ToWide(target8, path, kAnsiCodePage);
    ExpandInstallVars(path);
    MakeAbsolutePath(path, InstallDir, 0);
    return path;
}

// True when an exception was made.
bool AddLine(FirewallProfile& profile, const Line& line) {
    String name = line.name.IsEmpty() ? ProductName : line.name;
    if (line.isPort) {
        // One opened protocol is enough for success; with neither bit set nothing is opened and
        // the result is false.
        bool any = false;
        const struct {
            int bit;
            long protocol;
            const char* text;
        } kinds[] = {{1, 6, "TCP"}, {2, 17, "UDP"}};
        for (const auto& k : kinds) {
            if (!(line.protocols & k.bit)) continue;
            int code = FirewallAddPort(profile, line.port, k.protocol, name.CharsW(), 0);
            if (code == 0) {
                LogFormat("Added firewall exception: %s port %d\r\n", k.text, int(line.port));
                any = true;
            } else {
                LogFormat("Failed to open firewall port %d, code %d\r\n", int(line.port), code);
            }
        }
        return any;
    }
    String path = ExceptionProgram(line.target);
    // The program has to be on disk already, so this must run after the files are installed.
    if (!FileExists(path.CharsW())) {
        LogFormatW(L"Failed to add firewall exception for \"%s\": file does not exist\r\n", path.CharsW());
        return false;
    }
    int code = FirewallAddApplication(profile, path.CharsW(), name.CharsW(), 0);
    if (code != 0) {
        LogFormatW(L"Failed to add firewall exception for \"%s\", code %d\r\n", path.CharsW(), code);
        return false;
    }
    LogConcatW(L"Added firewall exception: ", path.CharsW(), L"\r\n", static_cast<const wchar_t*>(nullptr));
    return true;
}

}  // namespace

void AddFirewallLines(FirewallProfile& profile, const String& text) {
    for (int start = 0; start < text.Length();) {
        // The end has to lie past the line break, as the next pass starts there; a last line
        // without a break ends at the length of the text.
        int end = text.FindLineEnd(start, String::kLineEndLengthIfAbsent);
        String record = text.Mid(start, end - start);
        start = end;
        if (record.IsBlank()) continue;
        String fields = record;
        fields.TrimRight();
        Line line;
        // A malformed line in the settings is treated as a damaged installer, while removal merely
        // skips it.
        if (!ParseLine(fields, line)) CorruptInstallerError(90);
        // A port opened for one protocol is recorded even when the other failed: the uninstaller
        // must close what was opened.
        if (AddLine(profile, line) && !line.keep) {
            // The line is stored as it was read, with variables unexpanded; ExceptionProgram
            // expands them again on removal.
            UninstallFirewall().Append(record);
            UninstallFirewall().EnsureTrailingCrLf();
        }
    }
}

// Closes each protocol the line names, even one that failed to open, and ignores the results.
void RemoveFirewallLines(FirewallProfile& profile, const List<String>& lines) {
    Position at;
    for (const String* text = lines.Begin(at); text; text = lines.Next(at)) {
        Line line;
        if (!ParseLine(*text, line)) continue;
        if (line.isPort) {
            if (line.protocols & 1) FirewallRemovePort(profile, line.port, 6, 0);
            if (line.protocols & 2) FirewallRemovePort(profile, line.port, 17, 0);
        } else {
            FirewallRemoveApplication(profile, ExceptionProgram(line.target).CharsW(), 0);
        }
    }
}

void RemoveFirewallExceptions(const List<String>& lines) {
    // Avoids connecting to the firewall service when there is nothing to remove.
    if (lines.Count() == 0) return;
    FirewallProfile profile;
    if (profile.Init() != 0) return;
    RemoveFirewallLines(profile, lines);
    profile.Release();
}

void InstallFirewallExceptions() {
    const String& text = Settings.firewallText;
    if (text.IsEmpty() || (PortableInstall && (InstallOptions3 & 0x80000))) return;
    FirewallProfile profile;
    int code = profile.Init();
    // A firewall that cannot be reached is logged, and the installation goes on without the
    // exceptions.
    if (code != 0) {
        LogFormat("Failed to connect to the firewall service: code %d\r\n", code);
        return;
    }
    AddFirewallLines(profile, text);
    profile.Release();
}
