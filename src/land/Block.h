// The 80 m blocks: house and office points, the four demand counters, the
// remembered journeys of travellers leaving the block, and the land-value
// level. A fixed grid of Sub::m_iBY x Sub::m_iBX blocks, index
// n = by * Sub::m_iBX + bx.
//
// Counter values: each building level stands for 16 travellers per direction,
// so the capacities ("rest") are computed in 32 bits. On 2.5 m and 5 m meshes
// a block holds up to 1024 meshes, more than an int16 counter can count, so
// the counters saturate at 32767 instead of wrapping to "no travellers".
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class Block {
  public:
    enum Counter : int32_t { HIn = 0, HOut = 1, OIn = 2, OOut = 3 };
    static constexpr int32_t kSlots = 8;
    // Highest land-value level stored. At this level one mesh costs 2^36;
    // every mesh of the largest map at that price still sums within int64.
    static constexpr int32_t kMaxLevel = 961;

    static std::vector<int16_t> m_sw;       // 4 per block: HIn, HOut, OIn, OOut
    static std::vector<int16_t> m_swaValue; // 2 per block: HP, OP
    static std::vector<int16_t> m_swLV;     // land-value level, bit 0 the recheck flag
    static std::vector<int16_t> m_swaDH;    // 8 per block: journeys from houses
    static std::vector<int16_t> m_swaDO;    // 8 per block: journeys from offices
    static std::vector<int8_t> m_sb;        // 2 per block: cursors into DH, DO
    // Packed copies, only around a save or load.
    static std::vector<int8_t> m_sbC;
    static std::vector<int16_t> m_swC;
    static std::vector<int16_t> m_swLVC;

    // --- the blocks that live ------------------------------------------------
    // A block with no points whose counters all stand at -1 stays so under
    // the decay and can never send anyone out, so the hourly passes skip it.
    // The list holds every other block (and perhaps some that have since
    // died), in block order; the passes drop the dead ones they meet.
    static std::vector<int32_t> m_live;
    static std::vector<int32_t> m_liveNew; // woken since the list was last merged
    // A bit per block, set when in m_live or m_liveNew; m_liveExtent blocks.
    static std::vector<uint64_t> m_inLive;
    static size_t m_liveExtent;
    // The live blocks in block order, with those woken since merged in.
    static const std::vector<int32_t>& live();
    // Rebuilds the list from every block: after the arrays were filled
    // wholesale (a load, a new map).
    static void renewLive();
    static bool isDead(int32_t n) {
        const size_t i = static_cast<size_t>(n);
        uint64_t c;
        uint32_t p;
        std::memcpy(&c, &m_sw[4 * i], sizeof c);
        std::memcpy(&p, &m_swaValue[2 * i], sizeof p);
        return c == ~uint64_t{0} && p == 0;
    }
    static void wake(int32_t n) {
        const size_t i = static_cast<size_t>(n);
        if (i >= m_liveExtent) {
            m_liveStale = true; // the arrays were resized behind the list's back
            return;
        }
        uint64_t& w = m_inLive[i >> 6];
        const uint64_t bit = uint64_t{1} << (i & 63);
        if ((w & bit) == 0) {
            w |= bit;
            m_liveNew.push_back(n);
        }
    }
    static bool m_liveStale;
    static bool m_liveAll; // every block, the list not yet written out (a new table)

    // Allocates n blocks. False (and an empty table) when memory ran out.
    static bool init(int32_t n);
    static void init_d();
    static int32_t size() { return static_cast<int32_t>(m_swLV.size()); }
    static bool isValid(int32_t n) { return n >= 0 && n < size(); }
    // Block index of (by, bx), -1 outside the map.
    static int32_t index(int32_t by, int32_t bx);

    // Packs m_sb, m_sw and m_swLV into the packed copies.
    static void compress();
    // Unpacks them over the live arrays of the current block count and
    // empties the packed copies. False, with the live arrays unchanged, when
    // the data is malformed or of another size. Cursors are kept to 0..7 and
    // levels to the cap.
    static bool decompress();
    static void freeCompressArea();

    // --- demand counters ---------------------------------------------------
    static int32_t get(int32_t n, Counter c) { return m_sw[static_cast<size_t>(n) * 4 + c]; }
    static void set(int32_t n, Counter c, int32_t v);
    static void add(int32_t n, Counter c, int32_t a) { set(n, c, get(n, c) + a); }

    static void addHIn(int32_t n, int32_t a) { add(n, HIn, a); }
    static void addHOut(int32_t n, int32_t a) { add(n, HOut, a); }
    static void addOIn(int32_t n, int32_t a) { add(n, OIn, a); }
    static void addOOut(int32_t n, int32_t a) { add(n, OOut, a); }
    static void setHIn(int32_t n, int32_t v) { set(n, HIn, v); }
    static void setHOut(int32_t n, int32_t v) { set(n, HOut, v); }
    static void setOIn(int32_t n, int32_t v) { set(n, OIn, v); }
    static void setOOut(int32_t n, int32_t v) { set(n, OOut, v); }
    static int32_t getHIn(int32_t n) { return get(n, HIn); }
    static int32_t getHOut(int32_t n) { return get(n, HOut); }
    static int32_t getOIn(int32_t n) { return get(n, OIn); }
    static int32_t getOOut(int32_t n) { return get(n, OOut); }
    static int32_t resHInRest(int32_t n) { return getHP(n) * 16 - getHIn(n); }
    static int32_t resHOutRest(int32_t n) { return getHP(n) * 16 - getHOut(n); }
    static int32_t resOInRest(int32_t n) { return getOP(n) * 16 - getOIn(n); }
    static int32_t resOOutRest(int32_t n) { return getOP(n) * 16 - getOOut(n); }

    // (by, bx) forms; ignored or 0 outside the map.
    static void addHIn(int32_t by, int32_t bx, int32_t a) {
        if (int32_t n = index(by, bx); n >= 0) addHIn(n, a);
    }
    static void addHOut(int32_t by, int32_t bx, int32_t a) {
        if (int32_t n = index(by, bx); n >= 0) addHOut(n, a);
    }
    static void addOIn(int32_t by, int32_t bx, int32_t a) {
        if (int32_t n = index(by, bx); n >= 0) addOIn(n, a);
    }
    static void addOOut(int32_t by, int32_t bx, int32_t a) {
        if (int32_t n = index(by, bx); n >= 0) addOOut(n, a);
    }
    static int32_t getHIn(int32_t by, int32_t bx) {
        const int32_t n = index(by, bx);
        return n >= 0 ? getHIn(n) : 0;
    }
    static int32_t getHOut(int32_t by, int32_t bx) {
        const int32_t n = index(by, bx);
        return n >= 0 ? getHOut(n) : 0;
    }
    static int32_t getOIn(int32_t by, int32_t bx) {
        const int32_t n = index(by, bx);
        return n >= 0 ? getOIn(n) : 0;
    }
    static int32_t getOOut(int32_t by, int32_t bx) {
        const int32_t n = index(by, bx);
        return n >= 0 ? getOOut(n) : 0;
    }

    // Hourly decay of every counter.
    static void restore();

    // --- points --------------------------------------------------------------
    static int32_t getHP(int32_t n) { return m_swaValue[static_cast<size_t>(n) * 2]; }
    static int32_t getOP(int32_t n) { return m_swaValue[static_cast<size_t>(n) * 2 + 1]; }
    static void addHP(int32_t n, int32_t a);
    static void addOP(int32_t n, int32_t a);
    static void addHP(int32_t by, int32_t bx, int32_t a) {
        if (int32_t n = index(by, bx); n >= 0) addHP(n, a);
    }
    static void addOP(int32_t by, int32_t bx, int32_t a) {
        if (int32_t n = index(by, bx); n >= 0) addOP(n, a);
    }
    static int32_t getHP(int32_t by, int32_t bx) {
        const int32_t n = index(by, bx);
        return n >= 0 ? getHP(n) : 0;
    }
    static int32_t getOP(int32_t by, int32_t bx) {
        const int32_t n = index(by, bx);
        return n >= 0 ? getOP(n) : 0;
    }
    static bool isHouse(int32_t n) { return getHP(n) >= getOP(n); }

    // --- land value ---------------------------------------------------------
    static int32_t getLandValue(int32_t n) { return m_swLV[static_cast<size_t>(n)]; }
    // Stores v, capped at kMaxLevel.
    static void setLandValue(int32_t n, int32_t v);
    static void orLandValue(int32_t n, int32_t v) { setLandValue(n, getLandValue(n) | v); }

    // --- remembered journeys ------------------------------------------------
    static int32_t getDestinationH(int32_t n) { return getDestination(n, 0); }
    static int32_t getDestinationO(int32_t n) { return getDestination(n, 1); }
    // The slot under the cursor; the cursor advances when it holds a journey.
    static int32_t getDestination(int32_t n, int32_t t);
    static void setDestinationH(int32_t n, int32_t d) { setDestination(n, 0, d); }
    static void setDestinationO(int32_t n, int32_t d) { setDestination(n, 1, d); }
    static void setDestination(int32_t n, int32_t t, int32_t d);
    static int32_t getDestinationIdxH(int32_t n) { return m_sb[static_cast<size_t>(n) * 2]; }
    static int32_t getDestinationIdxO(int32_t n) { return m_sb[static_cast<size_t>(n) * 2 + 1]; }
    static void setDestinationIdxH(int32_t n, int32_t c) {
        m_sb[static_cast<size_t>(n) * 2] = static_cast<int8_t>(c & 7);
    }
    static void setDestinationIdxO(int32_t n, int32_t c) {
        m_sb[static_cast<size_t>(n) * 2 + 1] = static_cast<int8_t>(c & 7);
    }
    static int32_t getDIH(int32_t n) {
        const int32_t c = getDestinationIdxH(n);
        incDIH(n);
        return c;
    }
    static int32_t getDIO(int32_t n) {
        const int32_t c = getDestinationIdxO(n);
        incDIO(n);
        return c;
    }
    static void incDIH(int32_t n) { setDestinationIdxH(n, getDestinationIdxH(n) + 1); }
    static void incDIO(int32_t n) { setDestinationIdxO(n, getDestinationIdxO(n) + 1); }
    // Slot i (0..7) of the house or office list.
    static int32_t getSlotH(int32_t n, int32_t i) {
        return m_swaDH[static_cast<size_t>(n) * kSlots + (i & 7)];
    }
    static int32_t getSlotO(int32_t n, int32_t i) {
        return m_swaDO[static_cast<size_t>(n) * kSlots + (i & 7)];
    }
    // Writes d into the first free (negative) slot; nothing when all are used.
    static void addDestinationH(int32_t by, int32_t bx, int32_t d);
    static void addDestinationO(int32_t by, int32_t bx, int32_t d);
    static void eraseDestiantion(int32_t d);
};
