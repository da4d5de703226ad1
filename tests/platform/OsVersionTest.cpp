/*
 * Checks how an OS version record turns into a family flag, a numeric code, descriptions and
 * yes/no family tests. Record builds records from table rows and FakeFacts answers the system
 * queries, so many Windows families can be tried on one machine. Methods of the record are called
 * directly; the free functions read the current record, which a ScopedOsVersion replaces until it
 * ends. Only the test of the live record depends on the machine, and it needs Wine.
 */
#include "platform/OsVersion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
// Short names keep the table rows readable; the byte type matches the product type field of the
// Windows structure.
enum : uint8_t { kWs = VER_NT_WORKSTATION, kDc = VER_NT_DOMAIN_CONTROLLER, kSrv = VER_NT_SERVER };
// Separate bits, so that one row can switch on several metrics, as the XP editions row does.
enum : int { kMediaCenter = 1, kStarter = 2, kTablet = 4, kR2 = 8 };

// Answers the questions a record cannot answer by itself: four system metrics and the release id.
// Describe and Code take it as an argument, so their results do not depend on the machine running
// the tests.
class FakeFacts final : public OsSystemFacts {
public:
    FakeFacts(int metrics, const char* releaseId) : metrics_(metrics), releaseId_(releaseId) {}
    bool Metric(int index) const override {
        switch (index) {
            // The masked bit converts to bool, so any nonzero result counts as set.
            case SM_MEDIACENTER: return metrics_ & kMediaCenter;
            case SM_STARTER: return metrics_ & kStarter;
            case SM_TABLETPC: return metrics_ & kTablet;
            case SM_SERVERR2: return metrics_ & kR2;
            // A metric that is not simulated reads as absent.
            default: return false;
        }
    }
    String ReleaseId() const override { return String(releaseId_); }

private:
    int metrics_;
    // Only the pointer is kept, so the text has to outlive the object; the tests pass string
    // literals.
    const char* releaseId_;
};

// The inputs of one record. The rows fill it by position, so a new or moved field has to be
// followed in every table.
struct Version {
    DWORD platform, major, minor, build;
    // Zero in the 9x and Win32s rows, which makes them neither server nor workstation.
    uint8_t product;  // workstation, domain controller or server
    uint16_t suite;
    // The edition number, compared by the rows against the edition names: 48 gives Professional, 4
    // Enterprise. With 0 the edition comes from the suite bits instead.
    uint32_t productInfo;
    bool native64;
    // Null gives an empty text. The rows hold it with and without a leading space, and the
    // description must show exactly one space either way.
    const wchar_t* servicePack;
};

// Turns a row into the record the code under test works on. The wine argument stays null unless a
// test wants the record to name Wine.
OsVersionInfo Record(const Version& v, const char* wine = nullptr) {
    OsVersionInfo r;
    // Clears the whole record first, so members not set below are zero and not left to chance.
    memset(&r, 0, sizeof r);
    r.version.dwOSVersionInfoSize = sizeof r.version;
    r.version.dwPlatformId = v.platform;
    r.version.dwMajorVersion = v.major;
    r.version.dwMinorVersion = v.minor;
    r.version.dwBuildNumber = v.build;
    r.version.wProductType = v.product;
    r.version.wSuiteMask = v.suite;
    // The buffer has 128 characters and was cleared, so copying at most 127 leaves the closing
    // zero in place.
    wcsncpy(r.version.szCSDVersion, v.servicePack ? v.servicePack : L"", 127);
    r.productType = v.productInfo;
    r.native64 = v.native64;
    r.wineVersion = wine;
    return r;
}

// Platform ids in the short form the rows use; NT covers everything from 3.51 up to 11.
constexpr DWORD k9x = VER_PLATFORM_WIN32_WINDOWS, kNt = VER_PLATFORM_WIN32_NT, k32s = VER_PLATFORM_WIN32s;
constexpr uint16_t kEnt = OsVersionInfo::kSuiteEnterprise, kEmb = OsVersionInfo::kSuiteEmbedded,
                   kData = OsVersionInfo::kSuiteDatacenter, kHome = OsVersionInfo::kSuitePersonal,
                   kBlade = OsVersionInfo::kSuiteBlade, kStore = OsVersionInfo::kSuiteStorageServer,
                   kCluster = OsVersionInfo::kSuiteComputeCluster,
                   kHomeSrv = OsVersionInfo::kSuiteHomeServer;

