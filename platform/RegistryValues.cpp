// Typed reads and writes of registry values through TaggedValue.
#include "core/CharClass.h"
#include "core/CodePage.h"
#include "core/Number.h"
#include "core/TaggedValue.h"
#include "platform/Registry.h"

namespace {
constexpr REGSAM kReadAccess = 0x20009;

// Binary and multi-string data count as text here, so they are handed over as raw content and not
// as numbers.
bool IsTextType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_BINARY || type == REG_MULTI_SZ;
}

// The content of data moves into the value, so the caller must not use it afterwards. The wide
// argument has to match the way the data was queried, because the bytes are not converted.
bool ToTagged(DWORD type, String& data, bool wide, TaggedValue& value) {
    if (IsTextType(type)) {
        String& text = wide ? value.PrepareTextW() : value.PrepareText();
        text.TakeFrom(data);
        return true;
    }
    // Numbers need their exact size; a DWORD of 3 bytes ends in ERROR_INVALID_DATATYPE. The value
    // is kept signed, so 0xFFFFFFFF reads as -1.
    if (type == REG_DWORD && data.Length() == 4) {
        value.SetInt32(data.Int32At(0));
        return true;
    }
    if (type == REG_QWORD && data.Length() == 8) {
        // The low half goes through uint32_t to prevent sign extension. Halves 0xFFFFFFFF and 1
        // give 0x1FFFFFFFF; as a signed -1, the low half would set all the upper bits.
        int64_t q = int64_t(uint32_t(data.Int32At(0))) | (int64_t(uint32_t(data.Int32At(4))) << 32);
        value.SetInt64(q);
        return true;
    }
    ::SetLastError(ERROR_INVALID_DATATYPE);
    return false;
}

// kRegBinary wins when both flags are given.
DWORD TextTypeOf(int flags) {
    return (flags & kRegBinary) ? REG_BINARY : (flags & kRegExpand) ? REG_EXPAND_SZ : REG_SZ;
}
}  // namespace

bool RegistryKey::QueryValue(const char* name, TaggedValue& value, int flags) {
    DWORD type = REG_NONE;
    String data;
    if (!QueryRaw(name, nullptr, flags, type, data)) return false;
    return ToTagged(type, data, (flags & kRegWide) != 0, value);
}

bool RegistryKey::QueryValueW(const wchar_t* name, TaggedValue& value, int flags) {
    DWORD type = REG_NONE;
    String data;
    // A null name becomes the empty name, which is the key's default value. The narrow name is
    // null here, so the wide one must not be.
    if (!QueryRaw(nullptr, name ? name : L"", flags | kRegWide, type, data)) return false;
    return ToTagged(type, data, true, value);
}

String RegistryKey::GetString(const char* name, const String& fallback, int flags) {
    TaggedValue value;
    // The fallback covers a value that cannot be read as well as one whose type or size ToTagged
    // rejects.
    if (!QueryValue(name, value, flags)) return fallback;
    return (flags & kRegWide) ? value.GetTextW() : value.GetText();
}

String RegistryKey::GetStringW(const wchar_t* name, const String& fallback, int flags) {
    TaggedValue value;
    if (!QueryValueW(name, value, flags)) return fallback;
    return value.GetTextW();
}

int RegistryKey::GetInt(const char* name, int fallback, int flags) {
    TaggedValue value;
    return QueryValue(name, value, flags) ? value.ToInt() : fallback;
}

int RegistryKey::GetIntW(const wchar_t* name, int fallback, int flags) {
    TaggedValue value;
    return QueryValueW(name, value, flags) ? value.ToInt() : fallback;
}

uint64_t RegistryKey::GetUInt64(const char* name, uint64_t fallback, int flags) {
    TaggedValue value;
    return QueryValue(name, value, flags) ? value.ToUInt64() : fallback;
}

double RegistryKey::GetDouble(const char* name, double fallback, int flags) {
    TaggedValue value;
    return QueryValue(name, value, flags) ? value.ToDouble() : fallback;
}

bool RegistryKey::GetBool(const char* name, bool fallback, int flags) {
    TaggedValue value;
    return QueryValue(name, value, flags) ? value.IsTrue() : fallback;
}

