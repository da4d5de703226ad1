/*
 * Reads the version, product type, processor architecture and Wine version of the running system
 * into one cached record, and turns it into flags, numeric codes and descriptions. The free
 * functions that test the version or the suites go through Current(), so a ScopedOsVersion
 * redirects them by swapping a pointer. System metrics and the release id reach Code and Describe
 * through a separate facts object, which can be swapped as well. The functions at the end that
 * read a metric directly, and GetWineVersion, ask the live system whatever record is in place.
 */
#include "platform/OsVersion.h"

#include <cstring>

#include "core/CodePage.h"
#include "core/Module.h"
#include "platform/Registry.h"
#include "platform/SystemBindings.h"

namespace {
// The size of OSVERSIONINFOEXW: 20 bytes of numbers, 256 of service pack text and 8 of suite and
// product fields. The system calls read it from the record to learn which form of the structure
// they are given, so it has to be set before them.
constexpr int kRecordSize = 284;

bool IsNt(const OSVERSIONINFOEXW& v) { return v.dwPlatformId == VER_PLATFORM_WIN32_NT; }

// On the 9x family the high word of the build field repeats the version.
uint16_t Build9x(const OSVERSIONINFOEXW& v) { return uint16_t(v.dwBuildNumber & 0xFFFF); }

// The base class already answers from the live system, but its protected destructor rules out a
// plain object of it; this empty class makes one possible.
class LiveFacts final : public OsSystemFacts {};
const LiveFacts g_liveFacts;

// Both pointers are borrowed from a ScopedOsVersion, and null means the live system. They are
// separate because a record can be replaced while the facts stay.
const OsVersionInfo* g_override = nullptr;
const OsSystemFacts* g_overrideFacts = nullptr;

OsVersionInfo g_record;
// Set after the fill, which runs once; later changes to the system are not picked up.
bool g_recordFilled = false;

using GetProductInfoFn = BOOL(WINAPI*)(DWORD, DWORD, DWORD, DWORD, PDWORD);
using GetNativeSystemInfoFn = void(WINAPI*)(LPSYSTEM_INFO);

// Fills the record in a fixed order: the product type and the architecture are asked for by
// version number, so the version has to be read first. Whatever cannot be found out stays at the
// zero set here.
void FillRecord(OsVersionInfo& r) {
    memset(&r, 0, sizeof r);
    r.version.dwOSVersionInfoSize = kRecordSize;
    r.wineVersion = GetWineVersion();
    const SystemBindings& bindings = TheSystemBindings();
    // RtlGetVersion is preferred because GetVersionExW can report an older Windows to a program
    // whose manifest does not name the newer one. A status of 0 is success.
    bool read = bindings.rtlGetVersion &&
                bindings.rtlGetVersion(reinterpret_cast<OSVERSIONINFOW*>(&r.version)) == 0;
    if (!read) {
        read = ::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&r.version)) != 0;
        if (!read) {
            // A failed call may have left partial data; the version goes back to zeros with its
            // size field kept.
            memset(&r.version, 0, sizeof r.version);
            r.version.dwOSVersionInfoSize = kRecordSize;
        }
    }
    void* kernel32 = GetKernel32Module();
    // GetProductInfo arrived with version 6. It is looked up by name so that the program still
    // starts on a system without it.
    if (r.version.dwMajorVersion > 5) {
        GetProductInfoFn getProductInfo = nullptr;
        DWORD type = 0;
        if (GetProcAddressTo(kernel32, "GetProductInfo", &getProductInfo) &&
            getProductInfo(r.version.dwMajorVersion, r.version.dwMinorVersion,
                           r.version.wServicePackMajor, r.version.wServicePackMinor, &type))
            r.productType = type;
    }
    // Version 5.0 passes this test but lacks the call, in which case native64 stays 0. The native
    // form is used because a 32-bit process on 64-bit Windows would be told of a 32-bit processor
    // by GetSystemInfo.
    if (r.version.dwMajorVersion > 4) {
        GetNativeSystemInfoFn getNativeSystemInfo = nullptr;
        if (GetProcAddressTo(kernel32, "GetNativeSystemInfo", &getNativeSystemInfo)) {
            SYSTEM_INFO info;
            memset(&info, 0, sizeof info);
            getNativeSystemInfo(&info);
            r.native64 = info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
                         info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64;
        }
    }
}

