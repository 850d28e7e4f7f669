// Reading and writing the geographic XML of national base-map data: the
// elevation grids (a grid envelope, a list of "kind,height" tuples) and the
// polylines of water and railway lines (gml:posList).
//
// Everything is parsed from a buffer the caller owns, so a refused file
// leaves nothing behind: the caller applies the result only when the whole
// file was read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gml {

// Limits for a grid taken from a file: a grid is never larger than this,
// whatever the file claims.
constexpr int64_t kMaxGridSide = 20000;
constexpr int64_t kMaxGridCells = 100000000;

// Latitudes and longitudes in units of 10^-7 degree.
struct GridInfo {
    int32_t mx = 0, my = 0; // grid columns and rows
    int64_t ly = 0, lx = 0; // lower (south-west) corner
    double he = 0, wi = 0;  // extent north and east, > 0
};

struct Grid {
    GridInfo info;
    // Cells from firstCell on, in the file's order (rows west to east,
    // north row first). Cells before it and after the list have no data.
    int64_t firstCell = 0;
    std::vector<int16_t> z;   // decimetres
    std::vector<int8_t> typ;  // map type, or -1 for none
    std::vector<uint8_t> has; // 0: no data (height -9999.)
};

struct LatLon {
    double lat, lon;
};

// The grid information and the tuples. False with a reason on anything the
// grid cannot be built from: missing items, sizes out of range, more tuples
// than cells, unreadable numbers. The buffer is parsed in place.
bool readGrid(std::vector<char>& bytes, Grid* out, std::string* error);

// Every gml:posList element's points; count of elements in *elements.
// False with a reason when the file is no XML or holds no posList.
bool readPolylines(std::vector<char>& bytes, std::vector<std::vector<LatLon>>* out, std::string* error);

// A grid file that readGrid reads back: heights (decimetres, row-major,
// north row first as given: h rows of w values), types per cell or none,
// the lower corner and the cell size in 10^-7 degree.
std::string writeGrid(const std::vector<int16_t>& z, const std::vector<int8_t>* typ, int32_t w, int32_t h,
                      int64_t ly, int64_t lx, double cellLat, double cellLon);

// Parses a decimal number in the C locale; false when s is no number.
bool parseDouble(const char* first, const char* last, double* out, const char** end = nullptr);

} // namespace gml
