/*
 * Moves units of passengers through their journeys, on foot by elapsed time and by train through
 * boarding and getting off. A unit's place is its journey, the transfer within it and the leg
 * within that; m_sdwFT holds the milliseconds on the leg, the waiting mark or a state naming the
 * train. advance visits the units that fall due in the step, found through a queue, while
 * takeTrain and trainGetOff move units between Station's waiting lists and s_riders. Those lists,
 * the journey counts and the due entries mirror the columns, so code that changes a unit has to
 * keep them in step.
 */
#include "passengers/Traveler.h"
#include "base/DueQueue.h"

#include <algorithm>
#include <queue>

#include "game/Sub.h"
#include "land/Map.h"
#include "passengers/Destination.h"
#include "passengers/Transfer.h"
#include "rail/Rail.h"
#include "runtime/KzJLib.h"
#include "stations/Form.h"
#include "stations/Station.h"
#include "trains/Train.h"

std::vector<int16_t> Traveler::m_swDI;
std::vector<int8_t> Traveler::m_sbDTI;
std::vector<int8_t> Traveler::m_sbTRI;
std::vector<int32_t> Traveler::m_sdwFT;
std::vector<int16_t> Traveler::m_swNP;
int32_t Traveler::m_max = 32768;
int32_t Traveler::m_timesc = 1000;
// The value of s_clock at which m_sdwFT was last exact. getFT adds the time since then, so a
// walking unit needs no write in each step.
std::vector<int64_t> Traveler::m_lBase;
// Game clock of the last change to waiting or riding, from which dropStale measures; rescan starts
// it again.
std::vector<int64_t> Traveler::m_lSince;
// Generation of the slot's due entry. Raising it makes entries already queued dead, so none has to
// be searched out of s_due.
std::vector<uint32_t> Traveler::m_uGen;
TrainLinks Traveler::trains;

namespace {
DueQueue s_due;
// Sum of the steps advanced so far, not the game clock that now() reads.
int64_t s_clock = 0;
// In plain mode each step visits all valid units and m_sdwFT is exact as it stands; otherwise
// s_due picks the units to visit.
bool s_plain = false;
// Arrivals of the latest step as pairs: journey, then people.
std::vector<int32_t> s_done;
std::vector<int32_t> s_batch;
// Units per journey, and the units riding each train.
JourneyUse s_destUse;
std::vector<std::vector<int32_t>> s_riders;

int64_t now() {
    return Sub::m_la ? Sub::m_la[la::clock] : 0;
}

void countDest(int32_t di, int32_t by) {
    s_destUse.count(di, by);
}

std::vector<int32_t>& ridersOf(int32_t ti) {
    // Growing the outer vector can move the lists, so a reference from an earlier call may no
    // longer hold.
    if (static_cast<size_t>(ti) >= s_riders.size()) s_riders.resize(static_cast<size_t>(ti) + 1);
    return s_riders[static_cast<size_t>(ti)];
}

void dropRider(int32_t ti, int32_t n) {
    if (ti < 0 || static_cast<size_t>(ti) >= s_riders.size()) return;
    auto& v = s_riders[static_cast<size_t>(ti)];
    auto it = std::find(v.begin(), v.end(), n);
    // The last entry fills the gap, so the list loses its order; readers that need one sort a
    // copy.
    if (it != v.end()) {
        *it = v.back();
        v.pop_back();
    }
}

int32_t transferOf(int32_t n) {
    return Destination::getTIFast(Traveler::m_swDI[n], Traveler::m_sbDTI[n]);
}

bool inTrain(int32_t n) {
    return Transfer::kindFast(transferOf(n)) == Transfer::kTrain;
}

// The station of the unit's current entry in its train transfer.
int32_t stationOf(int32_t n) {
    return Transfer::getStation(transferOf(n), Traveler::m_sbTRI[n]);
}

int32_t riding(int32_t n) {
    const int32_t ft = Traveler::m_sdwFT[n];
    // A negative state alone does not mean riding: a unit on foot holds a negative time until it
    // sets out, so the transfer has to be a train one as well.
    return ft < 0 && ft != Traveler::kWaiting && inTrain(n) ? Traveler::trainOfRidingState(ft) : -1;
}
} // namespace

