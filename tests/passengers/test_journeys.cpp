// Journey planning: on foot, by train through nearby stations, by road;
// sharing, room-making and the release of what a failed plan made.
#include "PassengerWorld.h"

#include "land/Crossing.h"

namespace {

class Journeys : public PassengerWorld {
  protected:
    int32_t flag(int32_t st) { return st + Transfer::kStationLeg; }
};

TEST_F(Journeys, ShortTripsWalkOrAreNotMade) {
    const int32_t d = mc.createDestination(10, 10, 12, 15, true, false);
    ASSERT_GE(d, 0);
    EXPECT_EQ(Destination::countTI(d), 1);
    EXPECT_EQ(Destination::getTransferTyp(d, 0), Transfer::kWalk);
    EXPECT_EQ(mc.createDestination(10, 10, 12, 15, true, false), d);
    // Within walking distance but not to be walked: no journey, even with a
    // train between two stations there.
    const int32_t a = station(10, 11), b = station(12, 14);
    fleet.routes[{b, a}] = {flag(a), flag(b)};
    fleet.routes[{a, b}] = {flag(a), flag(b)};
    EXPECT_EQ(mc.createDestination(10, 10, 12, 15, false, false), -1);
}

TEST_F(Journeys, TrainJourneyUsesTheHighestStationsFirst) {
    const int32_t a0 = station(5, 6), a1 = station(6, 5);     // near the start
    const int32_t b0 = station(55, 56), b1 = station(56, 55); // near the end
    for (int32_t a : {a0, a1})
        for (int32_t b : {b0, b1})
            fleet.routes[{a, b}] = {flag(a), flag(b)};
    const int32_t d = mc.createDestination(5, 5, 55, 55, false, false);
    ASSERT_GE(d, 0);
    ASSERT_TRUE(Destination::isTrain(d));
    EXPECT_EQ(Destination::getTransferTyp(d, 0), Transfer::kWalkStation);
    EXPECT_EQ(Destination::getTransferTyp(d, 2), Transfer::kWalkStation);
    EXPECT_EQ(Destination::getStationIndex(d, 1, 0), a1);
    EXPECT_EQ(Destination::getStationIndex(d, 1, 1), b1);
    EXPECT_EQ(mc.createDestination(5, 5, 55, 55, false, false), d);
}

// Making room in a full journey table deletes a journey at random; the
// transfers found shared with it for the new journey must survive.
TEST_F(Journeys, MakingRoomKeepsTheTransfersBeingBuilt) {
    const int32_t a = station(5, 6), b = station(55, 56);
    fleet.routes[{a, b}] = {flag(a), flag(b)};
    const int32_t h = building(5, 5, 25), o1 = building(55, 55, 37), o2 = building(56, 57, 37);
    const int32_t old = mc.createDestination(h, o1, false, false);
    ASSERT_GE(old, 0);
    Block::addDestinationH(0, 0, old);
    Destination::m_max = 1;
    EXPECT_EQ(mc.createDestination(h, o2, false, false), -2);
    const int32_t transfers = Transfer::count();
    const int32_t d = mc.createDestination(h, o2, false, true);
    ASSERT_GE(d, 0);
    EXPECT_FALSE(Destination::isValid(old) && old != d);
    for (int32_t i = 0; i < Destination::countTI(d); ++i)
        EXPECT_TRUE(Transfer::isValid(Destination::getTI(d, i)));
    // The old journey's own last walk went with it.
    EXPECT_EQ(Transfer::count(), transfers);
    for (int32_t i = 0; i < Block::kSlots; ++i)
        EXPECT_NE(Block::getSlotH(blockOf(5, 5), i), old == d ? -99 : old);
}

TEST_F(Journeys, FailedPlansLeaveNothingBehind) {
    const int32_t a = station(5, 6), b = station(55, 56);
    fleet.routes[{a, b}] = {flag(a), flag(b)};
    Destination::m_max = 0;
    EXPECT_EQ(mc.createDestination(5, 5, 55, 55, false, false), -2);
    EXPECT_EQ(mc.createDestination(10, 10, 12, 15, true, false), -2);
    EXPECT_EQ(Transfer::count(), 0);
    EXPECT_EQ(Route::count(), 0);
}

TEST_F(Journeys, ForcedRenewalGivesUpWhenNothingCanGo) {
    // Every block slot empty: the bounded search ends with a refusal.
    EXPECT_FALSE(mc.renewDestinationForced());
    // A journey with a traveller on it is never deleted.
    const int32_t d = mc.createDestination(10, 10, 12, 15, true, false);
    for (int32_t by = 0; by < Sub::m_iBY; ++by)
        for (int32_t bx = 0; bx < Sub::m_iBX; ++bx)
            for (int32_t k = 0; k < Block::kSlots; ++k)
                Block::addDestinationH(by, bx, d), Block::addDestinationO(by, bx, d);
    const int32_t u = Traveler::add(d, -1000, 1);
    EXPECT_FALSE(mc.renewDestinationForced());
    EXPECT_TRUE(Destination::isValid(d));
    Traveler::erase(u);
    EXPECT_TRUE(mc.renewDestinationForced());
    EXPECT_FALSE(Destination::isValid(d));
    for (int32_t i = 0; i < Block::size(); ++i)
        for (int32_t k = 0; k < Block::kSlots; ++k)
            ASSERT_NE(Block::getSlotH(i, k), d);
    EXPECT_EQ(Transfer::count(), 0);
    EXPECT_EQ(Route::count(), 0);
}

// A road from a house to an office: a walk to the road, a drive to the
// first crossing, crossing to crossing, to the end's road mesh, a walk in.
class RoadJourneys : public Journeys {
  protected:
    void SetUp() override {
        Journeys::SetUp();
        makeWorld(64, 64, 6); // walks of 16 meshes at most
        for (int32_t x = 5; x <= 45; ++x)
            mc.createRoad(20, x);
        for (int32_t x : {10, 20, 30, 40})
            mc.createRoad(21, x), mc.createRoad(19, x);
        Crossing::setRoadCrossingAll();
    }
};

TEST_F(RoadJourneys, FiveTransfersOrFourWithOneCrossing) {
    const int32_t d = mc.createDestination(21, 14, 21, 35, false, false);
    ASSERT_GE(d, 0);
    std::vector<int32_t> kinds;
    for (int32_t i = 0; i < Destination::countTI(d); ++i)
        kinds.push_back(Destination::getTransferTyp(d, i));
    EXPECT_EQ(kinds, std::vector<int32_t>({2, 3, 5, 4, 2}));
    EXPECT_FALSE(Destination::isWalk(d));
    EXPECT_EQ(mc.createDestination(21, 14, 21, 35, false, false), d);
}

} // namespace
