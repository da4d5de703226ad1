// English ordinals and number words.
#include <cmath>

#include "core/Number.h"

namespace {

const char* const kUnitWords[20] = {
    "Zero",    "One",     "Two",       "Three",    "Four",     "Five",    "Six",
    "Seven",   "Eight",   "Nine",      "Ten",      "Eleven",   "Twelve",  "Thirteen",
    "Fourteen", "Fifteen", "Sixteen",  "Seventeen", "Eighteen", "Nineteen"};
// Indexed by the tens digit minus 2: 20 uses entry 0 and 90 uses entry 7. Smaller numbers come
// from kUnitWords, whose index is the value itself.
const char* const kTensWords[8] = {"Twenty", "Thirty",  "Forty",  "Fifty",
                                   "Sixty",  "Seventy", "Eighty", "Ninety"};
// Entry 0 only keeps the index equal to the digit; OrdinalWords looks up digits 1 to 9 here.
const char* const kOrdinalUnitWords[10] = {"",      "First",   "Second", "Third", "Fourth",
                                           "Fifth", "Sixth",   "Seventh", "Eighth", "Ninth"};
const char* const kOrdinalTensWords[8] = {"Twentieth", "Thirtieth",  "Fortieth",  "Fiftieth",
                                          "Sixtieth",  "Seventieth", "Eightieth", "Ninetieth"};
// Entry k - 1 names k/8 in lowest terms, so 4/8 reads "One Half".
const char* const kEighthWords[7] = {"One Eighth", "One Fourth",   "Three Eighths", "One Half",
                                     "Five Eighths", "Three Fourths", "Seven Eighths"};

void Append(String& target, const char* text) { target.AppendBytes(text, INT_MAX); }

// Words of a whole number v >= 0 (finite).
void IntegerWords(String& target, double v) {
    // The count of millions is itself spelled by recursion, so there is no larger unit word:
    // 2500000 gives "Two Million Five Hundred Thousand", and 1e12 gives "One Million Million".
    if (v >= 1e6) {
        IntegerWords(target, std::floor(v / 1e6));
        Append(target, " Million");
        v = std::fmod(v, 1e6);
        // A group with nothing after it stops here, before the separating space; otherwise 2000000
        // would end in " Zero". The thousands and hundreds below return early for the same reason.
        if (v < 1) return;
        Append(target, " ");
    }
    // Less than a million is left at this point, so the value fits an int.
    int rest = static_cast<int>(v);
    if (rest >= 1000) {
        IntegerWords(target, rest / 1000);
        Append(target, " Thousand");
        rest %= 1000;
        if (rest == 0) return;
        Append(target, " ");
    }
    if (rest >= 100) {
        Append(target, kUnitWords[rest / 100]);
        Append(target, " Hundred");
        rest %= 100;
        if (rest == 0) return;
        Append(target, " ");
    }
    if (rest >= 20) {
        Append(target, kTensWords[rest / 10 - 2]);
        if (rest % 10) {
            Append(target, " ");
            Append(target, kUnitWords[rest % 10]);
        }
        return;
    }
    // Only 0 to 19 get here, and 0 only when the whole number is zero.
    Append(target, kUnitWords[rest]);
}

}  // namespace

void OrdinalSuffix(String& target, int n) {
    const int lastTwo = n % 100, last = n % 10;
    const char* suffix = "th";
    // 4 to 20 all take "th". Elsewhere the last two digits must be checked as well: 121 gets "st",
    // but 111 ends in 11 and keeps "th".
    if (n < 4 || n > 20) {
        if (last == 1 && lastTwo != 11) suffix = "st";
        else if (last == 2 && lastTwo != 12) suffix = "nd";
        else if (last == 3 && lastTwo != 13) suffix = "rd";
    }
    if (n < 0) suffix = "th";
    target.AppendFormat("%d%s", n, suffix);
}

String OrdinalSuffixString(int n) {
    String s;
    OrdinalSuffix(s, n);
    return s;
}

