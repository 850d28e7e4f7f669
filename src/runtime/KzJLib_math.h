// Integer arithmetic, vectors, lengths and angles on (z,) y, x points.
//
// Vectors are int32 arrays of 2 or 3 components in the order (z,) y, x.
// Lengths are decimetres, angles degrees counter-clockwise from +x. Products
// of coordinates are formed in 64 bits so that long segments on large maps do
// not wrap. A zero vector never reaches a division: where a direction is
// asked of it the result is the zero vector (or -1 for an angle).
#pragma once

#include <cstdint>
#include <vector>

namespace KzJLib {

int32_t abs(int32_t n);
int64_t abs(int64_t n);
// -1, 0 or 1; floating values within +-0.01 count as 0.
int32_t getSign(int32_t n);
int32_t getSign(int64_t n);
int32_t getSign(float f);
int32_t getSign(double f);

// Rounded to the nearest integer, halves away from zero; NaN gives 0 and
// values beyond int32 saturate.
int32_t sisyagonyu(float f);
int32_t sisyagonyu(double f);

// Square root of a 64-bit square: Math::sqrt below 2^30, above it scaled so
// that single precision keeps enough digits. Saturates at INT32_MAX.
int32_t sqrt_sqw(int64_t a);
// floor(sqrt(a)) and ceil(sqrt(a)) exactly; 0 for a <= 0.
int64_t sqrti_sqw(int64_t a);
int64_t sqrti_sqw_up(int64_t a);

// Greatest common divisor of |a| and |b|; 1 when both are 0.
int32_t getGCD(int32_t a, int32_t b);
int64_t getGCD(int64_t a, int64_t b);
// Of the first two components, or three when v has three or more; 1 when all
// are 0.
int32_t getGCD(const std::vector<int32_t>& v);
// Divides v by its GCD in place; then a 0 last component makes the one
// before it its sign, and a 0 second-to-last makes the last its sign, so
// that axis-parallel directions compare equal whatever their other parts.
std::vector<int32_t>& reduction(std::vector<int32_t>& v);
// Of two reduced vectors: 2 equal, 1 opposite, else 0.
int32_t compareVector(const std::vector<int32_t>& a, const std::vector<int32_t>& b);

// p += v in place (over the components both have).
std::vector<int32_t>& addVector(std::vector<int32_t>& p, const std::vector<int32_t>& v);
std::vector<int32_t> addVector(int32_t pz, int32_t py, int32_t px, const std::vector<int32_t>& v);
// p + v scaled to length l, components rounded half away from zero.
std::vector<int32_t> addVector(const std::vector<int32_t>& p, const std::vector<int32_t>& v, int32_t l);
std::vector<float>& addVector_f(std::vector<float>& p, const std::vector<float>& v);
// p + v scaled to length l, unrounded.
std::vector<float> addVector_f(const std::vector<int32_t>& p, const std::vector<int32_t>& v, float l);
std::vector<int32_t>& subVector(std::vector<int32_t>& v0, const std::vector<int32_t>& v1);
std::vector<float>& subVector(std::vector<float>& v0, const std::vector<float>& v1);

// Each component c * l / |v| rounded half away from zero (|v| in single
// precision); the zero vector gives zeros.
std::vector<int32_t> getVector_Len(int32_t vz, int32_t vy, int32_t vx, int32_t l);
std::vector<int32_t> getVector_Len(const std::vector<int32_t>& v, int32_t l);
std::vector<float> getVector_Len_f(const std::vector<int32_t>& v, float l);
// 2D integer form: (Math::sqrt(y^2 l^2 / (y^2 + x^2)) sign(y) sign(l), the
// same for x); the quotients in single precision, truncated before the root.
std::vector<int32_t> getVector_Len(int32_t y, int32_t x, int32_t l);

// sqrt_sqw of the squared distance.
int32_t getLength(int32_t y0, int32_t x0, int32_t y1, int32_t x1);
int32_t getLength(int32_t z0, int32_t y0, int32_t x0, int32_t z1, int32_t y1, int32_t x1);
float getLength_f(float y0, float x0, float y1, float x1);
float getLength_f(float z0, float y0, float x0, float z1, float y1, float x1);
// Floating midpoint of two (y, x) points.
std::vector<float> getCenter(const std::vector<int32_t>& a, const std::vector<int32_t>& b);

// [y + uy, x + ux, y - uy, x - ux] with u = getVector_Len(w, v, l).
std::vector<int32_t> getLine_CenterVectorLen(int32_t y, int32_t x, int32_t w, int32_t v, int32_t l);
// The rectangle of total width d around the segment, corners
// [yA, xA, yB, xB, yC, xC, yD, xD]; empty for a zero-length segment.
std::vector<int32_t> getPolygon_LineD(int32_t y0, int32_t x0, int32_t y1, int32_t x1, int32_t d);
std::vector<int32_t> getPolygon_CenterVectorLenD(int32_t y, int32_t x, int32_t w, int32_t v, int32_t l,
                                                 int32_t d);

// Angle of (y, x) in [0, 360) from acos; -1 for the zero vector.
float getAngleYX360f(float y, float x);
float getAngleYX360f(const std::vector<int32_t>& v);
// Integer form: (y, x) divided by their GCD first, the angle truncated.
int32_t getAngleYX360(int32_t y, int32_t x);
int32_t getAngleYX360(const std::vector<int32_t>& v);
// Angle of (y = w, x = v) via atan2, -180..180; 0 for (0, positive) and 180
// for (0, <= 0).
float getAngle(int32_t w, int32_t v);
float getAngle_f(float w, float v);
float getAngle(int32_t y0, int32_t x0, int32_t y1, int32_t x1);
// The smaller way round between two angles, 0..180.
int32_t diffAngle360(int32_t a, int32_t b);
float diffAngle360(float a, float b);
// The angle between two lines: the difference mod 180 folded to 0..90.
int32_t diffAngle90(int32_t a, int32_t b);
float diffAngle90(float a, float b);
// ((d + 11) * 16) / 360. Angles of 349..359 give 16, which stands for the
// same sector as 0: callers that index a 16-entry table take it mod 16.
int32_t getAngle16from360(int32_t d);

} // namespace KzJLib
