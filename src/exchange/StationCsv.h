// The station exchange file: one line per station, station building,
// platform and platform piece; names are the game's own cp932 bytes.
//
//   ST,name,x,y   a station            YD,name,x,y   a yard
//   ,SB,x,y       a station building   ,PF,<144 timetable digits>
//   ,,FB,fx,fy,fz,tx,ty,tz             a platform piece
//
// Positions in R decimetres, heights in decimetres.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stationcsv {

constexpr size_t kMaxLineBytes = 4096;
constexpr size_t kMaxFieldBytes = 255;
constexpr size_t kMaxFields = 9;
constexpr size_t kMaxFileBytes = size_t{64} << 20;

enum class Kind { Station, Yard, Building, Platform, Piece, Other };

struct Line {
    Kind kind = Kind::Other;
    int32_t lineNo = 0;
    std::string name;      // station and yard, cp932 bytes
    int64_t v[6] = {};     // x, y / fx, fy, fz, tx, ty, tz
    bool numbersOk = true; // every number of the line was readable
    std::string digits;    // platform timetable digits as written
};

// Splits the file into lines of the known kinds (other lines are dropped
// and counted). False with a reason when a line is longer than
// kMaxLineBytes or the file larger than kMaxFileBytes.
bool read(const std::vector<char>& bytes, std::vector<Line>* out, size_t* otherLines, std::string* error);

// The timetable codes of a platform line's digits, or false when they are
// not 144 digits of the codes a slot can hold.
bool timetable(const std::string& digits, int8_t out[144]);

// One field, quoted when it has to be.
std::string field(const std::string& s);

} // namespace stationcsv
