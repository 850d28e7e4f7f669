// The fleet tables: catalogue, purchase and removal, names, book values.
#include "trains/Train.h"

#include <algorithm>
#include <cstring>

#include "game/Sub.h"
#include "land/SubLand.h"
#include "trains/TrainPath.h"

// ---------------------------------------------------------------------------
// Catalogue.

const char* const Train::m_sSpecName[kTypes] = {"車両40",  "車両60",  "車両80",  "車両100",
                                                "車両130", "車両160", "車両200", "車両250",
                                                "車両300", "車両360", "車両430", "車両500"};
const int16_t Train::m_swSpecSpeed[kTypes] = {40, 60, 80, 100, 130, 160, 200, 250, 300, 360, 430, 500};
int32_t Train::m_BuyColor[kTypes] = {};
// The limit on the number of trains. It reaches the table through setCap in init, add and resize,
// so a new value takes effect at the next of these calls.
int32_t Train::m_max = 1000;
// getAcceleration divides this by 1000 in whole numbers before squaring: 1000 gives 2, 2000 gives
// 8, and anything from 0 to 999 gives no acceleration at all.
int32_t Train::m_timesc = 1000;
Train::FormLinks Train::formLinks;
void (*Train::onNonPlacement)(int32_t) = nullptr;

std::vector<int16_t> Train::m_n;
std::vector<int8_t> Train::m_rc;
std::vector<int32_t> Train::m_rs, Train::m_re;
std::vector<int16_t> Train::m_NF;
std::vector<int64_t> Train::m_NP;
std::vector<int8_t> Train::m_di;
std::vector<int32_t> Train::m_SP;
std::vector<int8_t> Train::m_ac;
std::vector<int64_t> Train::m_lLastMS;
std::vector<int8_t> Train::m_Typ;
std::vector<int32_t> Train::m_Clr;
std::vector<int64_t> Train::m_IncomeD, Train::m_IncomeM, Train::m_IncomeY;
std::vector<int16_t> Train::m_DiaIdx;
std::vector<int16_t> Train::m_aDiaFo;
std::vector<int32_t> Train::m_aDiaAr, Train::m_aDiaLe;
std::vector<int8_t> Train::m_sName;
std::vector<int32_t> Train::m_iPassenger;
std::vector<int32_t> Train::m_iNextCount;

std::vector<int32_t> Train_rs::m_ac;
std::vector<int16_t> Train_rs::m_ari;
std::vector<int64_t> Train_rs::m_arp;
std::vector<int16_t> Train_rs::m_gym;
std::vector<int32_t> Train_rs::m_az, Train_rs::m_ay, Train_rs::m_ax;
std::vector<int32_t> Train_rs::m_as4;

namespace {
// Widens before any multiplication, so that products such as at(n) * kDia are worked out in
// size_t. A negative index turns into a huge one, so callers test the sign first.
inline size_t at(int32_t i) {
    return static_cast<size_t>(i);
}
} // namespace

// ---------------------------------------------------------------------------
// Train_rs.

RecordTable& Train_rs::table() {
    // The key is the first of the two m_ac entries of a car, the link to the car ahead. Writing
    // kNoCar or a car index there marks the record as used, which is why the two marks must
    // differ.
    static RecordTable t = [] {
        RecordTable r(m_ac, 2, 0, RecordTable::FreeRule::Equals, kFreeCar, kFreeCar);
        r.column(m_ari, 2).column(m_arp, 2).column(m_gym, 1).column(m_az, 2).column(m_ay, 2).column(m_ax, 2);
        r.column(m_as4, 8, int32_t{-1});
        return r;
    }();
    return t;
}

