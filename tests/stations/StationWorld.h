// A controller on a flat 64 x 64 world of 10 m rice-field meshes with a
// straight east-west line along y = 3250 dm from x = 1000 to 5000 dm, empty
// station tables and money in the bank.
#pragma once

#include <gtest/gtest.h>

#include "game/MainCanvas.h"
#include "game/Sub.h"
#include "land/Block.h"
#include "land/Building.h"
#include "land/Crossing.h"
#include "land/Map.h"
#include "land/RoadExtend.h"
#include "platform/MemoryPlatform.h"
#include "rail/Rail.h"
#include "stations/FoBuild.h"
#include "stations/Form.h"
#include "stations/StBuild.h"
#include "stations/Station.h"

class StationWorld : public ::testing::Test {
  protected:
    MemoryPlatform platform;
    MainCanvas mc{platform};
    static constexpr int32_t kLineY = 3250;
    static constexpr int32_t kZ = 80;

    void SetUp() override {
        mc.clearRailTables();
        Rail::observers.clear();
        mc.m_swa[swa::gridUnit] = 10;
        mc.setMeshSize(100);
        ASSERT_TRUE(mc.setMapSize(64, 64));
        mc.m_bEmptyLand = true; // bare land: the tests place what they need
        mc.createMap(Sub::m_iBY, Sub::m_iBX);
        Crossing::init(0);
        RoadExtend::init();
        mc.clearStationTables();
        Station::links = Station::Links{};
        mc.m_sba[sba::timeScale] = 1;
        mc.m_iBeforeYear = 1970;
        mc.m_iBeforeMonth = 5;
        mc.setFund(100000000);
        Map::m_rfy = Map::m_rfx = 0;
        Map::m_rty = Map::getRYMax();
        Map::m_rtx = Map::getRXMax();
    }
    void TearDown() override {
        mc.clearStationTables();
        mc.clearRailTables();
        Rail::links = Rail::Links{};
        Station::links = Station::Links{};
    }

    void layLine(int32_t y = kLineY, int32_t x0 = 1000, int32_t x1 = 5000) {
        ASSERT_EQ(mc.layTrack(MainCanvas::TrackTool::Ground, kZ, y, x0, kZ, y, x1, 0, 11, true).outcome,
                  MainCanvas::TrackOutcome::Built);
    }
    // A platform piece on the line from x0 to x1.
    int32_t form(int32_t x0, int32_t x1, bool yard = false) {
        return mc.buildForm(yard, kZ, kLineY, x0, kLineY, x1).index;
    }
    static std::string name(int32_t st) { return Station::getName(st).toUtf8(); }
};
