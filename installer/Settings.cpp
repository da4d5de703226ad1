/*
 * Holds the installer's process-wide settings and fills them from the decoded settings stream.
 * ReadSettings passes through the stream once, with SettingsReader turning its bytes into numbers
 * and texts. The fields carry no tags, so the order and width of the reads are the format itself,
 * and one read added or dropped shifts everything after it. Some values act during the pass, such
 * as the run mode and the background window, and empty names fall back on ones read earlier. List
 * limits, a hash and an end marker catch damage.
 */
#include "installer/Settings.h"

#include <cstring>

#include "core/CodePage.h"
#include "installer/InstallerState.h"
#include "installer/Payload.h"
#include "installer/SettingsServices.h"
#include "installer/UninstallRecord.h"

uint32_t InstallOptions1 = 0;
uint32_t InstallOptions2 = 0;
InstallerSettings Settings;
Array<String> LanguageNames;
Array<Array<String>> LanguageTexts;
int CurrentLanguage = 0;

namespace {

const uint32_t kEndMarker = 0xD3E82B97;

// Raw fields past the end of the stream read as zero bytes, texts as empty: a short stream is
// caught by the end marker at the latest.
class SettingsReader {
public:
    explicit SettingsReader(Streng& s) : s_(s) {}

    uint8_t U8() { uint8_t v = 0; s_.Read(&v, 1); return v; }
    // Numbers are stored low byte first: the bytes 34 12 read as 0x1234.
    uint16_t U16() { uint8_t b[2] = {}; s_.Read(b, 2); return uint16_t(b[0] | b[1] << 8); }
    uint32_t U32() {
        uint8_t b[4] = {};
        s_.Read(b, 4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    int32_t I32() { return int32_t(U32()); }
    // The two halves are read in separate statements because C++ does not fix the order of two
    // calls within one expression, and the low half comes first.
    int64_t I64() { uint64_t lo = U32(); uint64_t hi = U32(); return int64_t(lo | hi << 32); }
    double F64() {
        uint64_t bits = uint64_t(U32());
        bits |= uint64_t(U32()) << 32;
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    void Bytes(String& out, int n) {
        out.Clear();
        if (n > 0) s_.ReadAppend(out, n);
    }
    // Reads and discards in pieces of at most 64 bytes: 150 bytes go as 64, 64 and 22.
    void Skip(int n) {
        uint8_t scratch[64];
        while (n > 0) {
            int piece = n < 64 ? n : 64;
            s_.Read(scratch, piece);
            n -= piece;
        }
    }
    void C(String& out) { Text(out, s_.ReadCompactString(out)); }
    void L1(String& out) { Text(out, s_.ReadStringLen8(out)); }
    void L2(String& out) { Text(out, s_.ReadStringLen16(out)); }
    void L4(String& out) { Text(out, s_.ReadStringLen32(out)); }
    void Z(String& out) { Text(out, s_.ReadCString(out)); }
    void W(String& out) { Text(out, s_.ReadWString(out)); }

private:
    static void Text(String& out, bool ok) {
        // A failed read may leave part of a text behind, so it is emptied.
        if (!ok) out.Clear();
    }
    Streng& s_;
};

bool EqualsW(const String& text, const wchar_t* literal) {
    int n = int(wcslen(literal));
    // The length test comes first, so the comparison cannot run past the end of a shorter text.
    // Case counts.
    return text.LengthW() == n && std::memcmp(text.CharsW(), literal, size_t(n) * 2) == 0;
}

bool IsBlankW(const String& text) {
    for (int i = 0; i < text.LengthW(); ++i) {
        wchar_t c = text.CharAtW(i);
        if (c != L' ' && c != L'\t' && c != L'\r' && c != L'\n') return false;
    }
    // An empty text counts as blank too.
    return true;
}

void ReadStamp(SettingsReader& r, FileTimeStamp& stamp) {
    stamp.year = r.I32();
    stamp.month = r.I32();
    stamp.day = r.I32();
    stamp.hour = r.I32();
    stamp.minute = r.I32();
    stamp.second = r.I32();
}

}  // namespace

// The Settings structure is not touched here; ReadSettings empties each list just before refilling
// it.
void ResetSettings() { ResetUninstallList(); }

void ReadSettings(Streng& stream) {
    InstallerSettings& s = Settings;
    SettingsReader r(stream);

    InstallOptions1 = r.U32();
    InstallOptions2 = r.U32();
    if (SilentMode) {
        // Silent mode overrides the stored options before anything uses them. The bits set here
        // include 0x20000000, which keeps the background window from being created below.
        InstallOptions1 = (InstallOptions1 & 0x7FFFFF7Fu) | 0x30600000u;
        InstallOptions2 = (InstallOptions2 & 0xFFF7EDE3u) | 0x800u;
    }
    if (!PictureButtonsSupported()) InstallOptions3 &= ~0x400u;

    s.runMode = r.U8();
    if (s.runMode == 1) AutomaticMode = true;
    else if (s.runMode == 2 && !SilentMode) AutomaticMode = false;
    s.backgroundMaximised = (InstallOptions2 & 0x100) != 0;
    r.C(s.TaskbarText);
    r.C(s.backgroundTitle);
    s.TitleSize = r.F64();
    s.progressAlignment = r.I32();
    if (!(InstallOptions1 & 0x20000000)) CreateBackgroundWindowNow(StartMinimised);
    if (stream.Data().Hash() != ThePayloadHeader.settingsHash) CorruptInstallerError(25);

    s.minimumStatusTime = r.U16();
    if (s.minimumStatusTime > 9999) CorruptInstallerError(19);
    s.allUsers = r.U8();
    ReadStamp(r, s.uninstallerStamp);
    r.C(s.CompanyName);
    String productName;
    // Read even when the command line has supplied the name, because the stream must move past it.
    r.C(productName);
    if (!ProductNameFromCommandLine) ProductName = productName;
    r.C(s.productDescription);
    if (s.productDescription.IsEmpty()) s.productDescription = ProductName;
    s.bitness = r.U8();
    // A failure is only noted here, and reading goes on.
    if (s.bitness == 1 && !SwitchOffRedirectionFor64BitProduct()) s.unsupported64Bit = true;
    s.sharedRootCode = r.U8();
    r.C(s.SharedDir);
    // With no folder stored, the company name is used, or the product name if the company name is
    // blank.
    if (s.SharedDir.IsEmpty()) s.SharedDir = IsBlankW(s.CompanyName) ? ProductName : s.CompanyName;
    r.C(s.portableSharedDir);
    r.C(s.ProductStartMenu);
    if (s.ProductStartMenu.IsEmpty()) s.ProductStartMenu = ProductName;
    r.C(s.DisplayVersion);
    CodePageStringToWide(s.DisplayVersion, s.Version, kAnsiCodePage);
    r.C(s.defaultInstallDir);
    r.C(s.ProductRegistry);
    r.L4(s.registryLines);
    r.C(s.regText);
    s.BitmapSize = r.I32();
    if (s.BitmapSize < 0 || s.BitmapSize > 100) CorruptInstallerError(39);
    s.StretchMode = r.I32();
    r.L2(s.greetingLink);
    int32_t licences = r.I32();
    // The limit is tested before the loop, so a damaged count cannot make it allocate without
    // bound.
    if (licences < 0 || licences > 20) CorruptInstallerError(24);
    s.licences.RemoveAll();
    for (int i = 0; i < licences; ++i) r.L4(*s.licences.AppendNew());
    int32_t readmes = r.I32();
    if (readmes < 0 || readmes > 20) CorruptInstallerError(26);
    s.readmes.RemoveAll();
    for (int i = 0; i < readmes; ++i) r.L4(*s.readmes.AppendNew());
    r.C(s.UninstallSubdir);
    r.L1(s.uninstallerFileName);
    r.C(s.uninstallKeyName);
    if (IsBlankW(s.uninstallKeyName)) s.uninstallKeyName = ProductName;
    r.Z(s.installDirRegistryValue);
    r.C(s.installerTitle);
    s.bannerTextColor = r.I32();
    s.sideBitmapFrame = r.U8();
    s.TitleColor = r.I32();
    s.TitleShadow = r.U8();
    s.TitlePosition = r.U8();
    r.L2(s.TitleFont);
    s.TopColor = r.I32();
    s.BottomColor = r.I32();
    s.MonoColor = s.TopColor == s.BottomColor;
    int32_t picture = r.I32();
    // The picture's resolution is stored only when there is a picture. With a size of 0, neither
    // field is read and BitmapTPI keeps its value.
    if (picture > 0) {
        r.Bytes(s.backgroundPicture, picture);
        s.BitmapTPI = r.I32();
    }
    s.CopyrightPos = r.U8();
    if (s.CopyrightPos) {
        s.CopyrightColor = r.I32();
        s.CopyrightSize = r.F64();
        r.C(s.CopyrightText);
        r.C(s.CopyrightFont);
    }
    // This bit decides whether three fields are in the stream, as 0x4 does for the uninstaller
    // icon further down. The silent mode masks leave both bits alone and must keep doing so, or
    // every later read would shift.
    if (InstallOptions1 & 0x10000) {
        r.C(s.masterKeyName);
        r.C(s.masterDisplayName);
        r.C(s.masterMinimumVersion);
    }
    r.C(s.greetingSound);
    r.C(s.DesktopFolder);
    if (IsBlankW(s.DesktopFolder) && (InstallOptions2 & 0x4000000)) s.DesktopFolder = ProductName;
    // Needs allUsers and the final DesktopFolder, so it comes after the fallback above.
    DesktopShortcutsFolder(s.allUsers == 1, s.DesktopFolder, s.DesktopShortcuts, s.DesktopShortcutsNarrow);
    r.L4(s.desktopFolderIcon);
    // The size of the array is part of the stream format, here and for the addresses and dialog
    // styles: a longer array would consume the fields that follow.
    for (String& batch : s.batches) r.C(batch);
    r.Skip(20);
    s.allowedWindowsMask = r.I32();
    s.archiveOutside = r.U8();
    for (String& address : s.addresses) r.C(address);
    r.Z(s.warningVersion);
    r.L1(s.NoDowngradeBelow);
    r.C(s.password);
    r.C(s.mustUninstallVersion);
    r.C(s.firewallText);
    r.C(s.AddToPathSubfolder);
    s.extraDiskSpace = r.I64();
    for (int32_t& style : s.dialogStyles) style = r.I32();
    if (InstallOptions1 & 0x4) r.L4(s.uninstallerIcon);

    s.fileDeletions.RemoveAll();
    // Ends at a marker text in place of a pattern, with no further fields behind it. Past the end
    // of the stream, texts read as empty and never match it, so the entry limit stops the loop on
    // a short stream.
    for (;;) {
        FileDeletion d;
        r.Z(d.pattern);
        if (d.pattern.Length() == 11 && std::memcmp(d.pattern.Chars(), "~~THE END~~", 11) == 0)
            break;
        if (s.fileDeletions.Count() > 1000) CorruptInstallerError(38);
        d.conditionKind = r.U8();
        r.Z(d.conditionValue);
        d.flags = r.U8();
        s.fileDeletions.AddTail(d);
    }

    int32_t associations = r.I32();
    if (associations < 0 || associations > 1000) CorruptInstallerError(36);
    s.associations.RemoveAll();
    for (int i = 0; i < associations; ++i) {
        FileAssociation& a = *s.associations.AppendNew();
        a.kind = r.I32();
        r.Z(a.extension);
        r.Z(a.progId);
        r.Z(a.description);
        r.Z(a.verbs);
        r.Z(a.verbLabel);
        r.C(a.command);
        r.W(a.condition);
        r.Z(a.icon);
    }

    int32_t shortcuts = r.I32();
    if (shortcuts < 0 || shortcuts > 1000) CorruptInstallerError(48);
    s.shortcuts.RemoveAll();
    for (int i = 0; i < shortcuts; ++i) {
        // The entry is added first and then filled in place. The stream does not hold
        // expandTarget, so it is set for each entry.
        ShortcutEntry& e = *s.shortcuts.AddTail(ShortcutEntry());
        e.expandTarget = true;
        r.C(e.target);
        r.C(e.name);
        r.C(e.icon);
        r.C(e.arguments);
        r.C(e.workingFolder);
        e.desktop = r.U8();
        e.startMenu = r.U8();
        e.startup = r.U8();
        r.Z(e.folder);
        e.windowState = r.U8();
        e.notRecorded = r.U8();
    }
    r.C(s.rootShortcutCommand);
    r.C(s.rootShortcutName);
    r.W(s.taskbarPinTarget);
    r.W(s.taskbarPinName);

    int32_t values = r.I32();
    if (values < 0 || values > 1000) CorruptInstallerError(37);
    s.uninstallValues.RemoveAll();
    for (int i = 0; i < values; ++i) {
        UninstallValue& v = *s.uninstallValues.AppendNew();
        r.Z(v.name);
        v.type = r.U8();
        r.C(v.value);
    }
    r.L2(s.SupportOffer);
    r.L4(s.productIcon);

    s.autoClose.RemoveAll();
    for (;;) {
        AutoCloseEntry e;
        r.L2(e.classPattern);
        if (EqualsW(e.classPattern, L"~~THE~END~~")) break;
        // The marker is tested first, so a full list of 1000 entries followed by the marker is
        // still accepted.
        if (s.autoClose.Count() >= 1000) CorruptInstallerError(41);
        r.Z(e.titlePattern);
        r.Z(e.displayName);
        e.action = r.U8();
        e.modeMask = r.U8();
        s.autoClose.AddTail(e);
    }

    int languages = r.U8();
    // At least one language is required, which makes index 0 valid for CurrentLanguage.
    if (languages < 1 || languages > 200) CorruptInstallerError(30);
    int32_t texts = r.I32();
    if (texts < 1 || texts > 10000) CorruptInstallerError(31);
    LanguageNames.Reset(languages);
    CurrentLanguage = 0;
    for (int i = 0; i < languages; ++i) {
        r.W(*LanguageNames.At(i));
        // Without a language named exactly "English", the first one stays current.
        if (EqualsW(*LanguageNames.At(i), L"English")) CurrentLanguage = i;
    }
    LanguageTexts.Reset(texts);
    // The stream holds all languages of one text before the next text. With 3 languages, row 2,
    // language 1 is the 8th text read.
    for (int t = 0; t < texts; ++t) {
        Array<String>& row = *LanguageTexts.At(t);
        row.Reset(languages);
        for (int l = 0; l < languages; ++l) {
            String& text = *row.At(l);
            r.W(text);
            text.ToCrLfW();
        }
    }
    // Because fields are read by position, a pass that has slipped out of step is very unlikely to
    // find the marker here.
    if (r.U32() != kEndMarker) CorruptInstallerError(32);

    // The stored folder is replaced by its resolved form only after the end marker has matched.
    s.defaultInstallDir = ResolveDefaultInstallDir(s.defaultInstallDir, s.bitness == 1);
}