int32_t Train_rs::add(int32_t rc, int32_t fr, int32_t gym) {
    // Iterative: a chain of 99 cars would otherwise recurse 99 deep.
    int32_t first = -1, prev = fr;
    // Each pass hooks one new car behind prev in both directions. With rc 3 and fr -1 the first
    // car gets kNoCar ahead of it, and the third keeps kNoCar behind it.
    for (int32_t k = 0; k < rc; ++k) {
        const int32_t n = table().allocate();
        if (n < 0) {
            if (first >= 0) remove(first);
            return -1;
        }
        m_ac[at(n) * 2] = prev;
        m_ac[at(n) * 2 + 1] = kNoCar;
        m_gym[at(n)] = static_cast<int16_t>(gym);
        for (int j = 0; j < 8; ++j)
            m_as4[at(n) * 8 + j] = -1;
        for (int j = 0; j < 2; ++j) {
            m_ari[at(n) * 2 + j] = 0;
            m_arp[at(n) * 2 + j] = 0;
        }
        if (prev >= 0) m_ac[at(prev) * 2 + 1] = n;
        if (first < 0) first = n;
        prev = n;
    }
    return first;
}

void Train_rs::remove(int32_t st) {
    // Bounded by the table size so that a damaged chain cannot loop.
    for (int32_t k = 0; st >= 0 && st < size() && k < size(); ++k) {
        // The link has to be read before the car is freed, as a freed record's links can no longer
        // be relied on.
        const int32_t next = m_ac[at(st) * 2 + 1];
        if (m_ac[at(st) * 2] == kFreeCar) break;
        table().remove(st);
        st = next;
    }
}

// Walks n cars back from st, so n = 0 gives st itself. A chain that ends earlier gives kNoCar,
// which callers test as negative.
int32_t Train_rs::getRSIndex(int32_t st, int32_t n) {
    for (int32_t k = 0; k < n && st >= 0; ++k)
        st = m_ac[at(st) * 2 + 1];
    return st;
}

// p counts track points from the front of car st, two to a car. For p = 5 it walks two cars back
// and returns that car's rear point, rs * 2 + 1, an index into the columns with two entries per
// car.
int32_t Train_rs::getIndex(int32_t st, int32_t p) {
    const int32_t rs = getRSIndex(st, p / 2);
    return rs < 0 ? -1 : rs * 2 + (p & 1);
}

// Lists the chain from front to back. It stops at kMaxCompose cars, so a chain that loops still
// ends, and each index returned lies inside the table.
std::vector<int32_t> Train_rs::getAllRS(int32_t st) {
    std::vector<int32_t> out;
    while (st >= 0 && st < size() && out.size() < static_cast<size_t>(Train::kMaxCompose)) {
        out.push_back(st);
        st = m_ac[at(st) * 2 + 1];
    }
    return out;
}

// ---------------------------------------------------------------------------
// Train: the table.

RecordTable& Train::table() {
    static RecordTable t = [] {
        RecordTable r(m_n, 1, 0, RecordTable::FreeRule::Equals, int16_t{-1}, int16_t{-1}, 1000);
        r.column(m_rc).column(m_rs).column(m_re).column(m_NF, 1, kUnplaced).column(m_NP).column(m_di);
        r.column(m_SP).column(m_ac).column(m_lLastMS).column(m_Typ).column(m_Clr);
        r.column(m_IncomeD).column(m_IncomeM).column(m_IncomeY).column(m_DiaIdx, 1, kDiaEmpty);
        r.column(m_aDiaFo, kDia, int16_t{kDiaUnwritten})
            .column(m_aDiaAr, kDia, kDiaUnwritten)
            .column(m_aDiaLe, kDia, kDiaUnwritten);
        r.column(m_sName, kNameBytes).column(m_iPassenger).column(m_iNextCount);
        return r;
    }();
    return t;
}

// A count above m_max raises the cap first, so a larger fleet still fits. TrainPath is indexed by
// train as well and must keep the same length.
void Train::resize(int32_t n) {
    table().setCap(std::max(m_max, n));
    table().resize(n);
    TrainPath::resize(n);
}

// Only ever lengthens the timetable columns to kDia entries per train. The times added read as
// kDiaUnwritten.
void Train::resizeDia() {
    const size_t want = at(size()) * kDia;
    if (m_aDiaFo.size() < want) m_aDiaFo.resize(want, -2);
    if (m_aDiaAr.size() < want) m_aDiaAr.resize(want, -2);
    if (m_aDiaLe.size() < want) m_aDiaLe.resize(want, -2);
}

