// The container instances whose element types belong to the core library, built here whole so
// that every operation of each compiles. The other modules' instances are made where their
// element types are declared.
#include "core/Array.h"
#include "core/HashMap.h"
#include "core/List.h"
#include "core/PtrVector.h"
#include "core/RingVector.h"
#include "core/ScalarVector.h"
#include "core/String.h"

#include <cstdint>

// Indexed containers.
template class PtrVector<String>;        // lists of texts
template class Array<String>;            // language names
template class Array<Array<String>>;     // the table of languages
template class ScalarVector<int>;        // positions, version numbers, file sizes
template class Array<bool>;              // duplicate marks
template class Array<void*>;             // module handles

// Lists other than hash chains.
template class List<String>;             // text chunks, line breaks, key paths
template class List<void*>;              // 4-byte values: handlers, stacks
template class List<uint32_t>;
template class List<uint64_t>;           // 8-byte values: locked regions

// Hash maps (value type first), each with its array of chains.
template class HashMap<String, String>;              // query parameters, header lines
template class HashMap<bool, String>;                // sets of texts
template class HashMap<bool, unsigned int>;          // thread ids
template class HashMap<bool, void*>;                 // memory releasers
template class HashMap<const char*, int>;            // entity names by code
template class HashMap<unsigned char, unsigned int>; // look-alike characters
template class Array<List<Bucket<String, String>>>;
template class Array<List<Bucket<bool, String>>>;

template class Iterator<String>;
