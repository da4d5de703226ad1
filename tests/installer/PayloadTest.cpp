// The payload reader over real installers made by the project's payload builder: every
// encoding gives the same state and records, and every kind of damage its own error.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/Fatal.h"
#include "installer/Archive.h"
#include "installer/InstallerState.h"
#include "installer/LangText.h"
#include "installer/Payload.h"
#include "installer/Settings.h"
#include "platform/Win.h"

namespace {

// For the wide strings of the settings and records. Byte strings go through Bytes below, which
// copies them as they are, so a wrong encoding in a name stays visible.
std::string Utf8(const String& wide) {
    String out;
    WideStringToCodePage(wide, out, kUtf8CodePage);
    return std::string(out.Chars(), size_t(out.Length()));
}
std::string Bytes(const String& s) { return std::string(s.Chars(), size_t(s.Length())); }

// Gives an empty string when the file can't be opened, which Load and the stub check turn into a
// failed assertion. The length is an int, so this suits files below 2 GB.
String ReadHostFile(const std::wstring& path) {
    String bytes;
    HANDLE f = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return bytes;
    LARGE_INTEGER size;
    ::GetFileSizeEx(f, &size);
    DWORD got = 0;
    bytes.SetLength(int(size.QuadPart));
    ::ReadFile(f, bytes.Buffer(), DWORD(size.QuadPart), &got, nullptr);
    ::CloseHandle(f);
    return bytes;
}

// The environment variable KX_FIXTURES replaces the default folder. The name is widened one char
// at a time, which is right for ASCII names only.
std::wstring FixturePath(const char* name) {
    const wchar_t* dir = _wgetenv(L"KX_FIXTURES");
    std::wstring path = dir ? dir : L"C:\\kxfixtures\\payloads";
    path += L"\\";
    for (const char* p = name; *p; ++p) path += wchar_t(*p);
    return path + L".exe";
}

// What the loader would have mapped: the section's raw bytes, zero-filled up to its size.
struct Installer {
    Streng file;
    // Kept beside the file, not as a local of ReadInstaller, because the header and archive
    // readers are handed pointers into it.
    String mapped;
};

// Returns void because ASSERT_GT needs that. A failed assertion leaves only this function, and the
// caller goes on with an empty file.
void Load(const char* name, Installer& in) {
    String bytes = ReadHostFile(FixturePath(name));
    ASSERT_GT(bytes.Length(), 0) << name;
    in.file.SetData(bytes);
}

// The reading the installer does, from the PE walk to the last record.
std::string ReadInstaller(Installer& in, std::vector<std::string>* records = nullptr) {
    // Settings are global and several installers are read in one test, so what the previous one
    // left has to go first.
    ResetSettings();
    if (!FindPayloadSection(in.file, ThePayloadSection)) return "no payload";
    const PayloadSection& s = ThePayloadSection;
    // The larger of the two sizes, so that the copy always fits and the rest stays zero. With
    // 0x600 raw bytes and a virtual size of 0x512 the buffer has 0x600 bytes, but the readers are
    // told 0x512.
    uint32_t size = s.sizeOfRawData > s.virtualSize ? s.sizeOfRawData : s.virtualSize;
    in.mapped.Clear();
    in.mapped.SetLength(int(size));
    memset(in.mapped.Buffer(), 0, size);
    // A cut-off file may hold fewer bytes than its section row promises. If it has 1000 bytes and
    // the section starts at 1024, this is -24 and nothing is copied; the readers then meet zeros
    // instead of memory beyond the file.
    int available = in.file.Size() - int(s.pointerToRawData);
    int raw = int(s.sizeOfRawData) < available ? int(s.sizeOfRawData) : available;
    if (raw > 0) memcpy(in.mapped.Buffer(), in.file.Data().Chars() + s.pointerToRawData, size_t(raw));
    const uint8_t* section = reinterpret_cast<const uint8_t*>(in.mapped.Chars());
    // A virtual size of 0 means that the raw size counts; otherwise the smaller of the two limits
    // what may be read.
    uint32_t mappedBytes = s.virtualSize && s.virtualSize < s.sizeOfRawData ? s.virtualSize : s.sizeOfRawData;
    ReadPayloadHeader(section, mappedBytes);
    Streng settings;
    DecodeSettings(settings);
    ReadSettings(settings);
    BuildUninstallerImage(in.file, InstallOptions2);
    LocateArchive(section, mappedBytes, &in.file);
    // Records are read from the first to the last without gaps, as they follow one another in the
    // archive.
    for (int i = 0; i < ThePayloadHeader.fileCount; ++i) {
        const FileRecord& r = ReadFileRecord(i);
        if (records) {
            // A longer line is cut at 511 characters, never written past the end. The contents
            // enter only as size and hash, which keeps even the 70000-byte record short.
            char line[512];
            snprintf(line, sizeof line, "%s|type %u|flags %u|attr %d|%d-%d-%d %d:%d:%d|%s|%s|%s|%d bytes|hash %08X",
                     Bytes(r.name).c_str(), r.destinationType, r.flags, int(r.attributes), r.date.year,
                     r.date.month, r.date.day, r.date.hour, r.date.minute, r.date.second,
                     Bytes(r.version).c_str(), Utf8(r.icon).c_str(), Utf8(r.target).c_str(), r.size,
                     HashBytes(r.data, r.size));
            records->push_back(line);
        }
    }
    FinishArchive();
    return "read";
}

// Puts the global state into one line, so two readings can be compared with a single check. The
// lists are given by their counts alone. It has to be called before the next reading resets the
// settings.
std::string StateSummary() {
    const InstallerSettings& s = Settings;
    std::string out = Utf8(ProductName) + "|" + Utf8(s.CompanyName) + "|" + Bytes(s.DisplayVersion) + "|" +
                      Utf8(s.Version) + "|" + Utf8(s.SharedDir) + "|" + Utf8(s.ProductStartMenu) + "|" +
                      Utf8(s.uninstallKeyName) + "|" + Utf8(s.UninstallSubdir);
    out += "|languages " + std::to_string(LanguageNames.Count()) + " current " + std::to_string(CurrentLanguage);
    for (int n : {0, 29, 43, 50}) out += "|" + Utf8(GetLangText(n));
    out += "|deletions " + std::to_string(s.fileDeletions.Count()) + " associations " +
           std::to_string(s.associations.Count()) + " shortcuts " + std::to_string(s.shortcuts.Count()) +
           " values " + std::to_string(s.uninstallValues.Count()) + " autoclose " +
           std::to_string(s.autoClose.Count()) + " icon " + std::to_string(s.uninstallerIcon.Length());
    return out;
}

TEST(Payload, EveryEncodingGivesTheSameStateAndRecords) {
    Installer base;
    Load("xor_xz", base);
    std::vector<std::string> expected;
    ASSERT_EQ("read", ReadInstaller(base, &expected));
    // Saved now, because each reading in the loop below overwrites the globals it is made from.
    std::string state = StateSummary();
    EXPECT_EQ("Fixture Product|Fixture Company|2.5.1|2.5.1|Fixture Company|Fixture Product|Fixture Product|uninst"
              "|languages 2 current 1|Setup|Reading...|Done.|one\r\ntwo"
              "|deletions 1 associations 1 shortcuts 1 values 1 autoclose 1 icon 300",
              state);
    ASSERT_EQ(5u, expected.size());
    EXPECT_THAT(expected[0], testing::StartsWith("readme.txt|type 0|flags 0|attr -1|2024-5-17 14:3:8||||10 bytes"));
    EXPECT_THAT(expected[1], testing::StartsWith("empty.dat|"));
    // An empty file still has a record, and the hash of no bytes is a fixed value other than zero.
    EXPECT_THAT(expected[1], testing::EndsWith("|0 bytes|hash 79E2BC9D"));
    // The record's own name begins with the two bars, as the format puts none before it. The
    // literal is split because the "be" that follows would otherwise be read as more hex digits of
    // \x9C.
    EXPECT_THAT(expected[2], testing::StartsWith("||\xC3\x9C" "bersicht.txt|"));
    EXPECT_THAT(expected[3], testing::HasSubstr("|data\\|70000 bytes|"));
    EXPECT_THAT(expected[4], testing::HasSubstr("|2.5.1.0|app.ico||3000 bytes|"));

    for (const char* name : {"xor_stored", "blowfish_xz", "blowfish_stored", "small_blocks", "per_record",
                             "outside", "image"}) {
        SCOPED_TRACE(name);
        Installer in;
        Load(name, in);
        std::vector<std::string> records;
        // Only success is asserted here; the comparisons after it don't stop the test, so a
        // failing reading shows both its state and its records.
        ASSERT_EQ("read", ReadInstaller(in, &records));
        EXPECT_EQ(state, StateSummary());
        EXPECT_EQ(expected, records);
    }
}

TEST(Payload, UninstallerImageIsTheStubWithoutThePayload) {
    Installer in;
    Load("image", in);
    ASSERT_EQ("read", ReadInstaller(in));
    String stub = ReadHostFile(FixturePath("stub"));
    ASSERT_GT(stub.Length(), 0);
    // Compared byte for byte, since an equal length alone would not show a header that still
    // describes the payload.
    EXPECT_EQ(Bytes(stub), Bytes(UninstallerImage()));
    EXPECT_EQ(int64_t(stub.Length()), UninstallerImageSize());

    Installer plain;
    Load("xor_xz", plain);
    ASSERT_EQ("read", ReadInstaller(plain));
    // Read after an installer that did have an image, so this also shows that the earlier image
    // isn't carried over.
    EXPECT_EQ(0, UninstallerImage().Length());
    EXPECT_EQ(int64_t(plain.file.Size()), UninstallerImageSize());  // a plain copy of the file
}

// A death test matches what the child process writes to stderr, so the fatal messages are sent
// there instead of into a box that would wait for a click.
void PrintFatal(const char* text) { fprintf(stderr, "%s\n", text); }
void PrintFatalW(const wchar_t* text) {
    String wide(text);
    fprintf(stderr, "%s\n", Utf8(wide).c_str());
}

struct DamageCase {
    const char* fixture;
    int exitCode;
    // Only the end of the output is compared, so whatever comes before the error code is free to
    // change.
    const char* messageEnd;
};

// Some codes serve two kinds of damage: 22, 55, 63 and 83 each stand here twice. The fixture's
// name in the trace is what tells such rows apart.
const DamageCase kDamage[] = {
    {"damage_magic", -1, "Error code: 20\n"},
    {"damage_settings_length", -1, "Error code: 22\n"},
    {"damage_settings_beyond", -1, "Error code: 22\n"},   // a length that runs past the section
    {"damage_settings_hash", -1, "Error code: 25\n"},
    {"damage_settings_xz", -1, "Error code: 47\n"},
    {"damage_end_marker", -1, "Error code: 32\n"},
    {"damage_file_size", -1, "Error code: 28\n"},
    {"damage_sizes_beyond", -1, "Error code: 27\n"},      // a size table that runs past the section
    {"damage_file_count_more", -1, "Error code: 63\n"},
    {"damage_file_count_less", -1, "Error code: 83\n"},
    {"damage_archive_beyond", -1, "Error code: 46\n"},
    {"damage_archive_hash", -1, "Error code: 55\n"},
    {"damage_block_hash", -1, "Error code: 62\n"},
    {"damage_record_hash", -1, "Error code: 100\n"},
    {"damage_straddle", -1, "Error code: 63\n"},
    {"damage_extra_block", -1, "Error code: 80\n"},
    {"damage_unconsumed", -1, "Error code: 83\n"},
    {"damage_stub", -1, "Error code: 40\n"},
    {"damage_truncate", -1, "Error code: 55\n"},
    // The version check is an 8-bit fatal error (the installer shows it and exits with 1).
    {"damage_version", -1,
     "The installer version (41.1.1) does not match the version of Brelandor Setup (41.1.1.0).  "
     "Close all applications and reinstall Brelandor Setup.\n"},
};

TEST(PayloadDeathTest, EveryDamageEndsWithItsOwnError) {
    // In this style the child starts the test program afresh and runs this test up to the
    // statement in question, so it loads the fixture again itself.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    for (const DamageCase& c : kDamage) {
        SCOPED_TRACE(c.fixture);
        Installer in;
        Load(c.fixture, in);
        // The callbacks are set inside the statement, so they apply in the child process only. If
        // ReadInstaller returns instead of ending the process, the check fails.
        EXPECT_EXIT((SetFatalCallback(PrintFatal), SetFatalCallbackW(PrintFatalW), ReadInstaller(in)),
                    testing::ExitedWithCode(c.exitCode), testing::EndsWith(c.messageEnd));
    }
}

TEST(Payload, AProgramWithoutPayloadSectionIsNotAnInstaller) {
    Installer in;
    String bytes = ReadHostFile(FixturePath("xor_xz"));
    // Rename the section: the walk then finds no ".setup" row.
    int at = -1;
    // The bound keeps all seven compared bytes inside the file, the null after the name included,
    // so a longer name that starts the same doesn't match. The section table lies near the start,
    // so 4096 bytes are enough.
    for (int i = 0; i + 6 < bytes.Length() && i < 4096; ++i)
        if (memcmp(bytes.Chars() + i, ".setup\0", 7) == 0) at = i;
    ASSERT_GE(at, 0);
    // Makes the name ".xetup". The length stays the same, so no offset in the file moves and the
    // name is the only difference from a readable installer.
    bytes.Buffer()[at + 1] = 'x';
    in.file.SetData(bytes);
    EXPECT_EQ("no payload", ReadInstaller(in));
}

}  // namespace