// One version with all its expected answers. Where a limit decides, the table has a row on either
// side of it: build 17732 is Server 2016 and 17733 is Server 2019, 20297 is 2019 and 20298 is
// 2022, 21995 is Windows 10 and 21996 is 11.
struct VersionRow {
    const char* why;
    Version v;
    // The bits FakeFacts answers for this row. R2 of Server 2003 comes from here, while R2 of
    // Server 2008 and 2012 follows from the minor version.
    int metrics;
    // One bit per family. Server and workstation of the same version differ: 6.1 gives 0x1000 as
    // Windows 7 but 0x800 as a server. Versions outside the known families, such as NT 5.3 or 6.5,
    // give 0x1.
    unsigned flag;
    // Zero for everything before XP and for versions outside the known families. The code is finer
    // than the flag: Server 2019 and 2022 share the flag 0x20000 but have 52 and 60.
    int code;
    // The parts come in a fixed order: name, edition, x64, then service pack or release id.
    const char* full;     // Describe(0)
    // Not simply a cut of the full text: Home Server gives "XP" and Home Server 2011 gives "7",
    // the names of the workstation systems beside them.
    const char* brief;    // Describe(kShortForm)
};

// Every family of the OS flag, code and description tables. 9x builds carry the version in
// their high word, as those systems report it.
const VersionRow kVersions[] = {
    {"Win32s", {k32s, 3, 10, 0, 0, 0, 0, false, nullptr}, 0, 0x2, 0, "Windows 3.10", "3.10"},
    {"95", {k9x, 4, 0, 0x040003B6, 0, 0, 0, false, nullptr}, 0, 0x4, 0, "Windows 95", "95"},
    {"95 OSR2: build 1111 in the low word", {k9x, 4, 0, 0x04000457, 0, 0, 0, false, nullptr}, 0, 0x4, 0,
     "Windows 95 OSR2", "95"},
    {"98", {k9x, 4, 10, 0x040A07CE, 0, 0, 0, false, nullptr}, 0, 0x8, 0, "Windows 98", "98"},
    {"98 SE: build 2222 in the low word", {k9x, 4, 10, 0x040A08AE, 0, 0, 0, false, nullptr}, 0, 0x8, 0,
     "Windows 98 SE", "98"},
    {"ME", {k9x, 4, 90, 0x045A0BB8, 0, 0, 0, false, nullptr}, 0, 0x10, 0, "Windows ME", "ME"},
    {"9x with another major", {k9x, 5, 0, 0, 0, 0, 0, false, nullptr}, 0, 0x1, 0, "Windows 9x 5.0", "9x 5.0"},
    {"NT 3.51", {kNt, 3, 51, 1057, kWs, 0, 0, false, nullptr}, 0, 0x20, 0, "Windows NT 3.51", "NT 3.51"},
    {"NT 4 with a service pack", {kNt, 4, 0, 1381, kWs, 0, 0, false, L"Service Pack 6"}, 0, 0x40, 0,
     "Windows NT 4.0 Service Pack 6", "NT 4.0"},
    {"2000 Professional", {kNt, 5, 0, 2195, kWs, 0, 0, false, nullptr}, 0, 0x80, 0,
     "Windows 2000 Professional", "2000"},
    {"2000 Advanced Server", {kNt, 5, 0, 2195, kSrv, kEnt, 0, false, nullptr}, 0, 0x80, 0,
     "Windows 2000 Advanced Server", "2000"},
    {"2000 Datacenter Server", {kNt, 5, 0, 2195, kDc, kData, 0, false, nullptr}, 0, 0x80, 0,
     "Windows 2000 Datacenter Server", "2000"},
    {"2000 Server", {kNt, 5, 0, 2195, kSrv, 0, 0, false, nullptr}, 0, 0x80, 0, "Windows 2000 Server", "2000"},
    {"XP Home; a service pack text gets its space", {kNt, 5, 1, 2600, kWs, kHome, 0, false, L"Service Pack 3"},
     0, 0x100, 20, "Windows XP Home Service Pack 3", "XP"},
    {"XP editions by suite and metric, in order", {kNt, 5, 1, 2600, kWs, kEmb, 0, false, L" SP2"},
     kMediaCenter | kStarter | kTablet, 0x100, 20,
     "Windows XP Professional Embedded Media Center Starter Tablet PC SP2", "XP"},
    {"XP x64", {kNt, 5, 2, 3790, kWs, 0, 0, true, L"Service Pack 2"}, 0, 0x100, 24,
     "Windows XP Professional x64 Service Pack 2", "XP"},
    {"5.2 workstation without native 64-bit", {kNt, 5, 2, 3790, kWs, 0, 0, false, nullptr}, 0, 0x100, 20,
     "Windows Server 2003", "2003"},
    {"Server 2003", {kNt, 5, 2, 3790, kSrv, 0, 0, false, nullptr}, 0, 0x200, 22, "Windows Server 2003", "2003"},
    {"Server 2003 R2 Enterprise Datacenter", {kNt, 5, 2, 3790, kSrv, kEnt | kData, 0, false, nullptr}, kR2,
     0x200, 26, "Windows Server 2003 R2 Enterprise Datacenter", "2003"},
    {"Storage Server 2003", {kNt, 5, 2, 3790, kSrv, kStore, 0, false, nullptr}, 0, 0x200, 22,
     "Windows Storage Server 2003", "2003"},
    {"Server 2003 Web and Compute Cluster", {kNt, 5, 2, 3790, kSrv, kBlade | kCluster, 0, false, nullptr}, 0,
     0x200, 22, "Windows Server 2003 Web Compute Cluster", "2003"},
    {"Home Server", {kNt, 5, 2, 3790, kSrv, kHomeSrv, 0, false, nullptr}, 0, 0x200, 28, "Windows Home Server",
     "XP"},
    {"NT 5.3", {kNt, 5, 3, 0, kWs, 0, 0, false, nullptr}, 0, 0x1, 0, "Windows NT 5.3", "NT 5.3"},
    {"Vista Home Premium", {kNt, 6, 0, 6002, kWs, 0, 3, false, nullptr}, 0, 0x400, 30,
     "Windows Vista Home Premium", "Vista"},
    {"Vista without a product type: suite edition", {kNt, 6, 0, 6000, kWs, kHome, 0, false, nullptr}, 0, 0x400,
     30, "Windows Vista Home", "Vista"},
    {"Server 2008 without a product type: suite editions", {kNt, 6, 0, 6001, kSrv, kData | kEnt, 0, false,
     nullptr}, 0, 0x800, 32, "Windows Server 2008 Datacenter Enterprise", "2008"},
    {"Server 2008 with a product type", {kNt, 6, 0, 6001, kSrv, kData, 8, false, nullptr}, 0, 0x800, 32,
     "Windows Server 2008 Datacenter", "2008"},
    {"7 Ultimate x64", {kNt, 6, 1, 7601, kWs, 0, 1, true, L"Service Pack 1"}, 0, 0x1000, 36,
     "Windows 7 Ultimate x64 Service Pack 1", "7"},
    {"Server 2008 R2", {kNt, 6, 1, 7601, kSrv, 0, 7, false, nullptr}, 0, 0x800, 34,
     "Windows Server 2008 R2 Server Standard", "2008"},
    {"Home Server 2011", {kNt, 6, 1, 7601, kSrv, 0, 0x22, false, nullptr}, 0, 0x800, 38,
     "Windows Home Server 2011", "7"},
    {"8", {kNt, 6, 2, 9200, kWs, 0, 48, false, nullptr}, 0, 0x2000, 40, "Windows 8 Professional", "8"},
    {"Server 2012", {kNt, 6, 2, 9200, kSrv, 0, 7, false, nullptr}, 0, 0x4000, 42,
     "Windows Server 2012 Server Standard", "2012"},
    {"8.1", {kNt, 6, 3, 9600, kWs, 0, 48, true, nullptr}, 0, 0x2000, 44, "Windows 8.1 Professional x64", "8"},
    {"Server 2012 R2", {kNt, 6, 3, 9600, kDc, 0, 8, true, nullptr}, 0, 0x4000, 46,
     "Windows Server 2012 R2 Datacenter x64", "2012"},
    {"6.4", {kNt, 6, 4, 9841, kWs, 0, 0, false, nullptr}, 0, 0x8000, 48, "Windows 10 alpha", "10"},
    {"6.5", {kNt, 6, 5, 0, kWs, 0, 0, false, nullptr}, 0, 0x1, 0, "Windows NT 6.5", "NT6"},
    {"10 Professional x64 with its release id", {kNt, 10, 0, 19045, kWs, 0, 48, true, nullptr}, 0, 0x8000, 48,
     "Windows 10 Professional x64 2009", "10"},
    {"10 at the last build before 11", {kNt, 10, 0, 21995, kWs, 0, 4, false, nullptr}, 0, 0x8000, 48,
     "Windows 10 Enterprise 2009", "10"},
    {"11 from build 21996", {kNt, 10, 0, 21996, kWs, 0, 48, true, nullptr}, 0, 0x80000, 56,
     "Windows 11 Professional x64 2009", "11"},
    {"11", {kNt, 10, 0, 22000, kWs, 0, 49, true, nullptr}, 0, 0x80000, 56,
     "Windows 11 Professional N x64 2009", "11"},
    {"Server 2016: no release id on servers", {kNt, 10, 0, 14393, kSrv, 0, 7, true, nullptr}, 0, 0x10000, 50,
     "Windows Server 2016 Server Standard x64", "2016"},
    {"Server 2016 at build 17732", {kNt, 10, 0, 17732, kSrv, 0, 0, false, nullptr}, 0, 0x10000, 50,
     "Windows Server 2016", "2016"},
    {"Server 2019 from build 17733", {kNt, 10, 0, 17733, kSrv, 0, 0, false, nullptr}, 0, 0x20000, 52,
     "Windows Server 2019", "2019"},
    {"Server 2019 at build 20297", {kNt, 10, 0, 20297, kDc, 0, 0, false, nullptr}, 0, 0x20000, 52,
     "Windows Server 2019", "2019"},
    {"Server 2022 from build 20298", {kNt, 10, 0, 20298, kSrv, 0, 0, false, nullptr}, 0, 0x20000, 60,
     "Windows Server 2022", "2022"},
    {"Server 2022", {kNt, 10, 0, 20348, kSrv, 0, 8, true, nullptr}, 0, 0x20000, 60,
     "Windows Server 2022 Datacenter x64", "2022"},
    {"10.1: only 10.0 counts for the flag and the code", {kNt, 10, 1, 30000, kWs, 0, 0, false, nullptr}, 0, 0x1,
     0, "Windows 11", "11"},
    {"another NT major", {kNt, 11, 0, 0, kWs, 0, 0, false, nullptr}, 0, 0x1, 0, "Windows NT 11.0", "NT 11.0"},
    {"an edition type without a name adds nothing", {kNt, 6, 1, 7601, kWs, 0, 19, false, nullptr}, 0, 0x1000,
     36, "Windows 7", "7"},
};
}  // namespace