RecordTable& Traveler::table() {
    static RecordTable t = [] {
        RecordTable r(m_swDI, 1, 0, RecordTable::FreeRule::Negative, int16_t{-1}, int16_t{-1});
        r.column(m_sbDTI).column(m_sbTRI).column(m_sdwFT).column(m_swNP);
        r.column(m_lBase).column(m_lSince).column(m_uGen);
        return r;
    }();
    return t;
}

void Traveler::resize(int32_t n) {
    table().resize(n);
    rescan();
}

void Traveler::init() {
    table().resize(0);
    Station::clearWaitingRide();
    if (trains.clearPassenger) trains.clearPassenger();
    rescan();
}

// Rebuilds what is derived from the columns. m_sdwFT is taken as exact at the present clock, so
// walking time not yet written by settle is lost, and waits and rides are timed from now.
void Traveler::rescan() {
    table().rescan();
    s_due.clear();
    s_destUse.reset(static_cast<size_t>(Destination::size()));
    s_riders.clear();
    const int64_t t = now();
    table().forEachValid([&](int32_t n) {
        countDest(m_swDI[n], 1);
        m_lBase[n] = s_clock;
        m_lSince[n] = t;
        if (const int32_t ti = riding(n); ti >= 0) ridersOf(ti).push_back(n);
        schedule(n);
    });
}

// Frees the slot and its journey count but leaves station queues and train counts alone, which
// suits a unit on foot; erase handles the others.
void Traveler::remove(int32_t n) {
    if (!isValid(n)) return;
    countDest(m_swDI[n], -1);
    ++m_uGen[n];
    table().remove(n);
}

// stationOf and riding read the unit's columns, so its queue entry, or its people and place on the
// train, are taken away before the slot is freed.
void Traveler::erase(int32_t n) {
    if (!isValid(n)) return;
    if (m_sdwFT[n] == kWaiting) {
        Station::delWaitingRide(stationOf(n), n);
    } else if (const int32_t ti = riding(n); ti >= 0) {
        if (trains.subPassenger) trains.subPassenger(ti, m_swNP[n]);
        dropRider(ti, n);
    }
    remove(n);
}

int32_t Traveler::getNewIndex() {
    const int32_t i = table().lowestFree();
    if (i >= m_max) return -1;
    return table().allocate();
}

// Returns -1 for a negative journey and -2 when there is no slot. On a first transfer made on
// foot, a negative ft delays the start: with -60000 the unit sets out after 60 s.
int32_t Traveler::add(int32_t di, int32_t ft, int32_t np) {
    if (di < 0) return -1;
    const int32_t n = getNewIndex();
    if (n < 0) return -2;
    m_swDI[n] = static_cast<int16_t>(di);
    m_sbDTI[n] = 0;
    m_sbTRI[n] = 0;
    m_sdwFT[n] = ft;
    m_swNP[n] = static_cast<int16_t>(np);
    m_lBase[n] = s_clock;
    m_lSince[n] = now();
    countDest(di, 1);
    schedule(n);
    return n;
}

// Copies the unit with p people, including the time it has waited. A riding copy joins the rider
// list, but the train's count and the station's queue are left to the caller, as in takeTrain.
int32_t Traveler::createClone(int32_t n, int32_t p) {
    if (!isValid(n)) return -1;
    const int32_t c = getNewIndex();
    if (c < 0) return -1;
    m_swDI[c] = m_swDI[n];
    m_sbDTI[c] = m_sbDTI[n];
    m_sbTRI[c] = m_sbTRI[n];
    m_sdwFT[c] = m_sdwFT[n];
    m_swNP[c] = static_cast<int16_t>(p);
    m_lBase[c] = m_lBase[n];
    m_lSince[c] = m_lSince[n];
    countDest(m_swDI[c], 1);
    if (const int32_t ti = riding(c); ti >= 0) ridersOf(ti).push_back(c);
    schedule(c);
    return c;
}

int64_t Traveler::clock() {
    return s_clock;
}

