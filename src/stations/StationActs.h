// The player's station acts on the act runner: station buildings, platform
// and yard pieces. The building steps without the price are here too, for
// the set-up code that lays a line before the game starts.
#pragma once

#include <cstdint>

#include "game/MainCanvas.h"
#include "runtime/Act.h"

namespace StationActs {

// "駅舎建設  " on the mesh: 300 000 plus the land value (none on company
// land), tested as a construction. Not offered (cost -1) on other ground.
ActResult buildStation(MainCanvas& mc, ActMode mode, int32_t my, int32_t mx);
// "駅舎撤去  " of the station building on the mesh, paid even into debt.
ActResult demolishStation(MainCanvas& mc, ActMode mode, int32_t my, int32_t mx);
// "ホーム建設" / "操車場建設": a piece from the start point (sz, sy, sx) to the
// cursor point (cy, cx) at the start's height.
ActResult buildForm(MainCanvas& mc, ActMode mode, bool yard, int32_t sz, int32_t sy, int32_t sx, int32_t cy,
                    int32_t cx);
// "ホーム撤去" / "操車場撤去": the piece stretch from the start point to the
// cursor point, paid even into debt.
ActResult demolishForm(MainCanvas& mc, ActMode mode, int32_t sz, int32_t sy, int32_t sx, int32_t cy,
                       int32_t cx);

// The building steps. Each books its values and leaves the payment to the
// caller: placeStBuild and placeFoBuild give the price in *price (or -1
// when the table is full and nothing changed).
int32_t placeStBuild(MainCanvas& mc, bool yard, int32_t my, int32_t mx, int32_t si, int64_t* price);
bool clearStBuild(MainCanvas& mc, int32_t my, int32_t mx);
int32_t placeFoBuild(MainCanvas& mc, bool yard, int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty,
                     int32_t tx, int32_t si, int32_t fi, int64_t* price);
void clearFoBuild(MainCanvas& mc, int32_t fz, int32_t fy, int32_t fx, int32_t nz, int32_t ny, int32_t nx);

} // namespace StationActs