const OsVersionInfo& Current() { return TheOsVersionInfo(); }

// One product type of GetProductInfo with its text. The names begin with a blank so that they can
// be put straight after the Windows name.
struct EditionName {
    uint32_t type;
    const char* name;
};
// Numbers missing here, such as 19, add nothing to a description. 34 is left out because Describe
// turns it into a product name of its own, "Home Server 2011".
const EditionName kEditions[] = {
    {1, " Ultimate"},
    {2, " Home Basic"},
    {3, " Home Premium"},
    {4, " Enterprise"},
    {5, " Home Basic N"},
    {6, " Business"},
    {7, " Server Standard"},
    {8, " Datacenter"},
    {9, " Small Business Server"},
    {10, " Enterprise"},
    {11, " Starter"},
    {12, " Datacenter (core)"},
    {13, " Server Standard (core)"},
    {14, " Enterprise (core)"},
    {15, " Enterprise for Itanium"},
    {16, " Business N"},
    {17, " Web Server"},
    {18, " Cluster Server"},
    {20, " Storage Server Express"},
    {21, " Storage Server Standard"},
    {22, " Storage Server Workgroup"},
    {23, " Storage Server Enterprise"},
    {24, " for Windows Essential Server Solutions"},
    {25, " Small Business Server Premium"},
    {26, " Home Premium N"},
    {27, " Enterprise N"},
    {28, " Ultimate N"},
    {29, " Web Server (core)"},
    {30, " Essential Business Server Management Server"},
    {31, " Essential Business Server Security Server"},
    {32, " Essential Business Server Messaging Server"},
    {33, " Server Foundation"},
    {35, " for Windows Essential Server Solutions (without Hyper-V)"},
    {36, " Server Standard (without Hyper-V)"},
    {37, " Server Datacenter (without Hyper-V)"},
    {38, " Server Enterprise (without Hyper-V)"},
    {39, " Server Datacenter (without Hyper-V) (core)"},
    {40, " Server Standard (without Hyper-V) (core)"},
    {41, " Server Enterprise (without Hyper-V) (core)"},
    {42, " Hyper-V Server"},
    {43, " Storage Server Express (core)"},
    {44, " Storage Server Standard (core)"},
    {45, " Storage Server Workgroup (core)"},
    {46, " Storage Server Enterprise (core)"},
    {47, " Starter N"},
    {48, " Professional"},
    {49, " Professional N"},
    {56, " MultiPoint Server"},
    {57, " MultiPoint Server (core)"},
    {63, " Small Business Server Premium (core)"},
    {64, " Cluster Server (without Hyper-V)"},
};

// Gives an empty text, not null, for an unlisted type, so the result can be appended without a
// test. Type 0, meaning nothing was reported, ends there too.
const char* EditionOf(uint32_t type) {
    for (const EditionName& e : kEditions)
        if (e.type == type) return e.name;
    return "";
}

constexpr uint32_t kHomeServer2011 = 0x22;
// Windows 10 and 11 both report version 10.0, and so do the servers from 2016 on, so the build
// number has to tell them apart. Each of these three constants is the first build counted as the
// newer system: server build 14393 is taken as 2016, 17763 as 2019 and 20348 as 2022.
constexpr DWORD kWindows11Build = 21996;
constexpr DWORD kServer2019Build = 17733;
constexpr DWORD kServer2022Build = 20298;
}  // namespace

bool OsSystemFacts::Metric(int index) const { return ::GetSystemMetrics(index) != 0; }

String OsSystemFacts::ReleaseId() const { return GetWindowsReleaseId(0); }

const OsVersionInfo& TheOsVersionInfo() {
    // Tested before the cache, so under a replacement the live record is neither read nor filled.
    if (g_override) return *g_override;
    if (!g_recordFilled) {
        FillRecord(g_record);
        g_recordFilled = true;
    }
    return g_record;
}

const OsSystemFacts& TheOsSystemFacts() { return g_overrideFacts ? *g_overrideFacts : g_liveFacts; }

