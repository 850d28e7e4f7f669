// Cars look up the crossing ahead on every waypoint through an index by
// mesh; it must answer what a scan from the first record answers, through
// adds, releases, columns written whole and tables cut or emptied.
#include <random>

#include "PassengerWorld.h"
#include "land/Crossing.h"

namespace {

int32_t scan(int32_t my, int32_t mx) {
    for (int32_t i = 0; i < Crossing::size(); ++i)
        if (Crossing::m_my[i] >= 0 && Crossing::m_my[i] == my && Crossing::m_mx[i] == mx) return i;
    return -1;
}

class CrossingIndex : public PassengerWorld {
  protected:
    void expectAll(const char* what, int32_t round) {
        for (int32_t y = -1; y <= 16; ++y)
            for (int32_t x = -1; x <= 16; ++x)
                ASSERT_EQ(Crossing::searchIndex(y, x), scan(y, x))
                    << what << " round " << round << " at " << y << "," << x;
    }
};

TEST_F(CrossingIndex, AnswersAsTheScanFromTheFirstRecord) {
    std::mt19937 g(9);
    Crossing::init(0);
    for (int32_t round = 0; round < 300; ++round) {
        const int32_t y = static_cast<int32_t>(g() % 16), x = static_cast<int32_t>(g() % 16);
        switch (g() % 6) {
        case 0:
        case 1:
            Crossing::add(y, x);
            expectAll("add", round);
            break;
        case 2:
            Crossing::release(Crossing::searchIndex(y, x), nullptr);
            expectAll("release", round);
            break;
        case 3: {
            // Columns written whole, as a load does, with meshes held twice
            // and free slots among them.
            const int32_t n = static_cast<int32_t>(g() % 40);
            Crossing::init(n);
            for (int32_t i = 0; i < n; ++i) {
                Crossing::m_my[i] = static_cast<int16_t>(g() % 5 == 0 ? -1 : g() % 6);
                Crossing::m_mx[i] = static_cast<int16_t>(g() % 6);
            }
            Crossing::rescan();
            expectAll("columns written", round);
            // Releasing the first of a shared mesh hands it to the next.
            Crossing::release(Crossing::searchIndex(y % 6, x % 6), nullptr);
            expectAll("release of a shared mesh", round);
            break;
        }
        case 4:
            Crossing::resize(static_cast<int32_t>(g() % (Crossing::size() + 1)));
            expectAll("cut", round);
            break;
        default:
            if (g() % 4 == 0) Crossing::init(0);
            expectAll("search", round);
            break;
        }
    }
}

} // namespace
