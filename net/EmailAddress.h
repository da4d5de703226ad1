// Free-form e-mail address texts: a bare address, a display name with the address in angle
// brackets, "mailto:" links with parameters, comments in parentheses, titles and suffixes
// around a name, and "Last, First" names.
#pragma once
#include "core/HashMap.h"
#include "core/String.h"

class EmailAddress {
public:
    // True when an address was found, the rest of the text agreed with it, and the address
    // splits into a valid local part and domain.
    bool Parse(String text);
    void Clear();
    // Reads "name=value" pairs separated by '&' or '?' from start on, up to the first zero
    // byte, '>' or white space; answers the position where they end.
    int ParseParameters(const String& text, int start);

    String displayName;
    String firstName;
    String lastName;
    String address;
    String localPart;
    String domain;
    String comment;
    HashMap<String, String> parameters;  // lower-cased name -> decoded value
};

bool SplitEmailAddress(String address, String* localPart, String* domain);
bool IsValidLocalPart(const char* text);
bool IsLocalPartChar(int c);
// The whole text is one valid address.
bool IsValidEmailAddress(const char* text);
