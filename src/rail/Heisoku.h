// Block signalling: sections (Heisoku), signal heads (Signal) and the markers
// at track points that bound sections (Antenna).
//
// A section is the chain of segments joined at plain joints without a marker;
// it is held by at most one train. Markers stand at line ends (type 0),
// platform ends and fresh divisions (1), junctions (2), and class changes and
// the player's signals (3).
#pragma once

#include <cstdint>
#include <vector>

#include "base/RecordTable.h"

class Signal : public RecordTableFacade<Signal> {
  public:
    static constexpr int8_t kClear = 5;
    static constexpr int8_t kStop = 0;
    // Signal indexes are kept in int16 columns.
    static constexpr int32_t kCap = 32767;

    static std::vector<int8_t> m_st; // -1 marks a free slot

    static RecordTable& table();
    static int32_t size() { return static_cast<int32_t>(m_st.size()); }
    // The table's own test, read straight off the key column: it is asked
    // at every change of a section.
    static bool isValid(int32_t n) {
        return n >= 0 && static_cast<size_t>(n) < m_st.size() && m_st[static_cast<size_t>(n)] != -1;
    }
    // A new signal shows clear; -1 when 32767 signals exist.
    static int32_t add();
    static void setSt(int32_t n, int32_t v) {
        if (isValid(n)) m_st[static_cast<size_t>(n)] = static_cast<int8_t>(v);
    }
    static int32_t getSt(int32_t n) { return isValid(n) ? m_st[static_cast<size_t>(n)] : -1; }
};

class Antenna : public RecordTableFacade<Antenna> {
  public:
    static std::vector<int8_t> m_t; // -1 marks a free slot
    static std::vector<int16_t> m_z;
    static std::vector<int32_t> m_y, m_x;

    static RecordTable& table();
    static int32_t size() { return static_cast<int32_t>(m_t.size()); }
    // -1 - (the type there) when a marker already stands at the point.
    static int32_t add(int32_t t, int32_t z, int32_t y, int32_t x);
    static int32_t move(int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty, int32_t tx);
    static bool remove(int32_t n) { return table().remove(n); }
    static bool remove(int32_t z, int32_t y, int32_t x);
    static bool remove(const std::vector<int32_t>& zyx);
    static int32_t searchIndex(int32_t z, int32_t y, int32_t x);
    static int32_t searchIndex(const std::vector<int32_t>& zyx);
    static int32_t getType(int32_t n) { return isValid(n) ? m_t[static_cast<size_t>(n)] : -1; }
    static int32_t getType(int32_t z, int32_t y, int32_t x) { return getType(searchIndex(z, y, x)); }
    static bool setType(int32_t n, int32_t t);
    static bool isElevated(int32_t n) { return isValid(n) && m_z[static_cast<size_t>(n)] != 0; }
};

class Heisoku : public RecordTableFacade<Heisoku> {
  public:
    // Section indexes are kept in int16 columns.
    static constexpr int32_t kCap = 32767;

    static std::vector<int16_t> m_ti; // holding train, -1 free, -2 no section
    static std::vector<int16_t> m_si0, m_si1;

    static RecordTable& table();
    static int32_t size() { return static_cast<int32_t>(m_ti.size()); }
    // As Signal::isValid, straight off the key column.
    static bool isValid(int32_t n) {
        return n >= 0 && static_cast<size_t>(n) < m_ti.size() && m_ti[static_cast<size_t>(n)] != -2;
    }
    // A free section; -1 when 32767 sections exist.
    static int32_t add();
    // Empties the three tables (new game).
    static void clearAll();

    // --- track -----------------------------------------------------------------
    static int32_t addRail(int32_t typ, int32_t spd, int32_t fz, int32_t fy, int32_t fx, int32_t tz,
                           int32_t ty, int32_t tx);
    static void removeRail(int32_t ri);
    // Removes several segments, then reconciles every point they ended at, so
    // that joins made while reconciling cannot change which track goes.
    // Returns the number of segments removed.
    static int32_t removeRails(const std::vector<int32_t>& segments);

    // --- markers, signals and sections at a point -------------------------------
    static int32_t division(int32_t z, int32_t y, int32_t x);
    static bool addSignalAntennaHeisoku(int32_t z, int32_t y, int32_t x, int32_t t);
    static void checkSignalAntennaHeisoku(int32_t z, int32_t y, int32_t x);
    static void checkSignalAntennaHeisoku(const std::vector<int32_t>& zyx);
    static void checkSignalAntennaHeisoku_rail(int32_t ri);
    static bool eraseSignalAntennaHeisoku(int32_t z, int32_t y, int32_t x);
    static void merge(int32_t z, int32_t y, int32_t x);
    // Section of segment f merged into that of segment t.
    static void merge(int32_t f, int32_t t);
    static void checkRail();
    // Frees section h when no segment belongs to it and no train holds it.
    static void reclaim(int32_t h);

    // --- signals of a section ---------------------------------------------------
    static void addsi(int32_t h, int32_t si);
    static void addsi_ri(int32_t ri, int32_t si);
    static void renewsi(int32_t h);
    // Trains claim and free sections on every rail they pass, so this is read
    // inline.
    static void renewSignal(int32_t h) {
        if (!isValid(h)) return;
        const int32_t v = m_ti[static_cast<size_t>(h)] >= 0 ? Signal::kStop : Signal::kClear;
        Signal::setSt(m_si0[static_cast<size_t>(h)], v);
        Signal::setSt(m_si1[static_cast<size_t>(h)], v);
    }

    // --- trains ------------------------------------------------------------------
    // A train may occupy a segment when its section is free or its own.
    static bool canEnter(int32_t ri, int32_t ti);
    static void delTrain(int32_t ti);
    static void setTI_Rail(int32_t rn, int32_t v);
    static int32_t getTI_ri(int32_t ri);
};