void Train::init() {
    table().setCap(m_max);
    table().resize(0);
    Train_rs::table().resize(0);
    TrainPath::resize(0);
    for (int32_t i = 0; i < kTypes; ++i) {
        // Spreads the twelve types over distinct colours, packed as red, green, blue. Type 5 gives
        // r = 255 / 2 = 127, g = 153 and b = 85 + 170 - 85 = 170. Each part stays within 0 to 255,
        // so none spills into its neighbour.
        const int32_t r = ((i / 4) * 255) / 2;
        const int32_t g = ((i / 2) % 2) * 102 + 153;
        const int32_t b = (i % 2) * 85 + 170 - (i / 4) * 85;
        m_BuyColor[i] = r * 65536 + g * 256 + b;
    }
}

// Brings everything derived from the columns back in step after they were filled from outside: the
// counters restart at zero, the paths get one entry per train, and both tables are rescanned
// before any car is freed.
void Train::init_ary() {
    m_iNextCount.assign(at(size()), 0);
    TrainPath::resize(size());
    table().rescan();
    Train_rs::table().rescan();
    // Cars that no train refers to (left behind by older saves) are freed.
    std::vector<uint8_t> used(at(Train_rs::size()), 0);
    for (int32_t ti = 0; ti < size(); ++ti) {
        if (!isValid(ti)) continue;
        for (int32_t rs : Train_rs::getAllRS(m_rs[at(ti)]))
            used[at(rs)] = 1;
    }
    for (int32_t rs = 0; rs < Train_rs::size(); ++rs)
        if (!used[at(rs)] && Train_rs::isValid(rs)) Train_rs::table().remove(rs);
}

void Train::clearPassenger() {
    if (m_iPassenger.size() != at(size())) m_iPassenger.assign(at(size()), 0);
    std::fill(m_iPassenger.begin(), m_iPassenger.end(), 0);
}

// Buys a train that is not yet on the track. Returns its record index, or -1 when the type or car
// count is out of range or either table is full.
int32_t Train::add(int32_t tn, int32_t tp, int32_t rc, int32_t gym) {
    if (tp < 0 || tp >= kTypes || rc < 1 || rc > kMaxCompose) return -1;
    table().setCap(m_max);
    const int32_t ti = table().allocate();
    if (ti < 0) return -1;
    // The allocation may have lengthened the table, and the new train needs its path entry too.
    TrainPath::resize(size());
    const int32_t rs = Train_rs::add(rc, -1, gym);
    if (rs < 0) {
        // Without cars the train record is given back, so a failed purchase leaves no half-built
        // train.
        table().remove(ti);
        return -1;
    }
    m_n[at(ti)] = static_cast<int16_t>(tn);
    m_rc[at(ti)] = static_cast<int8_t>(rc);
    m_Typ[at(ti)] = static_cast<int8_t>(tp);
    m_Clr[at(ti)] = m_BuyColor[tp];
    m_IncomeD[at(ti)] = m_IncomeM[at(ti)] = m_IncomeY[at(ti)] = 0;
    m_lLastMS[at(ti)] = 0;
    m_iPassenger[at(ti)] = 0;
    m_iNextCount[at(ti)] = 0;
    setName(ti, J_String::fromUtf8(m_sSpecName[tp]));
    clearDia(ti);
    m_rs[at(ti)] = rs;
    // The last car is rc - 1 steps behind the first; a train of one car has m_re equal to m_rs.
    m_re[at(ti)] = Train_rs::getRSIndex(rs, rc - 1);
    m_NF[at(ti)] = 0; // so that setNonPlacement sees a placed record to clear
    setNonPlacement(ti);
    return ti;
}

// Ignores a free record, so a second call for the same train does nothing. No money is booked
// here.
void Train::sell(int32_t ti) {
    if (!isValid(ti)) return;
    // The cars go with the train, or they would stay allocated for ever.
    Train_rs::remove(m_rs[at(ti)]);
    table().remove(ti);
}

void Train::remove(int32_t ti) {
    sell(ti);
}

// The number -1 marks free records, so it is refused as a search key. When a number occurs twice
// the lowest record wins.
int32_t Train::toIndex(int32_t number) {
    for (int32_t i = 0; i < size(); ++i)
        if (m_n[at(i)] == number && number != -1) return i;
    return -1;
}

// ---------------------------------------------------------------------------
// Prices and values.

