/*
 * Checks the library wrapper against real system modules, chiefly version.dll, and against a name
 * that does not exist. Load or a lazy lookup puts a module into the wrapper, the lookups write
 * function addresses into slots owned by the caller, and Free lets the module go. Most
 * expectations concern what is left behind after a failure: which module is held and whether a
 * slot is null. The last test uses holders shared by the whole process, so what it loads is not
 * freed there.
 */
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Counts how often a load on demand asks for the library's name.
class CountingLibrary : public DynamicLibrary {
public:
    explicit CountingLibrary(const char* name) : name_(name) {}
    const char* LibraryName() const override {
        ++asked;
        return name_;
    }
    // Mutable because LibraryName is const and still has to count.
    mutable int asked = 0;

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* name_;
};

// A non-null value that is no real address: it shows whether a lookup cleared a slot or left it
// untouched.
void* const kStale = reinterpret_cast<void*>(0x1234);
}  // namespace

TEST(DynamicLibrary, LoadsFromTheSystemFolderOnly) {
    // The long name has 1100 + 4 = 1104 characters, so it exceeds 1024 before any folder is put in
    // front.
    struct Case {
        const char* why;
        std::string name;
        uint32_t flags;
        bool loads;
    } cases[] = {
        {"a system library by its bare name", "version.dll", DynamicLibrary::kFromSystemFolder, true},
        {"a library that is not there", "kx-no-such-library.dll", DynamicLibrary::kFromSystemFolder, false},
        {"a join that does not fit 1024 bytes", std::string(1100, 'a') + ".dll",
         DynamicLibrary::kFromSystemFolder, false},
        {"as an image resource", "shell32.dll",
         DynamicLibrary::kFromSystemFolder | DynamicLibrary::kAsImageResource, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DynamicLibrary library;
        EXPECT_EQ(c.loads, library.Load(c.name.c_str(), c.flags));
        EXPECT_EQ(c.loads, library.IsLoaded());
        // Free reports whether a module was held, so it is false after a failed load too.
        EXPECT_EQ(c.loads, library.Free());
        EXPECT_FALSE(library.IsLoaded());
        EXPECT_FALSE(library.Free()) << "nothing is held any more";
    }
    DynamicLibrary library;
    EXPECT_FALSE(library.Load(nullptr, DynamicLibrary::kFromSystemFolder));
    EXPECT_EQ(nullptr, LoadLibraryFlags(nullptr, 0));
}

TEST(DynamicLibrary, ASecondLoadReplacesTheModuleUnlessKeepIsAsked) {
    DynamicLibrary library;
    ASSERT_TRUE(library.Load("version.dll", DynamicLibrary::kFromSystemFolder));
    HMODULE first = library.Module();
    // True for a name that cannot load shows that the name is not even tried while a module is
    // held.
    EXPECT_TRUE(library.Load("kx-no-such-library.dll",
                             DynamicLibrary::kFromSystemFolder | DynamicLibrary::kKeepLoaded));
    EXPECT_EQ(first, library.Module()) << "keep: nothing loaded, the module stays";
    EXPECT_FALSE(library.Load("kx-no-such-library.dll", DynamicLibrary::kFromSystemFolder));
    EXPECT_FALSE(library.IsLoaded()) << "the old module was freed before the failed load";
}

TEST(DynamicLibrary, LazyBindingRetriesAFailedLoadAndKeepsABoundSlot) {
    CountingLibrary missing("kx-no-such-library.dll");
    void* slot = nullptr;
    // A null slot means not yet bound, and it has to stay null after a failure so that the next
    // call tries again.
    EXPECT_FALSE(missing.GetProcLazy("GetFileVersionInfoSizeW", &slot));
    EXPECT_FALSE(missing.GetProcLazy("GetFileVersionInfoSizeW", &slot));
    EXPECT_EQ(nullptr, slot);
    EXPECT_EQ(2, missing.asked) << "each call tries the load again";

    CountingLibrary version("version.dll");
    EXPECT_TRUE(version.GetProcLazy("GetFileVersionInfoSizeW", &slot));
    ASSERT_NE(nullptr, slot);
    EXPECT_EQ(reinterpret_cast<void*>(::GetProcAddress(version.Module(), "GetFileVersionInfoSizeW")),
              slot);
    void* bound = slot;
    // The module does not export this name, so true can only come from the slot being non-null
    // already.
    EXPECT_TRUE(version.GetProcLazy("NoSuchFunction", &slot)) << "a bound slot is not looked up again";
    EXPECT_EQ(bound, slot);
    EXPECT_EQ(1, version.asked);

    // A fresh null slot forces a real lookup, which fails without asking for the library name
    // again.
    void* absent = nullptr;
    EXPECT_FALSE(version.GetProcLazy("NoSuchFunction", &absent));
    EXPECT_EQ(nullptr, absent);
    EXPECT_EQ(1, version.asked) << "the module is held: no second load";
}

TEST(DynamicLibrary, OptionalTablesSucceedWithMissingRows) {
    DynamicLibrary library;
    void* present = kStale;
    void* missing = kStale;
    // The row of nulls ends the table.
    const ProcTableRow table[] = {
        {"GetFileVersionInfoSizeW", &present, 1},
        {"NoSuchFunction", &missing, 1},
        {nullptr, nullptr, 0},
    };
    EXPECT_TRUE(library.GetProcs(table)) << "no module: every optional slot null";
    EXPECT_EQ(nullptr, present);
    EXPECT_EQ(nullptr, missing);
    ASSERT_TRUE(library.Load("version.dll", DynamicLibrary::kFromSystemFolder));
    EXPECT_TRUE(library.GetProcs(table));
    EXPECT_NE(nullptr, present);
    EXPECT_EQ(nullptr, missing);

    void* slot = kStale;
    library.Free();
    EXPECT_FALSE(library.GetProc("GetFileVersionInfoSizeW", &slot));
    EXPECT_EQ(nullptr, slot) << "no module: the slot is cleared";
}

TEST(DynamicLibrary, ProcessWideHoldersNameTheirSystemLibraries) {
    EXPECT_STREQ("oleaut32.dll", OleAutLibrary().LibraryName());
    EXPECT_STREQ("srclient.dll", RestorePointLibrary().LibraryName());
    EXPECT_STREQ("advapi32.dll", AdvapiLibrary().LibraryName());
    EXPECT_STREQ("powrprof.dll", PowerLibrary().LibraryName());
    // Has to come before the slots are read, since it fills them.
    ASSERT_TRUE(LoadShell32());
    EXPECT_TRUE(LoadShell32()) << "already held";
    EXPECT_NE(nullptr, Shell32Slots().shChangeNotify);
    EXPECT_NE(nullptr, Shell32Slots().shGetSpecialFolderPathW);
    char system[MAX_PATH];
    ::GetSystemDirectoryA(system, MAX_PATH);
    char loaded[MAX_PATH];
    ASSERT_NE(0u, ::GetModuleFileNameA(Shell32Library().Module(), loaded, MAX_PATH));
    // Compares only the leading folder part, ignoring case, to show that the module came from the
    // system folder.
    EXPECT_EQ(0, _strnicmp(system, loaded, strlen(system))) << loaded;
}
