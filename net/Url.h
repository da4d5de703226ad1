// URL texts: a parsed URL record, and the checks that decide whether a text is an acceptable
// link of a given kind.
#pragma once
#include "core/HashMap.h"
#include "core/String.h"

class Url {
public:
    enum : int {
        kKeepRawQuery = 0x1,  // keep the text after '?' in rawQuery
        kNoDecode = 0x2,      // user, password, host and path stay percent-encoded
        kKeepSchemeCase = 0x4,
    };

    // False only for an empty text or a port that is not a number (0..65535); the fields read
    // before a bad port stay filled.
    bool Parse(const String& text, int options);
    void Clear();
    // The path, then "?" and the raw query when there is one.
    String PathAndQuery() const;
    // The name lower-cased (ASCII); a later value of a name replaces the earlier one.
    void AddQueryParameter(const String& name, const String& value);

    String scheme;
    String user;
    String password;
    String host;
    String path;  // without the leading '/'
    String fragment;
    String rawQuery;
    int32_t port = 0;
    HashMap<String, String> query;  // lower-cased name -> decoded value
};

// IsValidUrl and UrlStartsAt flags.
enum : int {
    kUrlMailto = 0x2,         // "mailto:" links
    kUrlBareEmail = 0x4,      // a bare e-mail address
    kUrlFile = 0x8,           // "file:///" links
    kUrlNoFtp = 0x10,         // "ftp" links are refused
    kUrlWww = 0x20,           // "www." without a scheme
    kUrlAnyNoScheme = 0x80,   // any text without a scheme whose host passes
    kUrlRelative = 0x100,     // relative references
    kUrlCid = 0x200,          // "cid:" links
    kUrlAnyScheme = 0x400,    // any other scheme whose host passes
    kUrlSkipLeadingWhite = 0x800,
    kUrlDataImage = 0x1000,   // base64 "data:" images
};

bool IsValidUrl(const char* text, int flags);
bool IsValidRelativeUrl(const char* text);
bool UrlStartsAt(const String& text, int position, int flags);
