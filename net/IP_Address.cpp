#include "net/IP_Address.h"

void IP_Address::Set(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    bytes[0] = a;
    bytes[1] = b;
    bytes[2] = c;
    bytes[3] = d;
}

void IP_Address::SetNetworkOrder(uint32_t value) {
    Set(uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value));
}

uint32_t IP_Address::NetworkOrder() const {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

void IP_Address::SetSocketValue(uint32_t value) {
    Set(uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24));
}

uint32_t IP_Address::SocketValue() const {
    return uint32_t(bytes[3]) << 24 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[1]) << 8 | bytes[0];
}

bool IP_Address::Parse(const char* text, bool wholeText) {
    Clear();
    if (!text) return false;
    const char* p = text;
    for (int part = 0; part < 4; ++part) {
        if (*p < '0' || *p > '9') return false;
        int value = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + (*p++ - '0');
            // Checking after each digit keeps value at 2559 or less, so a long run of digits
            // cannot overflow the int.
            if (value > 255) return false;
        }
        bytes[part] = uint8_t(value);
        if (part < 3) {
            if (*p != '.') return false;
            ++p;
        }
    }
    return !wholeText || *p == 0;
}

String IP_Address::ToText() const {
    if (IsNone()) return String();
    return String::Format("%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
}

bool IP_Address::IsNone() const { return (bytes[0] | bytes[1] | bytes[2] | bytes[3]) == 0; }

bool IP_Address::operator==(const IP_Address& other) const {
    return bytes[0] == other.bytes[0] && bytes[1] == other.bytes[1] &&
           bytes[2] == other.bytes[2] && bytes[3] == other.bytes[3];
}

bool IsDottedQuad(const char* text, bool wholeText) {
    IP_Address scratch;
    return scratch.Parse(text, wholeText);
}
