/*
 * Keeps text as CP932 bytes in a shared array that is not modified once stored, and converts from
 * and to UTF-8 with iconv. Appending builds a new array and swaps the pointer, so other strings
 * sharing the old one keep their text. The text ends at the first 0 byte, even if the array goes
 * on. Characters take one or two bytes, so the queries walk from the start to turn character
 * positions into byte offsets.
 */
#include "runtime/J_String.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <mutex>
#include <unordered_map>

namespace {

// Lets getBytes() return a reference even for a string that has no array.
const J_String::Bytes& emptyBytes() {
    static const J_String::Bytes e;
    return e;
}

// One converter per direction and thread, opened on first use. The name is
// CP932, never SHIFT_JIS (glibc's SHIFT_JIS maps '\' to the yen sign and
// lacks the NEC and IBM extensions).
class Converter {
  public:
    // iconv_open reports failure as -1, not null; run() then falls back to plain ASCII.
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
    }
    // A copy would close the same descriptor twice.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts in[0..n); a sequence the converter rejects becomes '?' and
    // skip(p, left) tells how many input bytes it covers.
    template <class Skip> std::string run(const char* in, size_t n, Skip skip) {
        std::string out;
        if (m_cd == reinterpret_cast<iconv_t>(-1)) {
            // No converter: keep ASCII, mark the rest.
            for (size_t i = 0; i < n; ++i)
                out += (static_cast<unsigned char>(in[i]) < 0x80) ? in[i] : '?';
            return out;
        }
        // The converter is reused between calls, so each run first returns it to its initial
        // state.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in);
        size_t left = n;
        char buf[1024];
        while (left > 0) {
            char* dst = buf;
            size_t room = sizeof buf;
            size_t r = iconv(m_cd, &src, &left, &dst, &room);
            // Output is saved before the result is examined, because iconv may have converted good
            // bytes before it stopped at a bad one.
            out.append(buf, static_cast<size_t>(dst - buf));
            if (r != static_cast<size_t>(-1)) continue;
            // The buffer is full but src and left have already advanced, so the next round simply
            // goes on with an empty buffer.
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (incomplete at the end): one '?' for the bad
            // sequence, then go on after it.
            out += '?';
            // Skipping at least one byte guarantees that the loop ends; the upper limit keeps left
            // from wrapping below zero.
            size_t k = std::min(left, std::max<size_t>(1, skip(reinterpret_cast<unsigned char*>(src), left)));
            src += k;
            left -= k;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        // A call without input writes out whatever the converter still holds back.
        char* dst = buf;
        size_t room = sizeof buf;
        iconv(m_cd, nullptr, nullptr, &dst, &room);
        out.append(buf, static_cast<size_t>(dst - buf));
        return out;
    }

  private:
    iconv_t m_cd;
};

// How much of a rejected sequence one '?' replaces. For E3 81 41 the lead byte announces three
// bytes, but 41 cannot continue it, so the result is 2 and the 'A' survives.
size_t utf8SeqLen(const unsigned char* p, size_t left) {
    unsigned char c = p[0];
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // Stop early at a byte that cannot continue the sequence.
    size_t k = 1;
    while (k < n && k < left && (p[k] & 0xC0) == 0x80)
        ++k;
    return k;
}

// A lead byte followed by 0 counts as one byte, so that the 0 is not swallowed with it.
size_t cp932SeqLen(const unsigned char* p, size_t left) {
    return (J_String::_isZen(p[0]) && left >= 2 && p[1] != 0) ? 2 : 1;
}

std::string utf8ToCp932(const std::string& s) {
    // An iconv descriptor carries conversion state and must not be used by two threads at once,
    // hence one for each thread.
    thread_local Converter c("CP932", "UTF-8");
    return c.run(s.data(), s.size(), utf8SeqLen);
}

std::string cp932ToUtf8(const char* s, size_t n) {
    thread_local Converter c("UTF-8", "CP932");
    return c.run(s, n, cp932SeqLen);
}

} // namespace

// --- construction -----------------------------------------------------------

J_String::J_String(const char* s) {
    // A const char* is taken as raw bytes without conversion, whereas the std::string overloads
    // expect UTF-8. Null gives an empty text.
    size_t n = s ? std::strlen(s) : 0;
    const int8_t* b = reinterpret_cast<const int8_t*>(s);
    m_ca = std::make_shared<const Bytes>(b, b + n);
}

