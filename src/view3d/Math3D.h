// The matrix arithmetic of the 3D views, done on the CPU so that the camera,
// the projection and picking give the same numbers with or without a window:
// the matrices built here are the ones loaded into GL.
//
// Matrices are 4 x 4, column-major (element [c * 4 + r]), as GL keeps them.
#pragma once

#include <array>

namespace math3d {

using Mat4 = std::array<double, 16>;

Mat4 identity();
Mat4 multiply(const Mat4& a, const Mat4& b); // a * b
// The vertical field of view in degrees, as the GLU helper builds it.
Mat4 perspective(double fovyDeg, double aspect, double zNear, double zFar);
Mat4 ortho(double l, double r, double b, double t, double n, double f);
Mat4 lookAt(double ex, double ey, double ez, double cx, double cy, double cz, double ux, double uy,
            double uz);
Mat4 translate(double x, double y, double z);
// About the axis (x, y, z), counter-clockwise by angle degrees.
Mat4 rotate(double angleDeg, double x, double y, double z);
Mat4 scale(double x, double y, double z);
bool invert(const Mat4& m, Mat4& out);

struct Viewport {
    int x = 0, y = 0, w = 0, h = 0;
};

// World point to window coordinates (x, y from the bottom-left, depth 0..1).
// False when the point is at or behind the eye plane.
bool project(double ox, double oy, double oz, const Mat4& modelView, const Mat4& proj, const Viewport& vp,
             double out[3]);
// Window coordinates with depth back to the world; false for a singular
// matrix.
bool unproject(double wx, double wy, double wz, const Mat4& modelView, const Mat4& proj, const Viewport& vp,
               double out[3]);

} // namespace math3d
