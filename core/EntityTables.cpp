/*
 * Holds the HTML named entities and a list of Unicode characters that look like ASCII ones, and
 * builds hash maps over both during static initialisation. One constant object fills three maps
 * over the same entity rows, keyed by name, Windows-1252 byte and code point, and a fourth from
 * look-alike to ASCII. The entity maps keep pointers into the static row array, so a pointer found
 * there stays valid while the program runs. The accessors hand out constant references to these
 * maps. C++ leaves the order of initialisation between source files open, so global constructors
 * elsewhere cannot count on them being filled.
 */
#include "core/EntityTables.h"

namespace {

// "fnof" (U+0192) has the byte 0x83 in Windows-1252 but is listed without it.
const HTML_EncodedChar kEntities[kHtmlEntityCount] = {
    {"lt", 0x3C, 60}, {"gt", 0x3E, 62}, {"amp", 0x26, 38}, {"quot", 0x22, 34}, {"nbsp", 0xA0, 160},
    {"iexcl", 0xA1, 161}, {"cent", 0xA2, 162}, {"pound", 0xA3, 163}, {"curren", 0xA4, 164},
    {"yen", 0xA5, 165}, {"brvbar", 0xA6, 166}, {"sect", 0xA7, 167}, {"uml", 0xA8, 168},
    {"copy", 0xA9, 169}, {"ordf", 0xAA, 170}, {"laquo", 0xAB, 171}, {"not", 0xAC, 172},
    {"shy", 0xAD, 173}, {"reg", 0xAE, 174}, {"macr", 0xAF, 175}, {"deg", 0xB0, 176},
    {"plusmn", 0xB1, 177}, {"sup2", 0xB2, 178}, {"sup3", 0xB3, 179}, {"acute", 0xB4, 180},
    {"micro", 0xB5, 181}, {"para", 0xB6, 182}, {"middot", 0xB7, 183}, {"cedil", 0xB8, 184},
    {"sup1", 0xB9, 185}, {"ordm", 0xBA, 186}, {"raquo", 0xBB, 187}, {"frac14", 0xBC, 188},
    {"frac12", 0xBD, 189}, {"frac34", 0xBE, 190}, {"iquest", 0xBF, 191}, {"Agrave", 0xC0, 192},
    {"Aacute", 0xC1, 193}, {"Acirc", 0xC2, 194}, {"Atilde", 0xC3, 195}, {"Auml", 0xC4, 196},
    {"Aring", 0xC5, 197}, {"AElig", 0xC6, 198}, {"Ccedil", 0xC7, 199}, {"Egrave", 0xC8, 200},
    {"Eacute", 0xC9, 201}, {"Ecirc", 0xCA, 202}, {"Euml", 0xCB, 203}, {"Igrave", 0xCC, 204},
    {"Iacute", 0xCD, 205}, {"Icirc", 0xCE, 206}, {"Iuml", 0xCF, 207}, {"ETH", 0xD0, 208},
    {"Ntilde", 0xD1, 209}, {"Ograve", 0xD2, 210}, {"Oacute", 0xD3, 211}, {"Ocirc", 0xD4, 212},
    {"Otilde", 0xD5, 213}, {"Ouml", 0xD6, 214}, {"times", 0xD7, 215}, {"Oslash", 0xD8, 216},
    {"Ugrave", 0xD9, 217}, {"Uacute", 0xDA, 218}, {"Ucirc", 0xDB, 219}, {"Uuml", 0xDC, 220},
    {"Yacute", 0xDD, 221}, {"THORN", 0xDE, 222}, {"szlig", 0xDF, 223}, {"agrave", 0xE0, 224},
    {"aacute", 0xE1, 225}, {"acirc", 0xE2, 226}, {"atilde", 0xE3, 227}, {"auml", 0xE4, 228},
    {"aring", 0xE5, 229}, {"aelig", 0xE6, 230}, {"ccedil", 0xE7, 231}, {"egrave", 0xE8, 232},
    {"eacute", 0xE9, 233}, {"ecirc", 0xEA, 234}, {"euml", 0xEB, 235}, {"igrave", 0xEC, 236},
    {"iacute", 0xED, 237}, {"icirc", 0xEE, 238}, {"iuml", 0xEF, 239}, {"eth", 0xF0, 240},
    {"ntilde", 0xF1, 241}, {"ograve", 0xF2, 242}, {"oacute", 0xF3, 243}, {"ocirc", 0xF4, 244},
    {"otilde", 0xF5, 245}, {"ouml", 0xF6, 246}, {"divide", 0xF7, 247}, {"oslash", 0xF8, 248},
    {"ugrave", 0xF9, 249}, {"uacute", 0xFA, 250}, {"ucirc", 0xFB, 251}, {"uuml", 0xFC, 252},
    {"yacute", 0xFD, 253}, {"thorn", 0xFE, 254}, {"yuml", 0xFF, 255}, {"fnof", 0x00, 402},
    {"Alpha", 0x00, 913}, {"Beta", 0x00, 914}, {"Gamma", 0x00, 915}, {"Delta", 0x00, 916},
    {"Epsilon", 0x00, 917}, {"Zeta", 0x00, 918}, {"Eta", 0x00, 919}, {"Theta", 0x00, 920},
    {"Iota", 0x00, 921}, {"Kappa", 0x00, 922}, {"Lambda", 0x00, 923}, {"Mu", 0x00, 924},
    {"Nu", 0x00, 925}, {"Xi", 0x00, 926}, {"Omicron", 0x00, 927}, {"Pi", 0x00, 928},
    {"Rho", 0x00, 929}, {"Sigma", 0x00, 931}, {"Tau", 0x00, 932}, {"Upsilon", 0x00, 933},
    {"Phi", 0x00, 934}, {"Chi", 0x00, 935}, {"Psi", 0x00, 936}, {"Omega", 0x00, 937},
    {"alpha", 0x00, 945}, {"beta", 0x00, 946}, {"gamma", 0x00, 947}, {"delta", 0x00, 948},
    {"epsilon", 0x00, 949}, {"zeta", 0x00, 950}, {"eta", 0x00, 951}, {"theta", 0x00, 952},
    {"iota", 0x00, 953}, {"kappa", 0x00, 954}, {"lambda", 0x00, 955}, {"mu", 0x00, 956},
    {"nu", 0x00, 957}, {"xi", 0x00, 958}, {"omicron", 0x00, 959}, {"pi", 0x00, 960},
    {"rho", 0x00, 961}, {"sigmaf", 0x00, 962}, {"sigma", 0x00, 963}, {"tau", 0x00, 964},
    {"upsilon", 0x00, 965}, {"phi", 0x00, 966}, {"chi", 0x00, 967}, {"psi", 0x00, 968},
    {"omega", 0x00, 969}, {"thetasym", 0x00, 977}, {"upsih", 0x00, 978}, {"piv", 0x00, 982},
    {"bull", 0x95, 8226}, {"hellip", 0x85, 8230}, {"prime", 0x00, 8242}, {"Prime", 0x00, 8243},
    {"oline", 0x00, 8254}, {"frasl", 0x00, 8260}, {"weierp", 0x00, 8472}, {"image", 0x00, 8465},
    {"real", 0x00, 8476}, {"trade", 0x99, 8482}, {"alefsym", 0x00, 8501}, {"larr", 0x00, 8592},
    {"uarr", 0x00, 8593}, {"rarr", 0x00, 8594}, {"darr", 0x00, 8595}, {"harr", 0x00, 8596},
    {"crarr", 0x00, 8629}, {"lArr", 0x00, 8656}, {"uArr", 0x00, 8657}, {"rArr", 0x00, 8658},
    {"dArr", 0x00, 8659}, {"hArr", 0x00, 8660}, {"forall", 0x00, 8704}, {"part", 0x00, 8706},
    {"exist", 0x00, 8707}, {"empty", 0x00, 8709}, {"nabla", 0x00, 8711}, {"isin", 0x00, 8712},
    {"notin", 0x00, 8713}, {"ni", 0x00, 8715}, {"prod", 0x00, 8719}, {"sum", 0x00, 8721},
    {"minus", 0x00, 8722}, {"lowast", 0x00, 8727}, {"radic", 0x00, 8730}, {"prop", 0x00, 8733},
    {"infin", 0x00, 8734}, {"ang", 0x00, 8736}, {"and", 0x00, 8743}, {"or", 0x00, 8744},
    {"cap", 0x00, 8745}, {"cup", 0x00, 8746}, {"int", 0x00, 8747}, {"there4", 0x00, 8756},
    {"sim", 0x00, 8764}, {"cong", 0x00, 8773}, {"asymp", 0x00, 8776}, {"ne", 0x00, 8800},
    {"equiv", 0x00, 8801}, {"le", 0x00, 8804}, {"ge", 0x00, 8805}, {"sub", 0x00, 8834},
    {"sup", 0x00, 8835}, {"nsub", 0x00, 8836}, {"sube", 0x00, 8838}, {"supe", 0x00, 8839},
    {"oplus", 0x00, 8853}, {"otimes", 0x00, 8855}, {"perp", 0x00, 8869}, {"sdot", 0x00, 8901},
    {"lceil", 0x00, 8968}, {"rceil", 0x00, 8969}, {"lfloor", 0x00, 8970}, {"rfloor", 0x00, 8971},
    {"lang", 0x00, 9001}, {"rang", 0x00, 9002}, {"loz", 0x00, 9674}, {"spades", 0x00, 9824},
    {"clubs", 0x00, 9827}, {"hearts", 0x00, 9829}, {"diams", 0x00, 9830}, {"OElig", 0x8C, 338},
    {"oelig", 0x9C, 339}, {"Scaron", 0x8A, 352}, {"scaron", 0x9A, 353}, {"Yuml", 0x9F, 376},
    {"circ", 0x88, 710}, {"tilde", 0x98, 732}, {"ensp", 0x00, 8194}, {"emsp", 0x00, 8195},
    {"thinsp", 0x00, 8201}, {"zwnj", 0x00, 8204}, {"zwj", 0x00, 8205}, {"lrm", 0x00, 8206},
    {"rlm", 0x00, 8207}, {"ndash", 0x96, 8211}, {"mdash", 0x97, 8212}, {"lsquo", 0x91, 8216},
    {"rsquo", 0x92, 8217}, {"sbquo", 0x82, 8218}, {"ldquo", 0x93, 8220}, {"rdquo", 0x94, 8221},
    {"bdquo", 0x84, 8222}, {"dagger", 0x86, 8224}, {"Dagger", 0x87, 8225}, {"permil", 0x89, 8240},
    {"lsaquo", 0x8B, 8249}, {"rsaquo", 0x9B, 8250}, {"euro", 0x80, 8364},
};

// One pair of the look-alike list. The mapping runs one way, since several code points share an
// ASCII character: 0x2018 and 0x2019 both map to the apostrophe.
struct LookAlike {
    unsigned codePoint;
    char ascii;
};

// The code points lie above 0xFF, so looking up plain ASCII or Latin-1 finds nothing. The array
// size is fixed by kLookAlikeCount: with more pairs than that it does not compile, and with fewer
// the rest would be {0, 0} pairs, which the constructor would store under code point 0. Change the
// count together with the list.
const LookAlike kLookAlikes[kLookAlikeCount] = {
    {0x200B, ' '}, {0x3000, ' '}, {0xFEFF, ' '},
    {0x01C3, '!'}, {0x203C, '!'}, {0x2762, '!'},
    {0x201C, '"'}, {0x201D, '"'}, {0x02BA, '"'}, {0x030B, '"'}, {0x030E, '"'}, {0x2033, '"'}, {0x3003, '"'},
    {0x20A0, '$'},
    {0x066A, '%'}, {0x2030, '%'}, {0x2031, '%'},
    {0x2018, '\''}, {0x2019, '\''}, {0x02B9, '\''}, {0x02BC, '\''}, {0x02C8, '\''}, {0x0301, '\''}, {0x2032, '\''},
    {0x066D, '*'}, {0x2217, '*'}, {0x2731, '*'},
    {0x060C, ','}, {0x201A, ','}, {0x3001, ','},
    {0x2010, '-'}, {0x2011, '-'}, {0x2012, '-'}, {0x2013, '-'}, {0x2212, '-'},
    {0x06D4, '.'}, {0x3002, '.'},
    {0x0338, '/'}, {0x2044, '/'}, {0x2215, '/'},
    {0x0589, ':'}, {0x2236, ':'},
    {0x037E, ';'}, {0x061B, ';'},
    {0x2039, '<'}, {0x2329, '<'}, {0x3008, '<'},
    {0x2241, '='}, {0x2263, '='}, {0x2260, '='}, {0x2261, '='},
    {0x203A, '>'}, {0x232A, '>'}, {0x3009, '>'},
    {0x061F, '?'}, {0x203D, '?'}, {0x2048, '?'}, {0x2049, '?'},
    {0x212C, 'B'},
    {0x2102, 'C'}, {0x212D, 'C'},
    {0x2107, 'E'}, {0x2130, 'E'},
    {0x2131, 'F'}, {0x2132, 'F'},
    {0x210B, 'H'}, {0x210C, 'H'}, {0x210D, 'H'},
    {0x0130, 'I'}, {0x0406, 'I'}, {0x04C0, 'I'}, {0x2110, 'I'}, {0x2111, 'I'}, {0x2160, 'I'},
    {0x212A, 'K'},
    {0x2112, 'L'},
    {0x2133, 'M'},
    {0x2115, 'N'},
    {0x2119, 'P'},
    {0x211A, 'Q'},
    {0x211B, 'R'}, {0x211C, 'R'}, {0x211D, 'R'},
    {0x2124, 'Z'}, {0x2128, 'Z'},
    {0x301B, '['},
    {0x2216, '\\'},
    {0x02C4, '^'}, {0x02C6, '^'}, {0x0302, '^'}, {0x2303, '^'},
    {0x02CD, '_'}, {0x0331, '_'}, {0x0332, '_'}, {0x2017, '_'},
    {0x02CB, '`'}, {0x0300, '`'}, {0x2035, '`'},
    {0x212E, 'e'}, {0x212F, 'e'},
    {0x0261, 'g'}, {0x210A, 'g'},
    {0x04BB, 'h'}, {0x210E, 'h'},
    {0x0131, 'i'},
    {0x2113, 'l'},
    {0x207F, 'n'},
    {0x2134, 'o'},
    {0x01B6, 'z'},
    {0x01C0, '|'}, {0x2223, '|'}, {0x2758, '|'},
    {0x02DC, '~'}, {0x0303, '~'}, {0x223C, '~'}, {0xFF5E, '~'},
};

struct Tables {
    // Reads kEntities and kLookAlikes, which must stay defined above g_tables: within one source
    // file globals are initialised from top to bottom.
    Tables() {
        byName.SetCapacity(kHtmlEntityCount + 1);
        byWindows1252.SetBucketCount(317);
        byCodePoint.SetBucketCount(317);
        // The loop variable must be a reference: the maps keep &entity, which has to be the
        // address of the row in kEntities. With a copy, the pointers would name a local that is
        // gone after the loop.
        for (const HTML_EncodedChar& entity : kEntities) {
            // Case is part of the name: Agrave is 192 and agrave 224, dagger 8224 and Dagger 8225,
            // so a key must not be folded to one case.
            byName.Set(String(entity.name), &entity);
            // A byte of 0 marks a row listed without one, such as Alpha. Without this test those
            // rows would share the key 0.
            if (entity.windows1252) byWindows1252.Set(entity.windows1252, &entity);
            // Rows without a byte are stored here too: fnof is missing under 0x83 but is found
            // under 402.
            byCodePoint.Set(static_cast<int>(entity.codePoint), &entity);
        }
        lookAlikes.SetBucketCount(151);
        for (const LookAlike& pair : kLookAlikes) {
            lookAlikes.Set(pair.codePoint, static_cast<unsigned char>(pair.ascii));
        }
    }
    // HashMap takes the value type first and the key type second. The three entity maps share
    // their rows: the name euro, the byte 0x80 and the code point 8364 lead to the same pointer.
    HashMap<const HTML_EncodedChar*, String> byName;
    // For 0x80..0x9F this key differs from the code point: 0x95 finds bull, while code point 149
    // has no row. From 0xA0 to 0xFF both keys are equal.
    HashMap<const HTML_EncodedChar*, int> byWindows1252;
    HashMap<const HTML_EncodedChar*, int> byCodePoint;
    HashMap<unsigned char, unsigned> lookAlikes;
};

// Being const, it is written by its constructor and not changed afterwards.
const Tables g_tables;

}  // namespace

// The rows come in table order, sorted neither by name nor by code point (lt 60, gt 62, amp 38).
// Nothing marks the end, so a caller must stop at kHtmlEntityCount.
const HTML_EncodedChar* HtmlEntities() { return kEntities; }
// The key is the bare name, without ampersand or semicolon. apos has no row, so neither this map
// nor the one by code point (39) finds it.
const HashMap<const HTML_EncodedChar*, String>& HtmlEntitiesByName() { return g_tables.byName; }
const HashMap<const HTML_EncodedChar*, int>& HtmlEntitiesByWindows1252() { return g_tables.byWindows1252; }
const HashMap<const HTML_EncodedChar*, int>& HtmlEntitiesByCodePoint() { return g_tables.byCodePoint; }
// The value is the ASCII byte itself, not a pointer. 0xFF5E gives the tilde, but other full-width
// forms such as 0xFF01 are not in the list and are not found.
const HashMap<unsigned char, unsigned>& LookAlikeAscii() { return g_tables.lookAlikes; }
