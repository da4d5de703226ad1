// What the resolver's sources share with the caches; only the network library includes it.
#pragma once
#include <cstdint>

#include "core/String.h"

uint32_t DnsTick();
// The negative cache, by lower-cased name.
bool NegativeCacheIsCurrent(const String& key);
void NegativeCacheAdd(const String& key);
