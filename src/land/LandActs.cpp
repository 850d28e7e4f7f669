// The player's land acts on the act runner.
#include "land/LandActs.h"

#include "land/Crossing.h"
#include "land/Map.h"
#include "land/RoadExtend.h"

namespace LandActs {

namespace {
// The quoted cost, zero or negative, goes back with the result, and done keeps its default.
ActResult notOffered(int64_t cost) {
    ActResult r;
    r.cost = cost;
    return r;
}
ActResult doneAt(int32_t index = -1) {
    ActResult r;
    r.done = true;
    r.index = index;
    return r;
}
} // namespace

// Books the land at the value the second call returns and charges the rest of the cost to the
// term: a cost of 1200 for land valued at 1000 adds 1000 to the book and 200 to the expenses.
int64_t takeLand(MainCanvas& mc, int32_t y, int32_t x, int32_t w, int32_t v) {
    const int64_t cost = mc.selectRegion(y, x, w, v, -1);
    const int64_t lv = mc.selectRegion(y, x, w, v, 2);
    mc.m_la[la::landBook] += lv;
    mc.m_la[la::termExpenses] += cost - lv;
    return cost;
}

// The book loses the full value and the expenses take whatever is not received, so the two sides
// balance despite the rounding: a value of 1010 yields 959 and an expense of 51.
int64_t giveUpLand(MainCanvas& mc, int32_t y, int32_t x, int32_t w, int32_t v) {
    const int64_t value = mc.selectRegion(y, x, w, v, -3);
    mc.m_la[la::landBook] -= value;
    const int64_t proceeds = value * 95 / 100;
    mc.m_la[la::termExpenses] += value - proceeds;
    return proceeds;
}

ActResult buildProp(MainCanvas& mc, ActMode mode, int32_t my, int32_t mx, int32_t t) {
    const int64_t cost = mc.getCostBuildProp(my, mx, t);
    if (cost <= 0) return notOffered(cost);
    auto work = [&] {
        const int32_t n = mc.constructBuilding(my, mx, t, 0);
        // A negative index means nothing was built, so a default result goes back instead of a
        // done one.
        return n < 0 ? ActResult{} : doneAt(n);
    };
    return mc.runAct(mode, ActPlan{cost, FundsTest::None}, noCheck, work);
}

ActResult removeProp(MainCanvas& mc, ActMode mode, int32_t my, int32_t mx) {
    const int64_t cost = mc.getCostRemoveProp(my, mx);
    if (cost <= 0) return notOffered(cost);
    auto work = [&] {
        mc.removeBuildingRecord(my, mx);
        // setMapTyp also takes the old type's level out of the block totals, which a direct write
        // to the map would not do.
        mc.setMapTyp(my, mx, Map::kVacantLot);
        mc.clearGroundID(my, mx);
        return doneAt();
    };
    return mc.runAct(mode, ActPlan{cost, FundsTest::None}, noCheck, work);
}

ActResult buyLand(MainCanvas& mc, ActMode mode, int32_t y, int32_t x, int32_t w, int32_t v) {
    ActPlan plan{mc.selectRegion(y, x, w, v, -1), FundsTest::Purchase};
    if (plan.cost <= 0) return notOffered(plan.cost);
    auto work = [&] {
        // plan is captured by reference, so the cost found while taking the land replaces the
        // earlier quote in it.
        plan.cost = takeLand(mc, y, x, w, v);
        return doneAt();
    };
    return mc.runAct(mode, plan, noCheck, work);
}

ActResult sellLand(MainCanvas& mc, ActMode mode, int32_t y, int32_t x, int32_t w, int32_t v) {
    const int64_t value = mc.selectRegion(y, x, w, v, -2);
    if (value <= 0) return notOffered(0);
    // Keep this the same formula as in giveUpLand, or the quote and the proceeds drift apart.
    ActPlan plan{-(value * 95 / 100), FundsTest::None};
    auto work = [&] {
        plan.cost = -giveUpLand(mc, y, x, w, v);
        return doneAt();
    };
    return mc.runAct(mode, plan, noCheck, work);
}

ActResult createRoad(MainCanvas& mc, ActMode mode, int32_t my, int32_t mx) {
    const int32_t t = mc.getMapTyp(my, mx);
    if (t < 0 || mc.isRoad(t) || t == Map::kStation) return notOffered(0);
    auto work = [&] {
        if (mc.createRoad(my, mx) < 0) return ActResult{};
        // Laying the mesh set the road parameters here and on adjoining roads to -1, so their
        // crossings have to be found again.
        mc.renewRoadGraph(my, mx);
        return doneAt();
    };
    return mc.runAct(mode, ActPlan{mc.getCostCreateRoad(my, mx), FundsTest::None}, noCheck, work);
}

ActResult eraseRoad(MainCanvas& mc, ActMode mode, int32_t my, int32_t mx) {
    const int32_t t = mc.getMapTyp(my, mx);
    if (!mc.isRoad(t)) return notOffered(0);
    auto work = [&] {
        // t was read before the mesh changes. Crossings that lose a link are queued in
        // m_iaRoadRelink, which renewRoadGraph empties below.
        if (mc.isRoadCross(t)) Crossing::release(Crossing::searchIndex(my, mx), &mc.m_iaRoadRelink);
        mc.setMapTyp(my, mx, Map::kVacantLot);
        mc.clearGroundID(my, mx);
        RoadExtend::erase(my, mx);
        for (int32_t d = 0; d < 4; ++d) {
            const int32_t y = my + MainCanvas::getVY4(d), x = mx + MainCanvas::getVX4(d);
            // A neighbour's type still has the bit for the erased road. One joined in directions 0
            // and 2 is 8 + 5 = 13 and becomes 12 when the road in direction 0 goes. This has to
            // follow setMapTyp, because the mask is read from the map.
            if (mc.isRoad(mc.getMapTyp(y, x))) mc.createRoad_main(y, x);
        }
        mc.renewRoadGraph(my, mx);
        return doneAt();
    };
    return mc.runAct(mode, ActPlan{MainCanvas::kCostEraseRoad, FundsTest::None}, noCheck, work);
}

} // namespace LandActs
