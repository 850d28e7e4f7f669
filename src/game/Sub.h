// Model-side view of the controller's shared state.
//
// Game-model code has no controller at hand, so Sub mirrors what it needs:
// the four settings arrays (the same storage as MainCanvas's, not copies), the
// map sizes, and the second random generator used for permutations. The
// mesh-set geometry and the price powers come from the land grid.
#pragma once

#include <cstdint>
#include <vector>

#include "base/SettingSlots.h"
#include "land/SubLand.h"
#include "runtime/Random.h"

class Sub : public SubLand {
  public:
    // The controller's settings arrays, shared in place (see MainCanvas).
    static int8_t* m_sba;   // [24]
    static int16_t* m_swa;  // [10]
    static int32_t* m_sdwa; // [24]
    static int64_t* m_la;   // [20]

    static void create(int8_t* sba, int16_t* swa, int32_t* sdwa, int64_t* la);

    // Map sizes mirrored for model code: meshes north-south and east-west,
    // mesh size in decimetres, meshes per 80 m block, block counts.
    static int32_t m_iMY, m_iMX, m_iMS, m_iBM, m_iBY, m_iBX;

    // The permutation generator: never seeded, so its sequence depends only
    // on how many draws came before.
    static RandomGen s_rnd;
    static int32_t RND_get(int32_t n) { return s_rnd.get(n); }
    static std::vector<int32_t> RND_getAry(int32_t n);
    static void RND_getAry(int32_t n, std::vector<int32_t>& out);

    // Ten-minute slot of the day from the shared clock.
    static int32_t getDiaIndex();

    // Sizes and directions (defined with the map grid).
    static void init(int32_t y, int32_t x, int32_t ms);
    static int32_t getVY4(int32_t d4);
    static int32_t getVX4(int32_t d4);
    static int32_t getVY360(int32_t d);
    static int32_t getVX360(int32_t d);

    // Book value after depreciation (defined with the accounts).
    static int64_t getAssets(int64_t price, int32_t ymBuilt, int32_t ymNow, int32_t lifeYears);
};
