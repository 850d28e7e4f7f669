/*
 * Hands out one shared record per pair of end points, kept in a flat int16 column. add looks the
 * end points up in an index, which is built on the first add after a resize or rescan, and writes
 * a new record with its leg time when none matches. The position functions use the same constants
 * as legTime, so a walker reaches the end as the leg time runs out.
 */
#include "passengers/Route.h"

#include <cstdlib>

#include "land/Map.h"
#include "base/DedupIndex.h"
#include "runtime/KzJLib.h"

std::vector<int16_t> Route::m_sw;
int32_t Route::m_max = 32768;
int32_t Route::m_timesc = 1000;

namespace {
DedupIndex s_index;
bool s_indexed = false;

uint64_t keyOf(int32_t n) {
    const size_t a = static_cast<size_t>(n) * Route::kStride;
    return DedupIndex::key(Route::m_sw[a], Route::m_sw[a + 1], Route::m_sw[a + 2], Route::m_sw[a + 3]);
}

void ensureIndex() {
    if (s_indexed) return;
    s_index.clear();
    Route::table().forEachValid([](int32_t n) { s_index.insert(keyOf(n), n); });
    s_indexed = true;
}
} // namespace

RecordTable& Route::table() {
    static RecordTable t(m_sw, kStride, 4, RecordTable::FreeRule::Equals, kFree, kFree);
    return t;
}

void Route::resize(int32_t n) {
    // Every element of a new record is filled, not only the mark.
    const size_t old = m_sw.size();
    table().resize(n);
    for (size_t i = old; i < m_sw.size(); ++i)
        m_sw[i] = kFree;
    // The index may still name records that were cut off, so the next add builds it anew.
    s_indexed = false;
}

void Route::remove(int32_t n) {
    if (!isValid(n)) return;
    // The key is computed from the stored end points, so this has to come before the table frees
    // the slot.
    if (s_indexed) s_index.erase(keyOf(n), n);
    table().remove(n);
}

void Route::rescan() {
    table().rescan();
    s_indexed = false;
}

int32_t Route::legTime(int32_t cells) {
    // In 64 bits, since cells * 320000 leaves int32 from 6711 cells on. At m_timesc 1000, 10 cells
    // give 3200 s; 103 would give 32960 and are cut to 32766, because 32767 would mark the record
    // free.
    const int64_t t = int64_t{cells} * 320 * 1000 / (m_timesc > 0 ? m_timesc : 1);
    return static_cast<int32_t>(t < kFree ? t : kFree - 1);
}

int32_t Route::add(int32_t fgy, int32_t fgx, int32_t tgy, int32_t tgx) {
    ensureIndex();
    const uint64_t k = DedupIndex::key(fgy, fgx, tgy, tgx);
    for (int32_t n : s_index.candidates(k)) {
        const size_t a = static_cast<size_t>(n) * kStride;
        // The key only proposes candidates; the stored end points decide.
        if (m_sw[a] == static_cast<int16_t>(fgy) && m_sw[a + 1] == static_cast<int16_t>(fgx) &&
            m_sw[a + 2] == static_cast<int16_t>(tgy) && m_sw[a + 3] == static_cast<int16_t>(tgx))
            return n;
    }
    if (table().lowestFree() >= m_max) return -1;
    const int32_t n = table().allocate();
    if (n < 0) return -1;
    const size_t a = static_cast<size_t>(n) * kStride;
    m_sw[a] = static_cast<int16_t>(fgy);
    m_sw[a + 1] = static_cast<int16_t>(fgx);
    m_sw[a + 2] = static_cast<int16_t>(tgy);
    m_sw[a + 3] = static_cast<int16_t>(tgx);
    m_sw[a + 4] = static_cast<int16_t>(legTime(std::abs(tgy - fgy) + std::abs(tgx - fgx)));
    s_index.insert(k, n);
    return n;
}

int32_t Route::getType(int32_t n, int32_t i) {
    if (!isValid(n)) return -1;
    return i == 0 ? Map::getTyp(getFY(n), getFX(n)) : Map::getTyp(getTY(n), getTX(n));
}

float Route::getAngle(int32_t n) {
    return KzJLib::getAngle(getVY(n), getVX(n));
}

std::vector<int32_t> Route::getRYX(int32_t n, int64_t ms) {
    if (n < 0 || n >= size()) return {};
    // ms * timesc stays below 2^47; times the mesh size below 2^56.
    const int64_t d = ms * m_timesc * Map::m_ms / 320000000;
    return {getFY(n) * Map::m_ms + static_cast<int32_t>(getVYS(n) * d),
            getFX(n) * Map::m_ms + static_cast<int32_t>(getVXS(n) * d)};
}

std::vector<float> Route::getRYXf(int32_t n, int64_t ms) {
    if (n < 0 || n >= size()) return {};
    const float d =
        static_cast<float>(ms) * static_cast<float>(m_timesc) * static_cast<float>(Map::m_ms) / 320000000.0f;
    return {static_cast<float>(getFY(n) * Map::m_ms) + getVYS(n) * d,
            static_cast<float>(getFX(n) * Map::m_ms) + getVXS(n) * d};
}
