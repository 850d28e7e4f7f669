/*
 * Provides integer roots, divisors, vector scaling, lengths and angles for (z,) y, x data. Lengths
 * square their differences in wide integers and pass through sqrt_sqw, which the geometry
 * functions use too. Scaling a vector to a length feeds the centre-line helpers, and those feed
 * the rectangle built around a line. Many conversions back to int32 go through saturating helpers.
 * The in-place vector functions change and return their first argument; nothing else is shared
 * between calls.
 */
#include "runtime/KzJLib_math.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "runtime/FastMath.h"

namespace KzJLib {

namespace {
// Needed for divisors: the magnitude of INT32_MIN is 2^31, one more than int32 can hold.
int32_t saturate32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// float -> int32 by truncation, without the undefined cases (NaN, overflow).
int32_t truncToInt(float f) {
    if (std::isnan(f)) return 0;
    // This is the largest float below 2^31; the next one up is 2^31 itself, which no longer fits
    // int32. The test includes the limit, so that value also becomes INT32_MAX.
    if (f >= 2147483520.0f) return std::numeric_limits<int32_t>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(f);
}

// Sum of squares of up to three int64 differences, saturated to int64.
int64_t squareSum(int64_t a, int64_t b, int64_t c = 0) {
    // Differences of int32 coordinates reach nearly 2^32, so a single square can already exceed
    // int64.
    const __int128 s =
        static_cast<__int128>(a) * a + static_cast<__int128>(b) * b + static_cast<__int128>(c) * c;
    return s > std::numeric_limits<int64_t>::max() ? std::numeric_limits<int64_t>::max()
                                                   : static_cast<int64_t>(s);
}

float vectorLength(const std::vector<int32_t>& v) {
    // Summed exactly and converted once. The result is 0 only when every component is 0, so
    // callers can test it against 0.0f exactly before dividing.
    __int128 s = 0;
    for (int32_t c : v)
        s += static_cast<__int128>(c) * c;
    return std::sqrt(static_cast<float>(s));
}
} // namespace

int32_t abs(int32_t n) {
    // Negating in unsigned arithmetic avoids signed overflow. INT32_MIN has no positive
    // counterpart and comes back unchanged, so callers that may meet it widen to int64 first.
    return n < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(n)) : n;
}
int64_t abs(int64_t n) {
    return n < 0 ? static_cast<int64_t>(0ull - static_cast<uint64_t>(n)) : n;
}

int32_t getSign(int32_t n) {
    return (n > 0) - (n < 0);
}
int32_t getSign(int64_t n) {
    return (n > 0) - (n < 0);
}
int32_t getSign(float f) {
    return f > 0.01f ? 1 : (f < -0.01f ? -1 : 0);
}
int32_t getSign(double f) {
    return f > 0.01 ? 1 : (f < -0.01 ? -1 : 0);
}

