// The one way into the registry: RegistryKey opens or creates keys in either registry view,
// keeps a stack of the keys it passed through, reads and writes named values, deletes values
// and whole key trees with three-way results, and offers the same writes and deletes for
// every user hive at once.
//
// Open results: 0 failed, 1 an existing key opened, 2 a new key created.
// Delete results: 1 deleted, 2 not found (also: no key open), 3 failed, 4 not empty (only when
// that was required), 5 bad path.
// Access masks are the caller's; their bits 0x100 (64-bit view) and 0x200 (32-bit view) choose
// the view, and compound operations pass the caller's view bits on to every key they open.
#pragma once
#include <cstdint>

#include "core/Collection.h"
#include "core/String.h"
#include "platform/Win.h"

enum : int {
    kRegOpenFailed = 0,
    kRegOpened = 1,
    kRegCreated = 2,

    kRegDeleted = 1,
    kRegNotFound = 2,
    kRegDeleteFailed = 3,
    kRegNotEmpty = 4,
    kRegBadPath = 5,
};

// Open flags.
enum : int {
    kRegNoStack = 0x1,       // the new key becomes current without saving the old one
    kRegErrorBox = 0x10,     // on failure show "Registry Error" with the system's text
    kRegDeleteOnlyEmpty = 0x20,  // key deletion: refuse (4) a key with values or sub keys
    kRegOpenOnly = 0x40,     // never create
    kRegInherit = 0x800,     // accepted; new keys always inherit their parent's security
};

// Value flags.
enum : int {
    kRegRequired = 0x2,        // read: a missing value is fatal
    kRegKeyReadOnly = 0x4,     // KeyExists: open for reading only
    kRegEmptyDeletes = 0x8,    // write: an empty value (empty text, 0) deletes the value
    kRegBinary = 0x80,         // write text as REG_BINARY
    kRegExpand = 0x100,        // write text as REG_EXPAND_SZ
    kRegUnquote = 0x200,       // read list: remove enclosing double quotes from each item
    kRegQuote = 0x400,         // write list: enclose each item in double quotes
    kRegWide = 0x1000,         // UTF-16 system calls; texts UTF-16
    kRegKeepTerminator = 0x2000,  // read: keep the terminating zero of REG_SZ / REG_EXPAND_SZ
    kRegDeleteEmptyKey = 0x4000,  // per-user value delete: then delete the key when empty
    kRegKeepExisting = 0x8000,    // write: keep a value that exists; true without writing
};

constexpr REGSAM kRegViewBits = KEY_WOW64_64KEY | KEY_WOW64_32KEY;

struct RegistryRoot {
    HKEY root;
    const char* longName;
    const char* shortName;
    const char* framed;  // "\HKLM\"
    const wchar_t* longNameW;
    const wchar_t* shortNameW;
    const wchar_t* framedW;
};
extern const RegistryRoot kRegistryRoots[6];

// A walker over separator-delimited key paths that stores or loads named values.
class TaggedValue;

class KeyPathBase {
public:
    KeyPathBase() = default;
    virtual ~KeyPathBase() = default;
    // Stores the named value when storing, loads it when loading.
    virtual bool ExchangeValue(const char* name, TaggedValue& value) = 0;
    // Null: false. Empty: GoToRoot. A leading separator goes to the root first; then every
    // separator-ended segment is entered in turn (text after the last separator is not).
    virtual bool WalkPath(const char* path);
    virtual bool GoToRoot() { return false; }
    virtual void LeaveSegment() {}
    virtual bool SegmentHook(int) { return false; }
    virtual bool EnterSegment(const char* name) { return false; }
    virtual void WalkHook() {}

    bool IsStoring() const { return storing_ != 0; }
    void SetStoring(bool storing) { storing_ = storing ? 1 : 0; }

protected:
    uint8_t storing_ = 0;  // 1 store values, 0 load them
    char separator_ = '\\';
};

class RegistryKey : public KeyPathBase {
public:
    RegistryKey() = default;
    ~RegistryKey() override;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    HKEY Key() const { return key_; }
    const String& Path() const { return path_; }  // UTF-16, root's long name, "\" after each key
    bool IsOpen() const { return key_ != nullptr; }

    int Open(HKEY root, const wchar_t* subKey, int flags, REGSAM access);
    int OpenA(HKEY root, const char* subKey, int flags, REGSAM access);  // ANSI code page
    // Relative to the current key; without one, last error 6 and 0.
    int OpenSubKey(const char* subKey, int flags, REGSAM access);
    int OpenSubKeyW(const wchar_t* subKey, int flags, REGSAM access);
    // A path beginning with a framed short name ("\HKLM\Software\X", or "\HKLM" alone);
    // an unknown root: last error 161 and 0.
    int OpenRootPath(const char* path, int flags, REGSAM access);
    int OpenRootPathW(const wchar_t* path, int flags, REGSAM access);
    // Closes the current key; the previous key and path become current again.
    void Close();
    void CloseAll();

