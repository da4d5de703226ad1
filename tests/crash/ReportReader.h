// Reads a crash report line by line, checking each line's form in the order the report
// writes them, and keeps the values that tests compare.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ReportModule {
    uint32_t first, last;
    std::string path;
};

struct ReportFrame {
    uint32_t frame, pc;
    std::string text;  // the module name in upper case, then a blank and a symbol when known
};

struct ReadReport {
    bool fatal = false;
    std::string firstLine;  // "Exception: ..." or "Fatal error: ..."
    std::string product;    // after "Product: "
    uint32_t code = 0, address = 0, memory = 0;
    std::vector<std::string> moduleNames;  // the "Module: " lines
    std::string access;                    // "read", "write" or empty without the lines
    uint32_t threadId = 0, mainThreadId = 0;
    bool times = false, outOfMemory = false;
    std::string localeLine, commandLine;
    std::vector<std::pair<std::string, uint32_t>> registers;  // "Flags", "EAX", ... "SS"
    std::vector<ReportModule> modules;
    std::vector<ReportFrame> frames;

    uint32_t Register(const char* name) const;
};

// Adds a gtest failure naming the line for every line out of place; false when the report
// could not be read to its end.
bool ReadCrashReport(const std::string& text, ReadReport& out);

// The report a crashing child wrote: the path its callback writes to, and the reading back.
std::string ChildReportPath(const char* name);
std::string ReadFileText(const std::string& path);
