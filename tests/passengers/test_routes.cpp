// Routes and transfers: sharing, walking legs, leg reading by kind, limits.
#include "PassengerWorld.h"

namespace {

class Routes : public PassengerWorld {};

TEST_F(Routes, SameRouteTwiceIsOneRecord) {
    const int32_t a = Route::add(1, 2, 3, 4);
    EXPECT_EQ(Route::add(1, 2, 3, 4), a);
    EXPECT_EQ(Route::count(), 1);
    EXPECT_NE(Route::add(3, 4, 1, 2), a);
    Route::remove(a);
    EXPECT_EQ(Route::add(9, 9, 9, 8), a); // the lowest free slot again
}

TEST_F(Routes, WalkIsLShapedShorterAxisFirst) {
    // (0, 0) to (3, 5): first along y, then along x; 10 s per mesh at 1/1.
    const auto w = mc.createTransferW(0, 0, 0, 300, 500, true);
    ASSERT_TRUE(w.found);
    ASSERT_EQ(w.a.size(), 8u);
    const int32_t t = w.a[0];
    EXPECT_EQ(Transfer::countRoute(t), 2);
    const int32_t r0 = Transfer::getRI(t, 0), r1 = Transfer::getRI(t, 1);
    EXPECT_EQ(std::vector<int32_t>({Route::getFY(r0), Route::getFX(r0), Route::getTY(r0), Route::getTX(r0)}),
              std::vector<int32_t>({0, 0, 3, 0}));
    EXPECT_EQ(std::vector<int32_t>({Route::getTY(r1), Route::getTX(r1)}), std::vector<int32_t>({3, 5}));
    EXPECT_EQ(Route::getScheduledSpeed(r0), 30);
    EXPECT_EQ(Route::getScheduledSpeed(r1), 50);
    // Equal distances: x first.
    const auto e = mc.createTransferW(0, 0, 0, 400, 400, true);
    const int32_t q = Transfer::getRI(e.a[0], 0);
    EXPECT_EQ(Route::getTY(q), 0);
    EXPECT_EQ(Route::getTX(q), 4);
    // Planning it again finds the same transfer and routes.
    const int32_t routes = Route::count();
    EXPECT_EQ(mc.createTransferW(0, 0, 0, 300, 500, true).a[0], t);
    EXPECT_EQ(Route::count(), routes);
}

// The router's legs against the labelled way back read literally: label
// the map outwards from the start until the target has a label, then from
// the target follow the longest straight run of falling labels (-y, +y, -x,
// +x on a tie) corner by corner back to the start.
TEST_F(Routes, WalkFollowsTheLabelledWayBack) {
    const int32_t rows = mc.m_swa[swa::mapHeight], cols = mc.m_swa[swa::mapWidth];
    auto literal = [&](int32_t fy, int32_t fx, int32_t ty, int32_t tx) {
        std::vector<int32_t> ma(static_cast<size_t>(rows) * static_cast<size_t>(cols), 0);
        auto cell = [cols](int32_t y, int32_t x) {
            return static_cast<size_t>(y) * static_cast<size_t>(cols) + static_cast<size_t>(x);
        };
        ma[cell(fy, fx)] = 1;
        int32_t y0 = fy, y1 = fy, x0 = fx, x1 = fx;
        for (int32_t v = 1; ma[cell(ty, tx)] == 0; ++v) {
            for (int32_t y = y0; y <= y1; ++y)
                for (int32_t x = x0; x <= x1; ++x) {
                    if (ma[cell(y, x)] != v) continue;
                    const int32_t d[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
                    for (const auto& s : d) {
                        const int32_t ny = y + s[0], nx = x + s[1];
                        if (ny >= 0 && ny < rows && nx >= 0 && nx < cols && ma[cell(ny, nx)] == 0)
                            ma[cell(ny, nx)] = v + 1;
                    }
                }
            y0 = std::max(0, y0 - 1), y1 = std::min(rows - 1, y1 + 1);
            x0 = std::max(0, x0 - 1), x1 = std::min(cols - 1, x1 + 1);
        }
        std::vector<std::vector<int32_t>> corners{{ty, tx}};
        for (int32_t y = ty, x = tx; y != fy || x != fx;) {
            const int32_t d[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            int32_t best = -1, len = 0;
            for (int32_t k = 0; k < 4; ++k) {
                const int32_t l = mc.createRoute_len(ma, y, x, d[k][0], d[k][1]);
                if (l > len) best = k, len = l;
            }
            if (best < 0) return std::vector<std::vector<int32_t>>{};
            EXPECT_TRUE(mc.createRoute_min(ma, y, x, d[best][0], d[best][1]));
            y += d[best][0] * len;
            x += d[best][1] * len;
            corners.push_back({y, x});
        }
        std::reverse(corners.begin(), corners.end());
        return corners;
    };
    struct Case {
        int32_t fy, fx, ty, tx;
    };
    const Case cases[] = {{0, 0, 3, 5},  {0, 0, 4, 4},    {10, 10, 10, 14}, {10, 10, 2, 10},
                          {9, 12, 3, 4}, {5, 20, 12, 13}, {0, 0, 0, 0},     {7, 7, 8, 8}};
    for (const Case& c : cases) {
        const auto w = mc.createTransferW(0, c.fy * 100, c.fx * 100, c.ty * 100, c.tx * 100, true);
        ASSERT_TRUE(w.found) << c.fy << "," << c.fx << " -> " << c.ty << "," << c.tx;
        const int32_t t = w.a[0];
        std::vector<std::vector<int32_t>> legs;
        for (int32_t k = 0; k < Transfer::countRoute(t); ++k) {
            const int32_t r = Transfer::getRI(t, k);
            if (k == 0) legs.push_back({Route::getFY(r), Route::getFX(r)});
            legs.push_back({Route::getTY(r), Route::getTX(r)});
        }
        auto want = literal(c.fy, c.fx, c.ty, c.tx);
        if (want.size() == 1) want.push_back(want[0]); // a walk within one mesh is one leg of no length
        EXPECT_EQ(legs, want) << c.fy << "," << c.fx << " -> " << c.ty << "," << c.tx;
    }
    // Off the map and unlabelled neighbours are never lower.
    const std::vector<int32_t> none(static_cast<size_t>(rows) * static_cast<size_t>(cols), 0);
    EXPECT_FALSE(mc.createRoute_min(none, 0, 0, -1, 0));
    EXPECT_EQ(mc.createRoute_len(none, 3, 3, 0, 1), 0);
}

TEST_F(Routes, WalkingPositionReachesTheLegEndInItsTime) {
    for (int32_t ms : {25, 100, 400}) {
        Map::m_ms = ms;
        const int32_t r = Route::add(2, 1, 2, 7);
        const auto p = Route::getRYX(r, int64_t{Route::getScheduledSpeed(r)} * 1000);
        EXPECT_EQ(p[0], 2 * ms) << ms;
        EXPECT_EQ(p[1], 7 * ms) << ms;
    }
    Map::m_ms = 100;
}

TEST_F(Routes, WalkingLimitFollowsTheTimeScale) {
    struct Case {
        int32_t scale, cells;
        bool found;
    };
    for (const Case c : {Case{1, 96, true}, Case{1, 97, false}, Case{6, 16, true}, Case{6, 17, false}}) {
        mc.m_sba[sba::timeScale] = static_cast<int8_t>(c.scale);
        const int32_t dy = c.cells / 2, dx = c.cells - dy;
        const auto w = mc.createTransferW(0, 0, 0, dy * 100, dx * 100, false);
        EXPECT_EQ(w.found, c.found) << c.scale << " " << c.cells;
        if (w.found) {
            EXPECT_TRUE(w.a.empty());
        }
    }
}

TEST_F(Routes, EightLegsHaveNoEndMark) {
    std::vector<int32_t> ra;
    for (int32_t i = 0; i < 8; ++i)
        ra.push_back(Route::add(i, 0, i + 1, 0));
    const int32_t t = Transfer::add(Transfer::kRoad, 0, 0, 8, 0, ra);
    EXPECT_EQ(Transfer::countRoute(t), 8);
    EXPECT_EQ(Transfer::getRIEnd(t), ra[7]);
    EXPECT_EQ(Transfer::add(Transfer::kRoad, 0, 0, 9, 0, std::vector<int32_t>(9, ra[0])), -1);
}

// Route indexes from 16384 up look like station legs (station + 0x4000).
// They are read by the kind of their transfer, so removing a station leaves
// walks alone, and such routes are freed like any other.
TEST_F(Routes, HighRouteIndexesAreNotStations) {
    const int32_t si = 3;
    int32_t high = -1;
    for (int32_t i = 0; i <= Transfer::kStationLeg + si + 1; ++i)
        Route::add(i / 1000, i % 1000, 0, 0);
    high = Transfer::kStationLeg + si;
    ASSERT_TRUE(Route::isValid(high));
    const int32_t walk = Transfer::add(Transfer::kWalk, 1, 1, 2, 2, std::vector<int32_t>{high, -1});
    const int32_t train =
        Transfer::add(Transfer::kTrain, 0, 0, 5, 5, Transfer::kStationLeg + 1, Transfer::kStationLeg + si);
    EXPECT_EQ(Transfer::getStation(walk, 0), -1);
    EXPECT_EQ(Transfer::getStation(train, 1), si);
    EXPECT_EQ(Transfer::remove_Station(si), std::vector<int32_t>{train});
    EXPECT_TRUE(Transfer::isValid(walk));
    EXPECT_TRUE(Transfer::isUseRoute(high));
    Transfer::del(walk);
    EXPECT_FALSE(Route::isValid(high));
    // A station leg is never counted as a use of the route with its number.
    const int32_t t2 =
        Transfer::add(Transfer::kTrain, 0, 0, 6, 6, Transfer::kStationLeg + 1, Transfer::kStationLeg + 4);
    const int32_t r4 = Transfer::kStationLeg + 4;
    ASSERT_TRUE(Route::isValid(r4));
    EXPECT_FALSE(Transfer::isUseRoute(r4));
    EXPECT_TRUE(Transfer::removeRoute(r4));
    EXPECT_TRUE(Transfer::isValid(t2));
}

// At every limit the next new record fails with the table's code, existing
// records are still found, and nothing already stored changes.
TEST_F(Routes, LimitsRefuseNewRecordsAndKeepTheOld) {
    const int32_t cap = 4;
    Route::m_max = Transfer::m_max = Destination::m_max = Traveler::m_max = cap;
    std::vector<int32_t> r, t, d, u;
    for (int32_t i = 0; i < cap; ++i) {
        r.push_back(Route::add(i, 0, i, 1));
        t.push_back(Transfer::add(Transfer::kWalk, i, 0, i, 100, std::vector<int32_t>{r[i], -1}));
        d.push_back(Destination::add(i, 0, i, 1, {t[i]}));
        u.push_back(Traveler::add(d[i], -5, 1));
    }
    EXPECT_EQ(Route::add(9, 0, 9, 1), -1);
    EXPECT_EQ(Transfer::add(Transfer::kWalk, 9, 0, 9, 100, std::vector<int32_t>{r[0], -1}), -1);
    EXPECT_EQ(Destination::add(9, 0, 9, 1, {t[0]}), -2);
    EXPECT_EQ(Traveler::add(d[0], -5, 1), -2);
    EXPECT_EQ(Traveler::add(-1, -5, 1), -1);
    for (int32_t i = 0; i < cap; ++i) {
        EXPECT_EQ(Route::add(i, 0, i, 1), r[i]);
        EXPECT_EQ(Transfer::add(Transfer::kWalk, i, 0, i, 100, std::vector<int32_t>{r[i], -1}), t[i]);
        EXPECT_EQ(Destination::add(i, 0, i, 1, {t[i]}), d[i]);
        EXPECT_TRUE(Traveler::isValid(u[i]));
    }
    EXPECT_EQ(Route::count(), cap);
    EXPECT_EQ(Traveler::count(), cap);
    // A walk that cannot be stored frees the routes it made.
    Transfer::m_max = cap;
    Route::m_max = cap + 2;
    EXPECT_FALSE(mc.createTransferW(0, 1000, 1000, 1300, 1500, true).found);
    EXPECT_EQ(Route::count(), cap);
}

TEST_F(Routes, LimitsFollowTheMapHeight) {
    makeWorld(256, 64);
    EXPECT_EQ(Traveler::m_max, 7000);
    EXPECT_EQ(Route::m_max, 7000);
    makeWorld(128, 256);
    EXPECT_EQ(Destination::m_max, 32768);
    EXPECT_EQ(Transfer::m_max, 32768);
}

} // namespace
