/*
 * Expands a key into the p_ and s_ tables and uses them to encrypt or decrypt 8-byte blocks.
 * SetKeyString packs key bytes into words for SetKey, which rebuilds both tables by running the
 * cipher on its own output. The block calls convert bytes to two words, run the rounds and convert
 * back. DecryptBuffer adds the length word check on top. A key must be set before data is
 * processed, as the constructor loads only the initial tables.
 */
#include "core/Blowfish.h"

#include <cstring>

#include "core/String.h"
#include "core/detail/BlowfishTables.h"

namespace {

constexpr int kRounds = 16;

uint32_t LoadBE(const unsigned char* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

void StoreBE(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

}  // namespace

Blowfish::Blowfish() {
    std::memcpy(p_, blowfish_detail::kInitialP, sizeof p_);
    std::memcpy(s_, blowfish_detail::kInitialS, sizeof s_);
    ClearBlock();
}

bool Blowfish::IsValidKeyBits(int bits) { return bits >= 64 && bits <= 448 && bits % 32 == 0; }

bool Blowfish::SetKeyString(const String& key) {
    const int n = key.Length();
    if (n <= 0 || n > 56) return false;
    // A 5-byte key gives 8, a 9-byte key (9 + 3) / 4 * 4 = 12; the maximum of 56 fills all 14
    // words.
    const int padded = n < 8 ? 8 : (n + 3) / 4 * 4;
    unsigned char bytes[56] = {};
    std::memcpy(bytes, key.Chars(), n);
    uint32_t words[14];
    for (int i = 0; i < padded / 4; ++i) {
        const unsigned char* b = bytes + 4 * i;
        words[i] = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                   (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    }
    return SetKey(words, padded * 8);
}

bool Blowfish::SetKey(const uint32_t* keyWords, int bits) {
    // Checked before the tables are touched, so a refused key leaves the previous one in force.
    if (!keyWords || !IsValidKeyBits(bits)) return false;
    const int count = bits / 32;
    // Starts over from the initial tables; otherwise the former key would stay mixed in.
    std::memcpy(p_, blowfish_detail::kInitialP, sizeof p_);
    std::memcpy(s_, blowfish_detail::kInitialS, sizeof s_);
    // Key words repeat cyclically: with a 64-bit key, even entries take word 0 and odd ones word
    // 1.
    for (int i = 0; i < 18; ++i) p_[i] ^= keyWords[i % count];
    uint32_t left = 0, right = 0;
    for (int i = 0; i < 18; i += 2) {
        // Each call uses the entries already replaced, and left and right carry on into the s_
        // loop, so the order is part of the result.
        EncryptWords(left, right);
        p_[i] = left;
        p_[i + 1] = right;
    }
    for (auto& box : s_) {
        for (int i = 0; i < 256; i += 2) {
            EncryptWords(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
    ClearBlock();
    return true;
}

uint32_t Blowfish::F(uint32_t x) const {
    return ((s_[0][x >> 24] + s_[1][(x >> 16) & 0xFF]) ^ s_[2][(x >> 8) & 0xFF]) + s_[3][x & 0xFF];
}

// Two rounds per pass with the halves' roles exchanged, which saves swapping them; the crossed
// assignment at the end accounts for it.
void Blowfish::EncryptWords(uint32_t& left, uint32_t& right) const {
    uint32_t l = left, r = right;
    for (int i = 0; i < kRounds; i += 2) {
        l ^= p_[i];
        r ^= F(l);
        r ^= p_[i + 1];
        l ^= F(r);
    }
    left = r ^ p_[17];
    right = l ^ p_[16];
}

// The same network with p_ taken from 17 down to 0. F is never inverted, because XOR with the same
// value undoes itself.
void Blowfish::DecryptWords(uint32_t& left, uint32_t& right) const {
    uint32_t l = left, r = right;
    for (int i = kRounds + 1; i > 1; i -= 2) {
        l ^= p_[i];
        r ^= F(l);
        r ^= p_[i - 1];
        l ^= F(r);
    }
    left = r ^ p_[0];
    right = l ^ p_[1];
}

void Blowfish::EncryptBlock(void* dst, const void* src) {
    const auto* in = static_cast<const unsigned char*>(src);
    // Both words are read before anything is stored, so dst may equal src.
    uint32_t left = LoadBE(in), right = LoadBE(in + 4);
    EncryptWords(left, right);
    auto* out = static_cast<unsigned char*>(dst);
    StoreBE(out, left);
    StoreBE(out + 4, right);
}

void Blowfish::DecryptBlock(void* dst, const void* src) {
    const auto* in = static_cast<const unsigned char*>(src);
    uint32_t left = LoadBE(in), right = LoadBE(in + 4);
    DecryptWords(left, right);
    auto* out = static_cast<unsigned char*>(dst);
    StoreBE(out, left);
    StoreBE(out + 4, right);
}

void Blowfish::DecryptBlocks(int count, void* dst, const void* src) {
    auto* out = static_cast<unsigned char*>(dst);
    const auto* in = static_cast<const unsigned char*>(src);
    for (int i = 0; i < count; ++i) DecryptBlock(out + 8 * i, in + 8 * i);
}

void Blowfish::ClearBlock() { std::memset(block_, 0, sizeof block_); }

bool Blowfish::DecryptBuffer(const String& in, String& out) {
    const int n = in.Length();
    if (n < 8 || n % 8 != 0) return false;
    if (&out != &in) out.SetLength(n);
    DecryptBlocks(n / 8, out.Buffer(), in.Chars());
    // The last plain word. For n = 16 it may be 4 to 12, leaving 8 to 0 filler bytes; for n = 8, 0
    // to 4.
    const int32_t length = out.Int32At(n - 4);
    // A negative length word would pass the filler bound on an 8-byte buffer.
    if (length >= 0 && length >= n - 12 && length <= n - 4) {
        out.SetLength(length);
        return true;
    }
    out.Clear();
    return false;
}

// ---- String: XOR with a repeated word ----

void String::XorWithWord(uint32_t word) {
    // Lowest byte first: 0x04030201 XORs 01, 02, 03, 04, then 01 again. A second call with the
    // same word restores the text.
    unsigned char* p = reinterpret_cast<unsigned char*>(buffer_);
    for (int i = 0; i < length_; ++i) p[i] ^= static_cast<unsigned char>(word >> (8 * (i & 3)));
}
