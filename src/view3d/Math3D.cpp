/*
 * Builds and combines the view matrices and carries points between world and window coordinates.
 * Vectors are columns, so in a product the right-hand matrix acts first: project() multiplies the
 * projection by the model view, and unproject() inverts that same product. All element access goes
 * through at(), the one place that knows the storage order.
 */
#include "view3d/Math3D.h"

#include <cmath>
#include <numbers>

namespace math3d {

namespace {
// Row r, column c: the x translation at (0, 3) is element 12.
double& at(Mat4& m, int r, int c) {
    return m[static_cast<size_t>(c * 4 + r)];
}
double at(const Mat4& m, int r, int c) {
    return m[static_cast<size_t>(c * 4 + r)];
}
constexpr double kDeg = std::numbers::pi / 180.0;
} // namespace

Mat4 identity() {
    Mat4 m{};
    for (int i = 0; i < 4; ++i)
        at(m, i, i) = 1;
    return m;
}

Mat4 multiply(const Mat4& a, const Mat4& b) {
    Mat4 m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += at(a, r, k) * at(b, k, c);
            at(m, r, c) = s;
        }
    return m;
}

// The depth range maps to -1..1. With zNear = 1 and zFar = 3 the two terms are -2 and -3: z = -1
// gives -1 / 1 = -1 and z = -3 gives 3 / 3 = 1.
Mat4 perspective(double fovyDeg, double aspect, double zNear, double zFar) {
    const double f = 1.0 / std::tan(fovyDeg * kDeg / 2);
    Mat4 m{};
    at(m, 0, 0) = f / aspect;
    at(m, 1, 1) = f;
    at(m, 2, 2) = (zFar + zNear) / (zNear - zFar);
    at(m, 2, 3) = 2 * zFar * zNear / (zNear - zFar);
    // Puts -z into w, so the later division by w shrinks what is farther away.
    at(m, 3, 2) = -1;
    return m;
}

// Maps the box linearly to -1..1 on each axis: with l = 0 and r = 800, x = 0 becomes -1 and 800
// becomes 1. The view looks along -z, hence the minus in the z scale.
Mat4 ortho(double l, double r, double b, double t, double n, double f) {
    Mat4 m = identity();
    at(m, 0, 0) = 2 / (r - l);
    at(m, 1, 1) = 2 / (t - b);
    at(m, 2, 2) = -2 / (f - n);
    at(m, 0, 3) = -(r + l) / (r - l);
    at(m, 1, 3) = -(t + b) / (t - b);
    at(m, 2, 3) = -(f + n) / (f - n);
    return m;
}

Mat4 lookAt(double ex, double ey, double ez, double cx, double cy, double cz, double ux, double uy,
            double uz) {
    double f[3] = {cx - ex, cy - ey, cz - ez};
    const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    // An eye placed on the target leaves f at zero instead of dividing by zero.
    if (fl > 0)
        for (double& v : f)
            v /= fl;
    // The side vector is f x up. The up vector need not have unit length, but it must not be
    // parallel to the view, or s is zero.
    double s[3] = {f[1] * uz - f[2] * uy, f[2] * ux - f[0] * uz, f[0] * uy - f[1] * ux};
    const double sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    if (sl > 0)
        for (double& v : s)
            v /= sl;
    // The true up, at right angles to both s and f, so a slanting up argument does not skew the
    // view.
    const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    Mat4 m = identity();
    for (int c = 0; c < 3; ++c) {
        at(m, 0, c) = s[c];
        at(m, 1, c) = u[c];
        at(m, 2, c) = -f[c];
    }
    // The translation stands on the right so that the eye moves to the origin before the axes are
    // turned.
    return multiply(m, translate(-ex, -ey, -ez));
}

Mat4 translate(double x, double y, double z) {
    Mat4 m = identity();
    at(m, 0, 3) = x;
    at(m, 1, 3) = y;
    at(m, 2, 3) = z;
    return m;
}

