/*
 * Keeps a table of buildings, one slot each across parallel arrays, and beside it the Property
 * list, which names the slots of owned buildings. Adding, replacing and removing a building update
 * both, so owner changes should go through these methods. When the arrays have been filled
 * wholesale, init_ary sizes the remaining columns and rescans both tables; renewOwner can then
 * derive the owners from the Property list.
 */
#include "land/Building.h"

#include <algorithm>

#include "land/Map.h"

std::vector<int8_t> Building::m_type;
std::vector<int16_t> Building::m_my, Building::m_mx;
std::vector<int32_t> Building::m_id;
std::vector<int8_t> Building::m_owner;
std::vector<uint32_t> Building::m_uiDL;
std::vector<uint8_t> Building::m_bDL;
int32_t Building::m_ni = 0;
std::vector<int32_t> Building::m_iMPHL, Building::m_iMPOL;

std::vector<int16_t> Property::m_bi;
int32_t Property::m_max = 0;

// Built on the first call and tied to the static vectors, so slot n means the same building in
// every column.
RecordTable& Building::table() {
    static RecordTable t = [] {
        RecordTable r(m_type, 1, 0, RecordTable::FreeRule::Equals, int8_t{-1}, int8_t{-1});
        r.column(m_my).column(m_mx).column(m_id).column(m_owner, 1, int8_t{-1}).column(m_uiDL).column(m_bDL);
        return r;
    }();
    return t;
}

void Building::clear() {
    table().resize(0);
    Property::clear();
    m_ni = 0;
}

int32_t Building::add(int32_t my, int32_t mx, int32_t t, int32_t id, int32_t owner) {
    // The property list holds int16 indexes: a company building must get a
    // slot it can name.
    if (owner >= 0 && table().lowestFree() > 32767) return -1;
    const int32_t n = table().allocate();
    if (n < 0) return -1;
    m_type[n] = static_cast<int8_t>(t);
    m_my[n] = static_cast<int16_t>(my);
    m_mx[n] = static_cast<int16_t>(mx);
    m_id[n] = id;
    m_owner[n] = static_cast<int8_t>(owner < 0 ? -1 : owner);
    m_uiDL[n] = 0;
    m_bDL[n] = 0;
    if (owner >= 0) Property::add(n);
    return n;
}

// Puts a building into the given slot a, growing the table if needed, so that indexes held
// elsewhere keep their meaning.
void Building::add_main(int32_t my, int32_t mx, int32_t t, int32_t id, int32_t owner, int32_t a) {
    if (a < 0) return;
    if (a >= size() && !resize(a + 1)) return;
    // A former occupant goes first, taking its Property entry along; otherwise that entry would
    // now name the new building.
    if (isValid(a)) remove(a);
    m_type[a] = static_cast<int8_t>(t);
    m_my[a] = static_cast<int16_t>(my);
    m_mx[a] = static_cast<int16_t>(mx);
    m_id[a] = id;
    m_owner[a] = -1;
    m_uiDL[a] = 0;
    m_bDL[a] = 0;
    // The owner is set only once the Property entry exists; if the list takes no more, the
    // building stays without an owner.
    if (owner >= 0 && Property::add(a) >= 0) m_owner[a] = static_cast<int8_t>(owner);
}

void Building::remove(int32_t n) {
    if (!isValid(n)) return;
    table().remove(n);
    if (m_owner[n] >= 0) Property::remove_bi(n);
    m_owner[n] = -1;
    m_bDL[n] = 0;
}

// The position and the slot stay. Property::add is the step that can fail, so it runs before any
// field changes and a false leaves the record as it was. A change from one owner to another keeps
// the existing entry.
bool Building::replace(int32_t n, int32_t t, int32_t id, int32_t owner) {
    if (!isValid(n)) return false;
    const bool was = m_owner[n] >= 0, now = owner >= 0;
    if (now && !was && Property::add(n) < 0) return false;
    if (was && !now) Property::remove_bi(n);
    m_type[n] = static_cast<int8_t>(t);
    m_id[n] = id;
    m_owner[n] = static_cast<int8_t>(now ? owner : -1);
    m_uiDL[n] = 0;
    m_bDL[n] = 0;
    return true;
}

void Building::remove(int32_t my, int32_t mx) {
    remove(searchIndex(my, mx));
}

