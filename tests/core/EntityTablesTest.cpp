/*
 * Compares the HTML entity rows with the system's own Windows-1252 conversion and checks the three
 * maps that index them by name, code point and byte. The first test walks the rows and demands
 * that lookups by name and by code point lead back to the very same row, then pins totals, bucket
 * counts and a few chosen rows. The second test checks the look-alike map for its size, its key
 * and value ranges and sample entries.
 */
#include "core/EntityTables.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/detail/WinApi.h"

namespace {

// The character's byte in Windows-1252 by the system's own table, 0 when it has none.
unsigned char SystemWindows1252Byte(unsigned codePoint) {
    const wchar_t unit = static_cast<wchar_t>(codePoint);
    char byte = 0;
    BOOL usedDefault = FALSE;
    // Without WC_NO_BEST_FIT_CHARS the system could answer with a merely similar character. A
    // character that has no byte still converts to the default character and returns 1, so
    // usedDefault must be checked as well.
    if (::WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, &unit, 1, &byte, 1, nullptr, &usedDefault) != 1 ||
        usedDefault) {
        return 0;
    }
    return static_cast<unsigned char>(byte);
}

}  // namespace

TEST(EntityTables, TheEntitiesOfHtml401) {
    const HTML_EncodedChar* rows = HtmlEntities();
    EXPECT_STREQ(rows[0].name, "lt");
    EXPECT_STREQ(rows[1].name, "gt");
    EXPECT_STREQ(rows[2].name, "amp");
    EXPECT_STREQ(rows[3].name, "quot");

    int latin1 = 0;
    int withByte = 0;
    for (int i = 0; i < kHtmlEntityCount; ++i) {
        const HTML_EncodedChar& e = rows[i];
        SCOPED_TRACE(e.name);
        // The system gives fnof the byte 0x83, but its row holds 0, so the expectation is forced
        // to 0 for this one name.
        const unsigned char expected = std::strcmp(e.name, "fnof") == 0 ? 0 : SystemWindows1252Byte(e.codePoint);
        EXPECT_EQ(e.windows1252, expected);
        if (e.codePoint >= 160 && e.codePoint <= 255) ++latin1;
        if (e.windows1252) ++withByte;
        const HTML_EncodedChar* const* byName = HtmlEntitiesByName().Lookup(String(e.name));
        // The map stores pointers to rows, so this compares addresses: an equal copy of the row
        // would fail.
        EXPECT_EQ(byName ? *byName : nullptr, &e);
        EXPECT_EQ(*HtmlEntitiesByCodePoint().Lookup(static_cast<int>(e.codePoint)), &e);
    }
    EXPECT_EQ(latin1, 96) << "every Latin-1 character from 160 up";
    EXPECT_EQ(SystemWindows1252Byte(0x192), 0x83) << "fnof has a byte, but is listed without one";

    EXPECT_EQ(HtmlEntitiesByName().Count(), 252) << "names are distinct";
    EXPECT_EQ(HtmlEntitiesByCodePoint().Count(), 252) << "code points are distinct";
    EXPECT_EQ(HtmlEntitiesByWindows1252().Count(), withByte);
    // 96 Latin-1 characters, the 4 ASCII ones (lt, gt, amp, quot) and 24 in the range 0x80 to
    // 0x9F, such as euro, make 124.
    EXPECT_EQ(withByte, 124);
    EXPECT_EQ(HtmlEntitiesByName().BucketCount(), 317);  // capacity for 253 entries
    EXPECT_EQ(HtmlEntitiesByWindows1252().BucketCount(), 317);
    EXPECT_EQ(HtmlEntitiesByCodePoint().BucketCount(), 317);

    struct Spot {
        const char* name;
        unsigned codePoint;
        int byte;
    } spots[] = {
        {"nbsp", 160, 0xA0}, {"yuml", 255, 0xFF}, {"euro", 8364, 0x80}, {"trade", 8482, 0x99},
        {"OElig", 338, 0x8C}, {"Yuml", 376, 0x9F}, {"thetasym", 977, 0}, {"zwj", 8205, 0},
        {"hearts", 9829, 0}, {"diams", 9830, 0}, {"sigmaf", 962, 0}, {"fnof", 402, 0},
    };
    for (const Spot& spot : spots) {
        SCOPED_TRACE(spot.name);
        const HTML_EncodedChar* const* found = HtmlEntitiesByName().Lookup(String(spot.name));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ((*found)->codePoint, spot.codePoint);
        EXPECT_EQ((*found)->windows1252, spot.byte);
        // A byte of 0 means that the character has none, and such rows are left out of the map by
        // byte, so there is nothing to look up.
        if (spot.byte) {
            EXPECT_EQ(*HtmlEntitiesByWindows1252().Lookup(spot.byte), *found);
        }
    }
    EXPECT_EQ(HtmlEntitiesByName().Lookup(String("apos")), nullptr) << "not an HTML 4.01 entity";
}

TEST(EntityTables, LookAlikeCharacters) {
    const HashMap<unsigned char, unsigned>& map = LookAlikeAscii();
    EXPECT_EQ(map.Count(), kLookAlikeCount);
    EXPECT_EQ(map.Count(), 116);
    EXPECT_EQ(map.BucketCount(), 151);
    // Walks the entries from oldest to newest through their links, so the range checks reach each
    // entry and not just the samples below.
    for (const auto* e = map.Oldest(); e; e = e->newer) {
        SCOPED_TRACE(e->key);
        EXPECT_GE(e->key, 0x80u) << "keys are no ASCII characters";
        EXPECT_GE(e->value, 32);
        EXPECT_LE(e->value, 126);
    }
    struct Spot {
        unsigned codePoint;
        char ascii;
    } spots[] = {
        {0x200B, ' '}, {0xFEFF, ' '}, {0x201C, '"'}, {0x2019, '\''}, {0x2212, '-'}, {0x2215, '/'},
        {0x2260, '='}, {0x0130, 'I'}, {0x2124, 'Z'}, {0x2216, '\\'}, {0x01B6, 'z'}, {0xFF5E, '~'},
    };
    for (const Spot& spot : spots) {
        SCOPED_TRACE(spot.codePoint);
        const unsigned char* found = map.Lookup(spot.codePoint);
        // Stops the test here, because the next line dereferences the result.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, static_cast<unsigned char>(spot.ascii));
    }
    EXPECT_EQ(map.Lookup(0x2014u), nullptr) << "the em dash has no entry";
}
