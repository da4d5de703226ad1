/*
 * Turns the text of a crash report back into values for tests. A cursor over the lines is asked
 * for one pattern after another: a required line that doesn't match adds a test failure and ends
 * the reading, while an optional one that doesn't match leaves the cursor where it was. Values are
 * stored as their lines are met, so after a false result the output holds what came before the bad
 * line. The lists are appended to and nothing is reset, so pass a fresh output for each report.
 */
#include "tests/crash/ReportReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include <windows.h>

namespace {

class Lines {
public:
    // Splits at CR LF and keeps what follows the last one apart: "a\r\nb" gives the line "a" and
    // the tail "b". A well-formed report leaves an empty tail.
    explicit Lines(const std::string& text) {
        size_t start = 0;
        for (;;) {
            size_t end = text.find("\r\n", start);
            if (end == std::string::npos) {
                tail_ = text.substr(start);
                break;
            }
            lines_.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        for (const std::string& line : lines_)
            if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos)
                ADD_FAILURE() << "a line end other than CR LF in: " << line;
    }

    // The next line must match; its groups go to m.
    bool Expect(const char* pattern, std::smatch* m = nullptr) {
        std::smatch local;
        // The groups point into the strings of lines_, which don't change after construction, so
        // they stay usable as long as this object lives.
        std::smatch& groups = m ? *m : local;
        if (next_ >= lines_.size()) {
            ADD_FAILURE() << "the report ends where a line like \"" << pattern << "\" belongs";
            return false;
        }
        // The pattern must cover the whole line, so extra text at its end is refused too.
        if (!std::regex_match(lines_[next_], groups, std::regex(pattern))) {
            ADD_FAILURE() << "line " << next_ + 1 << " is \"" << lines_[next_] << "\", expected \"" << pattern << "\"";
            return false;
        }
        ++next_;
        return true;
    }
    // The next line when it matches; nothing consumed otherwise.
    bool Accept(const char* pattern, std::smatch* m = nullptr) {
        std::smatch local;
        // Running out of lines is no failure here, which is how the loops over repeated lines end.
        // The groups mean something only after a true result.
        if (next_ >= lines_.size() || !std::regex_match(lines_[next_], m ? *m : local, std::regex(pattern)))
            return false;
        ++next_;
        return true;
    }
    bool AtEnd() const { return next_ == lines_.size(); }
    const std::string& Tail() const { return tail_; }
    size_t Position() const { return next_; }

private:
    std::vector<std::string> lines_;
    std::string tail_;
    size_t next_ = 0;
};

// A group is not terminated, hence the copy. The callers' patterns pass eight digits, which fit 32
// bits.
uint32_t Hex(const std::ssub_match& text) { return uint32_t(std::strtoul(text.str().c_str(), nullptr, 16)); }

}  // namespace

// Takes the name without the report's leading blanks. An unknown name fails the test but lets it
// run on with 0.
uint32_t ReadReport::Register(const char* name) const {
    for (const auto& r : registers)
        if (r.first == name) return r.second;
    ADD_FAILURE() << "no register " << name;
    return 0;
}

bool ReadCrashReport(const std::string& text, ReadReport& out) {
    Lines lines(text);
    std::smatch m;
    const char* kHex = "([0-9A-F]{8})";
    // The label becomes part of the pattern, so it must hold no characters special to a regex.
    // Overwrites the shared groups.
    auto hexLine = [&](const std::string& label, uint32_t& value) {
        if (!lines.Expect((label + kHex).c_str(), &m)) return false;
        value = Hex(m[1]);
        return true;
    };

    if (lines.Accept("Fatal error: (.*)", &m)) {
        out.fatal = true;
    } else if (!lines.Expect("Exception: (.*)", &m)) {
        return false;
    }
    // Group 0 is the whole line, from whichever of the two forms matched.
    out.firstLine = m[0];
    // A first line with no text after its label has no line end: the product line follows.
    if (!m[1].str().empty() && !lines.Expect("")) return false;
    if (!lines.Expect("Product: (.*)", &m)) return false;
    out.product = m[1];

    if (!out.fatal) {
        if (!hexLine("Exception code: ", out.code) || !hexLine("Address: ", out.address)) return false;
        while (lines.Accept("Module: (.*)", &m)) out.moduleNames.push_back(m[1]);
        // The memory address is required once the access line is there, and not looked for
        // otherwise.
        if (lines.Accept("Read/write: (read|write)", &m)) {
            out.access = m[1];
            if (!hexLine("Memory address: ", out.memory)) return false;
        }
    }
    if (!lines.Expect("Thread ID: ([0-9]+)  Main Thread: ([0-9]+)", &m)) return false;
    out.threadId = uint32_t(std::stoul(m[1]));
    out.mainThreadId = uint32_t(std::stoul(m[2]));
    out.times = lines.Accept("Process/kernel/user time: .+ / .+ / .+");
    if (!lines.Expect("OS: .+") || !lines.Expect("IE: .*")) return false;
    lines.Accept("Office: [0-9]+ \\(.*\\)");
    if (!lines.Expect("Language: .*") || !lines.Expect("Locale: 0x[0-9A-F]+  Codepage: [0-9]+", &m)) return false;
    out.localeLine = m[0];
    out.outOfMemory = lines.Accept("A previous out-of-memory condition occurred\\.");
    if (lines.Accept("Command line: (.+)", &m)) out.commandLine = m[1];

    if (!out.fatal) {
        if (!lines.Expect("") || !lines.Expect("CPU Registers:")) return false;
        // The padding to five characters is part of the match, and so is the order.
        static const char* const kNames[] = {"Flags", "  EAX", "  EBX", "  ECX", "  EDX", "  EDI", "  ESI", "  EIP",
                                             "  EBP", "  ESP", "   CS", "   DS", "   ES", "   FS", "   GS", "   SS"};
        for (const char* name : kNames) {
            uint32_t value;
            if (!hexLine(std::string(name) + ": ", value)) return false;
            std::string bare(name);
            // Stored without blanks: "  EAX" becomes "EAX".
            out.registers.emplace_back(bare.substr(bare.find_first_not_of(' ')), value);
        }
    }
    // The module list is optional and a blank line announces it, two in a fatal report. A further
    // blank line must close it.
    if (lines.Accept("")) {
        if (out.fatal && !lines.Expect("")) return false;
        if (!lines.Expect("Modules:")) return false;
        while (lines.Accept("([0-9A-F]{8}) ([0-9A-F]{8}) (.+)", &m))
            out.modules.push_back({Hex(m[1]), Hex(m[2]), m[3]});
        if (!lines.Expect("")) return false;
    }
    if (!lines.Expect("Call Stack:")) return false;
    while (lines.Accept("([0-9A-F]{8}) ([0-9A-F]{8}) (.*)", &m)) out.frames.push_back({Hex(m[1]), Hex(m[2]), m[3]});
    if (!lines.AtEnd()) {
        // Meant to fail: the message then quotes the first line left over.
        lines.Expect("(the end of the report)");
        return false;
    }
    EXPECT_EQ("", lines.Tail()) << "text after the last line end";
    return lines.Tail().empty();
}

// The temporary folder's path ends in a backslash, so the name follows directly.
std::string ChildReportPath(const char* name) {
    char folder[MAX_PATH];
    ::GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + "kx_crash_" + name + ".txt";
}

// Binary mode keeps the CR LF pairs that the reader splits at. A file that can't be opened gives
// an empty text, which then fails at the first line.
std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
