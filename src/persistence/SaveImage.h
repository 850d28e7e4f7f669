// The save image: 121 named big-endian arrays one after another, each
// written as its name, a 0 byte, its data length in bytes (int32) and the
// elements. There is no header, trailer or checksum, so the loader checks
// everything it can: every record must carry the expected name at its
// position and a length that is a whole number of its elements, and the
// image must end exactly after the last record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace save {

// The records in file order: name and element width in bytes.
struct RecordLayout {
    const char* name;
    int width;
};
constexpr size_t kRecordCount = 121;
extern const std::array<RecordLayout, kRecordCount> kRecords;
// Index of a record by name, -1 for a name that is not in the image.
int32_t recordIndex(const std::string& name);

// One record found in an image: where its data lies in the image bytes.
struct RecordView {
    size_t offset = 0; // of the first data byte
    size_t bytes = 0;  // data length
    size_t count(int width) const { return bytes / static_cast<size_t>(width); }
};

// Splits an image into its records. Reads at most the first `records`
// records (the settings probe reads one) and, when all are read, requires
// the image to end there. On a fault returns nothing and says why.
std::optional<std::vector<RecordView>> parseImage(const std::vector<uint8_t>& image, size_t records,
                                                  std::string* why);

// Element i of a record, big-endian, sign-extended.
inline int64_t element(const uint8_t* data, int width, size_t i) {
    const uint8_t* p = data + i * static_cast<size_t>(width);
    uint64_t v = 0;
    for (int k = 0; k < width; ++k)
        v = (v << 8) | p[k];
    const int shift = 64 - 8 * width;
    return static_cast<int64_t>(v << shift) >> shift;
}

// Whether v can be stored in an element of the width.
inline bool fitsWidth(int64_t v, int width) {
    if (width >= 8) return true;
    const int64_t lim = int64_t{1} << (8 * width - 1);
    return v >= -lim && v < lim;
}

// Appends one record: name, 0, length, then the elements from get(i).
template <class Get>
void appendRecord(std::vector<uint8_t>& out, const RecordLayout& entry, size_t count, Get&& get) {
    for (const char* c = entry.name; *c; ++c)
        out.push_back(static_cast<uint8_t>(*c));
    out.push_back(0);
    const uint32_t len = static_cast<uint32_t>(count * static_cast<size_t>(entry.width));
    for (int k = 3; k >= 0; --k)
        out.push_back(static_cast<uint8_t>(len >> (8 * k)));
    const size_t at = out.size();
    out.resize(at + len);
    uint8_t* p = out.data() + at;
    for (size_t i = 0; i < count; ++i) {
        const uint64_t v = static_cast<uint64_t>(static_cast<int64_t>(get(i)));
        for (int k = entry.width - 1; k >= 0; --k)
            *p++ = static_cast<uint8_t>(v >> (8 * k));
    }
}

// The whole-record length the game counts as the data size: name, its 0,
// the length field and the data.
inline size_t recordLength(const RecordLayout& entry, size_t dataBytes) {
    return std::char_traits<char>::length(entry.name) + 1 + 4 + dataBytes;
}

} // namespace save
