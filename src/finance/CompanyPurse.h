// The company's money and message window as the act runner sees them.
#pragma once

#include "core/MainCanvas.h"
#include "runtime/Act.h"

class CompanyPurse final : public Purse {
  public:
    explicit CompanyPurse(MainCanvas& mc) : m_mc(mc) {}
    bool canAfford(int64_t cost) const override { return m_mc.canAfford(cost); }
    void pay(int64_t amount) override { m_mc.addFund(-amount); }
    void say(const J_String& text, int32_t ms) override { m_mc.putMsg(text, ms); }

  private:
    MainCanvas& m_mc;
};

// runAct on the company's purse.
template <class Check, class Work>
ActResult runCompanyAct(MainCanvas& mc, ActMode mode, const ActPlan& plan, Check&& check, Work&& work) {
    CompanyPurse purse(mc);
    return runAct(purse, mode, plan, std::forward<Check>(check), std::forward<Work>(work));
}

// The older result shape some callers of the controller's acts hold.
inline MainCanvas::ActOutcome toOutcome(const ActResult& r) {
    return {r.done, r.cost, r.index, r.message};
}
