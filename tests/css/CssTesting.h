// Helpers of the style-sheet validator tests: a value as a stream, a piece's answer with the
// position it left, and a property's verdict through its table row.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/Streng.h"
#include "css/CssPropertyTable.h"

inline Streng ValueStream(const std::string& text) {
    Streng s;
    String data(text.data(), static_cast<int>(text.size()));
    s.SetData(data);
    return s;
}

using PieceCall = std::function<bool(Streng&)>;

// One piece on one text: the answer, and where the position stands afterwards (-1: not
// checked). A piece that fails must leave the position at the start.
struct PieceRow {
    const char* text;
    bool ok;
    int stop;
};

inline void RunPieceRows(const char* name, const PieceCall& piece, const PieceRow* rows, int n) {
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(std::string(name) + " on '" + rows[i].text + "'");
        Streng s = ValueStream(rows[i].text);
        EXPECT_EQ(piece(s), rows[i].ok);
        if (!rows[i].ok) {
            EXPECT_EQ(s.Tell(), 0) << "a failing piece moved the position";
        } else if (rows[i].stop >= 0) {
            EXPECT_EQ(s.Tell(), rows[i].stop);
        }
    }
}

#define RUN_PIECE_ROWS(piece, rows) \
    RunPieceRows(#piece, piece, rows, static_cast<int>(sizeof(rows) / sizeof(rows[0])))

// The verdict of a property's validator on a value (false for an unknown property or one
// without a validator, which the test reports).
inline bool Declaration(const char* property, const std::string& value) {
    const CssPropertyRow* row = CssFindProperty(property);
    EXPECT_NE(row, nullptr) << property;
    if (!row) return false;
    EXPECT_NE(row->validator, nullptr) << property;
    if (!row->validator) return false;
    Streng s = ValueStream(value);
    return row->validator(s);
}

struct DeclarationRow {
    const char* property;
    const char* value;
    bool valid;
    const char* why;  // the rule the row pins
};

inline void RunDeclarationRows(const DeclarationRow* rows, int n) {
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(std::string(rows[i].property) + ": '" + rows[i].value + "' (" + rows[i].why +
                     ")");
        EXPECT_EQ(Declaration(rows[i].property, rows[i].value), rows[i].valid);
    }
}

#define RUN_DECLARATIONS(rows) \
    RunDeclarationRows(rows, static_cast<int>(sizeof(rows) / sizeof(rows[0])))