J_String::J_String(std::shared_ptr<const Bytes> a) : m_ca(std::move(a)) {}

J_String::J_String(const Bytes& a) : m_ca(std::make_shared<const Bytes>(a)) {}

J_String::J_String(Bytes&& a) : m_ca(std::make_shared<const Bytes>(std::move(a))) {}

J_String::J_String(const Bytes& a, int32_t offset, int32_t length)
    : J_String(a.data(), a.size(), offset, length) {}

J_String::J_String(const int8_t* a, size_t size, int32_t offset, int32_t length) {
    if (!a || length <= 0) return;
    // Offset and length are cut to the array: with size 5, offset 3 and length 10, two bytes are
    // copied. An offset past the end copies none.
    size_t off = offset < 0 ? 0 : std::min<size_t>(static_cast<size_t>(offset), size);
    size_t n = std::min<size_t>(static_cast<size_t>(length), size - off);
    m_ca = std::make_shared<const Bytes>(a + off, a + off + n);
}

J_String J_String::fromUtf8(const std::string& utf8) {
    std::string cp = utf8ToCp932(utf8);
    const int8_t* b = reinterpret_cast<const int8_t*>(cp.data());
    return J_String(Bytes(b, b + cp.size()));
}

const J_String& J_String::lit(const char* utf8) {
    static std::mutex m;
    static std::unordered_map<std::string, J_String> cache;
    // The lock covers lookup, conversion and insertion, so threads asking for the same new text
    // share one entry. Entries are not removed, which keeps the returned references valid but
    // makes this suited to fixed texts, not to ones built at run time.
    std::lock_guard<std::mutex> lock(m);
    std::string key = utf8 ? utf8 : "";
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, fromUtf8(key)).first;
    return it->second; // node references stay valid
}

std::string J_String::toUtf8() const {
    return cp932ToUtf8(reinterpret_cast<const char*>(data()), static_cast<size_t>(byteLength()));
}

// --- assignment and appending -------------------------------------------------

J_String& J_String::op_Assign(const char* s) {
    return *this = J_String(s);
}
J_String& J_String::op_Assign(const std::string& utf8) {
    return *this = fromUtf8(utf8);
}
J_String& J_String::op_Assign(const J_String& s) {
    return *this = s;
}

// Every append ends here. Only the text before the first 0 byte is kept: 'A', 0, 'B' plus "C"
// becomes "AC".
J_String& J_String::appendRaw(const int8_t* b, size_t n) {
    size_t keep = static_cast<size_t>(byteLength());
    auto next = std::make_shared<Bytes>();
    next->reserve(keep + n);
    if (keep) next->insert(next->end(), data(), data() + keep);
    if (n) next->insert(next->end(), b, b + n);
    // The swap comes last because b may point into the old array, which m_ca has kept alive until
    // now.
    m_ca = std::move(next);
    return *this;
}

J_String& J_String::op_AdditionAssignment(const char* s) {
    return appendRaw(reinterpret_cast<const int8_t*>(s), s ? std::strlen(s) : 0);
}

J_String& J_String::op_AdditionAssignment(const std::string& utf8) {
    std::string cp = utf8ToCp932(utf8);
    return appendRaw(reinterpret_cast<const int8_t*>(cp.data()), cp.size());
}

J_String& J_String::op_AdditionAssignment(const J_String& s) {
    // Keep the other array alive even when s is *this.
    auto hold = s.m_ca;
    return appendRaw(s.data(), static_cast<size_t>(s.byteLength()));
}

J_String& J_String::appendInt(int64_t v) {
    // The longest value, -9223372036854775808, takes 20 characters and the terminating 0.
    char buf[24];
    int n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    return appendRaw(reinterpret_cast<const int8_t*>(buf), static_cast<size_t>(n));
}

J_String& J_String::appendUnsigned(uint64_t v) {
    char buf[24];
    int n = std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(v));
    return appendRaw(reinterpret_cast<const int8_t*>(buf), static_cast<size_t>(n));
}

