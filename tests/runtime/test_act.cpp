// The act runner on a purse of its own: what is tested, said and paid, in
// which order, in each mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Act.h"

namespace {

// Records payments instead of spending them: pay() leaves means untouched, so a test can compare
// the exact amounts, their number and their order.
class CountingPurse final : public Purse {
  public:
    int64_t means = 0;
    std::vector<int64_t> paid;
    std::vector<std::string> said;
    // Means equal to the price are enough. The covered and short construction rows sit on either
    // side of this limit, at 1000 and 999.
    bool canAfford(int64_t cost) const override { return means >= cost; }
    void pay(int64_t amount) override { paid.push_back(amount); }
    void say(const J_String& text, int32_t ms) override {
        EXPECT_EQ(ms, 2000);
        said.push_back(text.toUtf8());
    }
};

// The rows of kCases fill these fields by position, so a field added or moved here shifts the
// meaning of every row.
struct RunnerCase {
    const char* name;
    FundsTest test;
    int64_t means;
    ActVerdict verdict;
    bool workSucceeds;
    // Read only when workSucceeds is false; the other rows can therefore leave it null.
    const char* workRefusal; // when the work finds it cannot
    int64_t settled;         // the price the work settles, 0 = as planned
    // Expected in execute mode:
    bool done, workRan;
    std::vector<int64_t> paid;
    std::vector<std::string> said;
    // The planned price if the act is refused, otherwise the price paid plus the 7 that the work
    // reports for itself.
    int64_t cost;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RunnerCase; failures then print the name instead of raw bytes.
void PrintTo(const RunnerCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr int64_t kPrice = 1000;

const RunnerCase kCases[] = {
    {"CoveredConstruction",
     FundsTest::Construction,
     kPrice,
     {},
     true,
     nullptr,
     0,
     true,
     true,
     {kPrice},
     {},
     kPrice + 7},
    {"ShortConstruction",
     FundsTest::Construction,
     kPrice - 1,
     {},
     true,
     nullptr,
     0,
     false,
     false,
     {},
     {"資金が足りません"},
     kPrice},
    {"ShortPurchase",
     FundsTest::Purchase,
     kPrice - 1,
     {},
     true,
     nullptr,
     0,
     false,
     false,
     {},
     {"資金不足です"},
     kPrice},
    // The funds are tested first: a full table is not mentioned to a company
    // that cannot pay anyway.
    {"ShortAndFull",
     FundsTest::Construction,
     0,
     ActVerdict::refuse("線路数の上限です"),
     true,
     nullptr,
     0,
     false,
     false,
     {},
     {"資金が足りません"},
     kPrice},
    {"Full",
     FundsTest::Construction,
     kPrice,
     ActVerdict::refuse("線路数の上限です"),
     true,
     nullptr,
     0,
     false,
     false,
     {},
     {"線路数の上限です"},
     kPrice},
    {"RefusedWithoutAWord",
     FundsTest::Purchase,
     kPrice,
     ActVerdict::refuse(),
     true,
     nullptr,
     0,
     false,
     false,
     {},
     {},
     kPrice},
    {"WorkFindsItCannot",
     FundsTest::Construction,
     kPrice,
     {},
     false,
     "駅数の上限です",
     0,
     false,
     true,
     {},
     {"駅数の上限です"},
     kPrice},
    {"IntoDebt", FundsTest::None, -5000, {}, true, nullptr, 0, true, true, {kPrice}, {}, kPrice + 7},
    {"PriceSettledByTheWork",
     FundsTest::Construction,
     kPrice,
     {},
     true,
     nullptr,
     1200,
     true,
     true,
     {1200},
     {},
     1207},
};

class Runner : public ::testing::TestWithParam<RunnerCase> {
  protected:
    CountingPurse purse;
    bool checked = false, worked = false;

    ActResult run(ActMode mode) {
        const RunnerCase& c = GetParam();
        purse.means = c.means;
        ActPlan plan{kPrice, c.test};
        return runAct(
            purse, mode, plan,
            [&] {
                checked = true;
                return c.verdict;
            },
            [&] {
                worked = true;
                ActResult w;
                if (!c.workSucceeds) {
                    w.message = J_String::lit(c.workRefusal);
                    return w;
                }
                // The lambda holds plan by reference, so this changes the caller's plan while the
                // act is running. The row with 1200 passes only if the runner reads the price
                // after the work: it pays 1200 and reports 1200 + 7 = 1207.
                if (c.settled) plan.cost = c.settled;
                w.done = true;
                w.index = 42;
                w.cost = 7; // paid by the work itself
                return w;
            });
    }
};

TEST_P(Runner, ExecuteTestsSaysAndPaysInOnePlace) {
    const RunnerCase& c = GetParam();
    const ActResult r = run(ActMode::Execute);
    EXPECT_EQ(r.done, c.done);
    EXPECT_EQ(worked, c.workRan);
    // The verdict is asked for only once the funds test has passed or is None: with means 0 it
    // stays unasked, with -5000 and None it is asked.
    EXPECT_EQ(checked, c.test == FundsTest::None || c.means >= kPrice);
    EXPECT_EQ(purse.paid, c.paid);
    EXPECT_EQ(purse.said, c.said);
    EXPECT_EQ(r.cost, c.cost);
    EXPECT_EQ(r.index, c.done ? 42 : -1);
    EXPECT_EQ(r.message.toUtf8(), c.said.empty() ? "" : c.said[0]);
}

TEST_P(Runner, PreviewReportsTheVerdictAndTouchesNothing) {
    const RunnerCase& c = GetParam();
    const ActResult r = run(ActMode::Preview);
    EXPECT_FALSE(worked);
    EXPECT_TRUE(purse.paid.empty());
    EXPECT_TRUE(purse.said.empty());
    // Stays 1000 even for the row that settles at 1200, because that change happens inside the
    // work, which a preview skips.
    EXPECT_EQ(r.cost, kPrice);
    // A preview cannot know what only the work finds out.
    EXPECT_EQ(r.done, c.done || c.workRan);
    // WorkFindsItCannot is the row where the modes differ: executing it fails with a message,
    // while its preview reports done and says nothing.
    if (c.workRan)
        EXPECT_TRUE(r.message.isEmpty());
    else
        EXPECT_EQ(r.message.toUtf8(), c.said.empty() ? "" : c.said[0]);
}

INSTANTIATE_TEST_SUITE_P(Table, Runner, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RunnerCase>& i) {
                             // These become part of the test names, so each has to be unique and
                             // made of letters, digits or underscores.
                             return std::string(i.param.name);
                         });

} // namespace
