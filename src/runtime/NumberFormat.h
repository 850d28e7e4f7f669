// Number-to-text helpers of the controller: money with thousands
// commas, padded decimal and hexadecimal, masked passwords, fixed byte
// fields. MainCanvas inherits them, so they are reached as
// MainCanvas::LongToFundString and so on.
//
// The `out` convention: every helper with an `out` parameter REPLACES the
// text of out with its result (it does not append) and returns out, so it can
// be used in an expression. Texts are cp932 (J_String); fill characters are
// single bytes.
//
// Byte arrays ("a") are fixed fields that end at their first 0 byte or at
// their end; each helper has a (pointer, size) form and a std::vector form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/J_String.h"

struct NumberFormat {
    // Decimal digits of |n|: 1 below 10, 2 below 100, ..., 11 below 10^11,
    // and 12 for every larger value, which layouts rely on.
    static int32_t getKeta(int64_t n);
    static int32_t getKeta(int32_t n) { return getKeta(static_cast<int64_t>(n)); }
    // Hexadecimal digits of n taken as an unsigned 32-bit value (1..8).
    static int32_t getKetaHex(int32_t n);

    // Decimal text of n left-padded with c to a width of p characters (the
    // minus sign counts and comes after the fill: -7, 3, '0' gives "0-7").
    // A wider number is not cut.
    static J_String& IntToString(J_String& out, int64_t n, int32_t p, char c);
    static J_String& IntToString(J_String& out, int32_t n, int32_t p, char c) {
        return IntToString(out, static_cast<int64_t>(n), p, c);
    }
    // Upper-case hexadecimal digits of n (a negative n is shown as its
    // unsigned 32-bit value), left-padded with c to width p.
    static J_String& IntToHex(J_String& out, int32_t n, int32_t p, char c);

    // Money: blanks, an optional "-", the digits of |n| with "," between
    // groups of three. The blanks fill to p characters, counting the number as
    // d + (d - 1) / 3 (+1 for the sign) with d = getKeta(n); p = 0 gives none.
    static J_String& LongToFundString(J_String& out, int64_t n, int32_t p);

    // One "*" per byte before the first 0 of a; the second form pads with
    // blanks to len characters (masked password display).
    static J_String& toAsterString(J_String& out, const int8_t* a, size_t size);
    static J_String& toAsterString(J_String& out, const int8_t* a, size_t size, int32_t len);
    static J_String& toAsterString(J_String& out, const std::vector<int8_t>& a) {
        return toAsterString(out, a.data(), a.size());
    }
    static J_String& toAsterString(J_String& out, const std::vector<int8_t>& a, int32_t len) {
        return toAsterString(out, a.data(), a.size(), len);
    }

    // The text of a zero-terminated field (at most its size).
    static J_String toString(const int8_t* a, size_t size);
    static J_String toString(const std::vector<int8_t>& a) { return toString(a.data(), a.size()); }

    // Index of the first 0 byte in a, or its size.
    static int32_t m_strlen(const int8_t* a, size_t size);
    static int32_t m_strlen(const std::vector<int8_t>& a) { return m_strlen(a.data(), a.size()); }

    // Copies the text of s into a, cut to a's size at the last whole
    // character (a dangling lead byte is never stored), and
    // fills the rest of a with 0. A text that fills a exactly leaves no 0.
    static void setSByteA(int8_t* a, size_t size, const J_String& s);
    static void setSByteA(std::vector<int8_t>& a, const J_String& s) { setSByteA(a.data(), a.size(), s); }
    template <size_t N> static void setSByteA(int8_t (&a)[N], const J_String& s) { setSByteA(a, N, s); }
};