    // True when the value exists (it can be queried).
    bool ValueExistsA(const char* name) const;
    bool ValueExistsW(const wchar_t* name) const;
    int SubKeyCount() const;  // -1 on failure (last error 6 without a key)
    bool IsEmptyKey() const;  // no sub keys and no values
    bool IsEmptySubKey(const wchar_t* subKey, REGSAM view) const;
    // KEY_READ with kRegKeyReadOnly, else KEY_ALL_ACCESS; a blank sub key: last error 87.
    static bool KeyExists(HKEY root, const wchar_t* subKey, int flags);
    // The names of the current key's sub keys, appended to out; the count. The last error is
    // 0 when the listing ran to its end, else the error that stopped it.
    int EnumSubKeys(Collection<String>& out) const;   // 8-bit names (ANSI code page)
    int EnumSubKeysW(Collection<String>& out) const;  // UTF-16 names

    // A value's type and bytes as stored (UTF-16 calls with kRegWide or a UTF-16 name): one
    // terminating zero of REG_SZ / REG_EXPAND_SZ removed unless kRegKeepTerminator; values
    // above 1 MiB refused; a missing value with kRegRequired is fatal.
    bool QueryRaw(const char* name, const wchar_t* nameW, int flags, DWORD& type, String& data);
    // Reads a value: texts (REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_MULTI_SZ) as 8-bit text, or
    // UTF-16 text with kRegWide; REG_DWORD of 4 bytes as a signed 32-bit and REG_QWORD of 8
    // bytes as a signed 64-bit integer; anything else fails.
    bool QueryValue(const char* name, TaggedValue& value, int flags);
    bool QueryValueW(const wchar_t* name, TaggedValue& value, int flags);  // texts UTF-16
    // Typed reads converted from whatever the value holds; the default when the read fails.
    String GetString(const char* name, const String& fallback, int flags = 0);  // UTF-16 with kRegWide
    String GetStringW(const wchar_t* name, const String& fallback, int flags = 0);
    int GetInt(const char* name, int fallback, int flags = 0);
    int GetIntW(const wchar_t* name, int fallback, int flags = 0);
    uint64_t GetUInt64(const char* name, uint64_t fallback, int flags = 0);
    double GetDouble(const char* name, double fallback, int flags = 0);
    bool GetBool(const char* name, bool fallback, int flags = 0);
    // Root, key path and value name in one text (an empty name is the key's default value);
    // the key is only ever opened for reading, never created. The default when anything fails.
    static String ReadString(HKEY root, const char* path, const String& fallback, int flags);
    static String ReadStringW(HKEY root, const wchar_t* path, const String& fallback, int flags);

    // Writes a value: an empty type (or, with kRegEmptyDeletes, an empty value) deletes it;
    // 64-bit integers as REG_QWORD, other integers as REG_DWORD, everything else as its text.
    bool StoreValue(const char* name, const TaggedValue& value, int flags);
    bool SetDouble(const char* name, double value, int flags);

    // The list is emptied; a text value is split at its zero units into items, up to the final
    // terminator (UTF-16 items with kRegWide); kRegUnquote removes enclosing double quotes.
    bool GetStringList(const char* name, Collection<String>& out, int flags);
    // REG_MULTI_SZ: each 8-bit item and a zero byte (kRegQuote: each item quoted), one more zero.
    bool SetStringList(const char* name, const Collection<String>& items, int flags);

    // Raw writes; no key: last error 6 and false. With kRegKeepExisting an existing value
    // answers true unchanged. The last error is the system's result (0 on success).
    bool SetValue(const char* name, DWORD type, const void* data, DWORD size, int flags);
    bool SetValueW(const wchar_t* name, DWORD type, const void* data, DWORD size, int flags);
    // Texts are stored with their terminating zero (REG_BINARY without): REG_SZ, or by the
    // flags REG_EXPAND_SZ / REG_BINARY; with kRegEmptyDeletes an empty text deletes the value
    // instead (true when a value was deleted).
    bool SetString(const char* name, const String& text, int flags);
    bool SetCString(const char* name, const char* text, int flags);
    bool SetStringW(const wchar_t* name, const String& text, int flags);
    // With kRegEmptyDeletes the value 0 deletes instead.
    bool SetDword(const char* name, uint32_t value, int flags);
    bool SetDwordW(const wchar_t* name, uint32_t value, int flags);
    bool SetQword(const char* name, uint64_t value, int flags);
    bool SetBool(const char* name, bool value, int flags);

