// A byte string in the Japanese code page (cp932) whose positions count
// characters; a double-byte character counts as one.
//
// The bytes live in one shared, never-modified array m_ca: copying shares it,
// every "modifying" operation builds a new array, so values are immutable.
// The text ends at the first 0 byte or at the end of the array.
//
// Which constructor for which text:
//   J_String(const char*)         raw bytes, taken as cp932 (ASCII literals,
//                                 bytes handed back by _toCP()).
//   J_String::fromUtf8(std::string), op_Assign(std::string), += std::string
//                                 platform text (UTF-8), converted to cp932.
// Japanese source literals are UTF-8, so they must go through fromUtf8 (or
// J_String::lit, which converts each literal only once).
//
// Robustness: every scan stops at the end of the array and at a
// 0 byte, also right after a lead byte; a lead byte with no trail byte before
// the end counts as a one-byte character. Positions are clamped, never read
// outside the array. Cuts to a byte budget (wholeCharBytes, setSByteA,
// copyToField) keep whole characters only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class J_String {
  public:
    using Bytes = std::vector<int8_t>;

    // --- construction -----------------------------------------------------
    J_String() = default;
    J_String(const char* s);                           // NOLINT: its bytes, up to the 0
    explicit J_String(std::shared_ptr<const Bytes> a); // shares the array
    explicit J_String(const Bytes& a);                 // the same bytes (copied once)
    explicit J_String(Bytes&& a);
    // At most the bytes available after offset; offset is clamped to the
    // array, a negative length gives an empty string.
    J_String(const Bytes& a, int32_t offset, int32_t length);
    J_String(const int8_t* a, size_t size, int32_t offset, int32_t length);
    J_String(const J_String&) = default; // shares
    J_String(J_String&&) noexcept = default;
    J_String& operator=(const J_String&) = default;
    J_String& operator=(J_String&&) noexcept = default;

    // UTF-8 text converted to cp932 with iconv "CP932"; characters cp932 has
    // no code for become '?'.
    static J_String fromUtf8(const std::string& utf8);
    // The same for a source literal, converted the first time it is seen and
    // cached (the cache is keyed by the text, so any char* is safe).
    static const J_String& lit(const char* utf8);
    // cp932 text (up to the first 0) as UTF-8; undecodable bytes become '?'.
    std::string toUtf8() const;

    // --- assignment and appending (plus operator forms) ---
    J_String& op_Assign(const char* s);
    J_String& op_Assign(const std::string& utf8); // platform string: converted
    J_String& op_Assign(const J_String& s);

    J_String& op_AdditionAssignment(const char* s);           // its bytes
    J_String& op_AdditionAssignment(const std::string& utf8); // converted to cp932
    J_String& op_AdditionAssignment(const J_String& s);       // its text up to its first 0
    J_String& op_AdditionAssignment(int v);                   // "%d"
    J_String& op_AdditionAssignment(long v);                  // decimal (int64 on LP64)
    J_String& op_AdditionAssignment(long long v);             // decimal
    J_String& op_AdditionAssignment(unsigned v);              // decimal
    J_String& op_AdditionAssignment(unsigned long v);         // decimal
    J_String& op_AdditionAssignment(unsigned long long v);    // decimal
    J_String& op_AdditionAssignment(char b);                  // a single byte
    J_String& op_AdditionAssignment(signed char b);           // a single byte (int8)
    J_String& op_AdditionAssignment(unsigned char b);         // a single byte
    J_String& op_AdditionAssignment(char16_t code);           // character code, see appendCharCode

    // Named forms, for call sites where the overload would be unclear.
    J_String& appendByte(int32_t b); // low 8 bits
    // One byte when code < 256, else two bytes: high byte, then low byte.
    J_String& appendCharCode(int32_t code);
    J_String& appendInt(int64_t v);
    J_String& appendUnsigned(uint64_t v);

    template <class T> J_String& operator+=(const T& v) { return op_AdditionAssignment(v); }
    J_String& operator=(const char* s) { return op_Assign(s); }
    J_String& operator=(const std::string& utf8) { return op_Assign(utf8); }

    // --- queries ------------------------------------------------------------
    int32_t length() const;     // characters before the first 0 byte
    int32_t byteLength() const; // bytes before the first 0 byte (layout widths)
    bool isEmpty() const { return byteLength() == 0; }
    // 0 when i < 0 or i >= length(); a single-byte character's byte (0..255);
    // a double-byte character's 16-bit code (lead << 8 | trail).
    int32_t charAt(int32_t i) const;
    int32_t indexOf(const J_String& str, int32_t from) const;
    int32_t indexOf(const J_String& str) const { return indexOf(str, 0); }
    bool startsWith(const J_String& prefix, int32_t offset) const;
    bool startsWith(const J_String& prefix) const { return startsWith(prefix, 0); }
    // Characters begin .. end-1; both are clamped to 0 .. length(), and an
    // end before begin gives an empty string.
    J_String substring(int32_t begin, int32_t end) const;
    J_String substring(int32_t begin) const;
    // Byte position of the last single-byte character equal to ch (trail
    // bytes of double-byte characters never match), or -1.
    int32_t lastIndexOf(int32_t ch) const;
    J_String trim() const { return *this; } // an unchanged copy: callers rely on nothing being removed
    bool equals(const J_String& o) const;   // same text up to the first 0
    bool operator==(const J_String& o) const { return equals(o); }

    // The whole byte array (also bytes after a 0, if any).
    const Bytes& getBytes() const;
    // The text (up to the first 0) as a C string for platform calls:
    // use _toCP().c_str(). The result owns its bytes.
    std::string _toCP() const;
    // Byte position of character n, clamped: n <= 0 gives 0, n >= length()
    // gives byteLength().
    int32_t _toIndex(int32_t n) const;

    // --- helpers for fixed byte fields -----------------------------
    static bool _isZen(int32_t b) {
        uint8_t u = static_cast<uint8_t>(b);
        return (u >= 0x81 && u <= 0x9F) || (u >= 0xE0 && u <= 0xFC);
    }
    // Byte count of the longest prefix of the text in a[0..size) (up to its
    // first 0) that has at most maxBytes bytes and ends on a character
    // boundary: a double-byte character that does not fit is left out whole.
    static size_t wholeCharBytes(const int8_t* a, size_t size, size_t maxBytes);
    // Writes the text into dst[0..dstLen): at most dstLen-1 bytes of whole
    // characters, then a 0. Returns the text bytes written (without the
    // 0); nothing is written when dstLen is 0.
    size_t copyToField(int8_t* dst, size_t dstLen) const;

  private:
    const int8_t* data() const { return m_ca ? m_ca->data() : nullptr; }
    size_t size() const { return m_ca ? m_ca->size() : 0; }
    // Width in bytes (1 or 2) of the character starting at byte i (< textEnd).
    int charWidthAt(size_t i, size_t textEnd) const;
    J_String& appendRaw(const int8_t* b, size_t n);
    // The text of p starts at byte at (a character start) and ends on a character boundary.
    bool matchesAt(size_t at, size_t end, const J_String& p) const;

    std::shared_ptr<const Bytes> m_ca;
};

inline J_String operator+(J_String a, const J_String& b) {
    return a += b;
}
inline J_String operator+(J_String a, const char* b) {
    return a += b;
}
inline J_String operator+(J_String a, int b) {
    return a += b;
}
inline J_String operator+(J_String a, long long b) {
    return a += b;
}
inline J_String operator+(J_String a, long b) {
    return a += b;
}
