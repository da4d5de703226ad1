// The comma-separated-values dialect of the uninstall record and the registry entry lines:
// records read from streams, split into fields, and written back.
//
// Encodings: 0 8-bit text, 1 UTF-8 (split fields come back as UTF-16), 2 UTF-16 little-endian,
// 3 UTF-16 big-endian. Records and fields of the UTF-16 encodings are UTF-16 Strings in the
// machine's order; only the stream holds big-endian units.
#pragma once
#include "core/Collection.h"
#include "core/Stream.h"
#include "core/String.h"

enum : int {
    kCsvAnsi = 0,
    kCsvUtf8 = 1,
    kCsvUtf16LE = 2,
    kCsvUtf16BE = 3,
};

enum : int {
    kCsvComments = 0x1,      // reading: a record that begins with '#' is a comment line
    kCsvBackslash = 0x8,     // a backslash escapes the next character ("\n" and "\r" unquote to LF, CR)
    kCsvAlwaysQuote = 0x20,  // writing: every field in double quotes
    kCsvKeepBlanks = 0x40,   // splitting: no blanks skipped before fields, no trimming
};

bool IsUtf16Encoding(int encoding);

// Appends the fields of a line to the list, each unquoted with the same flags. Separators:
// any character of the set (null or empty: ","). A line that ends with a separator has an
// empty last field; an empty line has none.
void SplitFields(const String& line, Collection<String>& fields, const char* separators,
                 int encoding, int flags);

// One record into the target, unchanged (quotes and separators kept): line breaks before it are
// passed over, and quoted text may span lines. Without a separator set the record ends at the
// first line break outside double quotes; with one, quotes count only at the start of a field.
// With kCsvComments, comment lines before the record go to the collector (when given), one per
// line. False at the end of the stream.
bool ReadRecord(Stream& stream, String& target, int encoding, int flags, const char* separators,
                String* comments);

// In place: trims space, CR, LF and tab (unless kCsvKeepBlanks), drops one pair of enclosing
// double quotes, turns "" into ", and with kCsvBackslash removes escaping backslashes.
void UnquoteField(String& field, int flags);
void UnquoteFieldW(String& field, int flags);

// One field, in double quotes when kCsvAlwaysQuote is set, when it holds one of , " tab CR LF ;
// or |, or begins with a space, an apostrophe or '#', or ends with a space. Inner quotes are
// doubled (and backslashes with kCsvBackslash). lineBreak, when given, replaces every line break
// (CR LF and LF CR count as one). False when the stream refuses the write.
bool WriteField(OutputStream& stream, const String& field, int encoding, int flags,
                const wchar_t* lineBreak);

// Zero-terminated texts (const char*, or const wchar_t* for the UTF-16 encodings) ended by a
// null pointer, written as fields with flags 0, separated by ',' and followed by "\r\n".
bool WriteRecord(OutputStream& stream, int encoding, ...);

// The fields separated by the separator and followed by the line end, written in one call; line
// breaks inside fields are written as the line end. An empty list writes nothing; a list of one
// empty field writes "" so that the record is not read as a blank line.
bool WriteRecordList(OutputStream& stream, int encoding, int flags, const Collection<String>& fields,
                     char separator, const wchar_t* lineEnd);
