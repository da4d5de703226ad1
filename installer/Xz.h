// xz decompression of the settings block and of archive blocks.
#pragma once
#include <cstdint>

#include "core/String.h"

// Called at most every 200 ms with (input consumed, input length, bits written so far);
// answering true cancels.
using XzProgress = bool (*)(int64_t consumed, int64_t total, int64_t bitsWritten);

// Replaces the xz-compressed bytes of data by their decompressed bytes. On failure data is left
// as it was and the answer is false.
bool XzDecompress(String& data, XzProgress progress = nullptr);
