// The installer settings: the process-wide state that the payload's settings stream fills in
// one pass, before any dialog. Every later step reads it.
#pragma once
#include <cstdint>
#include "core/Array.h"
#include "core/List.h"
#include "core/PtrVector.h"
#include "core/Streng.h"
#include "core/String.h"
#include "platform/FileTime.h"

extern uint32_t InstallOptions1;
extern uint32_t InstallOptions2;
// InstallOptions3 comes with the payload header (installer/Payload.h).

struct FileDeletion {
    String pattern;  // 8-bit path text, wildcards allowed
    uint8_t conditionKind = 0;
    String conditionValue;  // 8-bit
    uint8_t flags = 0;
};

struct FileAssociation {
    int32_t kind = 0;
    String extension, progId, description, verbs, verbLabel;  // 8-bit
    String command;    // UTF-16
    String condition;  // UTF-16
    String icon;       // 8-bit path text
};

struct ShortcutEntry {
    String target, name, icon, arguments, workingFolder;  // UTF-16
    uint8_t desktop = 0, startMenu = 0, startup = 0;
    String folder;  // 8-bit path text
    uint8_t windowState = 0, notRecorded = 0;
    bool expandTarget = false;
    bool automatic = false;  // made by the installer itself: a failure is not reported
};

struct UninstallValue {
    String name;  // 8-bit
    uint8_t type = 0;
    String value;  // UTF-16
};

struct AutoCloseEntry {
    String classPattern;  // UTF-16
    String titlePattern;  // 8-bit
    String displayName;   // 8-bit, installer code page
    uint8_t action = 0, modeMask = 0;
};

// Field names follow the settings stream; texts are UTF-16 unless marked 8-bit.
struct InstallerSettings {
    uint8_t runMode = 0;
    bool backgroundMaximised = false;
    String TaskbarText, backgroundTitle;
    double TitleSize = 0;
    int32_t progressAlignment = 27;
    uint16_t minimumStatusTime = 0;
    uint8_t allUsers = 0;
    FileTimeStamp uninstallerStamp;
    String CompanyName, productDescription;
    uint8_t bitness = 0;
    bool unsupported64Bit = false;  // a 64-bit product whose redirection could not be switched off
    uint8_t sharedRootCode = 0;
    String SharedDir, portableSharedDir, ProductStartMenu;
    String DisplayVersion;  // 8-bit
    String Version;
    String defaultInstallDir;  // as resolved after the stream (may be "<master>" or HKLM\...)
    String ProductRegistry;
    String registryLines;
    String regText;  // as stored
    int32_t BitmapSize = 0, StretchMode = 0;
    String greetingLink;
    PtrVector<String> licences, readmes;
    String UninstallSubdir, uninstallerFileName, uninstallKeyName;
    String installDirRegistryValue;  // 8-bit
    String installerTitle;
    int32_t bannerTextColor = 0;
    uint8_t sideBitmapFrame = 0;
    int32_t TitleColor = 0;
    uint8_t TitleShadow = 0, TitlePosition = 0;
    String TitleFont;
    int32_t TopColor = 0, BottomColor = 0;
    bool MonoColor = false;
    String backgroundPicture;  // the picture's bytes
    int32_t BitmapTPI = -1;
    uint8_t CopyrightPos = 0;
    int32_t CopyrightColor = 0;
    double CopyrightSize = 0;
    String CopyrightText, CopyrightFont;
    String masterKeyName, masterDisplayName, masterMinimumVersion;  // the last 8-bit
    String greetingSound;
    String DesktopFolder, DesktopShortcuts;
    String DesktopShortcutsNarrow;  // 8-bit
    String desktopFolderIcon;
    String batches[7];  // 8-bit: pre, post, exit, UninstallBatch1, UninstallBatch2, upgrade, reinstall
    int32_t allowedWindowsMask = 0;
    uint8_t archiveOutside = 0;
    // 8-bit: application, document, file to offer; start, install, end new/upgrade/downgrade/
    // reinstall addresses; NotifyURL (uninstall); greeting link, abort and failure addresses.
    String addresses[13];
    String warningVersion, NoDowngradeBelow, password, mustUninstallVersion, firewallText;  // 8-bit
    String AddToPathSubfolder;
    int64_t extraDiskSpace = 0;
    int32_t dialogStyles[8] = {};  // greeting, language, licence, readme, destination, start menu, progress, summary
    String uninstallerIcon;
    PtrVector<FileDeletion> fileDeletions;
    PtrVector<FileAssociation> associations;
    List<ShortcutEntry> shortcuts;
    String rootShortcutCommand, rootShortcutName;
    String taskbarPinTarget, taskbarPinName;
    PtrVector<UninstallValue> uninstallValues;
    String SupportOffer;  // 8-bit
    String productIcon;
    List<AutoCloseEntry> autoClose;
};

enum SettingsAddress {
    kOfferApplication, kOfferDocument, kOfferFile, kStartAddress, kInstallAddress, kEndNewAddress,
    kEndUpgradeAddress, kEndDowngradeAddress, kEndReinstallAddress, kNotifyUrl, kGreetingLinkAddress,
    kAbortAddress, kFailureAddress,
};

extern InstallerSettings Settings;

// Language names and the text table (one row per number, one text per language).
extern Array<String> LanguageNames;
extern Array<Array<String>> LanguageTexts;
extern int CurrentLanguage;

// Clears the uninstall list and its duplicate index (before the payload is read).
void ResetSettings();
// Reads the decoded settings stream into the state; damage ends in a corrupt-installer error.
void ReadSettings(Streng& settings);