void Traveler::setPlainAdvance(bool plain) {
    if (plain == s_plain) return;
    // Runs before the flag changes, because settle does nothing in plain mode. Towards plain mode
    // it writes the elapsed time into m_sdwFT, which is then read as it stands. On the way back
    // the states are already exact, and rescan gives them a new base and fills the due queue.
    settle();
    s_plain = plain;
    if (!plain) rescan();
}

int32_t Traveler::getFT(int32_t n) {
    if (!isValid(n)) return 0;
    if (s_plain || inTrain(n)) return m_sdwFT[n];
    return static_cast<int32_t>(m_sdwFT[n] + (s_clock - m_lBase[n]));
}

void Traveler::settle() {
    if (s_plain) return;
    table().forEachValid([](int32_t n) {
        if (inTrain(n)) return;
        // getFT needs the old base, so the state is written first. Queued entries stay right
        // because both values move together: base 1000, state 200 and a 5 s leg fall due at 5800;
        // settled at clock 3000 they become 3000 and 2200, which again gives 5800.
        m_sdwFT[n] = getFT(n);
        m_lBase[n] = s_clock;
    });
}

// When the unit next needs a visit: a walking unit in the step in which its
// state reaches its leg's time, a unit that has just reached its station in
// the next step, a waiting or riding unit never (trains move it).
void Traveler::schedule(int32_t n) {
    // Raised ahead of the early returns, so an older entry dies even when no new one replaces it.
    ++m_uGen[n];
    if (s_plain || !isValid(n)) return;
    const int32_t tn = transferOf(n);
    if (Transfer::kindFast(tn) == Transfer::kTrain) {
        if (m_sdwFT[n] >= 0) s_due.push({s_clock, n, m_uGen[n]});
        return;
    }
    const int32_t lt = Transfer::legTimeFast(tn, m_sbTRI[n]);
    // Without a leg time the unit is due at once, and stepUnit then moves it on to the next
    // transfer.
    const int64_t at = lt < 0 ? s_clock : m_lBase[n] + int64_t{lt} * 1000 - m_sdwFT[n];
    s_due.push({at, n, m_uGen[n]});
}

// One unit through one step of aft ms, the state being current at the start
// of the step.
void Traveler::stepUnit(int32_t n, int64_t aft) {
    const int32_t di = m_swDI[n];
    int32_t tn = transferOf(n);
    if (Transfer::kindFast(tn) == Transfer::kTrain) {
        // Zero or more means the unit has just come on foot and still has to join the queue;
        // waiting and riding states are negative.
        if (m_sdwFT[n] >= 0) {
            Station::addWaitingRide(stationOf(n), n);
            m_sdwFT[n] = kWaiting;
            m_lSince[n] = now();
        }
        return;
    }
    int64_t ft = m_sdwFT[n] + aft;
    for (;;) {
        const int32_t lt = Transfer::legTimeFast(tn, m_sbTRI[n]);
        if (lt >= 0) {
            if (ft < int64_t{lt} * 1000) break;
            // Time left over runs into the next leg: 4000 ms plus a step of 3000 against a 5 s leg
            // leaves 2000, which is tested against the following leg in the same step.
            ft -= int64_t{lt} * 1000;
            ++m_sbTRI[n];
            // The bound keeps a transfer with eight legs from reading the first leg of the next
            // record.
            if (m_sbTRI[n] < Transfer::kLegs && Transfer::m_swaR[static_cast<size_t>(tn) * Transfer::kLegs +
                                                                 static_cast<size_t>(m_sbTRI[n])] >= 0)
                continue;
        }
        // The transfer is done: on to the next one, which starts next step.
        ++m_sbDTI[n];
        m_sbTRI[n] = 0;
        if (m_sbDTI[n] >= Destination::kTransfers || Destination::getTIFast(di, m_sbDTI[n]) < 0) {
            // Journey and people are noted before remove frees the slot.
            s_done.push_back(di);
            s_done.push_back(m_swNP[n]);
            remove(n);
            return;
        }
        tn = transferOf(n);
        break;
    }
    m_sdwFT[n] = static_cast<int32_t>(ft);
}

const std::vector<int32_t>& Traveler::advancePlain(int64_t aft) {
    // The caller gets a reference to this list, so the result holds only until the next step
    // clears it.
    s_done.clear();
    for (int32_t n = size() - 1; n >= 0; --n)
        if (isValid(n)) stepUnit(n, aft);
    s_clock += aft;
    return s_done;
}

