// A scenario stage begins with a short line beside the town centre: one
// straight track, five platforms with two station buildings, a yard at the
// far end and one train standing at the first platform. It is laid over the
// generated land, so world generation needs nothing of track, stations or
// trains.
#include <algorithm>
#include <vector>

#include "game/MainCanvas.h"
#include "land/Map.h"
#include "rail/Rail.h"
#include "stations/DiaCode.h"
#include "stations/FoBuild.h"
#include "stations/Form.h"
#include "trains/Train.h"

void MainCanvas::createMap(int32_t by, int32_t bx) {
    int32_t cy = 0, cx = 0;
    if (createLand(by, bx, cy, cx) && m_sba[sba::stage] > 0) createStarterLine(cy, cx);
}

void MainCanvas::createStarterLine(int32_t cy, int32_t cx) {
    putDT();
    int32_t sy, sx;
    if (cy < Map::m_my / 2) {
        cy += 7;
        sy = -1;
    } else {
        cy -= 6;
        sy = 1;
    }
    if (cx < Map::m_mx / 2) {
        cx += 4;
        sx = 1;
    } else {
        cx -= 4;
        sx = -1;
    }
    m_swa[swa::cursorY] = static_cast<int16_t>(cy);
    m_swa[swa::cursorX] = static_cast<int16_t>(cx);
    setRYXfromAYX();

    const int32_t ms = m_swa[swa::meshSize];
    const int32_t y0 = cy * ms, x0 = cx * ms;
    const int32_t ys = cy + (3 * sy - 1) / 2;
    const int32_t xe = x0 + 106 * ms * sx;
    constexpr int32_t z = 80;
    addRail(0, 11, z, y0, x0 - ms * sx, z, y0, xe + ms * sx);
    for (int32_t k = 0; k < 5; ++k) {
        const int32_t xc = x0 + 25 * k * ms * sx;
        const int32_t piece = constructFoBuild(false, z, y0, xc + ms * sy, z, y0, xc - ms * sy);
        if (piece >= 0) {
            const int32_t fo = FoBuild::m_fo[piece];
            std::fill_n(Form::m_DD.begin() + static_cast<ptrdiff_t>(fo) * 144, 144, DiaCode::kShortStop);
        }
        if (k < 2) constructStation(false, ys, cx + 25 * k * sx);
    }
    constructFoBuild(true, z, y0, xe + ms * sy, z, y0, xe - ms * sy);

    if (!buyTrain_main(0, 1, 0)) return;
    const std::vector<int32_t> at = Rail::getAll_RZYX(z, y0, x0 - ms * sx);
    if (at.empty()) return;
    Train::setRail(Train::toIndex(0), z, y0, x0, Rail::getVectorY(at[0]), Rail::getVectorX(at[0]));
}