// Runs each row of kVersions through the four answers of a record.
TEST(OsVersion, EveryListedVersionHasItsFlagCodeAndDescriptions) {
    for (const VersionRow& row : kVersions) {
        SCOPED_TRACE(row.why);
        OsVersionInfo record = Record(row.v);
        // Every row gets the same release id, although only Windows 10 and 11 workstations may
        // show it. A description that names it elsewhere, on a server for instance, therefore
        // fails.
        FakeFacts facts(row.metrics, "2009");
        EXPECT_EQ(row.flag, record.Flag());
        EXPECT_EQ(row.code, record.Code(facts));
        EXPECT_STREQ(row.full, record.Describe(0, facts).Chars());
        EXPECT_STREQ(row.brief, record.Describe(OsVersionInfo::kShortForm, facts).Chars());
    }
}

// Each flag removes its own part and leaves the rest: without the edition, "Windows 7 Ultimate x64
// Service Pack 1" keeps its service pack but loses both Ultimate and x64.
TEST(OsVersion, DescriptionFlagsDropEditionsAndServicePack) {
    struct Row {
        const char* why;
        Version v;
        int flags;
        const char* expected;
    } rows[] = {
        {"no edition: neither the product name nor x64", {kNt, 6, 1, 7601, kWs, 0, 1, true, L"Service Pack 1"},
         OsVersionInfo::kNoEdition, "Windows 7 Service Pack 1"},
        {"no service pack", {kNt, 6, 1, 7601, kWs, 0, 1, true, L"Service Pack 1"}, OsVersionInfo::kNoServicePack,
         "Windows 7 Ultimate x64"},
        {"no edition drops the 9x edition too", {k9x, 4, 10, 0x040A08AE, 0, 0, 0, false, nullptr},
         OsVersionInfo::kNoEdition, "Windows 98"},
        {"no edition on XP x64", {kNt, 5, 2, 3790, kWs, 0, 0, true, nullptr}, OsVersionInfo::kNoEdition,
         "Windows XP"},
        {"no edition keeps R2, which is part of the name", {kNt, 5, 2, 3790, kSrv, kEnt, 0, false, nullptr},
         OsVersionInfo::kNoEdition, "Windows Server 2003 R2"},
        {"the short form has no service pack and no release id",
         {kNt, 10, 0, 19045, kWs, 0, 48, true, L"Service Pack 1"}, OsVersionInfo::kShortForm, "10"},
    };
    // The R2 metric is set for all rows, but only the 5.2 server may name it. The XP x64 row has
    // the same version number and shows that a workstation ignores it.
    FakeFacts facts(kR2, "2009");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_STREQ(row.expected, Record(row.v).Describe(row.flags, facts).Chars());
    }
}

