// Byte and bit access on int8 arrays, and the fixed-size text fields (names
// of stations and trains) stored in them.
#pragma once

#include <cstdint>
#include <vector>

namespace KzJLib {

// b as 0..255.
int32_t toUnsigned(int8_t b);
// Bit n (0..7) of b as 0 or 1; 0 for n outside 0..7.
int32_t toBitFromSBYTE(int8_t b, int32_t n);
// Bit n mod 8 of byte n/8 of a; -1 when n < 0 or n >= 8 * length.
int32_t toBitFromASB(const std::vector<int8_t>& a, int32_t n);

// Bytes from off up to the first 0, at most len and at most to the end of a.
int32_t m_strlen(const std::vector<int8_t>& a, int32_t off, int32_t len);

// Compares signed bytes from both positions: -1 or 1 at the first
// difference; 0 when both reach a 0 byte or count bytes are equal. When one
// array ends first the longer compares greater unless its next byte is 0.
int32_t m_strncmp(const std::vector<int8_t>& str1, int32_t idx1, const std::vector<int8_t>& str2,
                  int32_t idx2, int32_t count);

// A cp932 lead byte: it and the next byte form one character.
bool isLeadByte(uint8_t b);

// Copies the bytes s into a at idx, at most len bytes and never past the end
// of a; a double-byte character that does not fit whole is left out, so a
// field never ends in half a character. Returns the number of bytes copied.
int32_t toByteAry(std::vector<int8_t>& a, int32_t idx, const std::vector<int8_t>& s, int32_t len);
// The same for a C string: the copy ends with the terminating 0, so at most
// len - 1 text bytes go in (cut on a character boundary). The count includes
// the 0. A null s copies nothing.
int32_t toByteAry(std::vector<int8_t>& a, int32_t idx, const char* s, int32_t len);
// As toByteAry, then a 0 at idx + count when count < len (and a has room).
int32_t toByteAryNull(std::vector<int8_t>& a, int32_t idx, const std::vector<int8_t>& s, int32_t len);
int32_t toByteAryNull(std::vector<int8_t>& a, int32_t idx, const char* s, int32_t len);

} // namespace KzJLib
