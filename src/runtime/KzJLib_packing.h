// Run-length packing of the large int8 and int16 grids in the save image.
//
// A repeated value is written twice and followed by how many more copies
// come (in chunks of M, the type's maximum, then the rest); single values are
// written as they are. Alternating pairs make the packed form up to 1.5 times
// as long as the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace KzJLib {

std::vector<int8_t> compressSB(const std::vector<int8_t>& a);
std::vector<int16_t> compressSW(const std::vector<int16_t>& a);

// The unpacked values, or nothing when the packed data is malformed (a
// negative repeat count) or would unpack to more than maxOut values. Packed
// data comes from save files, so a loader passes the size the column must
// have and compares the result's size with it.
std::optional<std::vector<int8_t>> decompressSB(const std::vector<int8_t>& packed, size_t maxOut);
std::optional<std::vector<int16_t>> decompressSW(const std::vector<int16_t>& packed, size_t maxOut);

} // namespace KzJLib