J_String& J_String::op_AdditionAssignment(int v) {
    return appendInt(v);
}
J_String& J_String::op_AdditionAssignment(long v) {
    return appendInt(v);
}
J_String& J_String::op_AdditionAssignment(long long v) {
    return appendInt(v);
}
J_String& J_String::op_AdditionAssignment(unsigned v) {
    // Every 32-bit unsigned value fits in int64_t; the wider unsigned types below need
    // appendUnsigned.
    return appendInt(v);
}
J_String& J_String::op_AdditionAssignment(unsigned long v) {
    return appendUnsigned(v);
}
J_String& J_String::op_AdditionAssignment(unsigned long long v) {
    return appendUnsigned(v);
}
J_String& J_String::op_AdditionAssignment(char b) {
    // The char types append a byte, not digits: += 'A' adds "A", while += 65 adds "65".
    return appendByte(b);
}
J_String& J_String::op_AdditionAssignment(signed char b) {
    return appendByte(b);
}
J_String& J_String::op_AdditionAssignment(unsigned char b) {
    return appendByte(b);
}
J_String& J_String::op_AdditionAssignment(char16_t code) {
    return appendCharCode(code);
}

J_String& J_String::appendByte(int32_t b) {
    int8_t x = static_cast<int8_t>(b);
    return appendRaw(&x, 1);
}

J_String& J_String::appendCharCode(int32_t code) {
    // Codes below 256 become one byte, others a high and a low byte: 0x82A0 is stored as 82 A0,
    // the form charAt() returns. Bits above the lowest 16 are lost.
    if (code >= 0 && code < 256) return appendByte(code);
    int8_t two[2] = {static_cast<int8_t>(code >> 8), static_cast<int8_t>(code)};
    return appendRaw(two, 2);
}

// --- queries --------------------------------------------------------------------

int J_String::charWidthAt(size_t i, size_t textEnd) const {
    // The index has to be the start of a character. A lead byte at the very end counts as one
    // byte, so a walk never steps past textEnd.
    const int8_t* d = data();
    return (_isZen(d[i]) && i + 1 < textEnd) ? 2 : 1;
}

int32_t J_String::byteLength() const {
    const int8_t* d = data();
    size_t n = size();
    const void* z = n ? std::memchr(d, 0, n) : nullptr;
    return static_cast<int32_t>(z ? static_cast<const int8_t*>(z) - d : static_cast<ptrdiff_t>(n));
}

// Counting has to start at the front, because a trail byte can look like a character of its own:
// in 83 5C the second byte equals a backslash.
int32_t J_String::length() const {
    size_t end = static_cast<size_t>(byteLength());
    int32_t count = 0;
    for (size_t i = 0; i < end; i += static_cast<size_t>(charWidthAt(i, end)))
        ++count;
    return count;
}

// Character index to byte offset. An index past the end gives byteLength(), a negative one 0.
int32_t J_String::_toIndex(int32_t n) const {
    size_t end = static_cast<size_t>(byteLength());
    size_t i = 0;
    for (int32_t c = 0; c < n && i < end; ++c)
        i += static_cast<size_t>(charWidthAt(i, end));
    return static_cast<int32_t>(i);
}

int32_t J_String::charAt(int32_t idx) const {
    if (idx < 0) return 0;
    size_t end = static_cast<size_t>(byteLength());
    size_t i = 0;
    for (int32_t c = 0; c < idx && i < end; ++c)
        i += static_cast<size_t>(charWidthAt(i, end));
    if (i >= end) return 0;
    // Read as unsigned, since a negative int8_t would spoil the combined code through sign
    // extension.
    const uint8_t* d = reinterpret_cast<const uint8_t*>(data());
    if (charWidthAt(i, end) == 2) return (d[i] << 8) | d[i + 1];
    return d[i];
}

bool J_String::matchesAt(size_t at, size_t end, const J_String& p) const {
    size_t pn = static_cast<size_t>(p.byteLength());
    // Callers pass a character start no greater than end, so the subtraction cannot wrap.
    if (pn > end - at) return false;
    if (pn && std::memcmp(data() + at, p.data(), pn) != 0) return false;
    // Byte equality from a character start is character equality, unless the
    // match ends inside one of our double-byte characters.
    size_t i = at;
    // Looking for a lone 83 in the text 83 5C matches by bytes, but the walk lands at 2 instead of
    // 1, so it is rejected.
    while (i < at + pn)
        i += static_cast<size_t>(charWidthAt(i, end));
    return i == at + pn;
}

