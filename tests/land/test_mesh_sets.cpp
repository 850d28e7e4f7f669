#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "game/Sub.h"
#include "land/SubLand.h"

namespace {

using V = std::vector<int32_t>;

class MeshSets : public ::testing::Test {
  protected:
    void SetUp() override { Sub::init(64, 48, 100); }
};

TEST_F(MeshSets, MeshesTouchingAPoint) {
    EXPECT_EQ(SubLand::RtoM(250, 350), (V{2, 3}));
    EXPECT_EQ(SubLand::RtoM(200, 350), (V{2, 3, 1, 3}));
    EXPECT_EQ(SubLand::RtoM(250, 300), (V{2, 3, 2, 2}));
    EXPECT_EQ(SubLand::RtoM(200, 300), (V{2, 3, 1, 3, 2, 2, 1, 2}));
    EXPECT_EQ(SubLand::RtoM(0, 300), (V{0, 3, 0, 2})); // no row below the south edge
}

TEST_F(MeshSets, NineMeshesInOrderAndClippedAtTheEdges) {
    EXPECT_EQ(SubLand::extendMesh9(5, 5), (V{5, 5, 4, 4, 4, 5, 4, 6, 5, 4, 5, 6, 6, 4, 6, 5, 6, 6}));
    EXPECT_EQ(SubLand::extendMesh9(0, 0), (V{0, 0, 0, 1, 1, 0, 1, 1}));
    EXPECT_EQ(SubLand::extendMesh9(63, 47), (V{63, 47, 62, 46, 62, 47, 63, 46}));
    // The list form drops repeats, keeping the first.
    EXPECT_EQ(SubLand::extendMesh9(V{0, 0, 0, 1}), (V{0, 0, 0, 1, 1, 0, 1, 1, 0, 2, 1, 2}));
}

TEST_F(MeshSets, LineSamplesStopBeforeTheEndPoint) {
    EXPECT_EQ(SubLand::getUseMeshLine(0, 0, 0, 300), (V{0, 0, 0, 1, 0, 2}));
    EXPECT_EQ(SubLand::getUseMeshLine(50, 50, 250, 250), (V{0, 0, 1, 1, 2, 2}));
    // Samples beyond the north edge are skipped.
    EXPECT_EQ(SubLand::getUseMeshLine(6350, 0, 6550, 0), (V{63, 0}));
    EXPECT_TRUE(SubLand::getUseMeshLine(10, 10, 10, 10).empty());
}

// Against sampling every unit of the segment, on and off the map and in
// every direction.
TEST_F(MeshSets, LineMeshesAreThoseOfEverySample) {
    auto sampled = [](int32_t fy, int32_t fx, int32_t ty, int32_t tx) {
        const int64_t dy = int64_t{ty} - fy, dx = int64_t{tx} - fx;
        const int64_t n = std::max(std::llabs(dy), std::llabs(dx));
        V r;
        int32_t py = -1, px = -1;
        for (int64_t i = 0; i < n; ++i) {
            const int32_t my = static_cast<int32_t>((fy + dy * i / n) / 100),
                          mx = static_cast<int32_t>((fx + dx * i / n) / 100);
            if (my < 0 || my >= 64 || mx < 0 || mx >= 48 || (my == py && mx == px)) continue;
            r.insert(r.end(), {my, mx});
            py = my;
            px = mx;
        }
        return r;
    };
    uint32_t seed = 7;
    auto next = [&seed](int32_t lo, int32_t hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
    };
    for (int k = 0; k < 400; ++k) {
        const int32_t fy = next(-700, 7100), fx = next(-700, 5500);
        const int32_t ty = k % 5 == 0 ? fy : next(-700, 7100), tx = k % 7 == 0 ? fx : next(-700, 5500);
        EXPECT_EQ(SubLand::getUseMeshLine(fy, fx, ty, tx), sampled(fy, fx, ty, tx))
            << fy << "," << fx << " " << ty << "," << tx;
    }
}

TEST_F(MeshSets, LongLinesOnTheLargestMap) {
    // 3,000,000 dm of diagonal: (ty - fy) * i passes 2^31 long before the end.
    Sub::init(8192, 8192, 400);
    const V r = SubLand::getUseMeshLine(0, 0, 3000000, 3000000);
    ASSERT_EQ(r.size(), 2u * 7500);
    for (size_t k = 0; k < 7500; ++k) {
        ASSERT_EQ(r[2 * k], static_cast<int32_t>(k));
        ASSERT_EQ(r[2 * k + 1], static_cast<int32_t>(k));
    }
}

TEST_F(MeshSets, TrackPieceOutline) {
    // A point on a mesh corner touches four meshes, inside a mesh one.
    EXPECT_EQ(SubLand::getUseMeshRail(200, 300, 200, 300, 19), (V{2, 3, 2, 2, 1, 3, 1, 2}));
    EXPECT_EQ(SubLand::getUseMeshRail(250, 350, 250, 350, 19), (V{2, 3}));
    // East-west piece in the middle of row 2, lengthened by 19 dm at each
    // end: the 38 dm band reaches meshes 0 and 5.
    EXPECT_EQ(SubLand::getUseMeshRail(250, 100, 250, 500, 19), (V{2, 0, 2, 1, 2, 2, 2, 3, 2, 4, 2, 5}));
    // Near the row line the band covers both rows, edge by edge.
    EXPECT_EQ(SubLand::getUseMeshRail(290, 100, 290, 500, 19),
              (V{2, 0, 3, 0, 3, 1, 3, 2, 3, 3, 3, 4, 3, 5, 2, 5, 2, 4, 2, 3, 2, 2, 2, 1}));
}

TEST_F(MeshSets, SegmentSplitAtMeshLines) {
    EXPECT_EQ(SubLand::divisionMesh(0, 50, 50, 300, 350, 50),
              (V{0, 50, 50, 50, 100, 50, 150, 200, 50, 250, 300, 50, 300, 350, 50}));
    // Southward from inside a mesh: the first line crossed is the mesh's own
    // south edge.
    EXPECT_EQ(SubLand::divisionMesh(0, 350, 50, 300, 50, 50),
              (V{0, 350, 50, 50, 300, 50, 150, 200, 50, 250, 100, 50, 300, 50, 50}));
    // Diagonal: row and column crossings in the order they are met.
    EXPECT_EQ(SubLand::divisionMesh(0, 50, 50, 0, 250, 150),
              (V{0, 50, 50, 0, 100, 75, 0, 150, 100, 0, 200, 125, 0, 250, 150}));
    // An end point on a row line is reached once.
    EXPECT_EQ(SubLand::divisionMesh(0, 50, 50, 0, 200, 50), (V{0, 50, 50, 0, 100, 50, 0, 200, 50}));
    EXPECT_EQ(SubLand::divisionMesh(7, 50, 50, 7, 50, 50), (V{7, 50, 50, 7, 50, 50}));
}

} // namespace