const std::vector<int32_t>& Traveler::advance(int64_t aft) {
    if (s_plain) return advancePlain(aft);
    s_done.clear();
    const int64_t end = s_clock + aft;
    s_batch.clear();
    // schedule raises the generation before it pushes, so a unit has at most one live entry and
    // enters the batch once.
    s_due.popUntil(end, [](const Due& d) {
        // A live entry's unit is valid: removing a unit moves its generation on.
        if (static_cast<size_t>(d.n) < m_uGen.size() && m_uGen[d.n] == d.gen) s_batch.push_back(d.n);
    });
    // Highest index first, the order in which advancePlain walks, so both modes report arrivals
    // and fill station queues in the same order.
    std::sort(s_batch.begin(), s_batch.end(), std::greater<>());
    for (int32_t n : s_batch) {
        // Brings the state up to the start of the step. With base 0, state 0, the clock at 4000
        // and a step of 2000, it becomes 4000 here and stepUnit adds the 2000.
        if (!inTrain(n)) m_sdwFT[n] = static_cast<int32_t>(m_sdwFT[n] + (s_clock - m_lBase[n]));
        stepUnit(n, aft);
    }
    s_clock = end;
    // Runs after s_clock has moved on, because schedule uses it for units that are due at once. A
    // negative journey marks a unit that arrived and was removed.
    for (int32_t n : s_batch) {
        if (m_swDI[n] < 0) continue;
        m_lBase[n] = end;
        schedule(n);
    }
    // Entries of units that changed meanwhile stay behind; drop them when
    // they outnumber the live ones.
    if (s_due.size() > 2 * static_cast<size_t>(size()) + 4096) {
        // With 1000 slots this happens above 6096 entries; the valid units are then queued afresh
        // from their base and state.
        s_due.clear();
        table().forEachValid([](int32_t n) { schedule(n); });
    }
    return s_done;
}

// Boards the units waiting at st for whose next station ti is the soonest train. Returns the
// people boarded, then those among them who begin their train transfer here, split by whether the
// journey starts at a house or elsewhere. People changing trains appear in the first figure alone.
std::array<int32_t, 3> Traveler::takeTrain(int32_t ti, int32_t st) {
    std::array<int32_t, 3> c{0, 0, 0};
    if (!Station::isValid(st) || !trains.addPassenger) return c;
    // Scratch lists kept from call to call: boarding runs thousands of
    // times a game hour.
    static std::vector<int32_t> units;
    // The units are collected first because boarding rewrites the station's queue, where negative
    // entries are emptied places.
    units.clear();
    for (int16_t n : Station::m_wrT[st].m_swT)
        if (n >= 0 && isValid(n) && m_sdwFT[n] == kWaiting && stationOf(n) == st) units.push_back(n);
    std::sort(units.begin(), units.end(), std::greater<>());
    units.erase(std::unique(units.begin(), units.end()), units.end());
    // The soonest train towards each next station, asked once per boarding.
    static std::vector<std::pair<int32_t, int32_t>> first;
    first.clear();
    const int64_t t = now();
    for (int32_t n : units) {
        const int32_t tn = transferOf(n);
        const int32_t nx = Transfer::getStation(tn, m_sbTRI[n] + 1);
        if (nx < 0) continue;
        // -2 stands for not asked yet, since -1 is an answer: no train goes there.
        int32_t ft = -2;
        for (auto& [s, f] : first)
            if (s == nx) ft = f;
        if (ft == -2) {
            ft = trains.searchFirstArrive ? trains.searchFirstArrive(st, nx) : -1;
            first.emplace_back(nx, ft);
        }
        if (ft != ti) continue;
        const int32_t np = m_swNP[n];
        const int32_t b = trains.addPassenger(ti, np);
        // The train took nobody, so the remaining units are not tried.
        if (b <= 0) break;
        auto& list = Station::m_wrT[st].m_swT;
        auto pos = std::find(list.rbegin(), list.rend(), static_cast<int16_t>(n));
        if (b < np) {
            // With 50 people and room for 30, the clone stays in the queue with 20 and the unit
            // rides with 30. If there is no slot for the clone, the 30 are taken off the train's
            // count again and the whole unit keeps waiting.
            const int32_t k = createClone(n, np - b);
            if (k < 0) {
                if (trains.subPassenger) trains.subPassenger(ti, b);
                break;
            }
            m_swNP[n] = static_cast<int16_t>(b);
            // The rest keeps the unit's place in the queue.
            if (pos != list.rend())
                *pos = static_cast<int16_t>(k);
            else
                Station::addWaitingRide(st, k);
        } else if (pos != list.rend()) {
            *pos = -1;
        }
        c[0] += b;
        if (m_sbTRI[n] == 0) {
            if (Map::isHouse(Destination::getTypeStart(m_swDI[n])))
                c[1] += b;
            else
                c[2] += b;
        }
        m_sdwFT[n] = ridingState(ti);
        // The leg now names the station where the unit gets off, which trainGetOff compares with
        // its own st.
        ++m_sbTRI[n];
        m_lSince[n] = t;
        ridersOf(ti).push_back(n);
        schedule(n);
    }
    return c;
}

