// An IPv4 address held as its four bytes in text order (a.b.c.d); all zero means "no address".
#pragma once
#include <cstdint>

#include "core/String.h"

class IP_Address {
public:
    IP_Address() = default;
    IP_Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d) { Set(a, b, c, d); }

    void Set(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
    // a in the most significant byte (network order read as a number).
    void SetNetworkOrder(uint32_t value);
    uint32_t NetworkOrder() const;
    // a in the lowest byte: the in-memory form the socket interface stores.
    void SetSocketValue(uint32_t value);
    uint32_t SocketValue() const;

    // Four decimal parts 0..255 separated by '.', each beginning with a digit; with wholeText
    // nothing may follow the fourth. The address is cleared first; on failure the parts read
    // before the fault stay set.
    bool Parse(const char* text, bool wholeText);
    String ToText() const;  // "a.b.c.d"; the empty text for 0.0.0.0
    bool IsNone() const;
    void Clear() { Set(0, 0, 0, 0); }

    bool operator==(const IP_Address& other) const;
    bool operator!=(const IP_Address& other) const { return !(*this == other); }

    uint8_t bytes[4] = {0, 0, 0, 0};
};

bool IsDottedQuad(const char* text, bool wholeText);