// The axis may have any length but zero, for which the identity is returned. 90 degrees about z
// gives c = 0 and s = 1, which turns the x axis onto the y axis.
Mat4 rotate(double angleDeg, double x, double y, double z) {
    const double l = std::sqrt(x * x + y * y + z * z);
    if (l == 0) return identity();
    x /= l;
    y /= l;
    z /= l;
    const double c = std::cos(angleDeg * kDeg), s = std::sin(angleDeg * kDeg), t = 1 - c;
    Mat4 m = identity();
    at(m, 0, 0) = x * x * t + c;
    at(m, 0, 1) = x * y * t - z * s;
    at(m, 0, 2) = x * z * t + y * s;
    at(m, 1, 0) = y * x * t + z * s;
    at(m, 1, 1) = y * y * t + c;
    at(m, 1, 2) = y * z * t - x * s;
    at(m, 2, 0) = x * z * t - y * s;
    at(m, 2, 1) = y * z * t + x * s;
    at(m, 2, 2) = z * z * t + c;
    return m;
}

Mat4 scale(double x, double y, double z) {
    Mat4 m = identity();
    at(m, 0, 0) = x;
    at(m, 1, 1) = y;
    at(m, 2, 2) = z;
    return m;
}

// Works on a copy and writes out only at the end, so out may be the same matrix as m, and it stays
// unchanged when the result is false.
bool invert(const Mat4& m, Mat4& out) {
    // Gauss-Jordan with partial pivoting on [m | I].
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = at(m, r, c);
            a[r][c + 4] = r == c ? 1 : 0;
        }
    for (int c = 0; c < 4; ++c) {
        // Taking the largest remaining entry of the column as the pivot keeps rounding errors
        // small and avoids a zero pivot where a row swap can help.
        int p = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
        if (std::fabs(a[p][c]) < 1e-300) return false;
        if (p != c)
            for (int k = 0; k < 8; ++k)
                std::swap(a[p][k], a[c][k]);
        // Copied first, because the loop overwrites a[c][c] while it still needs the divisor.
        const double d = a[c][c];
        for (int k = 0; k < 8; ++k)
            a[c][k] /= d;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            const double f = a[r][c];
            for (int k = 0; k < 8; ++k)
                a[r][k] -= f * a[c][k];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            at(out, r, c) = a[r][c + 4];
    return true;
}

bool project(double ox, double oy, double oz, const Mat4& modelView, const Mat4& proj, const Viewport& vp,
             double out[3]) {
    const Mat4 pm = multiply(proj, modelView);
    double v[4];
    for (int r = 0; r < 4; ++r)
        v[r] = at(pm, r, 0) * ox + at(pm, r, 1) * oy + at(pm, r, 2) * oz + at(pm, r, 3);
    if (v[3] <= 0) return false;
    // From -1..1 to the viewport: 0.5 in a viewport 800 wide at x = 0 becomes 600.
    out[0] = vp.x + (v[0] / v[3] + 1) / 2 * vp.w;
    out[1] = vp.y + (v[1] / v[3] + 1) / 2 * vp.h;
    out[2] = (v[2] / v[3] + 1) / 2;
    return true;
}

bool unproject(double wx, double wy, double wz, const Mat4& modelView, const Mat4& proj, const Viewport& vp,
               double out[3]) {
    Mat4 inv;
    // An empty viewport is refused before it is divided by.
    if (vp.w <= 0 || vp.h <= 0 || !invert(multiply(proj, modelView), inv)) return false;
    // The reverse of the mapping in project(): 600 of 800 becomes 0.5 again.
    const double n[4] = {(wx - vp.x) / vp.w * 2 - 1, (wy - vp.y) / vp.h * 2 - 1, wz * 2 - 1, 1};
    double v[4];
    for (int r = 0; r < 4; ++r)
        v[r] = at(inv, r, 0) * n[0] + at(inv, r, 1) * n[1] + at(inv, r, 2) * n[2] + at(inv, r, 3);
    if (v[3] == 0) return false;
    for (int i = 0; i < 3; ++i)
        out[i] = v[i] / v[3];
    return true;
}

} // namespace math3d
