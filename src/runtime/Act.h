// A player act (lay track, build a station, buy a train ...) in one shape:
// the act works out its cost, the runner tests the funds, says a refusal,
// carries the act out and pays for it. The same call in preview mode only
// reports what the act would cost and why it would be refused, so a tool's
// preview and its confirm can never disagree.
//
// The runner knows nothing of the game: the purse it is given holds the
// money and the message window.
#pragma once

#include <cstdint>
#include <utility>

#include "runtime/J_String.h"

enum class ActMode { Preview, Execute };

struct ActResult {
    // Carried out; in preview: would go ahead as far as can be told
    // beforehand (the work may still find it cannot).
    bool done = false;
    // Execute: what the act has paid in all. Preview, or refused: what it
    // would cost.
    int64_t cost = 0;
    int32_t index = -1; // the record made or hit, -1 none
    J_String message;   // the refusal said, or that would be said; empty when none
};

// The test an act's cost must pass. A construction and a purchase are
// refused with different texts; some acts (roads, buildings, removals) are
// paid even into debt.
enum class FundsTest { None, Construction, Purchase };

// One act's plan, made before anything changes.
struct ActPlan {
    // Tested and previewed; paid by the runner once the work has succeeded.
    // The work may settle it anew (a stroke is priced again as it is laid):
    // the runner pays what the plan says after the work.
    int64_t cost = 0;
    FundsTest test = FundsTest::Construction;
};

// What the act may still find against itself once the funds are known to
// cover it (a full table, say). ok false with an empty message is a refusal
// without a word.
struct ActVerdict {
    bool ok = true;
    J_String message;
    static ActVerdict pass() { return {}; }
    static ActVerdict refuse(const char* utf8 = nullptr) {
        return {false, utf8 ? J_String::lit(utf8) : J_String()};
    }
};

class Purse {
  public:
    // Cash and assets together cover cost.
    virtual bool canAfford(int64_t cost) const = 0;
    // A negative amount is received (a sale).
    virtual void pay(int64_t amount) = 0;
    virtual void say(const J_String& text, int32_t ms) = 0;

  protected:
    ~Purse() = default;
};

namespace Act {
constexpr int32_t kRefusalMs = 2000;
inline const char* fundsText(FundsTest t) {
    return t == FundsTest::Purchase ? "資金不足です" : "資金が足りません";
}
} // namespace Act

// check() -> ActVerdict must change nothing: preview calls it too.
// work() -> ActResult carries the act out without paying its planned cost;
// done false (with a reason or none) when it finds it cannot after all,
// having changed nothing. Its cost is what it has paid by itself (the land
// bought under new track as it is laid); the runner adds the plan's.
template <class Check, class Work>
ActResult runAct(Purse& purse, ActMode mode, const ActPlan& plan, Check&& check, Work&& work) {
    ActResult r;
    r.cost = plan.cost;
    bool refused = false;
    if (plan.test != FundsTest::None && !purse.canAfford(plan.cost)) {
        refused = true;
        r.message = J_String::lit(Act::fundsText(plan.test));
    } else if (ActVerdict v = std::forward<Check>(check)(); !v.ok) {
        refused = true;
        r.message = std::move(v.message);
    }
    if (mode == ActMode::Preview) {
        r.done = !refused;
        return r;
    }
    if (refused) {
        if (!r.message.isEmpty()) purse.say(r.message, Act::kRefusalMs);
        return r;
    }
    ActResult w = std::forward<Work>(work)();
    if (!w.done) {
        if (!w.message.isEmpty()) purse.say(w.message, Act::kRefusalMs);
        w.cost = plan.cost;
        return w;
    }
    purse.pay(plan.cost);
    w.cost += plan.cost;
    return w;
}

// An act with nothing to check once the funds are known.
inline ActVerdict noCheck() {
    return ActVerdict::pass();
}