// Keeps the address of the record and of the facts, not copies, so both must outlive this object;
// a temporary record would dangle. Without facts, those already in place stay in force.
ScopedOsVersion::ScopedOsVersion(const OsVersionInfo& record, const OsSystemFacts* facts)
    : previousRecord_(g_override), previousFacts_(g_overrideFacts) {
    g_override = &record;
    if (facts) g_overrideFacts = facts;
}

// Puts back what the constructor found, which is right for nested objects as long as they end in
// the reverse order of their creation.
ScopedOsVersion::~ScopedOsVersion() {
    g_override = previousRecord_;
    g_overrideFacts = previousFacts_;
}

bool OsVersionInfo::IsWorkstation() const { return version.wProductType == VER_NT_WORKSTATION; }

// Not the opposite of IsWorkstation: a record with product type 0, as after a failed read, is
// neither.
bool OsVersionInfo::IsServer() const {
    return version.wProductType == VER_NT_DOMAIN_CONTROLLER || version.wProductType == VER_NT_SERVER;
}

// Settles the platform first, then the major and minor version, and yields exactly one bit. Where
// a version number is shared by a desktop and a server system, the product type decides. Systems
// without a bit of their own share a neighbour's: Server 2008 R2 (6.1) gives kOsServer2008, and
// Server 2022 gives kOsServer2019.
unsigned OsVersionInfo::Flag() const {
    const OSVERSIONINFOEXW& v = version;
    DWORD major = v.dwMajorVersion, minor = v.dwMinorVersion;
    if (v.dwPlatformId == VER_PLATFORM_WIN32s) return kOsWin32s;
    if (v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        if (major != 4) return kOsOther;
        // Ranges rather than exact numbers: minor 0 to 9 is 95, 10 to 89 is 98, and 90 upwards is
        // Me.
        return minor <= 9 ? kOs95 : minor < 90 ? kOs98 : kOsMe;
    }
    if (!IsNt(v)) return kOsOther;
    bool ws = IsWorkstation();
    if (major <= 3) return kOsNt3;
    if (major == 4) return kOsNt4;
    if (major == 5) {
        if (minor == 0) return kOs2000;
        if (minor == 1) return kOsXp;
        // The 64-bit XP carries the server's version number 5.2 and is known by its workstation
        // type.
        if (minor == 2) return ws ? kOsXp : kOsServer2003;
        return kOsOther;
    }
    if (major == 6) {
        switch (minor) {
            case 0: return ws ? kOsVista : kOsServer2008;
            case 1: return ws ? kOs7 : kOsServer2008;
            case 2:
            case 3: return ws ? kOs8 : kOsServer2012;
            // 6.4 was the number of the early Windows 10 previews.
            case 4: return kOs10;
            default: return kOsOther;
        }
    }
    if (major == 10 && minor == 0) {
        if (ws) return v.dwBuildNumber < kWindows11Build ? kOs10 : kOs11;
        return v.dwBuildNumber < kServer2019Build ? kOsServer2016 : kOsServer2019;
    }
    return kOsOther;
}

int OsVersionInfo::Code() const { return Code(TheOsSystemFacts()); }

// Maps the NT versions from XP on to a number; 0 stands for whatever has no code, including the 9x
// family, NT 4 and 2000. Unlike Flag it separates the R2 servers, 2008 R2 being 34 against 32 for
// 2008.
int OsVersionInfo::Code(const OsSystemFacts& facts) const {
    const OSVERSIONINFOEXW& v = version;
    if (!IsNt(v)) return 0;
    DWORD major = v.dwMajorVersion, minor = v.dwMinorVersion;
    bool ws = IsWorkstation();
    if (major == 5) {
        if (minor == 1) return 20;
        if (minor != 2) return 0;
        // Asked before the product type, since Home Server shares version 5.2 with Server 2003 and
        // the suite bit is what sets it apart.
        if (HasSuite(kSuiteHomeServer)) return 28;
        if (ws) return native64 ? 24 : 20;
        // Server 2003 and its R2 release have the same version number; a system metric tells them
        // apart.
        return facts.Metric(SM_SERVERR2) ? 26 : 22;
    }
    if (major == 6) {
        switch (minor) {
            case 0: return ws ? 30 : 32;
            // The product type comes first, as Home Server 2011 would otherwise be taken for an
            // ordinary 6.1 server.
            case 1: return productType == kHomeServer2011 ? 38 : ws ? 36 : 34;
            case 2: return ws ? 40 : 42;
            case 3: return ws ? 44 : 46;
            case 4: return 48;
            default: return 0;
        }
    }
    if (major == 10 && minor == 0) {
        if (ws) return v.dwBuildNumber < kWindows11Build ? 48 : 56;
        if (v.dwBuildNumber < kServer2019Build) return 50;
        return v.dwBuildNumber < kServer2022Build ? 52 : 60;
    }
    return 0;
}