int32_t sisyagonyu(float f) {
    // Every float converts to double exactly, so sharing the double version does not change the
    // rounding.
    return sisyagonyu(static_cast<double>(f));
}
int32_t sisyagonyu(double f) {
    if (std::isnan(f)) return 0;
    const double r = std::round(f); // halves away from zero
    // The limits are tested before the cast, because converting an out-of-range double to int32 is
    // undefined.
    if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

int32_t sqrt_sqw(int64_t a) {
    // Negative values also take this branch and go to Math::sqrt as they are.
    if (a < (int64_t{1} << 30)) return static_cast<int32_t>(Math::sqrt(a));
    // Scaled so that the float keeps the leading digits of large squares.
    const float r = std::sqrt(static_cast<float>(a) / 1073741824.0f) * 32768.0f;
    // The scale factors are 2^30 and its root 2^15: for 2^32 the quotient is 4, its root 2, and
    // the result 65536. Near INT64_MAX the root is about 3.04e9, beyond int32, so the conversion
    // has to saturate.
    return truncToInt(r);
}

int64_t sqrti_sqw(int64_t a) {
    if (a <= 0) return 0;
    // The double root is within one of the integer root; the steps make it
    // exact.
    constexpr int64_t kMax = 3037000499; // floor(sqrt(INT64_MAX))
    // Capping r at kMax keeps r * r inside int64 even if the double root rounds up.
    int64_t r = std::min(kMax, static_cast<int64_t>(std::sqrt(static_cast<double>(a))));
    while (r * r > a)
        --r;
    // The test r < kMax comes first so that (r + 1) * (r + 1) is not computed when it would
    // overflow. For a = 24 the start is 4, and 25 > 24 leaves it there.
    while (r < kMax && (r + 1) * (r + 1) <= a)
        ++r;
    return r;
}

int64_t sqrti_sqw_up(int64_t a) {
    const int64_t r = sqrti_sqw(a);
    // Adds one unless a is a perfect square: 24 gives 5 and 25 gives 5. For a <= 0 the root is 0
    // and the result stays 0.
    return r * r < a ? r + 1 : r;
}

int64_t getGCD(int64_t a, int64_t b) {
    const uint64_t g = std::gcd(static_cast<uint64_t>(abs(a)), static_cast<uint64_t>(abs(b)));
    // Two zeros give 1 rather than 0, so that callers such as getAngleYX360 can divide without a
    // test.
    return g == 0 ? 1 : static_cast<int64_t>(g);
}

int32_t getGCD(int32_t a, int32_t b) {
    return saturate32(getGCD(static_cast<int64_t>(a), static_cast<int64_t>(b)));
}

int32_t getGCD(const std::vector<int32_t>& v) {
    // A single component is paired with 0, which gives its own magnitude, or 1 when it is 0.
    if (v.size() < 2) return v.empty() ? 1 : getGCD(v[0], 0);
    uint64_t g = std::gcd(static_cast<uint64_t>(abs(static_cast<int64_t>(v[0]))),
                          static_cast<uint64_t>(abs(static_cast<int64_t>(v[1]))));
    if (v.size() >= 3) g = std::gcd(g, static_cast<uint64_t>(abs(static_cast<int64_t>(v[2]))));
    return g == 0 ? 1 : saturate32(static_cast<int64_t>(g));
}

// For {0, 4, 6} the divisor is 2 and the result {0, 2, 3}. The sign steps look only at the last
// two components: {5, -7, 0} has divisor 1 and becomes {5, -1, 0}, so the first component is then
// no longer in proportion.
std::vector<int32_t>& reduction(std::vector<int32_t>& v) {
    const int32_t g = getGCD(v);
    if (g > 1)
        for (int32_t& c : v)
            c /= g;
    const size_t n = v.size();
    if (n >= 2) {
        if (v[n - 1] == 0) v[n - 2] = getSign(v[n - 2]);
        if (v[n - 2] == 0) v[n - 1] = getSign(v[n - 1]);
    }
    return v;
}

int32_t compareVector(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    if (a.size() != b.size()) return 0;
    // Equality is tested before opposition, so two zero vectors, which satisfy both, give 2.
    if (a == b) return 2;
    for (size_t i = 0; i < a.size(); ++i)
        if (static_cast<int64_t>(a[i]) != -static_cast<int64_t>(b[i])) return 0;
    return 1;
}

std::vector<int32_t>& addVector(std::vector<int32_t>& p, const std::vector<int32_t>& v) {
    for (size_t i = 0; i < p.size() && i < v.size(); ++i)
        p[i] += v[i];
    return p;
}

// The inner call returns a reference to the local p, but this function returns by value, so the
// caller receives a copy.
std::vector<int32_t> addVector(int32_t pz, int32_t py, int32_t px, const std::vector<int32_t>& v) {
    std::vector<int32_t> p{pz, py, px};
    return addVector(p, v);
}

std::vector<int32_t> addVector(const std::vector<int32_t>& p, const std::vector<int32_t>& v, int32_t l) {
    // Works on a copy, so unlike the two-argument form it leaves p alone. The result has the size
    // of p.
    std::vector<int32_t> out(p);
    return addVector(out, getVector_Len(v, l));
}

std::vector<float>& addVector_f(std::vector<float>& p, const std::vector<float>& v) {
    for (size_t i = 0; i < p.size() && i < v.size(); ++i)
        p[i] += v[i];
    return p;
}

std::vector<float> addVector_f(const std::vector<int32_t>& p, const std::vector<int32_t>& v, float l) {
    std::vector<float> out(p.begin(), p.end());
    return addVector_f(out, getVector_Len_f(v, l));
}

std::vector<int32_t>& subVector(std::vector<int32_t>& v0, const std::vector<int32_t>& v1) {
    for (size_t i = 0; i < v0.size() && i < v1.size(); ++i)
        v0[i] -= v1[i];
    return v0;
}

std::vector<float>& subVector(std::vector<float>& v0, const std::vector<float>& v1) {
    for (size_t i = 0; i < v0.size() && i < v1.size(); ++i)
        v0[i] -= v1[i];
    return v0;
}

std::vector<int32_t> getVector_Len(int32_t vz, int32_t vy, int32_t vx, int32_t l) {
    // Taken when z is given. The call with three integers is y, x, l instead and uses the squared
    // form further down, whose rounding differs.
    return getVector_Len(std::vector<int32_t>{vz, vy, vx}, l);
}

std::vector<int32_t> getVector_Len(const std::vector<int32_t>& v, int32_t l) {
    std::vector<int32_t> out(v.size(), 0);
    const float len = vectorLength(v);
    if (len == 0.0f) return out;
    // Multiplies in 64 bits before dividing, so precision is lost only in the float steps. {0, 3,
    // 4} with l = 10 has length 5 and gives {0, 6, 8}; a negative l reverses the direction.
    for (size_t i = 0; i < v.size(); ++i)
        out[i] = sisyagonyu(static_cast<float>(static_cast<int64_t>(v[i]) * l) / len);
    return out;
}

std::vector<float> getVector_Len_f(const std::vector<int32_t>& v, float l) {
    std::vector<float> out(v.size(), 0.0f);
    const float len = vectorLength(v);
    if (len == 0.0f) return out;
    for (size_t i = 0; i < v.size(); ++i)
        out[i] = static_cast<float>(v[i]) * l / len;
    return out;
}

std::vector<int32_t> getVector_Len(int32_t y, int32_t x, int32_t l) {
    // Squares are held in 128 bits because the product of a squared component and l^2 can reach
    // 2^124.
    const __int128 yy = static_cast<__int128>(y) * y, xx = static_cast<__int128>(x) * x;
    const __int128 ll = static_cast<__int128>(l) * l;
    if (yy + xx == 0) return {0, 0};
    const float den = static_cast<float>(yy + xx);
    // Each quotient is at most l^2 < 2^62, so the truncation fits int64.
    const auto part = [&](__int128 cc) {
        const float q = static_cast<float>(cc * ll) / den;
        return static_cast<int32_t>(Math::sqrt(static_cast<int64_t>(q)));
    };
    // Squaring removed the signs, so they are put back here, and a negative l turns the vector
    // round. For (3, 4) and l = 10 the quotients are 900/25 = 36 and 1600/25 = 64, whose roots are
    // 6 and 8.
    return {part(yy) * getSign(y) * getSign(l), part(xx) * getSign(x) * getSign(l)};
}

int32_t getLength(int32_t y0, int32_t x0, int32_t y1, int32_t x1) {
    // The differences are taken in int64, since two int32 coordinates can lie almost 2^32 apart.
    return sqrt_sqw(squareSum(int64_t{y1} - y0, int64_t{x1} - x0));
}

int32_t getLength(int32_t z0, int32_t y0, int32_t x0, int32_t z1, int32_t y1, int32_t x1) {
    return sqrt_sqw(squareSum(int64_t{z1} - z0, int64_t{y1} - y0, int64_t{x1} - x0));
}

float getLength_f(float y0, float x0, float y1, float x1) {
    const float dy = y1 - y0, dx = x1 - x0;
    return std::sqrt(dy * dy + dx * dx);
}

float getLength_f(float z0, float y0, float x0, float z1, float y1, float x1) {
    const float dz = z1 - z0, dy = y1 - y0, dx = x1 - x0;
    return std::sqrt(dz * dz + dy * dy + dx * dx);
}

std::vector<float> getCenter(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    if (a.size() < 2 || b.size() < 2) return {};
    // Each coordinate becomes a float before the addition, so the sum cannot overflow int32. Only
    // the first two components are used.
    return {(static_cast<float>(a[0]) + static_cast<float>(b[0])) / 2.0f,
            (static_cast<float>(a[1]) + static_cast<float>(b[1])) / 2.0f};
}

// Here l is half the length of the line: centre (0, 0), direction (0, 1) and l = 5 give the ends
// (0, 5) and (0, -5). A zero direction makes both ends the centre.
std::vector<int32_t> getLine_CenterVectorLen(int32_t y, int32_t x, int32_t w, int32_t v, int32_t l) {
    const std::vector<int32_t> u = getVector_Len(w, v, l);
    return {y + u[0], x + u[1], y - u[0], x - u[1]};
}

std::vector<int32_t> getPolygon_LineD(int32_t y0, int32_t x0, int32_t y1, int32_t x1, int32_t d) {
    // Coinciding ends would make len 0 and the offsets below a division by zero.
    if (y0 == y1 && x0 == x1) return {};
    const float len = getLength_f(static_cast<float>(y0), static_cast<float>(x0), static_cast<float>(y1),
                                  static_cast<float>(x1));
    // (hy, -hx) is half the width, perpendicular to the segment. For (0, 0)-(0, 10) and d = 4 it
    // is (2, 0), giving the corners (-2, 0), (2, 0), (2, 10), (-2, 10) in order round the
    // rectangle.
    const float hy = static_cast<float>((int64_t{x1} - x0) * d) / len / 2.0f;
    const float hx = static_cast<float>((int64_t{y1} - y0) * d) / len / 2.0f;
    const float sy = static_cast<float>(y0) - hy, sx = static_cast<float>(x0) - hx;
    // Adds one before truncation when the offset start has a fraction. The same fy and fx are used
    // at the far end, so both ends shift alike.
    const float fy = sy != std::trunc(sy) ? 1.0f : 0.0f;
    const float fx = sx != std::trunc(sx) ? 1.0f : 0.0f;
    const int32_t yA = truncToInt(sy + fy);
    const int32_t xB = truncToInt(sx + fx);
    // The opposite side is measured from the already rounded corner, which keeps the width steady.
    // For the same segment with d = 3, hy is 1.5, yA becomes 0 and yB becomes 3.
    const int32_t yB = truncToInt(static_cast<float>(yA) + 2.0f * hy + 0.5f);
    const int32_t xA = truncToInt(static_cast<float>(xB) + 2.0f * hx + 0.5f);
    const int32_t yD = truncToInt(static_cast<float>(y1) - hy + fy);
    const int32_t xC = truncToInt(static_cast<float>(x1) - hx + fx);
    const int32_t yC = truncToInt(static_cast<float>(yD) + 2.0f * hy + 0.5f);
    const int32_t xD = truncToInt(static_cast<float>(xC) + 2.0f * hx + 0.5f);
    return {yA, xA, yB, xB, yC, xC, yD, xD};
}

std::vector<int32_t> getPolygon_CenterVectorLenD(int32_t y, int32_t x, int32_t w, int32_t v, int32_t l,
                                                 int32_t d) {
    // The line is 2 * l long and d wide. If its two ends coincide, getPolygon_LineD returns an
    // empty vector.
    const std::vector<int32_t> s = getLine_CenterVectorLen(y, x, w, v, l);
    return getPolygon_LineD(s[0], s[1], s[2], s[3], d);
}

float getAngleYX360f(float y, float x) {
    if (y == 0.0f && x == 0.0f) return -1.0f;
    const float len = std::sqrt(y * y + x * x);
    float a = FastMath::acos(x / len);
    // The arc cosine covers only 0 to 180, so the sign of y picks the half: (-1, 0) gives 90 and
    // then 270.
    if (y < 0.0f) a = 360.0f - a;
    // A tiny negative y can round acos to 0 and give 360; that is angle 0.
    return a >= 360.0f ? 0.0f : a;
}

float getAngleYX360f(const std::vector<int32_t>& v) {
    if (v.size() < 2) return -1.0f;
    // Reads the last two components, so the same call serves y, x and z, y, x vectors.
    return getAngleYX360f(static_cast<float>(v[v.size() - 2]), static_cast<float>(v[v.size() - 1]));
}

int32_t getAngleYX360(int32_t y, int32_t x) {
    if (y == 0 && x == 0) return -1;
    // Dividing by the common factor gives parallel vectors such as (1, 2) and (10, 20) the same
    // input, and so the same truncated angle.
    const int32_t g = getGCD(y, x);
    return static_cast<int32_t>(
        getAngleYX360f(static_cast<float>(int64_t{y} / g), static_cast<float>(int64_t{x} / g)));
}

int32_t getAngleYX360(const std::vector<int32_t>& v) {
    if (v.size() < 2) return -1;
    return getAngleYX360(v[v.size() - 2], v[v.size() - 1]);
}

float getAngle_f(float w, float v) {
    // A zero w is answered without calling atan2. The zero vector lands here too and gives 180,
    // unlike the -1 of getAngleYX360f.
    if (w == 0.0f) return v > 0.0f ? 0.0f : 180.0f;
    return FastMath::atan2(v, w);
}

float getAngle(int32_t w, int32_t v) {
    return getAngle_f(static_cast<float>(w), static_cast<float>(v));
}

float getAngle(int32_t y0, int32_t x0, int32_t y1, int32_t x1) {
    return getAngle_f(static_cast<float>(int64_t{y1} - y0), static_cast<float>(int64_t{x1} - x0));
}

int32_t diffAngle360(int32_t a, int32_t b) {
    // The difference is taken in int64 so that extreme angles do not overflow. 350 and 10 differ
    // by 340, which folds to 20.
    const int64_t d = abs(int64_t{a} - b) % 360;
    return static_cast<int32_t>(d > 180 ? 360 - d : d);
}

float diffAngle360(float a, float b) {
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

int32_t diffAngle90(int32_t a, int32_t b) {
    // Working modulo 180 treats opposite directions as the same line: 170 and 10 differ by 160,
    // which folds to 20.
    const int64_t d = abs(int64_t{a} - b) % 180;
    return static_cast<int32_t>(d > 90 ? 180 - d : d);
}

float diffAngle90(float a, float b) {
    const float d = std::fmod(std::fabs(a - b), 180.0f);
    return d > 90.0f ? 180.0f - d : d;
}

int32_t getAngle16from360(int32_t d) {
    // Sectors are 22.5 degrees wide, and the 11 centres sector 0 on angle 0: 11 gives 352 / 360 =
    // 0, 12 gives 368 / 360 = 1, and 349 gives exactly 16.
    return static_cast<int32_t>(((int64_t{d} + 11) * 16) / 360);
}

} // namespace KzJLib
