// The save image as one declared list: every record of the image bound to
// the array it holds. The same list writes an image and reads one back, so a
// column is named once.
//
// Reading never touches the game: each column decodes its record into a
// staged copy, the caller checks the staged copies against each other, and
// only then are they committed to the live arrays all together.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "persistence/SaveImage.h"
#include "runtime/KzJLib_packing.h"

namespace save {

class Column {
  public:
    virtual ~Column() = default;
    // Appends the record. False when a value does not fit the record's
    // element width (then nothing is appended); *bad gets its index.
    virtual bool write(std::vector<uint8_t>& out, const RecordLayout& entry, size_t* bad) const = 0;
    // Decodes a record into the staged copy. False when it cannot be held.
    virtual bool stage(const uint8_t* data, size_t count, int width, std::string* why) = 0;
    // Moves the staged copy into the live array.
    virtual void commit() = 0;
    // Elements staged (for packed records: the packed values).
    virtual size_t stagedCount() const = 0;
};

template <class T> class VecColumn : public Column {
  public:
    explicit VecColumn(std::vector<T>& live) : m_live(live) {}
    bool write(std::vector<uint8_t>& out, const RecordLayout& entry, size_t* bad) const override {
        for (size_t i = 0; i < m_live.size(); ++i)
            if (!fitsWidth(static_cast<int64_t>(m_live[i]), entry.width)) {
                *bad = i;
                return false;
            }
        appendRecord(out, entry, m_live.size(), [this](size_t i) { return static_cast<int64_t>(m_live[i]); });
        return true;
    }
    bool stage(const uint8_t* data, size_t count, int width, std::string* why) override {
        staged.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const int64_t v = element(data, width, i);
            if (!fitsWidth(v, static_cast<int>(sizeof(T)))) {
                *why = "a value does not fit its column";
                return false;
            }
            staged[i] = static_cast<T>(v);
        }
        return true;
    }
    void commit() override { m_live.swap(staged), std::vector<T>().swap(staged); }
    size_t stagedCount() const override { return staged.size(); }

    std::vector<T> staged;

  private:
    std::vector<T>& m_live;
};

// One of the fixed settings arrays: the record must hold exactly N values.
template <class T, size_t N> class FixedColumn : public Column {
  public:
    explicit FixedColumn(T* live) : m_live(live) {}
    bool write(std::vector<uint8_t>& out, const RecordLayout& entry, size_t*) const override {
        appendRecord(out, entry, N, [this](size_t i) { return static_cast<int64_t>(m_live[i]); });
        return true;
    }
    bool stage(const uint8_t* data, size_t count, int width, std::string* why) override {
        if (count != N) {
            *why = "it holds " + std::to_string(count) + " values instead of " + std::to_string(N);
            return false;
        }
        for (size_t i = 0; i < N; ++i)
            staged[i] = static_cast<T>(element(data, width, i));
        return true;
    }
    void commit() override {
        for (size_t i = 0; i < N; ++i)
            m_live[i] = staged[i];
    }
    size_t stagedCount() const override { return N; }

    std::array<T, N> staged{};

  private:
    T* m_live;
};

// A large grid written run-length packed. Staging keeps the packed values;
// unpack() turns them into the grid of the size the rest of the image
// implies, and commit() installs that grid.
template <class T> class PackedColumn : public Column {
  public:
    explicit PackedColumn(std::vector<T>& live) : m_live(live) {}
    bool write(std::vector<uint8_t>& out, const RecordLayout& entry, size_t*) const override {
        const std::vector<T> packed = pack(m_live);
        appendRecord(out, entry, packed.size(),
                     [&packed](size_t i) { return static_cast<int64_t>(packed[i]); });
        return true;
    }
    bool stage(const uint8_t* data, size_t count, int width, std::string*) override {
        packed.resize(count);
        for (size_t i = 0; i < count; ++i)
            packed[i] = static_cast<T>(element(data, width, i));
        return true;
    }
    // False when the packed values are malformed or do not give exactly n.
    bool unpack(size_t n) {
        std::optional<std::vector<T>> u = unpackTo(packed, n);
        if (!u || u->size() != n) return false;
        grid = std::move(*u);
        std::vector<T>().swap(packed);
        return true;
    }
    void commit() override { m_live.swap(grid), std::vector<T>().swap(grid); }
    size_t stagedCount() const override { return packed.size(); }

    std::vector<T> packed;
    std::vector<T> grid;

  private:
    static std::vector<T> pack(const std::vector<T>& a) {
        if constexpr (sizeof(T) == 1)
            return KzJLib::compressSB(a);
        else
            return KzJLib::compressSW(a);
    }
    static std::optional<std::vector<T>> unpackTo(const std::vector<T>& p, size_t n) {
        if constexpr (sizeof(T) == 1)
            return KzJLib::decompressSB(p, n);
        else
            return KzJLib::decompressSW(p, n);
    }
    std::vector<T>& m_live;
};

} // namespace save