String OsVersionInfo::Describe(int flags) const { return Describe(flags, TheOsSystemFacts()); }

// Builds the text from left to right: a Wine note, "Windows", the name, the edition, the bitness,
// the service pack and the release id. Version 6.1 on a workstation with product type 48, native64
// set and "Service Pack 1" gives "Windows 7 Professional x64 Service Pack 1". The short form keeps
// the bare name, here "7".
String OsVersionInfo::Describe(int flags, const OsSystemFacts& facts) const {
    const OSVERSIONINFOEXW& v = version;
    const bool shortForm = (flags & kShortForm) != 0;
    // The short form switches editions off as well, so the tests of editions below cover both
    // flags.
    const bool editions = (flags & (kShortForm | kNoEdition)) == 0;
    const int major = int(v.dwMajorVersion), minor = int(v.dwMinorVersion);
    const bool ws = IsWorkstation();
    String text;
    if (!shortForm) {
        if (wineVersion) text.AppendConcat("WINE ", wineVersion, " reporting as ", nullptr);
        text.AppendConcat("Windows ", nullptr);
    }
    // Parts bring their own leading blank. The null ends the argument list of AppendConcat.
    auto add = [&text](const char* part) { text.AppendConcat(part, nullptr); };
    // The suite bits stand in for the edition when no product type was reported. With one
    // reported, EditionOf names the edition further down, and adding both would name it twice.
    auto serverEditions = [&]() {
        if (!editions || productType != 0) return;
        if (HasSuite(kSuiteDatacenter)) add(" Datacenter");
        if (HasSuite(kSuiteEnterprise)) add(" Enterprise");
    };

    if (v.dwPlatformId == VER_PLATFORM_WIN32s) {
        text.AppendFormat("%d.%d", major, minor);
    } else if (v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        if (major != 4) {
            text.AppendFormat("9x %d.%d", major, minor);
        } else if (minor <= 9) {
            add("95");
            // The low word of the build marks the later releases. A 98 build field of 0x040A08AE
            // has the low word 0x08AE, which is 2222, so " SE" is added.
            if (editions && Build9x(v) == 1111) add(" OSR2");
        } else if (minor < 90) {
            add("98");
            if (editions && Build9x(v) == 2222) add(" SE");
        } else {
            add("ME");
        }
    } else if (!IsNt(v)) {
        text.AppendFormat("%d.%d", major, minor);
    } else if (major == 5 && minor == 0) {
        add("2000");
        if (editions) {
            if (ws) add(" Professional");
            else if (HasSuite(kSuiteEnterprise)) add(" Advanced Server");
            else if (HasSuite(kSuiteDatacenter)) add(" Datacenter Server");
            else add(" Server");
        }
    } else if (major == 5 && minor == 1) {
        add("XP");
        if (editions) {
            add(HasSuite(kSuitePersonal) ? " Home" : " Professional");
            if (HasSuite(kSuiteEmbedded)) add(" Embedded");
            // Media Center, Starter and Tablet PC share the version number of plain XP, so the
            // metrics are what reveals them.
            if (facts.Metric(SM_MEDIACENTER)) add(" Media Center");
            if (facts.Metric(SM_STARTER)) add(" Starter");
            if (facts.Metric(SM_TABLETPC)) add(" Tablet PC");
        }
    } else if (major == 5 && minor == 2) {
        if (shortForm) {
            // The short form folds the 64-bit XP and Home Server into "XP"; everything else with
            // 5.2 is "2003".
            add(HasSuite(kSuiteHomeServer) || (ws && native64) ? "XP" : "2003");
        } else if (HasSuite(kSuiteHomeServer)) {
            add("Home Server");
        } else if (ws && native64) {
            add(editions ? "XP Professional" : "XP");
        } else {
            add(HasSuite(kSuiteStorageServer) ? "Storage Server 2003" : "Server 2003");
            // Outside the edition test, because R2 belongs to the product name and is shown even
            // with kNoEdition.
            if (facts.Metric(SM_SERVERR2)) add(" R2");
            if (editions) {
                if (HasSuite(kSuiteEnterprise)) add(" Enterprise");
                if (HasSuite(kSuiteDatacenter)) add(" Datacenter");
                if (HasSuite(kSuiteBlade)) add(" Web");
                if (HasSuite(kSuiteComputeCluster)) add(" Compute Cluster");
            }
        }
    } else if (major == 5 && minor > 2) {
        text.AppendFormat("NT 5.%d", minor);
    } else if (major == 6 && minor == 0) {
        if (ws) {
            add("Vista");
            // The same fallback as in serverEditions: the suite bit counts when there is no
            // product type.
            if (!shortForm && editions && productType == 0 && HasSuite(kSuitePersonal)) add(" Home");
        } else {
            add(shortForm ? "2008" : "Server 2008");
            if (!shortForm) serverEditions();
        }
    } else if (major == 6 && minor == 1) {
        // Tested before the workstation type, as in Code, so that a home server is not described
        // as Server 2008 R2.
        if (productType == kHomeServer2011) {
            add(shortForm ? "7" : "Home Server 2011");
        } else if (ws) {
            add("7");
        } else {
            add(shortForm ? "2008" : "Server 2008 R2");
            if (!shortForm) serverEditions();
        }
    } else if (major == 6 && minor == 2) {
        add(ws ? "8" : shortForm ? "2012" : "Server 2012");
    } else if (major == 6 && minor == 3) {
        add(ws ? (shortForm ? "8" : "8.1") : shortForm ? "2012" : "Server 2012 R2");
    } else if (major == 6 && minor == 4) {
        add(shortForm ? "10" : "10 alpha");
    } else if (major == 6) {
        if (shortForm) add("NT6");
        else text.AppendFormat("NT 6.%d", minor);
    } else if (major == 10) {
        if (ws) {
            add(v.dwBuildNumber >= kWindows11Build ? "11" : "10");
        } else {
            const char* year = v.dwBuildNumber < kServer2019Build   ? "2016"
                               : v.dwBuildNumber < kServer2022Build ? "2019"
                                                                    : "2022";
            if (!shortForm) add("Server ");
            add(year);
        }
    } else {
        text.AppendFormat("NT %d.%d", major, minor);
    }

    if (editions) {
        // Older systems have no product type. The test also guards against a replacement record
        // that carries one with an old version.
        if (major > 5) add(EditionOf(productType));
        if (native64) add(" x64");
    }
    // The service pack text is UTF-16 while the description is 8-bit, so it is converted, with "?"
    // for characters the ANSI code page lacks. If the conversion fails, the description goes on
    // without it.
    if (!shortForm && !(flags & kNoServicePack) && v.szCSDVersion[0]) {
        String servicePack;
        if (StringToCodePage(v.szCSDVersion, INT_MAX, servicePack, kAnsiCodePage, "?") &&
            !servicePack.IsEmpty()) {
            // Some systems' service pack text already starts with a blank; a second one is not
            // added.
            if (servicePack.Chars()[0] != ' ') add(" ");
            text.Append(servicePack);
        }
    }
    if (!shortForm && IsNt(v) && major == 10 && minor == 0 && ws) {
        // Asked for just on workstations with version 10.0, where the name alone does not tell the
        // releases apart. An id of "22H2" turns "Windows 10 Professional x64" into "Windows 10
        // Professional x64 22H2".
        String releaseId = facts.ReleaseId();
        if (!releaseId.IsEmpty()) {
            add(" ");
            text.Append(releaseId);
        }
    }
    return text;
}

