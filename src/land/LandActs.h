// The player's land acts on the act runner: buildings, land by rectangle
// and roads.
#pragma once

#include <cstdint>

#include "game/MainCanvas.h"
#include "runtime/Act.h"

namespace LandActs {

// "建物建設": a house or office (25..32, 37..44) on the mesh, owned by the
// company, paid even into debt. index is the building record.
ActResult buildProp(MainCanvas& mc, ActMode mode, int32_t my, int32_t mx, int32_t t);
// "建物撤去": the company's building on the mesh goes; a vacant lot stays.
ActResult removeProp(MainCanvas& mc, ActMode mode, int32_t my, int32_t mx);
// "土地購入" over the rectangle of meshes (y, x)..(w, v), tested as a
// purchase.
ActResult buyLand(MainCanvas& mc, ActMode mode, int32_t y, int32_t x, int32_t w, int32_t v);
// "土地売却": the company land in the rectangle, for 95% of its value. The
// cost is negative: the proceeds.
ActResult sellLand(MainCanvas& mc, ActMode mode, int32_t y, int32_t x, int32_t w, int32_t v);
// "道路" → "建設" on the mesh: its price + 3000, paid even into debt;
// refused on a road and on a station building.
ActResult createRoad(MainCanvas& mc, ActMode mode, int32_t my, int32_t mx);
// "道路" → "撤去": the road mesh becomes a vacant lot, for 1000.
ActResult eraseRoad(MainCanvas& mc, ActMode mode, int32_t my, int32_t mx);

// The land steps with their books but without the payment: what is to be
// paid for the rectangle bought, and what is received for the one sold.
int64_t takeLand(MainCanvas& mc, int32_t y, int32_t x, int32_t w, int32_t v);
int64_t giveUpLand(MainCanvas& mc, int32_t y, int32_t x, int32_t w, int32_t v);

} // namespace LandActs
