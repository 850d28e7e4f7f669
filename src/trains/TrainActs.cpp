// The player's train acts on the act runner.
#include "trains/TrainActs.h"

#include "trains/Train.h"

namespace TrainActs {

namespace {
constexpr int64_t kTrackFee = 500; // putting a train on the track or taking it off

// The result of an act that never reaches runAct: only the cost is filled in, and done is not set.
ActResult notOffered(int64_t cost = 0) {
    ActResult r;
    r.cost = cost;
    return r;
}
} // namespace

ActResult buyTrain(MainCanvas& mc, ActMode mode, int32_t typ, int32_t com, int32_t num) {
    mc.initTrains();
    // Tested before getPrice is asked, so a price is looked up only for a type within the table
    // and a length from 1 to getMaxCompose.
    if (typ < 0 || typ >= Train::kTypes || com < 1 || com > mc.getMaxCompose()) return notOffered();
    const int64_t cost = Train::getPrice(typ) * com;
    auto check = [&] {
        if (Train::count() >= Train::m_max) return ActVerdict::refuse();
        // Counts cars, not trains; a purchase that lands exactly on kMaxCars still passes.
        if (Train_rs::count() + com > Train_rs::kMaxCars) return ActVerdict::refuse("車両数の上限です");
        // A number names one train only.
        if (num < 0 || Train::toIndex(num) >= 0) return ActVerdict::refuse();
        return ActVerdict::pass();
    };
    auto work = [&] {
        ActResult w;
        // A negative index means no train was added, so the work ends before the assets grow.
        const int32_t ti = Train::add(num, typ, com, mc.getYM());
        if (ti < 0) return w;
        mc.m_lAssetsT += cost;
        w.done = true;
        w.index = ti;
        return w;
    };
    return mc.runAct(mode, ActPlan{cost, FundsTest::Purchase}, check, work);
}

ActResult sellTrain(MainCanvas& mc, ActMode mode, int32_t n) {
    if (!Train::isValid(n) || Train::isArrange(n)) return notOffered();
    const int64_t value = Train::getValue(n, mc.getYM());
    // Multiplied before dividing, so only the final yen is cut: a value of 1001 gives 8008 / 10 =
    // 800.
    const int64_t proceeds = value * 8 / 10;
    auto work = [&] {
        // The whole book value leaves the assets, and the part not recovered becomes an expense.
        // With a value of 1001 and proceeds of 800 that is 201, so rounding loses nothing.
        mc.m_lAssetsT -= value;
        mc.m_la[la::termExpenses] += value - proceeds;
        Train::sell(n);
        ActResult w;
        w.done = true;
        w.index = n;
        return w;
    };
    return mc.runAct(mode, ActPlan{-proceeds, FundsTest::None}, noCheck, work);
}

ActResult placeTrain(MainCanvas& mc, ActMode mode, int32_t ti, int32_t w, int32_t v) {
    mc.initTrains();
    auto work = [&] {
        ActResult r;
        // The attempt is itself the test, which is why runAct gets noCheck below.
        if (!Train::setRail(ti, mc.m_sdwa[sdwa::cursorZ], mc.m_sdwa[sdwa::cursorRY],
                            mc.m_sdwa[sdwa::cursorRX], w, v)) {
            r.message = J_String::lit("配置できません");
            return r;
        }
        r.done = true;
        r.index = ti;
        return r;
    };
    return mc.runAct(mode, ActPlan{kTrackFee, FundsTest::None}, noCheck, work);
}

ActResult removeTrainFromTrack(MainCanvas& mc, ActMode mode, int32_t ti) {
    if (!Train::isArrange(ti)) return notOffered();
    auto work = [&] {
        // The hook is optional and runs first, while the train is still on the track.
        if (Train::onNonPlacement) Train::onNonPlacement(ti);
        Train::setNonPlacement(ti);
        ActResult r;
        r.done = true;
        r.index = ti;
        return r;
    };
    return mc.runAct(mode, ActPlan{kTrackFee, FundsTest::None}, noCheck, work);
}

} // namespace TrainActs
