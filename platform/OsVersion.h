// What Windows the program runs on: one record, read once per process, and what is derived
// from it (family tests, one flag bit per Windows family, the numeric code of the install
// variable, and a readable description for the log and the crash report).
//
// Every derivation is a function of the record alone, plus the few system metrics and the
// release id that OsSystemFacts supplies, so any version can be described by handing in a
// record of its own (ScopedOsVersion).
#pragma once
#include <cstdint>

#include "core/String.h"
#include "platform/Win.h"

// The system metrics and the registry's release id that descriptions and codes read.
class OsSystemFacts {
public:
    virtual bool Metric(int index) const;  // GetSystemMetrics (index) is nonzero
    virtual String ReleaseId() const;      // 8-bit; empty when the system has none
protected:
    ~OsSystemFacts() = default;
};

struct OsVersionInfo {
    // Description flags.
    enum : int {
        kNoServicePack = 0x1,
        kNoEdition = 0x2,
        kShortForm = 0x4,
    };
    // Suite-mask bits.
    enum : uint16_t {
        kSuiteEnterprise = 0x2,
        kSuiteEmbedded = 0x40,
        kSuiteDatacenter = 0x80,
        kSuitePersonal = 0x200,
        kSuiteBlade = 0x400,
        kSuiteStorageServer = 0x2000,
        kSuiteComputeCluster = 0x4000,
        kSuiteHomeServer = 0x8000,
    };

    OSVERSIONINFOEXW version;  // dwOSVersionInfoSize 284
    uint32_t productType;      // GetProductInfo; 0 when the system reports none
    uint8_t native64;          // native processor architecture AMD64 or IA64
    const char* wineVersion;   // null when not under Wine

    int Code() const;  // the facts of the running system
    int Code(const OsSystemFacts& facts) const;
    String Describe(int flags) const;
    String Describe(int flags, const OsSystemFacts& facts) const;
    String DescribeTrimmed(int flags) const;
    unsigned Flag() const;  // one family bit, as GetOsFlag
    bool IsServer() const;       // product type byte 2 or 3
    bool IsWorkstation() const;  // product type byte 1
    bool HasSuite(uint16_t bits) const { return (version.wSuiteMask & bits) != 0; }
};

// The record of the running system, filled on first use (the first use comes from the main
// thread at start-up: the fill takes no lock), or the record a ScopedOsVersion put in place.
const OsVersionInfo& TheOsVersionInfo();
const OsSystemFacts& TheOsSystemFacts();

// Puts another record (and optionally other facts) in place of the system's for its lifetime.
class ScopedOsVersion {
public:
    explicit ScopedOsVersion(const OsVersionInfo& record, const OsSystemFacts* facts = nullptr);
    ~ScopedOsVersion();
    ScopedOsVersion(const ScopedOsVersion&) = delete;
    ScopedOsVersion& operator=(const ScopedOsVersion&) = delete;

private:
    const OsVersionInfo* previousRecord_;
    const OsSystemFacts* previousFacts_;
};

// OS flag bits.
enum : unsigned {
    kOsOther = 0x1,
    kOsWin32s = 0x2,
    kOs95 = 0x4,
    kOs98 = 0x8,
    kOsMe = 0x10,
    kOsNt3 = 0x20,
    kOsNt4 = 0x40,
    kOs2000 = 0x80,
    kOsXp = 0x100,
    kOsServer2003 = 0x200,
    kOsVista = 0x400,
    kOsServer2008 = 0x800,
    kOs7 = 0x1000,
    kOs8 = 0x2000,
    kOsServer2012 = 0x4000,
    kOs10 = 0x8000,
    kOsServer2016 = 0x10000,
    kOsServer2019 = 0x20000,
    kOsWine = 0x40000,
    kOs11 = 0x80000,
};

unsigned GetOsFlag();
unsigned GetOsFlags();  // GetOsFlag, plus kOsWine under Wine
String GetOsDescription(int flags);
String GetOsDescriptionW(int flags);  // the same in UTF-16

bool IsWindowsNT();
bool IsWindows9x();
bool IsWindows95Or98();
bool IsVistaOrLater();
bool IsWindows7OrLater();
bool IsWindows7();
bool IsWindows10OrLater();
bool IsNewerThanXp();
bool Is64BitWindows();
String OsBitnessText();           // UTF-16 "64" or "32"
const char* GetWineVersion();     // null when not under Wine

bool IsMediaCenter();
bool IsStarterEdition();
bool IsTabletPc();
bool IsServerR2();

bool IsEnterpriseSuite();
bool IsEmbeddedSuite();
bool IsDatacenterSuite();
bool IsPersonalSuite();
bool IsBladeSuite();
bool IsStorageServerSuite();
bool IsComputeClusterSuite();
bool IsHomeServerSuite();
