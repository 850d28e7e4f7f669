// New-world generation. For now the world is empty land: rice fields
// everywhere, flat at 8.0 m, every land-value level 0, no town, and the
// cursor at the centre of the map.
#include <algorithm>

#include "core/MainCanvas.h"
#include "core/Sub.h"
#include "land/Block.h"
#include "land/Map.h"

void MainCanvas::createMap(int32_t by, int32_t bx) {
    // A new world starts with clean accounts, whatever the last game left.
    resetAccounts();
    setFund(10000000); // game setup sets the real starting funds
    Block::init(by * bx);
    // A fresh map has no buildings, so filling the types directly leaves the
    // same state as retyping every mesh, without touching the map index.
    std::fill(Map::m_aTyp.begin(), Map::m_aTyp.end(), static_cast<int8_t>(Map::kRiceField));
    for (size_t i = 0; i < m_sdwaMapIdx.size(); ++i)
        if (m_sdwaMapIdx[i] != 0) m_sdwaMapIdx[i] = 0;
    m_swa[4] = static_cast<int16_t>(Map::m_my / 2);
    m_swa[5] = static_cast<int16_t>(Map::m_mx / 2);
    setRYXfromAYX();
}