// The map is asked first, which spares the linear scan on meshes without a building. A record is
// found only while the map still shows its type, so removal by position must come before the mesh
// is changed.
int32_t Building::searchIndex(int32_t my, int32_t mx) {
    const int32_t t = Map::getTyp(my, mx);
    if (!isHouse(t) && !isOffice(t)) return -1;
    const int32_t s = size();
    for (int32_t i = 0; i < s; ++i)
        if (m_type[i] == t && m_my[i] == my && m_mx[i] == mx) return i;
    return -1;
}

int32_t Building::getType(int32_t my, int32_t mx) {
    const int32_t n = searchIndex(my, mx);
    return n >= 0 ? m_type[n] : -1;
}

// Company land counts as owned without any building record.
bool Building::isOwner(int32_t my, int32_t mx) {
    if (Map::getTyp(my, mx) == Map::kCompanyLand) return true;
    const int32_t n = searchIndex(my, mx);
    return n >= 0 && m_owner[n] >= 0;
}

// Goes round the table from the slot after the last one offered: with five slots and m_ni at 3 it
// tries 4, 0, 1, 2, 3. Houses and offices share m_ni, so a call for one moves the start for the
// other. When nothing fits, m_ni stays.
int32_t Building::next(bool house) {
    const int32_t s = size();
    if (s == 0) return -1;
    int32_t i = m_ni;
    for (int32_t k = 0; k < s; ++k) {
        i = (i + 1) % s;
        if (i < 0) i = 0;
        const int32_t t = m_type[i];
        // Only records that still stand on their mesh are offered.
        if ((house ? isHouse(t) : isOffice(t)) && Map::getTyp(m_my[i], m_mx[i]) == t) {
            m_ni = i;
            return i;
        }
    }
    return -1;
}

int32_t Building::nextHouse() {
    return next(true);
}
int32_t Building::nextOffice() {
    return next(false);
}

// The Property list holds no owner number, so every listed building gets owner 0. Entries that
// name no valid building are skipped.
void Building::renewOwner() {
    for (auto& o : m_owner)
        o = -1;
    Property::table().forEachValid([](int32_t i) {
        const int32_t bi = Property::m_bi[i];
        if (isValid(bi)) m_owner[bi] = 0;
    });
}

// m_uiDL and m_bDL start again at 0, while resize keeps the owners already there and gives new
// rows -1.
void Building::init_ary() {
    m_uiDL.assign(m_type.size(), 0);
    m_bDL.assign(m_type.size(), 0);
    m_owner.resize(m_type.size(), -1);
    table().rescan();
    Property::table().rescan();
}

void Building::clearDL() {
    for (size_t i = 0; i < m_bDL.size(); ++i)
        if (m_uiDL[i] != 0) m_bDL[i] = 0;
}

// The list always starts with 0. For t = 26, if that is a house type, hl is 2 and ol 0, so entry i
// is offered when m_iMPHL[i] is 2 and m_iMPOL[i] is 0.
std::vector<int32_t> Building::getBuildingList(int32_t t) {
    const int32_t hl = isHouse(t) ? t - 24 : 0, ol = isOffice(t) ? t - 36 : 0;
    std::vector<int32_t> out{0};
    const size_t n = std::min(m_iMPHL.size(), m_iMPOL.size());
    for (size_t i = 0; i < n; ++i)
        if (m_iMPHL[i] == hl && m_iMPOL[i] == ol) out.push_back(kPluginBase + static_cast<int32_t>(i));
    return out;
}

RecordTable& Property::table() {
    static RecordTable t(m_bi, 1, 0, RecordTable::FreeRule::Negative, int16_t{-1}, int16_t{-1});
    return t;
}

int32_t Property::add(int32_t bi) {
    // m_bi is int16, so a larger index could not be stored.
    if (bi < 0 || bi > 32767) return -1;
    const int32_t n = table().allocate();
    if (n < 0) return -1;
    m_bi[n] = static_cast<int16_t>(bi);
    return n;
}

// Removes one entry and stops, so a building must not be listed twice.
void Property::remove_bi(int32_t bi) {
    for (int32_t i = size() - 1; i >= 0; --i)
        if (m_bi[i] >= 0 && m_bi[i] == bi) {
            remove(i);
            return;
        }
}

// The test for m_bi >= 0 keeps a search for -1 from matching a free slot.
int32_t Property::searchIndex_bi(int32_t bi) {
    const int32_t s = size();
    for (int32_t i = 0; i < s; ++i)
        if (m_bi[i] >= 0 && m_bi[i] == bi) return i;
    return -1;
}
