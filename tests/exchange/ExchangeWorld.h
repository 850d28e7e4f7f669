// A controller on a flat world of rice-field meshes (8.0 m corners) with
// empty track and station tables and money in the bank; files are handed
// to it through the memory platform.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/MainCanvas.h"
#include "game/Sub.h"
#include "land/Crossing.h"
#include "land/Map.h"
#include "land/RoadExtend.h"
#include "platform/MemoryPlatform.h"
#include "rail/Rail.h"
#include "stations/Station.h"

inline bool readDisk(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The base-map samples live beside the checkout (one level up from a
// checkout at the top, two from a working tree one folder deeper).
inline std::string gsiDir() {
    const std::string src = ZELVOR_SOURCE_DIR;
    for (const char* up : {"/..", "/../.."}) {
        const std::string d = src + up + "/shared/testdata/gsi";
        std::string probe;
        if (readDisk(d + "/README.md", &probe)) return d;
    }
    return src + "/../shared/testdata/gsi";
}

#define SKIP_WITHOUT_GSI()                                                                                   \
    do {                                                                                                     \
        std::string probe_;                                                                                  \
        if (!readDisk(gsiDir() + "/README.md", &probe_))                                                     \
            GTEST_SKIP() << "the base-map samples are not on this machine (" << gsiDir() << ")";             \
    } while (0)

class ExchangeWorld : public ::testing::Test {
  protected:
    MemoryPlatform platform;
    MainCanvas mc{platform};

    void makeWorld(int32_t meshes, int32_t ms) {
        mc.clearRailTables();
        Rail::observers.clear();
        mc.m_swa[swa::gridUnit] = 10;
        mc.setMeshSize(ms);
        ASSERT_TRUE(mc.setMapSize(meshes, meshes));
        mc.m_bEmptyLand = true;
        mc.createMap(Sub::m_iBY, Sub::m_iBX);
        Crossing::init(0);
        RoadExtend::init();
        mc.clearStationTables();
        Station::links = Station::Links{};
        mc.m_sba[sba::timeScale] = 1;
        mc.m_iBeforeYear = 1970;
        mc.m_iBeforeMonth = 5;
        mc.setFund(1000000000);
        mc.m_sdwa[sdwa::originLatitude] = mc.m_sdwa[sdwa::originLongitude] = 0;
        Map::m_rfy = Map::m_rfx = 0;
        Map::m_rty = Map::getRYMax();
        Map::m_rtx = Map::getRXMax();
    }
    void SetUp() override { makeWorld(64, 100); }
    void TearDown() override {
        mc.clearStationTables();
        mc.clearRailTables();
        Rail::links = Rail::Links{};
        Station::links = Station::Links{};
    }

    void putFile(const std::string& name, const std::string& text) {
        platform.files[{Platform::Area::External, name}] = std::vector<uint8_t>(text.begin(), text.end());
    }
    std::string getFile(const std::string& name) {
        const auto& v = platform.files[{Platform::Area::External, name}];
        return std::string(v.begin(), v.end());
    }
    // A sample file under the given name; false when it is not there.
    bool putSample(const std::string& sample) {
        std::string text;
        if (!readDisk(gsiDir() + "/" + sample, &text)) return false;
        putFile(sample, text);
        return true;
    }
    std::vector<int16_t> heights() const { return Map::m_aSLv; }
};