// Service pack texts may end in blanks, which Describe passes on.
String OsVersionInfo::DescribeTrimmed(int flags) const {
    String text = Describe(flags);
    text.Trim();
    return text;
}

unsigned GetOsFlag() { return Current().Flag(); }
// Adds the Wine bit beside the family bit, so a caller has to test bits here and not compare the
// whole value.
unsigned GetOsFlags() { return GetOsFlag() | (Current().wineVersion ? kOsWine : 0u); }

String GetOsDescription(int flags) { return Current().Describe(flags); }

// The description is in the ANSI code page, and the conversion has to name the same one.
String GetOsDescriptionW(int flags) {
    String text = GetOsDescription(flags), wide;
    CodePageStringToWide(text, wide, kAnsiCodePage);
    return wide;
}

bool IsWindowsNT() { return IsNt(Current().version); }

bool IsWindows9x() {
    const OSVERSIONINFOEXW& v = Current().version;
    return v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && v.dwMajorVersion == 4;
}

// Compares exact minor numbers, where Flag uses ranges. Me, with minor 90, is left out.
bool IsWindows95Or98() {
    const OSVERSIONINFOEXW& v = Current().version;
    return v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && v.dwMajorVersion == 4 &&
           (v.dwMinorVersion == 0 || v.dwMinorVersion == 10);
}

