// Journeys: the planned trip between two buildings as a chain of up to eight
// transfers. Shared by every traveller group and road car making the trip;
// the blocks remember the journeys leaving them.
//
// Record table: a slot is free when its first transfer is negative.
#pragma once

#include <cstdint>
#include <vector>

#include "base/RecordTable.h"
#include "runtime/J_String.h"

class Destination : public RecordTableFacade<Destination> {
  public:
    static constexpr int32_t kTransfers = 8;

    static std::vector<int16_t> m_swaP; // 4 per record: start my, mx, end my, mx
    static std::vector<int16_t> m_swaT; // 8 per record: transfers in travel order
    static std::vector<int16_t> m_swaC; // packed m_swaT, only around a save or load
    static int32_t m_max;

    static RecordTable& table();
    // The table's own answers, read from the columns without a call.
    static int32_t size() { return static_cast<int32_t>(m_swaP.size() / 4); }
    static bool isValid(int32_t n) {
        return n >= 0 && n < size() && m_swaT[static_cast<size_t>(n) * kTransfers] >= 0;
    }
    static void init() { resize(0); }
    static void resize(int32_t n);
    static void rescan();
    // Whether an add of a new journey would find no slot.
    static bool isFull() { return table().lowestFree() >= m_max; }

    // An existing valid journey with the same end points whose first
    // ta.size() transfers equal ta, else a new one; -2 when the table is full.
    static int32_t add(int32_t fgy, int32_t fgx, int32_t tgy, int32_t tgx, const std::vector<int32_t>& ta);
    static void remove(int32_t n);
    // Frees the journey, then every transfer of it that no valid journey
    // uses (and that is not being built into a new one).
    static void del(int32_t n);
    // Transfer::remove(tn) when no valid journey uses tn.
    static bool removeTransfer(int32_t tn);
    // Frees every journey that uses a transfer of ta, clears the block
    // slots that remember them and releases their other transfers and
    // routes when unused. Returns the journeys freed.
    static std::vector<int32_t> remove_Transfer(const std::vector<int32_t>& ta);
    static bool isUseTransfer(int32_t tn);
    static bool isUseTransfer(int32_t n, int32_t tn);
    static bool isUseTransfer(int32_t n, const std::vector<int32_t>& ta);

    static int32_t getTI(int32_t n, int32_t dti) {
        return isValid(n) && dti >= 0 && dti < kTransfers ? m_swaT[static_cast<size_t>(n) * kTransfers + dti]
                                                          : -1;
    }
    // getTI without the table's general validity test, for the per-step
    // paths: the same answer from the columns directly.
    static int32_t getTIFast(int32_t n, int32_t dti) {
        const size_t a = static_cast<size_t>(n) * kTransfers;
        if (n < 0 || dti < 0 || dti >= kTransfers || a + kTransfers > m_swaT.size() || m_swaT[a] < 0)
            return -1;
        return m_swaT[a + static_cast<size_t>(dti)];
    }
    static int32_t getTIEnd(int32_t n);
    static int32_t countTI(int32_t n);
    static bool isEndTransfer(int32_t n, int32_t dti) { return getTI(n, dti) < 0; }
    static int32_t getTransferTyp(int32_t n, int32_t dti);
    static bool isTrain(int32_t n) { return isTrain(n, 1); }
    static bool isTrain(int32_t n, int32_t dti);
    static bool isWalk(int32_t n);

    static int32_t getRoute(int32_t n, int32_t dti, int32_t tri);
    static int32_t getRouteIndex(int32_t n, int32_t dti, int32_t tri) { return getRoute(n, dti, tri); }
    static int32_t getRouteEnd(int32_t n, int32_t dti);
    static int32_t getStationIndex(int32_t n, int32_t dti, int32_t tri);
    static bool isEndRoute(int32_t n, int32_t dti, int32_t tri);
    static std::vector<int32_t> getRYX(int32_t n, int32_t dti, int32_t tri, int64_t ms);
    static std::vector<float> getRYXf(int32_t n, int32_t dti, int32_t tri, int64_t ms);
    static float getAngle(int32_t n, int32_t dti, int32_t tri);
    static int32_t getScheduledSpeedRoute(int32_t n, int32_t dti, int32_t tri);
    static int32_t getRouteTYXAddress(int32_t n, int32_t dti, int32_t tri);
    static std::vector<int32_t> getRYXStart(int32_t n);
    static std::vector<int32_t> getRYXEnd(int32_t n);
    // Map type at the journey's start and end mesh.
    static int32_t getTypeStart(int32_t n);
    static int32_t getTypeEnd(int32_t n);

    static int32_t getSY(int32_t n) { return m_swaP[static_cast<size_t>(n) * 4]; }
    static int32_t getSX(int32_t n) { return m_swaP[static_cast<size_t>(n) * 4 + 1]; }
    static int32_t getEY(int32_t n) { return m_swaP[static_cast<size_t>(n) * 4 + 2]; }
    static int32_t getEX(int32_t n) { return m_swaP[static_cast<size_t>(n) * 4 + 3]; }
    // "(" x "," y ")" of the start or end, for the traveller panel.
    static void getSXY(J_String& out, int32_t n);
    static void getEXY(J_String& out, int32_t n);
    // Block coordinate of entry i of the end points.
    static int32_t getPB(int32_t n, int32_t i);
    // Block index of the start (i = 0) or end (i = 1); -1 when invalid.
    static int32_t getBI(int32_t n, int32_t i);

    // After a load: every valid journey into the first free slot of its
    // start block, by the kind of its start building.
    static void renewBlockDestiantion();

    static void compress();
    static bool decompress();
    static void freeCompressArea();
};
