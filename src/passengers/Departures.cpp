// Hourly departures: blocks send people out by the daily profile.
#include <algorithm>

#include "game/MainCanvas.h"
#include "game/Sub.h"
#include "land/Block.h"
#include "land/Map.h"
#include "passengers/Car.h"
#include "passengers/Destination.h"
#include "passengers/Traveler.h"

void MainCanvas::depart() {
    m_lLostTravelers += Traveler::dropStale(m_la[la::clock]);
    // The hour of the day picks the entry in both profiles.
    const int32_t h = static_cast<int32_t>(getHour() % 24);
    // A block departs when what it may still send out, times the hour's
    // profile, exceeds 100. Departures only ever add to a block's outgoing
    // counters (and never move its points), so a block that cannot depart
    // when the hour begins cannot later in the hour: the live blocks that
    // may are picked first, then visited in the usual order and asked again.
    // A dead block (no points, counters at -1) never passes: 1 x 50 <= 100.
    m_departCandidates.clear();
    {
        const int16_t* c = Block::m_sw.data();
        const int16_t* p = Block::m_swaValue.data();
        const int32_t ph = kHouseProfile[h], po = kOfficeProfile[h];
        for (const int32_t b : Block::live()) {
            const size_t i = static_cast<size_t>(b);
            // A block passed over here is not asked again, so this product must not come out lower
            // than the one from Block::resHOutRest below. With 10 points and 150 already sent, 160
            // - 150 = 10 may leave; a profile of 11 gives 110 and passes, 10 gives 100 and does
            // not.
            const int32_t vh = (p[2 * i] * 16 - c[4 * i + Block::HOut]) * ph;
            const int32_t vo = (p[2 * i + 1] * 16 - c[4 * i + Block::OOut]) * po;
            if (vh > 100 || vo > 100) m_departCandidates.push_back(b);
        }
    }
    // Runs from the last candidate to the first; testing before the decrement keeps the unsigned
    // index from wrapping.
    for (size_t k = m_departCandidates.size(); k-- > 0;) {
        const int32_t i = m_departCandidates[k];
        int32_t v = Block::resHOutRest(i) * kHouseProfile[h];
        // Draws between half of v and nearly all of it, then divides by 50: v = 200 gives 100 to
        // 199, so 2 or 3 people.
        if (v > 100) departH(i, (RND_get(v / 2) + v / 2) / 50, 0);
        v = Block::resOOutRest(i) * kOfficeProfile[h];
        if (v > 100) departO(i, (RND_get(v / 2) + v / 2) / 50, 0);
    }
}

// Sends up to p people out in at most four rounds. The stored value d is a journey when 0 or more,
// -1 when one must be found, and a pause when lower. A failed creation stores -8, which is counted
// up by one per visit, so seven visits end early before a new attempt.
void MainCanvas::departH(int32_t i, int32_t p, int32_t ha) {
    for (int32_t round = 0; round < 4 && p > 0; ++round) {
        int32_t d = Block::getDestinationH(i);
        if (d < -1) {
            Block::setDestinationH(i, d + 1);
            break;
        }
        if (d == -1) {
            const int32_t k = Block::getDestinationIdxH(i);
            // Index 3 is only filled in the first round.
            if (round > 0 && k > 2) break;
            int32_t target;
            if (k == 3) {
                target = rndHouse();
                // Halving plus one never reaches 0: 5 becomes 3 and 1 stays 1.
                p = p / 2 + 1;
            } else {
                target = rndOffice();
            }
            d = searchDestinationH(i, toBl_Bu(target));
            if (d < 0) {
                d = createDestination(rndHouse(i), target, k == 1, k == 0 && Block::isHouse(i));
                if (d < 0) {
                    Block::setDestinationH(i, -8);
                    break;
                }
                Block::setDestinationH(i, d);
            }
        }
        if (!Destination::isTrain(d)) p = p / 2 + 1;
        // Only the people accepted are taken off; the rest try again in the next round.
        p -= createTraveler(d, p, ha);
    }
}

// Works like departH with houses and offices swapped, but runs up to eight rounds.
void MainCanvas::departO(int32_t i, int32_t p, int32_t ha) {
    for (int32_t round = 0; round < 8 && p > 0; ++round) {
        int32_t d = Block::getDestinationO(i);
        if (d < -1) {
            Block::setDestinationO(i, d + 1);
            break;
        }
        if (d == -1) {
            const int32_t k = Block::getDestinationIdxO(i);
            if (round > 0 && k > 2) break;
            int32_t target;
            if (k == 3) {
                target = rndOffice();
                p = p / 2 + 1;
            } else {
                target = rndHouse();
            }
            d = searchDestinationO(i, toBl_Bu(target));
            if (d < 0) {
                d = createDestination(rndOffice(i), target, k == 1, k == 0 && !Block::isHouse(i));
                if (d < 0) {
                    Block::setDestinationO(i, -8);
                    break;
                }
                Block::setDestinationO(i, d);
            }
        }
        if (!Destination::isTrain(d)) p = p / 2 + 1;
        p -= createTraveler(d, p, ha);
    }
}

// Returns how many of the p people were accepted, which the callers subtract. The end block's
// remaining room is the limit: 30 people and room for 12 give 12. With no room it returns 0 before
// any counter has changed.
int32_t MainCanvas::createTraveler(int32_t di, int32_t p, int32_t ha) {
    if (!Destination::isValid(di)) return 0;
    const int32_t sb = Destination::getBI(di, 0), eb = Destination::getBI(di, 1);
    if (!Block::isValid(sb) || !Block::isValid(eb)) return 0;
    if (Map::isHouse(Destination::getTypeEnd(di))) {
        p = std::min(p, Block::resHInRest(eb));
        if (p <= 0) return 0;
        Block::addHIn(eb, p);
    } else {
        p = std::min(p, Block::resOInRest(eb));
        if (p <= 0) return 0;
        Block::addOIn(eb, p);
    }
    // The start building's type, not the end's, decides which outgoing counter is charged.
    if (Map::isHouse(Destination::getTypeStart(di)))
        Block::addHOut(sb, p);
    else
        Block::addOOut(sb, p);
    if (Destination::isWalk(di)) {
        // A unit's head count is an int16.
        const int32_t np = Destination::isTrain(di) ? std::min(p, 32767) : 1;
        if (Traveler::add(di, -RND_get(3600000) - ha * 3600000, np) == -2)
            putMsg("旅人ユニット数上限！", 1000);
    } else {
        // Splits the people into cars of one to four, the last taking what remains: 6 may become 4
        // and 2.
        for (int32_t rest = p; rest > 0;) {
            int32_t np = RND_get(4) + 1;
            if (rest < np) np = rest;
            Car::add(di, -RND_get(3600000 - ha * 3600000), np);
            rest -= np;
        }
    }
    return p;
}
