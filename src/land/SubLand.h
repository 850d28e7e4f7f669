// Mesh-set geometry and the land-price powers that model code uses without
// a controller at hand. They read the map sizes mirrored in Sub.
//
// Every mesh list is a flat int32 list of (my, mx) pairs.
#pragma once

#include <cstdint>
#include <vector>

class SubLand {
  public:
    // The meshes touching an R point (one, two or four).
    static std::vector<int32_t> RtoM(int32_t y, int32_t x);
    // The mesh itself, then its neighbours on the map, row by row from the
    // south-west.
    static std::vector<int32_t> extendMesh9(int32_t my, int32_t mx);
    // extendMesh9 of every pair, repeats removed (first occurrence kept).
    static std::vector<int32_t> extendMesh9(const std::vector<int32_t>& yx);
    // Meshes sampled along an R segment, its end point excluded.
    static std::vector<int32_t> getUseMeshLine(int32_t fy, int32_t fx, int32_t ty, int32_t tx);
    // Meshes under a track piece: the outline of the rectangle of width
    // len + 19 around the piece lengthened by len at both ends.
    static std::vector<int32_t> getUseMeshRail(int32_t fy, int32_t fx, int32_t ty, int32_t tx, int32_t len);
    // A 3D segment split where it crosses mesh row and column lines: flat
    // (z, y, x) triples from the start point to the end point.
    static std::vector<int32_t> divisionMesh(int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty,
                                             int32_t tx);

    // 2^n (1 for n < 0); 2^(n/8) and 2^(n/16) approximated in integers.
    // Arguments beyond what int64 can hold saturate at the largest power.
    static int64_t pow_2(int32_t n);
    static int64_t pow_2_8(int32_t n);
    static int64_t pow_2_16(int32_t n);
};
