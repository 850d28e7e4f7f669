/*
 * Gives model code the shared settings, random permutations and the time slot of the day. The
 * pointers stay null until create hands them over, and until then getDiaIndex answers 0.
 */
#include "game/Sub.h"

#include <cstddef>
#include <utility>

int8_t* Sub::m_sba = nullptr;
int16_t* Sub::m_swa = nullptr;
int32_t* Sub::m_sdwa = nullptr;
int64_t* Sub::m_la = nullptr;

int32_t Sub::m_iMY = 0, Sub::m_iMX = 0, Sub::m_iMS = 100, Sub::m_iBM = 8, Sub::m_iBY = 0, Sub::m_iBX = 0;

RandomGen Sub::s_rnd{RandomGen::Kind::Permutation};

void Sub::create(int8_t* sba, int16_t* swa, int32_t* sdwa, int64_t* la) {
    m_sba = sba;
    m_swa = swa;
    m_sdwa = sdwa;
    m_la = la;
}

std::vector<int32_t> Sub::RND_getAry(int32_t n) {
    std::vector<int32_t> a;
    RND_getAry(n, a);
    return a;
}

void Sub::RND_getAry(int32_t n, std::vector<int32_t>& a) {
    a.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    for (int32_t i = 0; i < n; ++i)
        a[i] = i;
    // Takes n draws from s_rnd, so each call shifts every later permutation.
    for (int32_t i = 0; i < n; ++i)
        std::swap(a[i], a[RND_get(n)]);
}

int32_t Sub::getDiaIndex() {
    if (!m_la) return 0;
    // Floor division keeps the slot in 0..143 even for a clock before the epoch.
    int64_t slot = m_la[la::clock] / 600000;
    // Division truncates towards zero: a clock of -1 gives slot 0, stepped down to -1, which ends
    // as 143.
    if (m_la[la::clock] < 0 && m_la[la::clock] % 600000 != 0) --slot;
    int64_t r = slot % 144;
    return static_cast<int32_t>(r < 0 ? r + 144 : r);
}
