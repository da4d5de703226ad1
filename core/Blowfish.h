// Block cipher for the payload's enciphered blocks: ECB decryption with 64-bit blocks.
//
// Blocks are two big-endian 32-bit words. The key schedule takes the key bytes as
// little-endian 32-bit words (byte 0 least significant) where the published schedule takes
// them big-endian; otherwise it is the published one. Keys come from the payload at run time.
#pragma once
#include <cstdint>

class String;

class Blowfish {
public:
    Blowfish();

    // The key filled up with zero bytes (below 8 bytes to a multiple of 8, else of 4).
    // False for an empty key or one that does not fit 8..56 bytes; the tables stay as they were.
    bool SetKeyString(const String& key);
    bool SetKey(const uint32_t* keyWords, int bits);
    static bool IsValidKeyBits(int bits);  // 64..448, a multiple of 32

    // An enciphered buffer: a multiple of 8 bytes whose plain text ends with the data's
    // length as a little-endian 32-bit word after 0..8 filler bytes. out receives the data.
    // A bad input length changes nothing; a bad length word clears out. in may be out.
    bool DecryptBuffer(const String& in, String& out);
    void DecryptBlocks(int count, void* dst, const void* src);  // dst may be src
    void DecryptBlock(void* dst, const void* src);
    void EncryptBlock(void* dst, const void* src);
    void ClearBlock();

private:
    uint32_t F(uint32_t x) const;
    void EncryptWords(uint32_t& left, uint32_t& right) const;
    void DecryptWords(uint32_t& left, uint32_t& right) const;

    uint32_t p_[18];
    uint32_t s_[4][256];
    uint8_t block_[8];
};