String RegistryKey::ReadStringW(HKEY root, const wchar_t* path, const String& fallback, int flags) {
    String keyPath(path ? path : L"");
    // The last component is the value name: "Software\App\Path" reads the value "Path" of the key
    // "Software\App".
    String name = TakeLastComponentW(keyPath);
    RegistryKey key;
    // Reading never creates the key it reads from.
    if (key.Open(root, keyPath.CharsW(), kRegOpenOnly, kReadAccess) == kRegOpenFailed) return fallback;
    return key.GetStringW(name.CharsW(), fallback, flags);
}

String RegistryKey::ReadString(HKEY root, const char* path, const String& fallback, int flags) {
    String keyPath(path ? path : "");
    String name = TakeLastComponentA(keyPath);
    RegistryKey key;
    if (key.OpenA(root, keyPath.Chars(), kRegOpenOnly, kReadAccess) == kRegOpenFailed) return fallback;
    return key.GetString(name.Chars(), fallback, flags);
}

// The kind of value picks the registry type: 64-bit integers become REG_QWORD, other integers
// REG_DWORD, and the rest is written as text of the type the flags ask for.
bool RegistryKey::StoreValue(const char* name, const TaggedValue& value, int flags) {
    if (!key_) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // A value without a type deletes the entry, and so does an empty one under kRegEmptyDeletes.
    // This returns true even if there was nothing to delete.
    if (value.type == TaggedValue::kNoType || ((flags & kRegEmptyDeletes) && value.IsEmpty())) {
        DeleteValue(name);
        return true;
    }
    // Must stay ahead of the kHeldAsInteger case, which keeps only the low 32 bits.
    if (value.type == TaggedValue::kInt64 || value.type == TaggedValue::kUInt64) {
        int64_t q = value.integer;
        return SetValue(name, REG_QWORD, &q, 8, flags);
    }
    if (value.kind == TaggedValue::kHeldAsInteger) {
        uint32_t d = uint32_t(value.integer);
        return SetValue(name, REG_DWORD, &d, 4, flags);
    }
    DWORD type = TextTypeOf(flags);
    if (flags & kRegWide) {
        String text, wideName;
        value.ToTextW(text);
        if (name) CodePageToString(name, INT_MAX, wideName, kAnsiCodePage);
        // String types are stored with their terminating zero, binary data without. In wide form
        // "abc" takes 3 * 2 + 2 = 8 bytes as REG_SZ and 6 as REG_BINARY; the narrow branch below
        // writes 4 and 3.
        DWORD terminator = type == REG_BINARY ? 0 : 2;
        return SetValueW(name ? wideName.CharsW() : nullptr, type, text.CharsW(),
                         DWORD(text.LengthW()) * 2 + terminator, flags);
    }
    String text;
    value.ToText(text);
    DWORD terminator = type == REG_BINARY ? 0 : 1;
    return SetValue(name, type, text.Chars(), DWORD(text.Length()) + terminator, flags);
}

bool RegistryKey::SetDouble(const char* name, double value, int flags) {
    // The number is stored as text, and the type flags are removed so that they cannot ask for
    // binary or expandable data.
    return SetString(name, DoubleToString(value), flags & ~(kRegBinary | kRegExpand));
}

bool RegistryKey::ExchangeValue(const char* name, TaggedValue& value) {
    // One call serves both directions, so loading and saving code can share a list of names. With
    // flags 0 an empty text is stored and does not delete the entry.
    return IsStoring() ? StoreValue(name, value, 0) : QueryValue(name, value, 0);
}

String RegGetValueByPath(const char* path, const String& fallback, int flags) {
    String keyPath(path ? path : "");
    // A path without a backslash has no key part, so the fallback is returned before anything is
    // opened. The root key is taken from the path itself.
    if (StrLastIndexOf(keyPath.Chars(), '\\') < 0) return fallback;
    String name = TakeLastComponentA(keyPath);
    RegistryKey key;
    if (key.OpenRootPath(keyPath.Chars(), kRegOpenOnly, kReadAccess) == kRegOpenFailed) return fallback;
    return key.GetString(name.Chars(), fallback, flags);
}