bool IsVistaOrLater() { return IsWindowsNT() && Current().version.dwMajorVersion > 5; }

// Goes by version number alone, so Server 2008 R2 passes too, while IsWindows7 also asks for a
// workstation.
bool IsWindows7OrLater() {
    const OSVERSIONINFOEXW& v = Current().version;
    return IsNt(v) && (v.dwMajorVersion > 6 || (v.dwMajorVersion == 6 && v.dwMinorVersion >= 1));
}

bool IsWindows7() {
    const OsVersionInfo& r = Current();
    return IsNt(r.version) && r.version.dwMajorVersion == 6 && r.version.dwMinorVersion == 1 &&
           r.IsWorkstation();
}

// The 6.4 previews do not pass here, although Flag gives them kOs10.
bool IsWindows10OrLater() { return IsWindowsNT() && Current().version.dwMajorVersion > 9; }

// Version 5.2 needs the product type: as a server it is Server 2003 and newer than XP, as a
// workstation it is the 64-bit XP and not newer.
bool IsNewerThanXp() {
    const OsVersionInfo& r = Current();
    const OSVERSIONINFOEXW& v = r.version;
    if (!IsNt(v)) return false;
    if (v.dwMajorVersion >= 6) return true;
    if (v.dwMajorVersion != 5) return false;
    return (v.dwMinorVersion == 2 && !r.IsWorkstation()) || v.dwMinorVersion >= 3;
}

bool Is64BitWindows() { return Current().native64 != 0; }

String OsBitnessText() { return String(Is64BitWindows() ? L"64" : L"32"); }

const char* GetWineVersion() {
    const SystemBindings& bindings = TheSystemBindings();
    return bindings.wineGetVersion ? bindings.wineGetVersion() : nullptr;
}

// These four ask the live system directly. Code and Describe read metrics through the facts
// object, so under a ScopedOsVersion with facts the answers can differ.
bool IsMediaCenter() { return ::GetSystemMetrics(SM_MEDIACENTER) != 0; }
bool IsStarterEdition() { return ::GetSystemMetrics(SM_STARTER) != 0; }
bool IsTabletPc() { return ::GetSystemMetrics(SM_TABLETPC) != 0; }
bool IsServerR2() { return ::GetSystemMetrics(SM_SERVERR2) != 0; }

// The suite tests, by contrast, read the current record and follow a ScopedOsVersion.
bool IsEnterpriseSuite() { return Current().HasSuite(OsVersionInfo::kSuiteEnterprise); }
bool IsEmbeddedSuite() { return Current().HasSuite(OsVersionInfo::kSuiteEmbedded); }
bool IsDatacenterSuite() { return Current().HasSuite(OsVersionInfo::kSuiteDatacenter); }
bool IsPersonalSuite() { return Current().HasSuite(OsVersionInfo::kSuitePersonal); }
bool IsBladeSuite() { return Current().HasSuite(OsVersionInfo::kSuiteBlade); }
bool IsStorageServerSuite() { return Current().HasSuite(OsVersionInfo::kSuiteStorageServer); }
bool IsComputeClusterSuite() { return Current().HasSuite(OsVersionInfo::kSuiteComputeCluster); }
bool IsHomeServerSuite() { return Current().HasSuite(OsVersionInfo::kSuiteHomeServer); }
