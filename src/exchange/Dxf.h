// Track pieces as DXF drawings: one LINE per piece on the layer naming its
// construction type, its speed class as the line's colour number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dxf {

// Layer names of the construction types 0..3.
extern const char* const kLayers[4];
// The construction type of a layer name (compared exactly); ground for
// any other name.
int32_t layerType(const std::string& layer);

// One piece, R decimetres with y north and x east, heights in decimetres.
struct Piece {
    int32_t fz, fy, fx, tz, ty, tx;
    int32_t spd;       // colour number read (0 when the line has none)
    std::string layer; // at most 15 bytes kept
};

// Limits a file must keep before its content reaches the DXF library.
constexpr size_t kMaxFileBytes = size_t{256} << 20;
constexpr size_t kMaxValueBytes = 255;

// Reads the LINE entities of a DXF text. False with a reason when the file
// is refused: over the limits above, a count that promises more items than
// the file holds, more lines than maxPieces, or unreadable as DXF.
// Coordinates are rounded to whole decimetres; lines whose numbers are not
// finite or not representable are counted in *dropped.
bool read(const std::vector<char>& bytes, size_t maxPieces, std::vector<Piece>* out, size_t* dropped,
          std::string* error);

// Writes the pieces as a DXF file at path (through the DXF library's
// writer). False with a reason when it could not be written.
bool write(const std::vector<Piece>& pieces, const std::string& path, std::string* error);

} // namespace dxf