// Lets off the riders whose current leg is st. Returns the people let off, then those whose train
// transfer ends here, split by whether the journey ends at a house or elsewhere.
std::array<int32_t, 3> Traveler::trainGetOff(int32_t ti, int32_t st) {
    std::array<int32_t, 3> c{0, 0, 0};
    if (ti < 0 || static_cast<size_t>(ti) >= s_riders.size()) return c;
    static std::vector<int32_t> units;
    // Collected before the loop, because dropRider reorders the list being read.
    units.clear();
    for (int32_t n : s_riders[static_cast<size_t>(ti)])
        if (isValid(n) && riding(n) == ti && stationOf(n) == st) units.push_back(n);
    std::sort(units.begin(), units.end());
    const int64_t t = now();
    for (int32_t n : units) {
        const int32_t np = m_swNP[n];
        if (trains.subPassenger) trains.subPassenger(ti, np);
        dropRider(ti, n);
        c[0] += np;
        const int32_t tn = transferOf(n);
        // With stations A, B and C a unit rides on leg 1 to B and waits there, since leg 2 exists.
        // Off at C it finds no leg 3 and goes on to the next transfer.
        if (m_sbTRI[n] + 1 < Transfer::kLegs && !Transfer::isEndRoute(tn, m_sbTRI[n] + 1)) {
            m_sdwFT[n] = kWaiting;
            m_lSince[n] = t;
            Station::addWaitingRide(st, n);
        } else {
            if (Map::isHouse(Destination::getTypeEnd(m_swDI[n])))
                c[1] += np;
            else
                c[2] += np;
            ++m_sbDTI[n];
            m_sbTRI[n] = 0;
            m_sdwFT[n] = 0;
            // Walking time counts from this base; with the old one the time spent on the train
            // would be added to it.
            m_lBase[n] = s_clock;
        }
        schedule(n);
    }
    return c;
}

void Traveler::dropRiders(int32_t ti) {
    if (ti < 0 || static_cast<size_t>(ti) >= s_riders.size()) return;
    // A copy, since erase takes units out of the list while the loop runs.
    const std::vector<int32_t> units = s_riders[static_cast<size_t>(ti)];
    for (int32_t n : units)
        if (isValid(n) && riding(n) == ti) erase(n);
    s_riders[static_cast<size_t>(ti)].clear();
}

void Traveler::setTrainNonPlacement(int32_t ti) {
    dropRiders(ti);
    if (trains.takeOff) trains.takeOff(ti);
}

void Traveler::setTrainNonPlacement_Rail(int32_t rn) {
    if (trains.takeOffOnRail) trains.takeOffOnRail(rn);
}

void Traveler::setTrainNonPlacement_Rail(const std::vector<int32_t>& ra) {
    // The list holds groups of five values with the rail first; an incomplete last group is
    // skipped.
    for (size_t i = 0; i + 4 < ra.size(); i += 5)
        setTrainNonPlacement_Rail(ra[i]);
}

void Traveler::setTrainNonPlacement_RZYX(int32_t z, int32_t y, int32_t x) {
    for (int32_t r : Rail::getAll_RZYX(z, y, x))
        setTrainNonPlacement_Rail(r);
}

