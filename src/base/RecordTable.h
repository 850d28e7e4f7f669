// The record-table pattern shared by every kind of game object.
//
// A table is a set of parallel columns (one std::vector per field), indexed by
// record number. One key column tells whether a slot is in use. Indexes are
// stable for the life of a record: tables never shrink while a game runs and a
// removed record only gets its free mark, so other tables, the map and the save
// image can keep referring to records by index.
//
// Each table class declares its columns once, in a RecordTable object built on
// first use; the table then gets size(), isValid(), count(), the lowest-free
// add, remove and resize without writing them again.
//
// size() is the number of slots, not the vectors' capacity: growing by one
// record uses std::vector's amortised growth, so filling n records costs O(n).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class RecordTable {
  public:
    // How the key tells a free slot from a used one.
    enum class FreeRule {
        Equals,   // the key element equals the free mark
        Negative, // the key element is negative
        Custom,   // the table's own test (set with setFreeTest)
    };

    static constexpr int32_t kNoCap = -1;

    // Declares the key column. keyOffset selects, for a strided key, which
    // element of the slot holds the mark (0 = the first).
    template <class K>
    RecordTable(std::vector<K>& key, int stride, int keyOffset, FreeRule rule, K freeMark, K fill,
                int32_t cap = kNoCap)
        : m_cap(cap), m_rule(rule), m_keyStride(stride), m_keyOffset(keyOffset), m_freeMark(freeMark) {
        m_columns.push_back(std::make_unique<Column<K>>(key, stride, fill));
        m_key = &key;
        m_readKey = &readKey<K>;
        m_writeKey = &writeKey<K>;
        m_lengthOf = &lengthOf<K>;
        m_lengthVec = &key;
    }

    // Declares another column. Its new elements receive fill when the table
    // grows; elements of removed records are left as they are.
    template <class T> RecordTable& column(std::vector<T>& col, int stride = 1, T fill = T{}) {
        m_columns.push_back(std::make_unique<Column<T>>(col, stride, fill));
        return *this;
    }

    // Tables whose slot count is read from another column than the key.
    template <class T> RecordTable& sizeFrom(const std::vector<T>& col, int stride) {
        m_lengthOf = &lengthOf<T>;
        m_lengthVec = &col;
        m_sizeStride = stride;
        return *this;
    }

    // For FreeRule::Custom: the test of a free slot and the act that frees one.
    RecordTable& setFreeTest(bool (*isFree)(int32_t), void (*markFree)(int32_t)) {
        m_customFree = isFree;
        m_customMark = markFree;
        return *this;
    }

    int32_t size() const {
        return static_cast<int32_t>(m_lengthOf(m_lengthVec) / (m_sizeStride ? m_sizeStride : m_keyStride));
    }
    bool isValid(int32_t n) const { return n >= 0 && n < size() && !isFreeSlot(n); }
    int32_t count() const;

    int32_t cap() const { return m_cap; }
    void setCap(int32_t cap) { m_cap = cap; }

    // The lowest free slot, or size() when every slot is in use.
    //
    // The scan starts at a remembered lower bound, so filling a table costs
    // O(n) in all. The bound is lowered by remove() and resize(); code that
    // frees slots by writing keys itself, or replaces the key column (a
    // load), must call rescan() afterwards.
    int32_t lowestFree() const;
    void rescan() { m_freeHint = 0; }

    // Steps 1 to 3 of an add: the lowest free slot, growing the table by one
    // record when none is free. Returns -1 when the slot would lie at or
    // above the cap; the caller then writes the record's fields.
    int32_t allocate();

    // Reallocates every column to n records, keeping the first min(old, n).
    // Refused (false) above the cap.
    bool resize(int32_t n);
    // resize(n) only when the table is shorter than n.
    bool resizeAuto(int32_t n) { return size() >= n || resize(n); }

    // Writes the free mark. False (and nothing changes) when n is out of range.
    bool remove(int32_t n);

    template <class Fn> void forEachValid(Fn&& fn) const {
        const int32_t s = size();
        for (int32_t i = 0; i < s; ++i)
            if (!isFreeSlot(i)) fn(i);
    }

  private:
    struct ColumnBase {
        virtual ~ColumnBase() = default;
        virtual void resize(size_t records) = 0;
    };
    template <class T> struct Column : ColumnBase {
        Column(std::vector<T>& c, int s, T f) : col(c), stride(s), fill(std::move(f)) {}
        void resize(size_t records) override { col.resize(records * stride, fill); }
        std::vector<T>& col;
        int stride;
        T fill;
    };

    // The key is read through plain function pointers made for its element
    // type, so the validity test on every hot path costs no allocation and
    // no std::function call.
    template <class K> static int64_t readKey(const void* v, size_t i) {
        return static_cast<int64_t>((*static_cast<const std::vector<K>*>(v))[i]);
    }
    template <class K> static void writeKey(void* v, size_t i, int64_t x) {
        (*static_cast<std::vector<K>*>(v))[i] = static_cast<K>(x);
    }
    template <class T> static size_t lengthOf(const void* v) {
        return static_cast<const std::vector<T>*>(v)->size();
    }

    bool isFreeSlot(int32_t n) const {
        const size_t i =
            static_cast<size_t>(n) * static_cast<size_t>(m_keyStride) + static_cast<size_t>(m_keyOffset);
        switch (m_rule) {
        case FreeRule::Equals:
            return m_readKey(m_key, i) == m_freeMark;
        case FreeRule::Negative:
            return m_readKey(m_key, i) < 0;
        case FreeRule::Custom:
            break;
        }
        return m_customFree ? m_customFree(n) : false;
    }

    std::vector<std::unique_ptr<ColumnBase>> m_columns;
    int32_t m_cap;
    FreeRule m_rule;
    int m_keyStride;
    int m_keyOffset;
    int64_t m_freeMark;
    void* m_key = nullptr;
    int64_t (*m_readKey)(const void*, size_t) = nullptr;
    void (*m_writeKey)(void*, size_t, int64_t) = nullptr;
    size_t (*m_lengthOf)(const void*) = nullptr;
    const void* m_lengthVec = nullptr;
    int m_sizeStride = 0;
    bool (*m_customFree)(int32_t) = nullptr;
    void (*m_customMark)(int32_t) = nullptr;
    mutable int32_t m_freeHint = 0;
};

// A run-length packed copy of a column, made only for the save image.
// What every table class answers about its slots, written once. A table
// derives from RecordTableFacade<itself> and gives a public static table();
// a table whose own answer differs (a faster test read straight off its key
// column, a resize that does more) declares it, and its own one is used.
template <class Table> struct RecordTableFacade {
    static int32_t size() { return Table::table().size(); }
    static bool isValid(int32_t n) { return Table::table().isValid(n); }
    static int32_t count() { return Table::table().count(); }
    static bool resize(int32_t n) { return Table::table().resize(n); }
    static void clear() { Table::table().resize(0); }
    static void rescan() { Table::table().rescan(); }
    static bool remove(int32_t n) { return Table::table().remove(n); }
};

template <class T> class PackedShadow {
  public:
    using Codec = std::vector<T> (*)(const std::vector<T>&);
    PackedShadow(std::vector<T>& live, Codec pack, Codec unpack)
        : m_live(live), m_pack(pack), m_unpack(unpack) {}

    void compress() { packed = m_pack(m_live); }
    void decompress() {
        m_live = m_unpack(packed);
        free();
    }
    void free() { std::vector<T>().swap(packed); }

    std::vector<T> packed;

  private:
    std::vector<T>& m_live;
    Codec m_pack;
    Codec m_unpack;
};
