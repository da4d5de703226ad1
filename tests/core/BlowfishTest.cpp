/*
 * Checks the Blowfish cipher and the String XOR helper against fixed vectors and against each
 * other. Small helpers convert between hex, std::string and String and encipher test data block by
 * block, so that the decrypting calls can be tried on buffers built here. The cases cover key byte
 * order, accepted key lengths, the trailing length word of a buffer, and work in place as well as
 * into a separate target. Each test sets up its own cipher objects, so the tests can run in any
 * order.
 */
#include "core/Blowfish.h"

#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/String.h"

namespace {

// The length is passed explicitly, so zero bytes inside the data survive the comparison.
std::string Bytes(const String& s) { return std::string(s.Chars(), s.Length()); }

// Expects hex digits in pairs; a single digit left at the end is ignored.
std::string FromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::string ToHex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a negative char would give a negative index into the digits. Byte
    // 0x4E gives "4" from the high half and "E" from the low half.
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

String Text(const std::string& bytes) { return String(bytes.data(), static_cast<int>(bytes.size())); }

// The block must hold at least 8 bytes, since only its address is passed on. The output has no
// terminator, hence the explicit 8 on return.
std::string Encrypt(Blowfish& cipher, const std::string& block) {
    char out[8];
    cipher.EncryptBlock(out, block.data());
    return std::string(out, 8);
}

std::string Decrypt(Blowfish& cipher, const std::string& block) {
    char out[8];
    cipher.DecryptBlock(out, block.data());
    return std::string(out, 8);
}

// Published vectors. The key schedule takes key bytes as little-endian words, so each key
// is given here with its 4-byte groups reversed: 67452301 EFCDAB89 is the published
// 01234567 89ABCDEF.
TEST(Blowfish, PublishedVectorsWithKeyGroupsReversed) {
    struct Row {
        const char* key;  // as handed to SetKeyString
        const char* plain;
        const char* cipher;
    };
    const Row rows[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"67452301EFCDAB89", "1111111111111111", "61F9C3802281B096"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"0000003000000000", "1000000000000001", "7D856F9A613063F2"},
        {"98BADCFE10325476", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        // Longer keys: published F0E1D2C3 B4A59687 78695A4B (3C2D1E0F ...).
        {"C3D2E1F08796A5B44B5A6978", "FEDCBA9876543210", "9409DA87A90F6BF2"},
        {"C3D2E1F08796A5B44B5A69780F1E2D3C", "FEDCBA9876543210", "93142887EE3BE15C"},
        {"C3D2E1F08796A5B44B5A69780F1E2D3C332211007766554467452301EFCDAB8967452301EFCDAB8967452301EFCDAB89",
         "FEDCBA9876543210", "AB33033A996DBF80"},
        // The longest key, 56 bytes (01 02 .. 38 in published order).
        {"04030201080706050C0B0A09100F0E0D14131211181716151C1B1A19201F1E1D24232221282726252C2B2A29302F2E2D3433323138"
         "373635",
         "FEDCBA9876543210", "E64E22EA335ACD61"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        Blowfish cipher;
        // A refused key ends the test here, because the comparisons that follow would mean nothing
        // without it.
        ASSERT_TRUE(cipher.SetKeyString(Text(FromHex(row.key))));
        EXPECT_EQ(row.cipher, ToHex(Encrypt(cipher, FromHex(row.plain))));
        // Decrypts the expected cipher text, not the one just produced, so the two directions are
        // checked independently.
        EXPECT_EQ(row.plain, ToHex(Decrypt(cipher, FromHex(row.cipher))));
    }
}

TEST(Blowfish, KeyWordsAreTheLittleEndianGroupsOfTheKeyBytes) {
    // Bytes 67 45 23 01 read as a little-endian word give 0x01234567, so these two words are the
    // same key as the hex text below.
    const uint32_t words[] = {0x01234567, 0x89ABCDEF};
    Blowfish fromWords, fromBytes;
    ASSERT_TRUE(fromWords.SetKey(words, 64));
    ASSERT_TRUE(fromBytes.SetKeyString(Text(FromHex("67452301EFCDAB89"))));
    const std::string block = FromHex("1111111111111111");
    EXPECT_EQ("61F9C3802281B096", ToHex(Encrypt(fromWords, block)));
    EXPECT_EQ(Encrypt(fromBytes, block), Encrypt(fromWords, block));
}

TEST(Blowfish, KeyLengths) {
    struct Bits {
        int bits;
        bool valid;
    };
    // The valid rows are multiples of 32 from 64 to 448. 32 and 480 are multiples just outside
    // that range, while 65 and 100 lie inside it but are no multiples.
    const Bits bits[] = {{32, false}, {480, false}, {100, false}, {0, false}, {-64, false},
                         {64, true},  {96, true},   {448, true},  {416, true}, {65, false}};
    for (const Bits& b : bits) {
        SCOPED_TRACE(b.bits);
        EXPECT_EQ(b.valid, Blowfish::IsValidKeyBits(b.bits));
    }

    // Short keys are filled up with zero bytes: to 8 below 8 bytes, else to a multiple of 4.
    struct Fill {
        std::string key;
        std::string same;  // the key as it is used; empty: refused
    };
    // Lengths are given explicitly because a string literal with zero bytes would otherwise end at
    // the first one. The 53-byte key grows to 56, the longest allowed, and 57 bytes is one too
    // many.
    const Fill fills[] = {
        {"abcde", std::string("abcde\0\0\0", 8)},
        {"a", std::string("a\0\0\0\0\0\0\0", 8)},
        {"0123456789", std::string("0123456789\0\0", 12)},
        {std::string(56, 'k'), std::string(56, 'k')},
        {std::string(53, 'k'), std::string(53, 'k') + std::string(3, '\0')},
        {std::string(57, 'k'), ""},
        {"", ""},
    };
    const std::string block = FromHex("0123456789ABCDEF");
    for (const Fill& f : fills) {
        SCOPED_TRACE(f.key.size());
        Blowfish cipher;
        // Taken before any key is set, this result shows later whether SetKeyString changed the
        // tables.
        const std::string before = Encrypt(cipher, block);
        if (f.same.empty()) {
            EXPECT_FALSE(cipher.SetKeyString(Text(f.key)));
            EXPECT_EQ(before, Encrypt(cipher, block));  // tables as they were
            continue;
        }
        Blowfish reference;
        ASSERT_TRUE(cipher.SetKeyString(Text(f.key)));
        ASSERT_TRUE(reference.SetKeyString(Text(f.same)));
        EXPECT_EQ(Encrypt(reference, block), Encrypt(cipher, block));
        // Without this check, a SetKeyString that accepted keys but did nothing would pass, as
        // both ciphers would still agree.
        EXPECT_NE(before, Encrypt(cipher, block));
    }

    Blowfish cipher;
    // Fifteen words are really there for the 480-bit call, so its refusal is about the length and
    // not about missing data.
    const uint32_t words[15] = {1, 2, 3};
    EXPECT_FALSE(cipher.SetKey(words, 480));
    EXPECT_FALSE(cipher.SetKey(words, 32));
    EXPECT_FALSE(cipher.SetKey(nullptr, 64));
}

// The builder's form: data, 0..8 filler bytes, the data's length as a little-endian word.
std::string Enciphered(Blowfish& cipher, const std::string& plain) {
    std::string out;
    // Each block is enciphered on its own with no chaining. The plain text must be a multiple of 8
    // bytes, or the last block would be too short for Encrypt.
    for (size_t i = 0; i < plain.size(); i += 8) out += Encrypt(cipher, plain.substr(i, 8));
    return out;
}

std::string Le32(int32_t v) {
    std::string s;
    // Shifting the unsigned value keeps negative lengths well defined: 10 gives 0A 00 00 00, and
    // -1 gives four FF bytes.
    for (int i = 0; i < 4; ++i) s += static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
    return s;
}

TEST(Blowfish, DecryptBufferChecksTheTrailingLength) {
    struct Row {
        const char* what;
        int size;        // bytes of the enciphered buffer
        int32_t length;  // the trailing word of its plain text
        bool ok;
    };
    // Filler is size - 4 - length and must be 0 to 8. For 16 bytes that allows lengths 4 to 12:
    // length 10 leaves 2 filler bytes, 3 would leave 9, and 13 would run into the length word.
    const Row rows[] = {
        {"16 bytes, 10 of data", 16, 10, true},
        {"16 bytes, length word claims 13", 16, 13, false},
        {"no filler (n - 4)", 16, 12, true},
        {"eight filler bytes (n - 12)", 16, 4, true},
        {"nine filler bytes", 16, 3, false},
        {"8 bytes of nothing but filler and length", 8, 0, true},
        {"8 bytes, 4 of data", 8, 4, true},
        {"8 bytes, negative length", 8, -1, false},
        {"8 bytes, most negative the bound lets by", 8, -4, false},
        {"huge length", 24, 0x7FFFFFFF, false},
        {"many blocks", 4096, 4090, true},
    };
    Blowfish cipher;
    ASSERT_TRUE(cipher.SetKeyString(String("payload key")));
    for (const Row& row : rows) {
        for (bool inPlace : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (inPlace ? ", in place" : ""));
            // The body takes all but the last 4 bytes, so adding the length word gives exactly
            // row.size. The letters past the claimed length act as filler and must not show up in
            // the result.
            std::string plain(row.size - 4, '\0');
            for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>('a' + i % 26);
            plain += Le32(row.length);
            String in = Text(Enciphered(cipher, plain));
            String separate("left over");
            // In place, the same String is both source and target, so the decrypted text replaces
            // its own input.
            String& out = inPlace ? in : separate;
            cipher.ClearBlock();
            EXPECT_EQ(row.ok, cipher.DecryptBuffer(in, out));
            // A wrong length word leaves the target empty, even when it held text before or was
            // the input itself.
            EXPECT_EQ(row.ok ? plain.substr(0, row.length) : "", Bytes(out));
        }
    }
}

TEST(Blowfish, DecryptBufferRefusesABadSizeAndChangesNothing) {
    Blowfish cipher;
    ASSERT_TRUE(cipher.SetKeyString(String("payload key")));
    // None of these is a positive multiple of 8. Both 4 and 12 are multiples of 4, so a check
    // against the word size alone would let them through.
    for (int size : {0, 4, 7, 12, 15}) {
        SCOPED_TRACE(size);
        String in = Text(std::string(size, 'x'));
        String out("left over");
        EXPECT_FALSE(cipher.DecryptBuffer(in, out));
        // Unlike a wrong length word, which empties the target, a bad size leaves it untouched.
        EXPECT_EQ("left over", Bytes(out));
        EXPECT_FALSE(cipher.DecryptBuffer(in, in));
        EXPECT_EQ(std::string(size, 'x'), Bytes(in));
    }
}

// Buffers enciphered the way the payload builder does it, with the key bytes as the
// payload header carries them.
TEST(Blowfish, DecryptsBuffersOfThePayloadBuilder) {
    struct Row {
        const char* cipher;
        std::string plain;
    };
    // The rows cover different amounts of filler: 14 data bytes and the length word fill 18 of 24,
    // leaving 6; the empty text leaves 4, "exactly4" leaves 4, and "0123" leaves none.
    const Row rows[] = {
        {"5BD2082FC79143B6D32046693F5F268B0A937C55BECA4B11", "settings block"},
        {"9365F22AA4BCEBF0", ""},
        {"72BDB5EABBF060A1172A3428B76F94EA", "exactly4"},
        {"2593A9F86EBAE837", "0123"},
    };
    Blowfish cipher;
    // Four characters and four binary bytes make 8, so the key needs no filling up.
    ASSERT_TRUE(cipher.SetKeyString(Text(std::string("K3y!\x01\x02\x03\x04", 8))));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.plain);
        String buffer = Text(FromHex(row.cipher));
        cipher.ClearBlock();
        ASSERT_TRUE(cipher.DecryptBuffer(buffer, buffer));
        EXPECT_EQ(row.plain, Bytes(buffer));
    }
}