void Traveler::remove_Destination(const std::vector<int32_t>& da) {
    if (da.empty()) return;
    // One flag per journey lets a single pass over the units serve the whole list; numbers outside
    // the table are ignored.
    std::vector<uint8_t> gone(static_cast<size_t>(Destination::size()), 0);
    for (int32_t d : da)
        if (d >= 0 && static_cast<size_t>(d) < gone.size()) gone[static_cast<size_t>(d)] = 1;
    std::vector<int32_t> units;
    table().forEachValid([&](int32_t n) {
        const int32_t d = m_swDI[n];
        if (static_cast<size_t>(d) < gone.size() && gone[static_cast<size_t>(d)]) units.push_back(n);
    });
    // Erased after the walk, so that the table does not change under forEachValid.
    for (int32_t n : units)
        erase(n);
}

void Traveler::remove_Station(int32_t si) {
    const std::vector<int32_t> ta = Transfer::remove_Station(si);
    if (ta.empty()) return;
    // The units go before their journeys, while their legs can still be read.
    std::vector<int32_t> da;
    Destination::table().forEachValid([&](int32_t d) {
        if (Destination::isUseTransfer(d, ta)) da.push_back(d);
    });
    remove_Destination(da);
    Destination::remove_Transfer(ta);
    // The transfers freed above no longer read as train transfers, so erase could not find the
    // train or station of these units. Both sides are therefore counted afresh from the units that
    // remain.
    renewTrainPassenger();
    renewStationWaitingRide();
}

void Traveler::renewTrainPassenger() {
    if (trains.clearPassenger) trains.clearPassenger();
    s_riders.clear();
    table().forEachValid([](int32_t n) {
        const int32_t ti = riding(n);
        if (ti < 0) return;
        // The train's count and its rider list are rebuilt in the same pass so that they agree.
        if (trains.addPassenger) trains.addPassenger(ti, m_swNP[n]);
        ridersOf(ti).push_back(n);
    });
}

void Traveler::renewStationWaitingRide() {
    // The former queue order is not kept; takeTrain does not rely on it, as it sorts the units by
    // index.
    Station::clearWaitingRide();
    table().forEachValid([](int32_t n) {
        if (m_sdwFT[n] == kWaiting) Station::addWaitingRide(stationOf(n), n);
    });
}

// t has to be on the game clock that now() reads, as m_lSince is. Units on foot are left alone,
// and the result counts units, not people.
int32_t Traveler::dropStale(int64_t t) {
    std::vector<int32_t> units;
    table().forEachValid([&](int32_t n) {
        if (m_sdwFT[n] == kWaiting ? t - m_lSince[n] > kMaxWaitMs
                                   : (riding(n) >= 0 && t - m_lSince[n] > kMaxRideMs))
            units.push_back(n);
    });
    for (int32_t n : units)
        erase(n);
    return static_cast<int32_t>(units.size());
}

int32_t Traveler::getRidingTrain(int32_t n) {
    return isValid(n) ? riding(n) : -1;
}

bool Traveler::isUseDestination(int32_t di) {
    return s_destUse.inUse(di);
}