int64_t Train::getPrice(int32_t t) {
    if (t < 0 || t >= kTypes) return 0;
    const int64_t p = SubLand::pow_2_8(m_swSpecSpeed[t] / 5);
    // Dividing before multiplying rounds down to a multiple of 2500: p = 30 gives 300000 / 256000
    // = 1, hence 2500, and p = 25 gives 0.
    return ((p * 10000) / 256000) * 2500;
}

// The catalogue price is per car, and each car is valued from its own purchase month, so the
// train's value is a sum over its cars.
int64_t Train::getValue(int32_t ti, int32_t ym) {
    if (!isValid(ti)) return 0;
    const int64_t price = getPrice(m_Typ[at(ti)]);
    int64_t v = 0;
    for (int32_t rs : Train_rs::getAllRS(m_rs[at(ti)]))
        v += Sub::getAssets(price, Train_rs::m_gym[at(rs)], ym, 13);
    return v;
}

// The leading car's purchase month stands for the whole train; 0 means there is no such train or
// it has no cars.
int32_t Train::getGYM(int32_t ti) {
    if (!isValid(ti) || m_rs[at(ti)] < 0) return 0;
    return Train_rs::m_gym[at(m_rs[at(ti)])];
}

int64_t Train::sumValue(int32_t ym) {
    int64_t s = 0;
    for (int32_t ti = 0; ti < size(); ++ti)
        if (isValid(ti)) s += getValue(ti, ym);
    return s;
}

// Period 0 clears m_IncomeD and 1 clears m_IncomeM; any other value clears m_IncomeY. Free records
// are cleared along with the rest.
void Train::resetIncome(int32_t period) {
    std::vector<int64_t>& c = period == 0 ? m_IncomeD : period == 1 ? m_IncomeM : m_IncomeY;
    std::fill(c.begin(), c.end(), 0);
}

// ---------------------------------------------------------------------------
// Names and passengers.

J_String Train::getName(int32_t n, int32_t m) {
    if (m < 0) m = 0;
    J_String::Bytes out(at(m), ' ');
    if (n >= 0 && n < size() && isValid(n)) {
        const int8_t* p = &m_sName[at(n) * kNameBytes];
        const int32_t lim = std::min(m, kNameBytes);
        for (int32_t i = 0; i < lim && p[i] != 0; ++i)
            out[at(i)] = p[i];
    }
    return J_String(std::move(out));
}

void Train::setName(int32_t n, const J_String& s) {
    if (n < 0 || n >= size()) return;
    int8_t* dst = &m_sName[at(n) * kNameBytes];
    std::memset(dst, 0, kNameBytes);
    const J_String::Bytes& b = s.getBytes();
    size_t len = 0;
    while (len < b.size() && b[len] != 0)
        ++len;
    // Cuts at a character boundary, so that a multi-byte character is not split by the limit. A
    // name filling all kNameBytes has no closing zero, so readers must stop at that length too.
    const size_t keep = J_String::wholeCharBytes(b.data(), len, kNameBytes);
    std::memcpy(dst, b.data(), keep);
}

// Takes raw bytes up to the first zero or kNameBytes, without looking at character boundaries.
// Unlike the other overload it refuses a free record.
void Train::setName(int32_t n, const int8_t* p) {
    if (!isValid(n) || !p) return;
    int8_t* dst = &m_sName[at(n) * kNameBytes];
    std::memset(dst, 0, kNameBytes);
    for (int32_t i = 0; i < kNameBytes; ++i) {
        dst[i] = p[i];
        if (p[i] == 0) break;
    }
}

// Lets up to p people board and returns how many did; n must be a valid train, as it is not
// checked.
int32_t Train::addPassenger(int32_t n, int32_t p) {
    // A train takes up to 255 % of its capacity. Three cars hold 300 * 255 / 100 = 765, so with
    // 700 aboard only 65 of 100 get on. The lower bound of 0 matters because std::clamp needs its
    // limits in order.
    const int32_t room = std::max(0, getCapacity(n) * 255 / 100 - m_iPassenger[at(n)]);
    const int32_t b = std::clamp(p, 0, room);
    m_iPassenger[at(n)] += b;
    return b;
}