    int DeleteValue(const char* name);  // 1, 2, 3
    int DeleteValueW(const wchar_t* name);
    // Deletes a sub key of the current key with its whole tree (only an empty one with
    // kRegDeleteOnlyEmpty): 1..5. A null or empty name is refused with 5.
    int DeleteSubKey(const wchar_t* subKey, int flags, REGSAM view);
    int DeleteSubKeyA(const char* subKey, int flags, REGSAM view);
    // root\parent\name; a parent that cannot be opened answers 2 when it does not exist, else 3.
    int DeleteKeyAt(HKEY root, const wchar_t* parent, const wchar_t* name, int flags, REGSAM view);
    int DeleteKeyAtA(HKEY root, const char* parent, const char* name, int flags, REGSAM view);
    int DeleteKeyPath(HKEY root, const wchar_t* path, int flags = 0, REGSAM view = 0);
    int DeleteKeyPathA(HKEY root, const char* path, int flags = 0, REGSAM view = 0);
    // A path beginning with a root's long or short name; unknown root: last error 161 and 5.
    int DeleteKeyByFullPath(const wchar_t* path, int flags = 0, REGSAM view = 0);
    int DeleteKeyByFullPathA(const char* path, int flags = 0, REGSAM view = 0);
    int DeleteValueAtA(HKEY root, const char* keyPath, const char* name);
    int DeleteValueByFullPathA(const char* path);

    bool ExchangeValue(const char* name, TaggedValue& value) override;
    bool EnterSegment(const char* name) override;
    void LeaveSegment() override { Close(); }

    // The fatal "required by ... must be reinstalled" error for a missing value.
    [[noreturn]] void ReportMissing(const char* name) const;

private:

    struct Frame;
    void Push();
    // The open, the error box and the path; nothing pushed or replaced on failure.
    int OpenUnder(HKEY root, const wchar_t* subKey, int flags, REGSAM access);
    int DeleteTree(const wchar_t* subKey, int flags, REGSAM view);

    HKEY key_ = nullptr;
    String path_;
    Frame* stack_ = nullptr;
};

bool OpenFailed(int result);

// "\HKLM\Key\Name": the value as GetString reads it (the key only opened); the default when
// anything fails.
String RegGetValueByPath(const char* path, const String& fallback, int flags);

// The key or value of a full path, through a RegistryKey of its own.
int DeleteRegistryKeyA(const char* path, int flags = 0, REGSAM view = 0);
int DeleteRegistryValueA(const char* path);

// "\HKLM\Key\Name" = text: splits at the last backslash (none: last error 161 and false),
// creates the key (access 0x2000F) and writes the text (UTF-16 call with kRegWide, the text
// then taken as UTF-16).
bool RegSetValueByPath(const char* path, const String& data, int flags);

// Every user hive: the SIDs under the profile list (else the hives of HKEY_USERS less
// ".DEFAULT" and the "_Classes" hives). False when there are none.
bool ListUserHives(Collection<String>& out);
// The same operation under HKEY_USERS\<SID> for every SID; a hive that cannot be opened is
// passed over. False when there is no hive or an operation failed.
bool CreateUserKeys(const wchar_t* subKey, REGSAM view);
bool SetUserValue(const wchar_t* keyPath, const wchar_t* name, DWORD type, const void* data, DWORD size,
                  REGSAM view, int flags);
// A value that is not there does not count as a failure; kRegDeleteEmptyKey then deletes the
// key when it has no values and no sub keys left.
bool DeleteUserValue(const wchar_t* keyPath, const wchar_t* name, int flags, REGSAM view);
bool DeleteUserKeys(const wchar_t* keyPath, int flags, REGSAM view);

// System information read from the registry (never creating a key); empty when not there.
String GetInternetExplorerVersion();      // 8-bit
String GetWordVersion(String& release);  // "16" and "2016"; 8-bit
String GetWindowsReleaseId(int flags);    // 8-bit "ReleaseId" of the NT CurrentVersion key

// Path helpers. A leading backslash is allowed; the path must then begin with a root's long
// or short name (any case) followed by a backslash or the end; that part is removed.
bool SplitRootKeyW(String& path, HKEY& root);
bool SplitRootKeyA(String& path, HKEY& root);
// SplitRootKeyW, then the last component moved into name: the root, or null.
HKEY SplitRootAndName(String& path, String& name);
void JoinKeyPath(String& path, const String& subPath);  // UTF-16, one backslash between
// The text after the last backslash, removed from the path with that backslash (no backslash:
// the whole path).
String TakeLastComponentA(String& path);
String TakeLastComponentW(String& path);
