// A controller on a small flat world of rice fields, with empty rail tables
// and money in the bank.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "game/MainCanvas.h"
#include "game/Sub.h"
#include "land/Map.h"
#include "platform/MemoryPlatform.h"
#include "rail/Bunki.h"
#include "rail/Heisoku.h"
#include "rail/Rail.h"

class RailFixture : public ::testing::Test {
  protected:
    MemoryPlatform platform;
    MainCanvas mc{platform};

    // meshDm: mesh size, gridDm: track grid unit, meshes: map side.
    void makeWorld(int32_t meshDm, int32_t gridDm, int32_t meshes) {
        mc.clearRailTables();
        Rail::links = Rail::Links{};
        Rail::observers.clear();
        mc.m_swa[swa::gridUnit] = static_cast<int16_t>(gridDm);
        mc.setMeshSize(meshDm);
        ASSERT_TRUE(mc.setMapSize(meshes, meshes));
        mc.m_bEmptyLand = true; // bare land: the tests place what they need
        mc.createMap(Sub::m_iBY, Sub::m_iBX);
        mc.setFund(100000000);
        Map::m_rfy = Map::m_rfx = 0;
        Map::m_rty = Map::getRYMax();
        Map::m_rtx = Map::getRXMax();
    }

    void SetUp() override { makeWorld(100, 10, 64); }
    void TearDown() override {
        mc.clearRailTables();
        Rail::links = Rail::Links{};
        Rail::observers.clear();
    }

    // The corner heights of a rectangle of corners set to z.
    static void raise(int32_t gy0, int32_t gx0, int32_t gy1, int32_t gx1, int32_t z) {
        for (int32_t gy = gy0; gy <= gy1; ++gy)
            for (int32_t gx = gx0; gx <= gx1; ++gx)
                Map::setSLv(gy, gx, z);
    }

    // Segments touching a point at height z, by index.
    static std::vector<int32_t> ends(int32_t z, int32_t y, int32_t x) {
        return Rail::getAll_StartEnd(z, y, x);
    }

    // A stroke with the tool, built.
    MainCanvas::TrackResult lay(MainCanvas::TrackTool t, int32_t sz, int32_t sy, int32_t sx, int32_t cz,
                                int32_t cy, int32_t cx, int32_t p = 0, int32_t spd = 11) {
        return mc.layTrack(t, sz, sy, sx, cz, cy, cx, p, spd, true);
    }
    MainCanvas::TrackResult ground(int32_t sy, int32_t sx, int32_t cy, int32_t cx, int32_t spd = 11) {
        return lay(MainCanvas::TrackTool::Ground, 80, sy, sx, 80, cy, cx, 0, spd);
    }
};
