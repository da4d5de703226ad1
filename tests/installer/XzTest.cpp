/*
 * Checks in-place xz decompression against data that liblzma itself encodes during the test.
 * Compress and Pattern make the input, and XzDecompress replaces a String's content with the plain
 * bytes or returns false and leaves it alone. The cases cover size limits, joined streams and
 * damaged data.
 */
#include "installer/Xz.h"

#include <lzma.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The buffer has room for input that does not shrink, with 256 bytes to spare for headers on tiny
// inputs; pos then tells how much was really written.
std::string Compress(const std::string& plain) {
    std::string out(plain.size() + plain.size() / 2 + 256, '\0');
    size_t pos = 0;
    EXPECT_EQ(LZMA_OK, lzma_easy_buffer_encode(1, LZMA_CHECK_CRC64, nullptr,
                                               reinterpret_cast<const uint8_t*>(plain.data()), plain.size(),
                                               reinterpret_cast<uint8_t*>(&out[0]), &pos, out.size()));
    out.resize(pos);
    return out;
}

String Bytes(const std::string& s) { return String(s.data(), int(s.size())); }
std::string Text(const String& s) { return std::string(s.Chars(), size_t(s.Length())); }

// Repeatable data that compresses only in part: every seventh byte comes from a fixed-seed
// generator, the others run through 13 letters. Index 1 gives 'b', index 7 a generated byte.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    uint32_t x = 12345;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245 + 12345;
        s[i] = char((i % 7 == 0) ? (x >> 16) : 'a' + i % 13);
    }
    return s;
}

TEST(XzDecompress, DecodesWhatTheEncoderWrote) {
    // Sizes around the 16 KiB pieces and beyond three times the input (highly compressible).
    for (size_t n : {size_t(1), size_t(16383), size_t(16384), size_t(16385), size_t(200000)}) {
        SCOPED_TRACE(n);
        std::string plain = Pattern(n);
        String data = Bytes(Compress(plain));
        ASSERT_TRUE(XzDecompress(data));
        EXPECT_EQ(plain, Text(data));
    }
    std::string zeros(1 << 20, '\0');
    String data = Bytes(Compress(zeros));
    // Makes sure the case really needs an output more than three times the input plus 1024 bytes.
    ASSERT_LT(data.Length() * 3 + 1024, int(zeros.size()));
    ASSERT_TRUE(XzDecompress(data));
    EXPECT_EQ(zeros, Text(data));
}

// Two complete streams back to back: stopping at the end of the first would lose "second part".
TEST(XzDecompress, ConcatenatedStreamsFollowEachOther) {
    String data = Bytes(Compress("first part, ") + Compress("second part"));
    ASSERT_TRUE(XzDecompress(data));
    EXPECT_EQ("first part, second part", Text(data));
}

TEST(XzDecompress, DamageFailsAndKeepsTheInput) {
    std::string good = Compress(Pattern(5000));
    std::string flipped = good;
    // XOR with a nonzero value is certain to change the byte.
    flipped[flipped.size() / 2] ^= 0x55;
    const std::string cases[] = {
        good.substr(0, good.size() - 9),  // truncated inside the stream footer
        good.substr(0, good.size() / 2),  // truncated in the middle
        flipped,                          // a damaged byte: the check fails
        "not xz at all",
    };
    for (const std::string& bad : cases) {
        SCOPED_TRACE(bad.size());
        String data = Bytes(bad);
        EXPECT_FALSE(XzDecompress(data));
        EXPECT_EQ(bad, Text(data));
    }
}

}  // namespace
