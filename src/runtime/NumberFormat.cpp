/*
 * Turns numbers and byte fields into J_String text and copies text back into such fields. The
 * number helpers build a std::string first and assign the output object only at the end. The field
 * helpers that read text find its length with one scan that stops at the first 0 or at the field's
 * size, so a field without a terminator is not overrun.
 */
#include "runtime/NumberFormat.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

uint64_t magnitude(int64_t n) {
    // |INT64_MIN| does not fit an int64.
    return n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
}

J_String bytesOf(const std::string& s) {
    const int8_t* b = reinterpret_cast<const int8_t*>(s.data());
    return J_String(J_String::Bytes(b, b + s.size()));
}

} // namespace

int32_t NumberFormat::getKeta(int64_t n) {
    uint64_t m = magnitude(n);
    uint64_t limit = 10;
    // limit is 10 to the power d, so 99 fails against 10, passes against 100 and gives 2.
    for (int32_t d = 1; d <= 11; ++d, limit *= 10)
        if (m < limit) return d;
    return 12;
}

int32_t NumberFormat::getKetaHex(int32_t n) {
    // Unsigned, so that the shift brings in zeros and the loop ends; a negative n gives 8.
    uint32_t u = static_cast<uint32_t>(n);
    int32_t d = 1;
    while (u >= 16) {
        u >>= 4;
        ++d;
    }
    return d;
}

J_String& NumberFormat::IntToString(J_String& out, int64_t n, int32_t p, char c) {
    std::string digits = std::to_string(n);
    std::string s;
    if (p > static_cast<int32_t>(digits.size())) s.assign(static_cast<size_t>(p) - digits.size(), c);
    s += digits;
    return out = bytesOf(s);
}

J_String& NumberFormat::IntToHex(J_String& out, int32_t n, int32_t p, char c) {
    char buf[16];
    int k = std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(static_cast<uint32_t>(n)));
    std::string s;
    if (p > k) s.assign(static_cast<size_t>(p - k), c);
    s.append(buf, static_cast<size_t>(k));
    return out = bytesOf(s);
}

J_String& NumberFormat::LongToFundString(J_String& out, int64_t n, int32_t p) {
    std::string digits = std::to_string(magnitude(n));
    std::string grouped;
    size_t len = digits.size();
    for (size_t i = 0; i < len; ++i) {
        // A comma goes in wherever a multiple of three digits is left: 1234567 gets one before the
        // 2 (6 left) and one before the 5 (3 left).
        if (i > 0 && (len - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    int32_t d = getKeta(n);
    // For -1234567 this is 7 + 2 + 1 = 10, so p = 12 gives two blanks. As getKeta stops at 12,
    // width never exceeds 16, however long the number is.
    int32_t width = d + (d - 1) / 3 + (n < 0 ? 1 : 0);
    std::string s;
    if (p > width) s.assign(static_cast<size_t>(p - width), ' ');
    if (n < 0) s += '-';
    s += grouped;
    return out = bytesOf(s);
}

int32_t NumberFormat::m_strlen(const int8_t* a, size_t size) {
    if (!a || size == 0) return 0;
    const void* z = std::memchr(a, 0, size);
    return static_cast<int32_t>(z ? static_cast<const int8_t*>(z) - a : static_cast<ptrdiff_t>(size));
}

J_String& NumberFormat::toAsterString(J_String& out, const int8_t* a, size_t size) {
    return out = bytesOf(std::string(static_cast<size_t>(m_strlen(a, size)), '*'));
}

J_String& NumberFormat::toAsterString(J_String& out, const int8_t* a, size_t size, int32_t len) {
    std::string s(static_cast<size_t>(m_strlen(a, size)), '*');
    if (len > static_cast<int32_t>(s.size())) s.append(static_cast<size_t>(len) - s.size(), ' ');
    return out = bytesOf(s);
}

J_String NumberFormat::toString(const int8_t* a, size_t size) {
    int32_t n = m_strlen(a, size);
    // Also covers a null a, for which m_strlen returns 0.
    if (n == 0) return J_String(J_String::Bytes());
    return J_String(J_String::Bytes(a, a + n));
}

void NumberFormat::setSByteA(int8_t* a, size_t size, const J_String& s) {
    if (!a || size == 0) return;
    const auto& b = s.getBytes();
    // n must not exceed size, or size - n below would wrap.
    size_t n = J_String::wholeCharBytes(b.data(), b.size(), size);
    if (n) std::memcpy(a, b.data(), n);
    std::memset(a + n, 0, size - n);
}