void OrdinalWords(String& target, int n) {
    // Widened before the sign is dropped, because the smallest int has no positive counterpart in
    // 32 bits.
    int64_t v = n;
    if (v < 0) {
        Append(target, "Negative ");
        v = -v;
    }
    const int r = static_cast<int>(v % 100);
    // These endings just add "th" to the plain words: 100 gives "One Hundredth", 113 gives "One
    // Hundred Thirteenth". 12 is irregular and has its own branch.
    if (r == 0 || (r >= 10 && r <= 19 && r != 12)) {
        IntegerWords(target, static_cast<double>(v));
        Append(target, "th");
        return;
    }
    if (r == 12) {
        if (v != 12) {
            // The part before the irregular word is spelled as a plain number: 112 is "One
            // Hundred" from 100, then "Twelfth".
            IntegerWords(target, static_cast<double>(v - 12));
            Append(target, " ");
        }
        Append(target, "Twelfth");
        return;
    }
    const int u = static_cast<int>(v % 10);
    if (u != 0) {
        if (v > 9) {
            // Only the last word becomes an ordinal: 121 is split into 120 and 1, giving "One
            // Hundred Twenty First". Below 10 there is no leading part.
            IntegerWords(target, static_cast<double>(v - u));
            Append(target, " ");
        }
        Append(target, kOrdinalUnitWords[u]);
        return;
    }
    // Only multiples of ten from 20 to 90 remain in the last two digits. 340 gives "Three Hundred"
    // and then entry 4 - 2 = 2, "Fortieth".
    const int64_t hundreds = v / 100 * 100;
    if (hundreds != 0) {
        IntegerWords(target, static_cast<double>(hundreds));
        Append(target, " ");
    }
    Append(target, kOrdinalTensWords[r / 10 - 2]);
}

String OrdinalWordsString(int n) {
    String s;
    OrdinalWords(s, n);
    return s;
}

void NumberToWords(String& target, double value, int style) {
    // Infinities and NaN append nothing.
    if (!std::isfinite(value)) return;
    if (style == kWordsYear) {
        if (value > 100 && value < 10000) {
            const int year = static_cast<int>(value);
            // Years are read in pairs of digits unless they fall in the first ten of a millennium:
            // 1905 gives "Nineteen Oh Five" and 2024 gives "Twenty Twenty Four", but 2005 falls
            // through to the plain "Two Thousand Five". The plain style drops the fraction.
            if (year % 1000 >= 10) {
                IntegerWords(target, year / 100);
                Append(target, " ");
                if (year % 100 < 10) Append(target, "Oh ");
                IntegerWords(target, year % 100);
                return;
            }
        }
        style = kWordsPlain;
    }
    if (value < 0) {
        Append(target, "Negative ");
        value = -value;
    }
    double whole = std::floor(value);
    const double fraction = value - whole;
    // The fraction is rounded to the digits shown before the whole number is written, so that
    // 1.999 reads "Two and No/100" rather than "One and 100/100".
    String tail;
    if (style == kWordsCheque) {
        double cents = std::round(fraction * 100);
        if (cents >= 100) {
            whole += 1;
            cents = 0;
        }
        if (cents == 0) Append(tail, " and No/100");
        else tail.AppendFormat(" and %d/100", static_cast<int>(cents));
    } else if (style == kWordsEighths) {
        const char* eighth = nullptr;
        // The tolerance accepts eighths that carry a small rounding error; 0.375 matches k = 3 and
        // takes entry 2.
        for (int k = 1; k <= 7 && !eighth; ++k)
            if (std::fabs(fraction - k / 8.0) <= 0.00001) eighth = kEighthWords[k - 1];
        const double thousandths = std::round(fraction * 1000);
        if (eighth) {
            Append(tail, " and ");
            Append(tail, eighth);
        } else if (thousandths >= 1000) {
            // A fraction such as 0.9996 rounds to 1000 thousandths, so it carries into the whole
            // number and leaves no tail.
            whole += 1;
        } else if (fraction > 0.00001 && thousandths > 0) {
            tail.AppendFormat(" and %d/1000", static_cast<int>(thousandths));
        }
    } else if (style == kWordsDecimal) {
        int thousandths = static_cast<int>(std::round(fraction * 1000));
        if (thousandths >= 1000) {
            whole += 1;
            thousandths = 0;
        }
        Append(tail, " Point");
        const int digits[3] = {thousandths / 100, thousandths / 10 % 10, thousandths % 10};
        // Trailing zeros are dropped, but the first digit stays: 3.05 has digits 0, 5, 0 and reads
        // "Three Point Zero Five", while 3 reads "Three Point Zero".
        int last = 2;
        while (last > 0 && digits[last] == 0) --last;
        for (int i = 0; i <= last; ++i) {
            Append(tail, " ");
            Append(tail, kUnitWords[digits[i]]);
        }
    }
    IntegerWords(target, whole);
    target.Append(tail);
}

String NumberToWordsString(double value, int style) {
    String s;
    NumberToWords(s, value, style);
    return s;
}
