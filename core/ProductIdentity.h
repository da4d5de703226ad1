// The process-wide record of the maker's and the product's names, read by the fatal boxes, the
// crash reporter and the internet client. The application points the product name at its own
// caption at start-up; the other texts are fixed here.
#pragma once
#include <cstdint>

struct ProductIdentity {
    const char* makerShortName;
    const char* editionText;
    const char* supportAddress;     // empty: the crash dialog cannot send a report
    const char* reportHeader;
    const char* reportFormAddress;  // empty: no web-form upload of crash reports
    const char* productName;
    const wchar_t* productNameW;
    const char* versionText;
    uint8_t noWindow;               // set: the library never shows a window
};

ProductIdentity& TheProductIdentity();
