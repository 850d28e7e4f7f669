// The per-step paths test validity from the key columns inline; each such
// test must give the record table's own answer, for used, freed and
// out-of-range slots alike.
#include <random>

#include "PassengerWorld.h"
#include "land/Crossing.h"

namespace {

class ColumnReads : public PassengerWorld {};

TEST_F(ColumnReads, ValidityAndSizeAreTheTablesOwn) {
    makeWorld(128, 128, 6);
    // The same road grid as for the car advance, so that journeys by car can be made and the car
    // table gets filled.
    for (int32_t i = 4; i < 124; ++i)
        for (int32_t j = 10; j < 124; j += 20)
            mc.createRoad(j, i), mc.createRoad(i, j);
    Crossing::setRoadCrossingAll();
    std::mt19937 g(4);
    std::vector<int32_t> journeys;
    for (int32_t k = 0; k < 80; ++k) {
        const int32_t fy = 11 + 20 * static_cast<int32_t>(g() % 5), fx = 5 + static_cast<int32_t>(g() % 110);
        const int32_t ty = 11 + 20 * static_cast<int32_t>(g() % 5), tx = 5 + static_cast<int32_t>(g() % 110);
        // Every third journey is asked for as a walk, which mixes the kinds of records made.
        const int32_t d = mc.createDestination(fy, fx, ty, tx, k % 3 == 0, false);
        if (d >= 0) journeys.push_back(d);
    }
    ASSERT_GT(journeys.size(), 20u);
    for (int32_t d : journeys) {
        // One traveler and one car per journey, made before anything is freed so that the removals
        // below have records to work on.
        Traveler::add(d, -1000, 1);
        Car::add(d, -1000, 1);
    }
    // Free some of every kind, so that holes lie among used records.
    for (size_t i = 0; i < journeys.size(); i += 3)
        Destination::del(journeys[i]);
    // The strides differ, but all leave used records between the freed ones, so a check that
    // looked only at the size would give wrong answers here.
    for (int32_t n = 0; n < Transfer::size(); n += 4)
        Transfer::remove(n);
    for (int32_t n = 0; n < Route::size(); n += 5)
        Route::remove(n);
    for (int32_t n = 0; n < Traveler::size(); n += 2)
        Traveler::remove(n);
    for (int32_t n = 0; n < Car::size(); n += 2)
        Car::remove(n);

    // Pairs the record table with the class's own size and validity functions, so that one loop
    // can compare them for all kinds. The table is held by reference and answers from its live
    // state.
    struct Table {
        const char* name;
        RecordTable& t;
        int32_t (*size)();
        bool (*isValid)(int32_t);
    };
    const Table tables[] = {
        {"journeys", Destination::table(), &Destination::size, &Destination::isValid},
        {"transfers", Transfer::table(), &Transfer::size, &Transfer::isValid},
        {"routes", Route::table(), &Route::size, &Route::isValid},
        {"units", Traveler::table(), &Traveler::size, &Traveler::isValid},
        {"cars", Car::table(), &Car::size, &Car::isValid},
    };
    for (const Table& t : tables) {
        // Sizes are compared first because the loop below takes its bounds from them.
        ASSERT_EQ(t.size(), t.t.size()) << t.name;
        int32_t used = 0, freed = 0;
        // Runs from three slots before the table to three past its end; only slots inside it are
        // counted as used or freed.
        for (int32_t n = -3; n < t.size() + 3; ++n) {
            ASSERT_EQ(t.isValid(n), t.t.isValid(n)) << t.name << " " << n;
            if (n >= 0 && n < t.size()) (t.isValid(n) ? used : freed)++;
        }
        // Both kinds must occur, or agreement would prove little: a function that gave the same
        // answer for all slots in range could pass.
        EXPECT_GT(used, 0) << t.name;
        EXPECT_GT(freed, 0) << t.name;
    }
}

} // namespace
