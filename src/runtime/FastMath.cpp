/*
 * Wraps the standard float functions so that callers work in degrees, and forces doubtful
 * arguments into range first.
 */
#include "runtime/FastMath.h"

#include <cmath>

namespace {
constexpr float kDegToRad = FastMath::PI / 180.0f;
constexpr float kRadToDeg = 180.0f / FastMath::PI;

float clampUnit(float v) {
    // NaN fails both comparisons below and would slip through; as 0 it makes acos give 90.
    if (std::isnan(v)) return 0.0f;
    if (v > 1.0f) return 1.0f;
    if (v < -1.0f) return -1.0f;
    return v;
}
} // namespace

float FastMath::sin(float deg) {
    return std::sin(deg * kDegToRad);
}
float FastMath::cos(float deg) {
    return std::cos(deg * kDegToRad);
}
float FastMath::acos(float v) {
    return std::acos(clampUnit(v)) * kRadToDeg;
}
float FastMath::asin(float v) {
    return std::asin(clampUnit(v)) * kRadToDeg;
}
float FastMath::atan2(float a, float b) {
    // std::atan2 takes y first, hence the swap: a = 0, b = 1 gives 90.
    return std::atan2(b, a) * kRadToDeg;
}
float FastMath::abs(float v) {
    return std::fabs(v);
}
float FastMath::sqrt(float v) {
    return v > 0.0f ? std::sqrt(v) : 0.0f;
}

int32_t Math::sqrt(int32_t n) {
    if (n <= 0) return 0;
    // Adding 0.5 before truncation rounds to nearest: 3 gives 1.73 + 0.5, so 2.
    return static_cast<int32_t>(std::sqrt(static_cast<float>(n)) + 0.5f);
}

int64_t Math::sqrt(int64_t n) {
    if (n <= 0) return 0;
    // At most about 3.04e9, well inside int64.
    return static_cast<int64_t>(std::sqrt(static_cast<float>(n)) + 0.5f);
}

float Math::sqrt(float f) {
    return std::sqrt(f);
}
double Math::sqrt(double f) {
    return std::sqrt(f);
}