std::vector<int32_t> Traveler::getTakeTrainList(int32_t ti) {
    std::vector<int32_t> out;
    if (ti < 0 || static_cast<size_t>(ti) >= s_riders.size()) return out;
    for (int32_t n : s_riders[static_cast<size_t>(ti)])
        if (isValid(n) && riding(n) == ti) out.push_back(n);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<int32_t> Traveler::getPassengerList(int32_t ti) {
    return getTakeTrainList(ti);
}

namespace {
// Adds up the people per station: (4, 10), (7, 5), (4, 3) become 4, 13, 7, 5 before sorting.
std::vector<int32_t> sumSorted(const std::vector<std::pair<int32_t, int32_t>>& items) {
    std::vector<int32_t> flat;
    for (auto [st, p] : items) {
        bool found = false;
        for (size_t i = 0; i < flat.size(); i += 2)
            if (flat[i] == st) {
                flat[i + 1] += p;
                found = true;
                break;
            }
        if (!found) {
            flat.push_back(st);
            flat.push_back(p);
        }
    }
    return flat.empty() ? flat : KzJLib::sortAry(flat, 2, 1, true);
}
} // namespace

// Groups the riders by the station where they next get off, which need not be the last of their
// train transfer.
std::vector<int32_t> Traveler::getPassengerListSort(int32_t ti) {
    std::vector<std::pair<int32_t, int32_t>> items;
    for (int32_t n : getTakeTrainList(ti))
        items.emplace_back(stationOf(n), m_swNP[n]);
    return sumSorted(items);
}

// Groups the waiting people by the last station of their train transfer, not by the next stop.
std::vector<int32_t> Traveler::getStationWaitingList(int32_t si) {
    std::vector<std::pair<int32_t, int32_t>> items;
    if (!Station::isValid(si)) return {};
    for (int16_t n : Station::m_wrT[si].m_swT)
        if (n >= 0 && isValid(n) && m_sdwFT[n] == kWaiting)
            items.emplace_back(Transfer::getStation(transferOf(n), Transfer::countRoute(transferOf(n)) - 1),
                               m_swNP[n]);
    return sumSorted(items);
}

std::vector<int32_t> Traveler::getRYX(int32_t n) {
    if (!isValid(n)) return {};
    if (const int32_t ti = riding(n); ti >= 0)
        return trains.headRYX ? trains.headRYX(ti) : std::vector<int32_t>{};
    // Waiting units and those that have not set out have a negative state; they are placed as at
    // time 0 of their leg.
    const int32_t ft = getFT(n);
    return Destination::getRYX(m_swDI[n], m_sbDTI[n], m_sbTRI[n], ft > 0 ? ft : 0);
}

std::vector<float> Traveler::getRYXf(int32_t n) {
    if (!isValid(n)) return {};
    if (riding(n) >= 0) {
        const auto p = getRYX(n);
        if (p.size() < 2) return {};
        return {static_cast<float>(p[0]), static_cast<float>(p[1])};
    }
    const int32_t ft = getFT(n);
    return Destination::getRYXf(m_swDI[n], m_sbDTI[n], m_sbTRI[n], ft > 0 ? ft : 0);
}

float Traveler::getAngle(int32_t n) {
    if (!isValid(n)) return -1.0f;
    return Destination::getAngle(m_swDI[n], m_sbDTI[n], m_sbTRI[n]);
}

std::vector<int32_t> Traveler::searchIndex(int32_t y, int32_t x, int32_t s) {
    std::vector<int32_t> out;
    table().forEachValid([&](int32_t n) {
        // Leaves out units on foot that have not set out yet. Waiting and riding states are
        // negative too, hence the two extra tests.
        if (getFT(n) < 0 && m_sdwFT[n] != kWaiting && riding(n) < 0) return;
        const auto p = getRYX(n);
        // A square around the point, its edges at distance s included.
        if (p.size() >= 2 && std::abs(p[0] - y) <= s && std::abs(p[1] - x) <= s) out.push_back(n);
    });
    return out;
}

int32_t Traveler::getTransferIndex(int32_t n) {
    return isValid(n) ? transferOf(n) : -1;
}
int32_t Traveler::getTransferEnd(int32_t n) {
    return isValid(n) ? Destination::getTIEnd(m_swDI[n]) : -1;
}
int32_t Traveler::getRoute(int32_t n) {
    return isValid(n) ? Transfer::getRoute(transferOf(n), m_sbTRI[n]) : -1;
}
int32_t Traveler::getRouteEnd(int32_t n) {
    return isValid(n) ? Transfer::getRIEnd(transferOf(n)) : -1;
}
int32_t Traveler::getStationIndex(int32_t n, int32_t tri) {
    return isValid(n) ? Transfer::getStation(transferOf(n), tri) : -1;
}
int32_t Traveler::getStationIndexEnd(int32_t n) {
    if (!isValid(n)) return -1;
    const int32_t tn = transferOf(n);
    return Transfer::getStation(tn, Transfer::countRoute(tn) - 1);
}
J_String Traveler::getStationName(int32_t n) {
    return Station::getName(isValid(n) ? stationOf(n) : -1);
}
J_String Traveler::getStationNameEnd(int32_t n) {
    return Station::getName(getStationIndexEnd(n));
}
int32_t Traveler::getTypeStart(int32_t n) {
    return isValid(n) ? Destination::getTypeStart(m_swDI[n]) : -1;
}
int32_t Traveler::getTypeEnd(int32_t n) {
    return isValid(n) ? Destination::getTypeEnd(m_swDI[n]) : -1;
}

// --- the fleet ---------------------------------------------------------------

namespace {
TrainLinks fleetLinks() {
    TrainLinks l;
    l.isValid = [](int32_t ti) { return Train::isValid(ti); };
    // An index that is no valid train answers as a test run, so it takes nobody on and earns
    // nothing.
    l.isTestRun = [](int32_t ti) { return !Train::isValid(ti) || Train::isTestRun(ti); };
    l.platformStation = [](int32_t ti) {
        return Train::isValid(ti) && Train::m_NF[static_cast<size_t>(ti)] >= 0
                   ? Form::getSt(Train::m_NF[static_cast<size_t>(ti)])
                   : -1;
    };
    l.searchFirstArrive = [](int32_t fs, int32_t ts) { return Train::searchFirstArrive(fs, ts); };
    l.searchRoute = [](int32_t f, int32_t t, std::vector<int32_t>& out) { Train::searchRoute(f, t, out); };
    l.searchRouteLength = [](int32_t f, int32_t t) { return Train::searchRouteLength(f, t); };
    l.addPassenger = [](int32_t ti, int32_t p) {
        return Train::isValid(ti) ? Train::addPassenger(ti, p) : 0;
    };
    l.subPassenger = [](int32_t ti, int32_t p) {
        if (!Train::isValid(ti)) return;
        int32_t& v = Train::m_iPassenger[static_cast<size_t>(ti)];
        // Held at zero when p is more than the train's count.
        v = std::max(0, v - p);
    };
    l.clearPassenger = [] { Train::clearPassenger(); };
    l.getTakeP = [](int32_t ti) { return Train::isValid(ti) ? Train::getTakeP(ti) : 0; };
    l.getTakeRate = [](int32_t ti) {
        return Train::isValid(ti) && Train::m_rc[static_cast<size_t>(ti)] > 0 ? Train::getTakeRate(ti) : 0;
    };
    l.getStartStation = [](int32_t ti) { return Train::isValid(ti) ? Train::getStartStation(ti) : -1; };
    // The train's own record of its previous arrival: it is saved with the
    // train, so a loaded game reckons its first leg as the saved one would.
    l.getLastMS = [](int32_t ti) {
        return Train::isValid(ti) ? Train::m_lLastMS[static_cast<size_t>(ti)] : 0;
    };
    l.setLastMS = [](int32_t ti, int64_t ms) {
        if (Train::isValid(ti)) Train::m_lLastMS[static_cast<size_t>(ti)] = ms;
    };
    l.addIncome = [](int32_t ti, int64_t v) {
        if (!Train::isValid(ti)) return;
        Train::m_IncomeD[static_cast<size_t>(ti)] += v;
        Train::m_IncomeM[static_cast<size_t>(ti)] += v;
        Train::m_IncomeY[static_cast<size_t>(ti)] += v;
    };
    l.getMaxSP_km = [](int32_t ti) { return Train::isValid(ti) ? Train::getMaxSP_km(ti) : 0; };
    l.takeOff = [](int32_t ti) { Train::setNonPlacement(ti); };
    l.takeOffOnRail = [](int32_t rn) { Train::setNonPlacement_Rail(rn); };
    l.headRYX = [](int32_t ti) {
        const std::vector<int32_t> p = Train::getRZYX(ti);
        // The first of the three values is dropped to leave y and x; a shorter list counts as
        // unknown.
        return p.size() >= 3 ? std::vector<int32_t>{p[1], p[2]} : std::vector<int32_t>{};
    };
    return l;
}
} // namespace

// Has to run before passengers can board, since takeTrain does nothing while addPassenger is
// empty. It replaces links set earlier, and registers dropRiders with the fleet so that riders can
// be erased when a train is taken off by the fleet itself.
void Traveler::bindFleet() {
    trains = fleetLinks();
    Train::onNonPlacement = &Traveler::dropRiders;
}
