// Houses and offices on the map. A building mesh has the building's type as
// map type and its index as map index.
//
// Record table: a slot is free when m_type is -1. A record is kept in step
// with its mesh: whatever replaces a building (development, decline, roads,
// track, station buildings, the player) frees its record, so a record in use
// always describes what stands on its mesh.
#pragma once

#include <cstdint>
#include <vector>

#include "base/RecordTable.h"

class Building : public RecordTableFacade<Building> {
  public:
    static constexpr int32_t kPluginBase = 65536;

    static std::vector<int8_t> m_type; // 25..36 house, 37..48 office; -1 free
    static std::vector<int16_t> m_my, m_mx;
    static std::vector<int32_t> m_id;    // 0 built-in model, 65536 + i plugin i
    static std::vector<int8_t> m_owner;  // -1 town, 0 the company; not saved
    static std::vector<uint32_t> m_uiDL; // 3D display list, not saved
    static std::vector<uint8_t> m_bDL;
    static int32_t m_ni; // cursor of nextHouse / nextOffice

    // House and office levels of the plugin models, filled by the plugin
    // loader (entry i belongs to model 65536 + i).
    static std::vector<int32_t> m_iMPHL, m_iMPOL;

    static RecordTable& table();
    // Empties the building table and the property list (new game).
    static void clear();

    // The first free slot, else one more. A company building also gets a
    // property entry. -1 when the company's record could not be listed.
    static int32_t add(int32_t my, int32_t mx, int32_t t, int32_t id, int32_t owner);
    // At an explicit slot (world generation and terrain import).
    static void add_main(int32_t my, int32_t mx, int32_t t, int32_t id, int32_t owner, int32_t a);
    static void remove(int32_t n);
    static void remove(int32_t my, int32_t mx);
    // A new building in place of record n, on the same mesh and slot. False
    // (nothing changes) when a company building could not be listed.
    static bool replace(int32_t n, int32_t t, int32_t id, int32_t owner);

    // The record standing on the mesh now (its type is the mesh's type), -1.
    static int32_t searchIndex(int32_t my, int32_t mx);
    static int32_t getType(int32_t my, int32_t mx);
    static bool isOwner(int32_t my, int32_t mx);
    static int32_t nextHouse();
    static int32_t nextOffice();

    // After a load: owners from the property list, 3D caches dropped.
    static void renewOwner();
    static void init_ary();
    static void clearDL();

    // The models a building of type t may show, the built-in one first.
    static std::vector<int32_t> getBuildingList(int32_t t);

    static bool isHouse(int32_t t) { return t >= 25 && t <= 36; }
    static bool isOffice(int32_t t) { return t >= 37 && t <= 48; }

  private:
    static int32_t next(bool house);
};

// The company's buildings: one entry per Building owned by the company.
// Record table: a slot is free when m_bi is negative.
class Property : public RecordTableFacade<Property> {
  public:
    static std::vector<int16_t> m_bi;
    static int32_t m_max; // declared for the save image; no effect

    static RecordTable& table();

    // -1 when bi cannot be listed (beyond the int16 column).
    static int32_t add(int32_t bi);
    // Frees the entry that lists bi (searched from the end).
    static void remove_bi(int32_t bi);
    static int32_t searchIndex_bi(int32_t bi);
};
