/*
 * Gives an item's straight-line book value from its age in months.
 */
#include "game/Sub.h"
#include "finance/Depreciation.h"

int64_t Sub::getAssets(int64_t price, int32_t ymBuilt, int32_t ymNow, int32_t lifeYears) {
    return straightLineValue(price, lifeYears, ymNow - ymBuilt);
}