TEST(OsVersion, WineIsNamedInTheLongFormOnly) {
    OsVersionInfo record = Record({kNt, 6, 1, 7601, kWs, 0, 1, false, L"Service Pack 1"}, "8.0");
    // An empty release id, which this Windows 7 record would not show anyway.
    FakeFacts facts(0, "");
    EXPECT_STREQ("WINE 8.0 reporting as Windows 7 Ultimate Service Pack 1", record.Describe(0, facts).Chars());
    // The short form keeps only the name of the reported version, without a word of Wine.
    EXPECT_STREQ("7", record.Describe(OsVersionInfo::kShortForm, facts).Chars());
    // Declared after the record and the facts, so it is destroyed first and they outlive its use
    // of them.
    ScopedOsVersion scoped(record, &facts);
    EXPECT_EQ(0x1000u, GetOsFlag());
    // GetOsFlags adds the bit 0x40000 for Wine on top of the family; GetOsFlag above leaves it
    // out, so comparisons with a single family still hold.
    EXPECT_EQ(0x1000u | 0x40000u, GetOsFlags());
}

// Asks the free family tests about the record in place. Flags and family tests can differ for odd
// versions: NT 5.3 has only the flag 0x1, yet it counts as newer than XP.
TEST(OsVersion, FamilyTestsFollowTheRecordInPlace) {
    struct Row {
        const char* why;
        Version v;
        // In the order of the checks below. The "or later" tests go by version and include
        // servers, while isSeven is true for the workstation alone: Server 2008 R2 has the same
        // 6.1 and answers false.
        bool nt, is9x, is95or98, vista, seven, isSeven, ten, newerThanXp, server, workstation;
    } rows[] = {
        {"95", {k9x, 4, 0, 950, 0, 0, 0, false, nullptr}, false, true, true, false, false, false, false, false,
         false, false},
        {"ME is 9x but not 95 or 98", {k9x, 4, 90, 3000, 0, 0, 0, false, nullptr}, false, true, false, false,
         false, false, false, false, false, false},
        {"XP", {kNt, 5, 1, 2600, kWs, 0, 0, false, nullptr}, true, false, false, false, false, false, false,
         false, false, true},
        {"XP x64 is not newer than XP", {kNt, 5, 2, 3790, kWs, 0, 0, true, nullptr}, true, false, false, false,
         false, false, false, false, false, true},
        {"Server 2003 is newer than XP", {kNt, 5, 2, 3790, kSrv, 0, 0, false, nullptr}, true, false, false,
         false, false, false, false, true, true, false},
        {"NT 5.3 is newer than XP", {kNt, 5, 3, 0, kWs, 0, 0, false, nullptr}, true, false, false, false, false,
         false, false, true, false, true},
        {"Vista", {kNt, 6, 0, 6002, kWs, 0, 0, false, nullptr}, true, false, false, true, false, false, false,
         true, false, true},
        {"7", {kNt, 6, 1, 7601, kWs, 0, 0, false, nullptr}, true, false, false, true, true, true, false, true,
         false, true},
        {"Server 2008 R2 is not 7", {kNt, 6, 1, 7601, kDc, 0, 0, false, nullptr}, true, false, false, true, true,
         false, false, true, true, false},
        {"11", {kNt, 10, 0, 22000, kWs, 0, 0, true, nullptr}, true, false, false, true, true, false, true, true,
         false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        OsVersionInfo record = Record(row.v);
        // Lives until the end of the loop pass, so each row starts from the live record again.
        ScopedOsVersion scoped(record);
        EXPECT_EQ(row.nt, IsWindowsNT());
        EXPECT_EQ(row.is9x, IsWindows9x());
        EXPECT_EQ(row.is95or98, IsWindows95Or98());
        EXPECT_EQ(row.vista, IsVistaOrLater());
        EXPECT_EQ(row.seven, IsWindows7OrLater());
        EXPECT_EQ(row.isSeven, IsWindows7());
        EXPECT_EQ(row.ten, IsWindows10OrLater());
        // Not a plain comparison with 5.1: XP x64 is 5.2 and must answer false, while Server 2003,
        // also 5.2, answers true.
        EXPECT_EQ(row.newerThanXp, IsNewerThanXp());
        // Asked of the record itself, so these two do not depend on the scope.
        EXPECT_EQ(row.server, record.IsServer());
        EXPECT_EQ(row.workstation, record.IsWorkstation());
        EXPECT_EQ(row.v.native64, Is64BitWindows());
        EXPECT_STREQ(row.v.native64 ? L"64" : L"32", OsBitnessText().CharsW());
    }
}

TEST(OsVersion, TheLiveRecordUnderWineIsReadOnceAndNamesWine) {
    const OsVersionInfo& live = TheOsVersionInfo();
    // The same address both times shows that the record is kept, so references to it stay usable
    // between calls.
    EXPECT_EQ(&live, &TheOsVersionInfo()) << "read once, the same record after";
    // The size of the extended structure, with suite and product type: 20 bytes of numbers, 256 of
    // service pack text and 8 at the end.
    EXPECT_EQ(284u, live.version.dwOSVersionInfoSize);
    EXPECT_EQ(DWORD(VER_PLATFORM_WIN32_NT), live.version.dwPlatformId);
    EXPECT_GE(live.version.dwMajorVersion, 5u) << "the version was read";
    // Has to stop the test here, because a null version would break the string built from it
    // below.
    ASSERT_NE(nullptr, GetWineVersion()) << "the tests run under Wine";
    EXPECT_STREQ(GetWineVersion(), live.wineVersion);
    std::string expected = std::string("WINE ") + GetWineVersion() + " reporting as Windows ";
    std::string described = GetOsDescription(0).Chars();
    // Only the beginning is compared, since the Windows version that Wine reports is a setting of
    // the machine.
    EXPECT_EQ(expected, described.substr(0, expected.size())) << described;
    // Flag knows only the family of the reported version; the Wine bit has to be added to match
    // GetOsFlags.
    EXPECT_EQ(live.Flag() | 0x40000u, GetOsFlags());
    String wide = GetOsDescriptionW(0);
    // The description is plain ASCII, so its wide form has as many characters as the narrow one
    // has bytes.
    EXPECT_EQ(int(described.size()), wide.LengthW());
    EXPECT_STREQ(live.DescribeTrimmed(0).Chars(), described.c_str());
}

TEST(OsVersion, ScopedRecordsNestAndRestore) {
    OsVersionInfo xp = Record({kNt, 5, 1, 2600, kWs, 0, 0, false, nullptr});
    OsVersionInfo me = Record({k9x, 4, 90, 3000, 0, 0, 0, false, nullptr});
    // The address is taken before any scope, so the last check can tell whether the very same
    // record is back.
    const OsVersionInfo* live = &TheOsVersionInfo();
    {
        ScopedOsVersion outer(xp);
        EXPECT_EQ(0x100u, GetOsFlag());
        {
            ScopedOsVersion inner(me);
            EXPECT_EQ(0x10u, GetOsFlag());
        }
        // Ending the inner scope brings back the record of the outer one, not the live one. Scopes
        // therefore have to end in the reverse order of their start, which nested blocks ensure.
        EXPECT_EQ(0x100u, GetOsFlag());
    }
    EXPECT_EQ(live, &TheOsVersionInfo());
}
