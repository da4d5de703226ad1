/*
 * Looks functions up by name in a loaded module, singly or through a table of rows, and checks the
 * answers against real exports of kernel32. The table test builds its slots and a table that ends
 * in a row without a slot, runs the lookup once per case, then compares the slots with what the
 * system's own GetProcAddress returns. Slots start out with a stale value, so a null afterwards
 * shows that the lookup wrote it.
 */
#include "core/Module.h"

#include "core/detail/WinApi.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
void* const kStale = reinterpret_cast<void*>(0x1234);  // what a slot held before the binding

struct Wanted {
    const char* name;
    bool optional;
    bool found;  // whether the slot must come back non-null
};
}  // namespace

TEST(Module, TableBindsEveryRowAndFailsOnlyForMissingRequiredOnes) {
    void* kernel32 = GetKernel32Module();
    ASSERT_NE(nullptr, kernel32);
    struct Row {
        const char* why;
        void* module;
        std::vector<Wanted> wanted;
        bool result;
    } rows[] = {
        {"an empty table binds nothing and succeeds", kernel32, {}, true},
        {"every row optional and none found: still true, each slot null", kernel32,
         {{"NoSuchFunctionA", true, false}, {"NoSuchFunctionB", true, false}}, true},
        {"found and optional-missing rows side by side", kernel32,
         {{"GetTickCount", false, true}, {"NoSuchFunction", true, false}, {"Sleep", false, true}}, true},
        {"a missing required row fails, and the rows after it are bound all the same", kernel32,
         {{"NoSuchFunction", false, false}, {"GetTickCount", true, true}}, false},
        {"no module: every slot null, only required rows fail", nullptr,
         {{"GetTickCount", true, false}, {"Sleep", true, false}}, true},
        {"no module with a required row", nullptr, {{"GetTickCount", false, false}}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The vector gets its full size here and is not resized later, because the table keeps the
        // address of each element and a reallocation would leave those pointers dangling.
        std::vector<void*> slots(row.wanted.size(), kStale);
        std::vector<ProcTableRow> table;
        for (size_t i = 0; i < row.wanted.size(); ++i)
            table.push_back({row.wanted[i].name, &slots[i], uint8_t(row.wanted[i].optional ? 1 : 0)});
        void* end = nullptr;
        table.push_back({"ignored: the row without a slot ends the table", nullptr, 0});
        // This row names a function that exists, so end would become non-null if the walk went on
        // past the terminating row.
        table.push_back({"GetTickCount", &end, 0});
        EXPECT_EQ(row.result, GetProcAddressTable(row.module, table.data()));
        for (size_t i = 0; i < row.wanted.size(); ++i) {
            SCOPED_TRACE(row.wanted[i].name);
            if (row.wanted[i].found) {
                EXPECT_EQ(reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(row.module),
                                                                   row.wanted[i].name)),
                          slots[i]);
                EXPECT_NE(nullptr, slots[i]);
            } else {
                EXPECT_EQ(nullptr, slots[i]);
            }
        }
        EXPECT_EQ(nullptr, end) << "read past the end of the table";
    }
}

TEST(Module, SingleLookupAnswersWhetherItFoundTheFunction) {
    void* slot = kStale;
    EXPECT_FALSE(GetProcAddressTo(GetKernel32Module(), "NoSuchFunction", &slot));
    EXPECT_EQ(nullptr, slot);
    slot = kStale;
    EXPECT_FALSE(GetProcAddressTo(nullptr, "GetTickCount", &slot));
    EXPECT_EQ(nullptr, slot);
    // GetTickCount exists, so the false here comes from the null slot alone: there is nowhere to
    // store the address.
    EXPECT_FALSE(GetProcAddressTo(GetKernel32Module(), "GetTickCount", static_cast<void**>(nullptr)));
    DWORD(WINAPI * tick)() = nullptr;
    ASSERT_TRUE(GetProcAddressTo(GetKernel32Module(), "GetTickCount", &tick));
    EXPECT_NE(0u, tick());
    // A null name stands for the executable of the running process, as it does for
    // GetModuleHandle.
    EXPECT_EQ(reinterpret_cast<void*>(::GetModuleHandleA(nullptr)), ModuleHandleOf(nullptr));
}
