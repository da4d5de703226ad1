/*
 * Holds the parts of the containers that do not depend on the element type at compile time: cell
 * storage and the index-failure report. For the report, VectorIndexFailure asks PrintableTypeName,
 * which runs a TypeNameReader over the mangled name and falls back to that name when the reader
 * gives up. The reader is a recursive descent: one cursor moves through the input while readable
 * text is appended to a fixed buffer, and finished names are remembered as spans of that buffer
 * for later back-references.
 */
#include "core/Vector.h"

#include "core/Fatal.h"
#include "core/Memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// g++ names types in their mangled form ("6String"); the report is for people. This reads the
// plain forms a container's element type takes (built-in types, classes, namespaces, templates,
// pointers, const, back-references) without the runtime's full demangler and its size. Anything
// else keeps its mangled name.
class TypeNameReader {
public:
    explicit TypeNameReader(const char* mangled) : p_(mangled) {}

    // For one call per reader. The result lies inside the reader and dies with it; input left over
    // after a complete type also counts as failure.
    const char* Read() {
        if (!Type() || *p_) return nullptr;
        out_[n_] = 0;
        return out_;
    }

private:
    struct Span {
        int at, length;
    };

    void Put(const char* text, int length) {
        // The >= keeps one byte free for Read's terminator, so at most 511 characters fit. ok_
        // never returns to true, so a caller may test it after several Puts.
        if (n_ + length >= int(sizeof out_)) {
            ok_ = false;
            return;
        }
        std::memcpy(out_ + n_, text, size_t(length));
        n_ += length;
    }
    void Put(const char* text) { Put(text, int(std::strlen(text))); }
    void Remember(int at) {
        // Names beyond the 32nd are dropped; a reference to one then fails in BackReference and
        // the mangled name is printed.
        if (count_ < int(sizeof spans_ / sizeof spans_[0])) spans_[count_++] = {at, n_ - at};
    }

    static const char* BuiltIn(char code) {
        switch (code) {
            case 'v': return "void";
            case 'b': return "bool";
            case 'c': return "char";
            case 'a': return "signed char";
            case 'h': return "unsigned char";
            case 's': return "short";
            case 't': return "unsigned short";
            case 'i': return "int";
            case 'j': return "unsigned int";
            case 'l': return "long";
            case 'm': return "unsigned long";
            case 'x': return "long long";
            case 'y': return "unsigned long long";
            case 'f': return "float";
            case 'd': return "double";
            case 'e': return "long double";
            case 'w': return "wchar_t";
            default: return nullptr;
        }
    }

    bool SourceName() {
        int length = 0;
        while (*p_ >= '0' && *p_ <= '9') {
            length = length * 10 + (*p_++ - '0');
            if (length > 256) return false;
        }
        if (length == 0 || int(std::strlen(p_)) < length) return false;
        Put(p_, length);
        p_ += length;
        return ok_;
    }

    // After "S": "_" is the first remembered name, "<base-36 number>_" the one after it.
    bool BackReference() {
        // "S_" gives index 0, "S0_" gives 1 and "SA_" gives 10 + 1 = 11.
        int index = 0;
        if (*p_ != '_') {
            int seq = 0;
            for (; (*p_ >= '0' && *p_ <= '9') || (*p_ >= 'A' && *p_ <= 'Z'); ++p_)
                seq = seq * 36 + (*p_ <= '9' ? *p_ - '0' : *p_ - 'A' + 10);
            if (*p_ != '_') return false;
            index = seq + 1;
        }
        ++p_;
        if (index >= count_) return false;
        Span span = spans_[index];
        // The span ends at or before n_, so source and destination do not overlap in memcpy.
        Put(out_ + span.at, span.length);
        return ok_;
    }

    bool TemplateArguments() {
        ++p_;
        Put("<");
        for (bool first = true; *p_ != 'E'; first = false) {
            if (!first) Put(", ");
            if (!Type()) return false;
        }
        ++p_;
        if (n_ > 0 && out_[n_ - 1] == '>') Put(" ");
        Put(">");
        return ok_;
    }

    // A name, then its template arguments when they follow: both forms are remembered.
    bool NameWithArguments(int at) {
        if (!SourceName()) return false;
        // The bare name is numbered before its arguments: "5ArrayI6StringE" remembers Array,
        // String, then Array<String>.
        Remember(at);
        if (*p_ != 'I') return true;
        if (!TemplateArguments()) return false;
        Remember(at);
        return true;
    }

    // A back-reference is not remembered again; with template arguments it makes a new name.
    bool ReferenceWithArguments(int at) {
        ++p_;
        if (!BackReference()) return false;
        if (*p_ != 'I') return true;
        if (!TemplateArguments()) return false;
        Remember(at);
        return true;
    }

    bool Type() {
        int at = n_;
        char c = *p_;
        if (const char* name = BuiltIn(c)) {
            ++p_;
            Put(name);
            return ok_;
        }
        if (c == 'P' || c == 'R' || c == 'K') {
            ++p_;
            // The inner type is written first and the suffix after it: "PK6String" grows from
            // "String" to "String const" to "String const*", and each is remembered in that order.
            if (!Type()) return false;
            Put(c == 'P' ? "*" : c == 'R' ? "&" : " const");
            Remember(at);
            return ok_;
        }
        if (c >= '0' && c <= '9') return NameWithArguments(at);
        // Must precede the general 'S' case. at lies before "std::", so the remembered name
        // includes it.
        if (c == 'S' && p_[1] == 't') {
            p_ += 2;
            Put("std::");
            return NameWithArguments(at);
        }
        if (c == 'S') return ReferenceWithArguments(at);
        if (c != 'N') return false;
        ++p_;
        for (bool first = true; *p_ != 'E'; first = false) {
            if (!first) Put("::");
            if (first && p_[0] == 'S' && p_[1] == 't') {
                p_ += 2;
                Put("std::");
            }
            // at stays at the start of the whole name, so "N4core6StringE" remembers "core" and
            // then "core::String".
            if (!(*p_ == 'S' ? ReferenceWithArguments(at) : NameWithArguments(at))) return false;
        }
        ++p_;
        return ok_;
    }

    const char* p_;
    char out_[512];
    int n_ = 0;
    Span spans_[32];
    int count_ = 0;
    bool ok_ = true;
};

}  // namespace

void PrintableTypeName(const std::type_info& type, char* out, int outSize) {
    if (outSize <= 0) return;
    const char* mangled = type.name();
    if (*mangled == '*') ++mangled;  // marks a type local to its unit
    TypeNameReader reader(mangled);
    const char* readable = reader.Read();
    const char* name = readable ? readable : mangled;
    size_t n = std::strlen(name);
    if (n > size_t(outSize - 1)) n = size_t(outSize - 1);
    std::memcpy(out, name, n);
    out[n] = 0;
}

void VectorIndexFailure(const std::type_info& elementType, int index, int maxIndex) {
    char name[512];
    PrintableTypeName(elementType, name, int(sizeof name));
    FatalError("Vector<%s>[%d]\r\nmax_index = %d", name, index, maxIndex);
}

void* AllocateCells(void* block, int n, size_t cellSize) {
    // The old block is gone on this path, so the caller must store the null result in its place.
    if (n <= 0) {
        FreeCells(block);
        return nullptr;
    }
    // Tested by division since the product could wrap: with a 32-bit size_t, 0x20000000 cells of 8
    // bytes would give 0.
    if (size_t(n) > SIZE_MAX / cellSize) AllocationFailed(SIZE_MAX);
    return ReallocRetry(block, size_t(n) * cellSize);
}

void FreeCells(void* block) { std::free(block); }
