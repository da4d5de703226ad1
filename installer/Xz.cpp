/*
 * Decompresses a whole xz buffer held in a String with liblzma. Input is offered in pieces of up
 * to 16384 bytes, and output collects in a stack buffer of that size, which is copied to a
 * separate String whenever it fills or the stream ends. The caller's String is touched only after
 * the decoder has reported the end, so errors and cancellation return with it unchanged.
 */
#include "installer/Xz.h"

#include <lzma.h>

#include <cstring>

#include "platform/Win.h"

namespace {
const size_t kChunk = 16384;

// Releases the decoder's memory on every return path. lzma_end accepts a stream that was only
// initialised, so a failed decoder setup is covered too.
struct Decoder {
    lzma_stream stream = LZMA_STREAM_INIT;
    ~Decoder() { lzma_end(&stream); }
};
}  // namespace

bool XzDecompress(String& data, XzProgress progress) {
    String out;
    // Reserves three times the input plus 1024, so 1000 bytes reserve 4000. A guess past the int
    // range is refused.
    int64_t guess = int64_t(data.Length()) * 3 + 1024;
    if (guess > 0x7FFFFFF0 || !out.TrySetLength(int(guess))) return false;
    int written = 0;

    Decoder decoder;
    if (lzma_stream_decoder(&decoder.stream, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK) return false;

    const uint8_t* input = reinterpret_cast<const uint8_t*>(data.Chars());
    size_t total = size_t(data.Length()), offered = 0;
    uint8_t buffer[kChunk];
    decoder.stream.next_out = buffer;
    decoder.stream.avail_out = kChunk;
    DWORD lastCall = ::GetTickCount();
    for (;;) {
        if (decoder.stream.avail_in == 0 && offered < total) {
            size_t piece = total - offered < kChunk ? total - offered : kChunk;
            decoder.stream.next_in = input + offered;
            decoder.stream.avail_in = piece;
            offered += piece;
        }
        // With LZMA_CONCATENATED the decoder reports LZMA_STREAM_END only after LZMA_FINISH has
        // told it that no input follows.
        lzma_action action = offered == total ? LZMA_FINISH : LZMA_RUN;
        lzma_ret ret = lzma_code(&decoder.stream, action);
        // Truncated input ends in LZMA_BUF_ERROR once no progress is possible.
        if (ret != LZMA_OK && ret != LZMA_STREAM_END) return false;
        size_t produced = kChunk - decoder.stream.avail_out;
        if (decoder.stream.avail_out == 0 || ret == LZMA_STREAM_END) {
            if (produced > 0) {
                if (int64_t(written) + int64_t(produced) > 0x7FFFFFF0) return false;
                if (written + int(produced) > out.Length() && !out.TrySetLength(written + int(produced)))
                    return false;
                memcpy(out.Buffer() + written, buffer, produced);
                written += int(produced);
            }
            decoder.stream.next_out = buffer;
            decoder.stream.avail_out = kChunk;
            if (ret == LZMA_STREAM_END) break;
        }
        if (progress && ::GetTickCount() - lastCall > 200) {
            lastCall = ::GetTickCount();
            if (progress(int64_t(offered - decoder.stream.avail_in), int64_t(total),
                         int64_t(written) * 8))
                return false;
        }
    }
    // A valid stream may hold no bytes; that counts as success.
    if (written == 0) {
        data.Clear();
        return true;
    }
    out.SetLength(written);
    data.MoveFrom(out);
    return true;
}
