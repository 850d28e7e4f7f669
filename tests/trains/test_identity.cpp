// The event-queue step and the plain step give the same world, hour by hour.
#include <algorithm>
#include <random>

#include "TrainWorld.h"

namespace {

struct Snapshot {
    std::vector<int16_t> n, NF, DiaIdx, aDiaFo;
    std::vector<int8_t> rc, di, ac, Typ;
    std::vector<int32_t> rs, re, SP, aDiaAr, aDiaLe, pass;
    std::vector<int64_t> NP, last, iD, iM, iY;
    std::vector<int32_t> rsac;
    std::vector<int16_t> ari;
    std::vector<int64_t> arp;
    std::vector<TrainPath> paths;
    std::vector<int16_t> hs;
    std::vector<int8_t> sig;
    int64_t la[20];

    void take(const MainCanvas& mc) {
        n = Train::m_n, NF = Train::m_NF, DiaIdx = Train::m_DiaIdx, aDiaFo = Train::m_aDiaFo;
        rc = Train::m_rc, di = Train::m_di, ac = Train::m_ac, Typ = Train::m_Typ;
        rs = Train::m_rs, re = Train::m_re, SP = Train::m_SP, aDiaAr = Train::m_aDiaAr,
        aDiaLe = Train::m_aDiaLe;
        pass = Train::m_iPassenger;
        NP = Train::m_NP, last = Train::m_lLastMS, iD = Train::m_IncomeD, iM = Train::m_IncomeM,
        iY = Train::m_IncomeY;
        for (int32_t ti = 0; ti < Train::size(); ++ti)
            Train::syncCars(ti);
        rsac = Train_rs::m_ac, ari = Train_rs::m_ari, arp = Train_rs::m_arp;
        paths = TrainPath::all;
        hs = Heisoku::m_ti;
        sig = Signal::m_st;
        std::copy(mc.m_la, mc.m_la + 20, la);
    }
    void put(MainCanvas& mc) const {
        Train::m_n = n, Train::m_NF = NF, Train::m_DiaIdx = DiaIdx, Train::m_aDiaFo = aDiaFo;
        Train::m_rc = rc, Train::m_di = di, Train::m_ac = ac, Train::m_Typ = Typ;
        Train::m_rs = rs, Train::m_re = re, Train::m_SP = SP, Train::m_aDiaAr = aDiaAr,
        Train::m_aDiaLe = aDiaLe;
        Train::m_iPassenger = pass;
        Train::m_NP = NP, Train::m_lLastMS = last, Train::m_IncomeD = iD, Train::m_IncomeM = iM,
        Train::m_IncomeY = iY;
        Train_rs::m_ac = rsac, Train_rs::m_ari = ari, Train_rs::m_arp = arp;
        TrainPath::all = paths;
        Heisoku::m_ti = hs;
        Signal::m_st = sig;
        std::copy(la, la + 20, mc.m_la);
        std::fill(Train::m_iNextCount.begin(), Train::m_iNextCount.end(), 0);
    }
    // Everything but the derived event cache and the path's internal layout.
    bool operator==(const Snapshot& o) const {
        return n == o.n && NF == o.NF && DiaIdx == o.DiaIdx && aDiaFo == o.aDiaFo && rc == o.rc &&
               di == o.di && ac == o.ac && Typ == o.Typ && rs == o.rs && re == o.re && SP == o.SP &&
               aDiaAr == o.aDiaAr && aDiaLe == o.aDiaLe && pass == o.pass && NP == o.NP && last == o.last &&
               iD == o.iD && iM == o.iM && iY == o.iY && rsac == o.rsac && ari == o.ari && arp == o.arp &&
               hs == o.hs && sig == o.sig && std::equal(la, la + 20, o.la);
    }
};

class Identity : public TrainWorld {
  protected:
    // A ring of short segments of changing speed classes (each a section of
    // its own), with platforms of every kind on it and trains of all sizes.
    void build(uint32_t seed, int32_t trains) {
        std::mt19937 rnd(seed);
        const int32_t c[4][2] = {{2000, 2000}, {2000, 23000}, {23000, 23000}, {23000, 2000}};
        std::vector<int32_t> segs;
        int32_t cls = 11;
        for (int side = 0; side < 4; ++side) {
            const int32_t* f = c[side];
            const int32_t* t = c[(side + 1) % 4];
            const int32_t pieces = 12;
            for (int32_t k = 0; k < pieces; ++k) {
                const int32_t y0 = f[0] + (t[0] - f[0]) * k / pieces, x0 = f[1] + (t[1] - f[1]) * k / pieces;
                const int32_t y1 = f[0] + (t[0] - f[0]) * (k + 1) / pieces,
                              x1 = f[1] + (t[1] - f[1]) * (k + 1) / pieces;
                cls = cls == 11 ? 20 : cls == 20 ? 30 : 11;
                segs.push_back(rail(cls, y0, x0, y1, x1));
            }
        }
        const int8_t codes[] = {2, 3, 4, 2, 0};
        for (size_t k = 3; k < segs.size(); k += 5) {
            const int32_t fo = platformOn(segs[k], codes[(k / 5) % 5]);
            if (codes[(k / 5) % 5] == 0)
                for (int32_t s = 5; s < 144; s += 6)
                    g_forms[fo].dd[s] = 8;
        }
        for (int32_t i = 0; i < trains; ++i) {
            const int32_t type = static_cast<int32_t>(rnd() % 12), cars = 1 + static_cast<int32_t>(rnd() % 6);
            const int32_t ti = buy(type, cars);
            const int32_t side = i % 4;
            const int32_t* f = c[side];
            const int32_t* t = c[(side + 1) % 4];
            const int32_t part = 2 + (i / 4) * 3;
            const int32_t y = f[0] + (t[0] - f[0]) * part / 12, x = f[1] + (t[1] - f[1]) * part / 12;
            const int32_t w = (t[0] > f[0]) - (t[0] < f[0]), v = (t[1] > f[1]) - (t[1] < f[1]);
            ASSERT_TRUE(Train::setRail(ti, kZ, y, x, w, v)) << i;
        }
    }
    // Runs the plain and the fast step from the same start over the same
    // chunks, hour by hour, and compares the worlds; probe sees the plain
    // world after every chunk. Returns the hours in which some train changed
    // phase or speed.
    template <class Probe> int32_t compareHours(int32_t scale, int32_t hours, int64_t maxChunk, Probe probe) {
        std::mt19937 rnd(11);
        int32_t events = 0;
        for (int32_t hour = 0; hour < hours; ++hour) {
            Snapshot start, plain, fast;
            start.take(mc);
            // The same chunks for both, as the frame would hand them over.
            std::vector<int64_t> chunks;
            for (int64_t left = 3600000; left > 0;) {
                const int64_t c = std::min<int64_t>(left, 1 + static_cast<int64_t>(rnd() % maxChunk));
                chunks.push_back(c);
                left -= c;
            }
            for (int64_t c : chunks) {
                EXPECT_EQ(mc.advanceTrainPlain(c), c);
                probe();
            }
            plain.take(mc);
            start.put(mc);
            TrainQueue::reset();
            for (int64_t c : chunks)
                EXPECT_EQ(mc.advanceTrain(c), c);
            fast.take(mc);
            EXPECT_TRUE(plain == fast) << "scale " << scale << " hour " << hour;
            if (!(plain == fast)) return events;
            if (!(plain.ac == start.ac) || !(plain.SP == start.SP)) ++events;
        }
        return events;
    }
};

TEST_F(Identity, SameWorldAfterEveryHour) {
    for (int32_t scale : {1000, 32000}) {
        makeWorld(100, 256);
        Train::m_timesc = scale;
        build(7, 12);
        EXPECT_GT(compareHours(scale, 24, 900000, [] {}), 20);
        // The trains did run: some stopped at platforms.
        int32_t stops = 0;
        for (int32_t ti = 0; ti < Train::size(); ++ti)
            stops += Train::m_DiaIdx[ti] >= 0;
        EXPECT_GT(stops, 3) << scale;
    }
}

// A line with dead ends at both ends and points that change with the slot,
// crowded so that trains wait for each other's sections, and platforms that
// turn trains back, let them pass or end at a buffer stop.
TEST_F(Identity, SameWorldWithPointsDeadEndsAndWaits) {
    for (int32_t scale : {1000, 32000}) {
        makeWorld(100, 256);
        Train::m_timesc = scale;
        std::vector<int32_t> main, branch;
        for (int32_t k = 0; k < 16; ++k)
            main.push_back(rail(k % 3 == 0 ? 11 : 30, 1000, 1000 + k * 1200, 1000, 1000 + (k + 1) * 1200));
        // The points sit at a segment joint, so the main line keeps its sections.
        const int32_t pt = mc.addPoint(kZ, 1000, 1000 + 6 * 1200, 30, 1);
        ASSERT_GE(pt, 0);
        for (int32_t k = 0; k < 4; ++k)
            branch.push_back(
                rail(20, 1000 + k * 700, 8200 + k * 1212, 1000 + (k + 1) * 700, 8200 + (k + 1) * 1212));
        for (int32_t s = 0; s < 144; ++s)
            Bunki::setStraight(pt, s, s % 2 == 0);
        platformOn(main[2], 2);
        platformOn(main[4], 1); // turn back
        platformOn(main[9], 4); // pass
        platformOn(main[11], 3);
        platformOn(main[13], 2, true);
        platformOn(main[8], 1, true);
        const int32_t stop = platformOn(branch[3], 2);
        g_forms[stop].stop = true;
        const int32_t yard = platformOn(branch[1], 2);
        g_forms[yard].yard = true;
        const int32_t at[][3] = {{1, 0, 1}, {9, 0, 1}, {3, 0, 1}};
        const int32_t types[] = {11, 3, 6};
        for (int32_t i = 0; i < 3; ++i) {
            const int32_t ti = buy(types[i], 1 + i % 2);
            ASSERT_TRUE(Train::setRail(ti, kZ, 1000, 1000 + at[i][0] * 1200 + 600, at[i][1], at[i][2])) << i;
        }
        int32_t waits = 0, turned = 0;
        std::vector<int32_t> sense(static_cast<size_t>(Train::size()), 0);
        auto probe = [&] {
            for (int32_t ti = 0; ti < Train::size(); ++ti) {
                if (!Train::isArrange(ti)) continue;
                const int32_t h = Train::headRail(ti);
                if (Train::m_SP[ti] < 0 && Train::m_NF[ti] < 0) ++waits;
                const int32_t d = (h & Rail::kRev) ? 1 : -1;
                if (sense[static_cast<size_t>(ti)] != 0 && sense[static_cast<size_t>(ti)] != d) ++turned;
                sense[static_cast<size_t>(ti)] = d;
            }
        };
        compareHours(scale, 12, 60000, probe);
        EXPECT_GT(waits, 0) << scale;
        EXPECT_GT(turned, 3) << scale;
        int32_t placed = 0;
        for (int32_t ti = 0; ti < Train::size(); ++ti)
            placed += Train::isArrange(ti);
        EXPECT_GT(placed, 0) << scale;
    }
}

} // namespace
