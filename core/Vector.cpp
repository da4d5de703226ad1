#include "core/Vector.h"

#include "core/Fatal.h"
#include "core/Memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>

void PrintableTypeName(const std::type_info& type, char* out, int outSize) {
    if (outSize <= 0) return;
    const char* mangled = type.name();
    int status = 0;
    // g++ names types in their mangled form ("6String"); the report is for people.
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const char* name = status == 0 && readable ? readable : mangled;
    size_t n = std::strlen(name);
    if (n > size_t(outSize - 1)) n = size_t(outSize - 1);
    std::memcpy(out, name, n);
    out[n] = 0;
    std::free(readable);
}

void VectorIndexFailure(const std::type_info& elementType, int index, int maxIndex) {
    char name[512];
    PrintableTypeName(elementType, name, int(sizeof name));
    FatalError("Vector<%s>[%d]\r\nmax_index = %d", name, index, maxIndex);
}

void* AllocateCells(void* block, int n, size_t cellSize) {
    if (n <= 0) {
        FreeCells(block);
        return nullptr;
    }
    if (size_t(n) > SIZE_MAX / cellSize) AllocationFailed(SIZE_MAX);
    return ReallocRetry(block, size_t(n) * cellSize);
}

void FreeCells(void* block) { std::free(block); }
