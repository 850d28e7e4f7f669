// A controller on the in-memory platform with a freshly made empty-land
// world of the given size. The map and block tables are static, so every
// test builds its own world.
#pragma once

#include <gtest/gtest.h>

#include "game/MainCanvas.h"
#include "game/Sub.h"
#include "land/Block.h"
#include "land/Map.h"
#include "platform/MemoryPlatform.h"

class SmallWorld : public ::testing::Test {
  protected:
    MemoryPlatform platform;
    MainCanvas mc{platform};

    void makeWorld(int32_t ms, int32_t my, int32_t mx) {
        mc.setMeshSize(ms);
        ASSERT_TRUE(mc.setMapSize(my, mx));
        mc.m_bEmptyLand = true; // bare land: the tests place what they need
        mc.createMap(Sub::m_iBY, Sub::m_iBX);
    }
    void SetUp() override { makeWorld(100, 64, 48); }
};