TEST(Blowfish, DecryptBlocksInPlaceAndApart) {
    Blowfish cipher;
    ASSERT_TRUE(cipher.SetKeyString(String("blocks!!")));
    // Three groups of exactly 8 characters, so a block that is lost or swapped shows up in the
    // comparison.
    const std::string plain = "first...second..third...";
    const std::string enciphered = Enciphered(cipher, plain);
    std::string apart(24, '\0');
    cipher.DecryptBlocks(3, &apart[0], enciphered.data());
    EXPECT_EQ(plain, apart);
    std::string inPlace = enciphered;
    cipher.DecryptBlocks(3, &inPlace[0], inPlace.data());
    EXPECT_EQ(plain, inPlace);
    // A count of zero must write nothing, so the text from the previous step has to remain.
    cipher.DecryptBlocks(0, &inPlace[0], enciphered.data());
    EXPECT_EQ(plain, inPlace);
}

TEST(XorWithWord, RepeatsTheWordLittleEndianAndTrailingBytesTakeItsLowBytes) {
    struct Row {
        std::string bytes;
        uint32_t word;
        std::string result;
    };
    // Seven bytes take one whole word and then its three lowest bytes. In the two-byte row FF
    // meets FF and becomes 00, while 0F meets 00 and stays; the result has an explicit length
    // because it starts with a zero byte.
    const Row rows[] = {
        {std::string(5, '\0'), 0x11223344, "\x44\x33\x22\x11\x44"},
        {std::string(7, '\0'), 0x11223344, "\x44\x33\x22\x11\x44\x33\x22"},
        {std::string(8, '\0'), 0xA1B2C3D4, "\xD4\xC3\xB2\xA1\xD4\xC3\xB2\xA1"},
        {"\xFF\x0F", 0x000000FF, std::string("\x00\x0F", 2)},
        {"", 0x11223344, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes.size());
        String text = Text(row.bytes);
        text.XorWithWord(row.word);
        EXPECT_EQ(row.result, Bytes(text));
        // Applying the same word twice cancels out, so the original bytes must return, including
        // those after the last whole word.
        text.XorWithWord(row.word);
        EXPECT_EQ(row.bytes, Bytes(text));
    }
}

}  // namespace