bool J_String::startsWith(const J_String& prefix, int32_t offset) const {
    // An offset equal to the length is allowed; only an empty prefix matches there.
    if (offset < 0 || offset > length()) return false;
    return matchesAt(static_cast<size_t>(_toIndex(offset)), static_cast<size_t>(byteLength()), prefix);
}

int32_t J_String::indexOf(const J_String& str, int32_t from) const {
    if (from < 0) from = 0;
    size_t end = static_cast<size_t>(byteLength());
    size_t i = 0;
    int32_t c = 0;
    for (; c < from && i < end; ++c)
        i += static_cast<size_t>(charWidthAt(i, end));
    // With three characters and from = 5 the walk stops at c = 3, which is also the answer for an
    // empty str.
    if (c < from) return str.byteLength() == 0 ? c : -1; // from lies beyond the end
    for (;; ++c) {
        // Tested before the end check, so that an empty str is still found at the end of the text.
        if (matchesAt(i, end, str)) return c;
        if (i >= end) return -1;
        i += static_cast<size_t>(charWidthAt(i, end));
    }
}

J_String J_String::substring(int32_t begin, int32_t end) const {
    int32_t len = length();
    // begin is clamped first because it is the lower bound for end, and std::clamp needs ordered
    // bounds. A begin beyond end thus gives an empty string.
    begin = std::clamp(begin, 0, len);
    end = std::clamp(end, begin, len);
    size_t b = static_cast<size_t>(_toIndex(begin));
    size_t e = static_cast<size_t>(_toIndex(end));
    if (e <= b) return J_String(Bytes());
    return J_String(Bytes(data() + b, data() + e));
}

J_String J_String::substring(int32_t begin) const {
    return substring(begin, length());
}

// Returns a byte offset, unlike indexOf, which counts characters: for 5C in 83 5C 5C the result is
// 2, not 1. Double-byte characters are stepped over whole, so their trail bytes never match. Only
// the low 8 bits of ch are compared.
int32_t J_String::lastIndexOf(int32_t ch) const {
    size_t end = static_cast<size_t>(byteLength());
    int32_t found = -1;
    for (size_t i = 0; i < end;) {
        int w = charWidthAt(i, end);
        if (w == 1 && static_cast<uint8_t>(data()[i]) == static_cast<uint8_t>(ch))
            found = static_cast<int32_t>(i);
        i += static_cast<size_t>(w);
    }
    return found;
}

// Bytes after the first 0 take no part, so strings with different arrays can be equal.
bool J_String::equals(const J_String& o) const {
    int32_t n = byteLength();
    return n == o.byteLength() && (n == 0 || std::memcmp(data(), o.data(), static_cast<size_t>(n)) == 0);
}

const J_String::Bytes& J_String::getBytes() const {
    // This is the whole array, including anything after the first 0 byte; take byteLength() for
    // the extent of the text.
    return m_ca ? *m_ca : emptyBytes();
}

std::string J_String::_toCP() const {
    return std::string(reinterpret_cast<const char*>(data()), static_cast<size_t>(byteLength()));
}

// --- fixed byte fields ----------------------------------------------------------

size_t J_String::wholeCharBytes(const int8_t* a, size_t size, size_t maxBytes) {
    if (!a) return 0;
    const void* z = size ? std::memchr(a, 0, size) : nullptr;
    size_t end = z ? static_cast<size_t>(static_cast<const int8_t*>(z) - a) : size;
    size_t i = 0;
    while (i < end) {
        size_t w = (_isZen(a[i]) && i + 1 < end) ? 2 : 1;
        // A lead byte whose trail is missing is dropped rather than stored.
        if (w == 1 && _isZen(a[i])) break;
        // Stops before a character that would be split: for 82 A0 82 A2 and maxBytes 3 the result
        // is 2.
        if (i + w > maxBytes) break;
        i += w;
    }
    return i;
}

size_t J_String::copyToField(int8_t* dst, size_t dstLen) const {
    if (!dst || dstLen == 0) return 0;
    // One byte is held back for the terminating 0, so a field of length 1 receives only that.
    // Bytes of the field after the 0 keep their old content.
    size_t n = wholeCharBytes(data(), size(), dstLen - 1);
    if (n) std::memcpy(dst, data(), n);
    dst[n] = 0;
    return n;
}
