// The plain-text crash report: what happened, the product, thread, times, system and locale,
// the command line, the registers, the loaded modules and the call stack. 8-bit text with
// CR LF line ends. The tool-help, psapi and debug-help libraries are loaded only while a report
// is written.
#pragma once
#include <cstdint>

#include "core/PtrVector.h"
#include "core/Stream.h"
#include "core/Streng.h"
#include "core/String.h"
#include "crash/CrashHandler.h"

struct ProcessModule {
    String path;  // the full file name
    String name;  // the file name alone
    uint32_t base = 0;
    uint32_t size = 0;

    bool Holds(uint32_t address) const { return address - base < size; }
};

// Writes the report from the stream's position and cuts the stream there, so nothing older
// stays behind it.
void WriteCrashReport(const CrashRecord& record, Streng& out);

// The text of an exception code; null for a code the table lacks.
const char* ExceptionName(uint32_t code);

// The modules of a process (id or handle 0 / null: this one), added to the list: through
// tool help, and through psapi when that yields nothing. True when the list is not empty.
bool BuildModuleList(PtrVector<ProcessModule>& list, uint32_t processId, HANDLE process);
bool ListModulesToolhelp(PtrVector<ProcessModule>& list, uint32_t processId);
bool ListModulesPsapi(PtrVector<ProcessModule>& list, HANDLE process);
// Lowest base first.
void SortModulesByBase(PtrVector<ProcessModule>& list);

// One line per frame, walked with the debug-help library from the context, which the walk
// changes. Nothing when the library or one of its functions is missing.
void WriteCallStack(CONTEXT& context, OutputStream& out);
