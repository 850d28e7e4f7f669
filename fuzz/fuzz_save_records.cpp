// Feeds damaged copies of real saves to the loader. Byte flips rarely get
// past the image's structure (names, lengths, the tables' agreeing column
// lengths), so the mutator works on the record list instead: it changes one
// element of one record to a value near a boundary, or cuts the image, and
// leaves everything else as the game wrote it. Each copy thus reaches the
// checks deep in the loader and the rebuild after it.
//
// Whatever the copy, the loader must refuse it or accept it without a
// memory fault, an undefined operation, a runaway allocation or a long
// walk; an accepted copy must write back as an image and play on for a
// game hour.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "game/MainCanvas.h"
#include "persistence/SaveImage.h"
#include "platform/MemoryPlatform.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

using Bytes = std::vector<uint8_t>;

void putElement(uint8_t* p, int width, int64_t v) {
    for (int k = 0; k < width; ++k)
        p[k] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * (width - 1 - k)));
}

// Sums that wrap instead of overflowing: the mutator itself must stay
// defined.
int64_t wrap(uint64_t v) {
    return static_cast<int64_t>(v);
}

// A value for an element that held `old`: the boundaries of its width and
// of the indexes and coordinates the game keeps, or a neighbour of the
// value it had.
int64_t pickValue(std::mt19937_64& rng, int width, int64_t old, int64_t other) {
    const int64_t top = width >= 8 ? INT64_MAX : (int64_t{1} << (8 * width - 1)) - 1;
    const int64_t bottom = -top - 1;
    switch (rng() % 16) {
    case 0:
        return top;
    case 1:
        return bottom;
    case 2:
        return 0;
    case 3:
        return -1;
    case 4:
        return -2;
    case 5:
        return 1;
    case 6:
        return wrap(static_cast<uint64_t>(old) + 1);
    case 7:
        return wrap(static_cast<uint64_t>(old) - 1);
    case 8:
        return wrap(0 - static_cast<uint64_t>(old));
    case 9:
        return wrap(static_cast<uint64_t>(old) * 2);
    case 10:
        return other; // another element of the same record
    case 11:
        return wrap(static_cast<uint64_t>(old) + rng() % 65 - 32);
    case 12: {
        // Sizes and indexes of the tables: near a cap, a map side or a
        // mesh count.
        static constexpr int64_t kNear[] = {127,    128,    255,    256,        999,        1000,       1024,
                                            4096,   7000,   16384,  25600,      32767,      32768,      65536,
                                            0x4000, 0x3FFF, 0x8000, 7808400000, 2147456000, -2147456000};
        return kNear[rng() % (sizeof kNear / sizeof kNear[0])];
    }
    case 13:
        return bottom + 1;
    case 14:
        return static_cast<int64_t>(rng() >> (64 - 8 * std::min(width, 8)));
    default:
        return static_cast<int64_t>(rng() % 256) - 128;
    }
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    std::mt19937_64 rng(seed);
    const Bytes image(data, data + size);
    std::string why;
    auto recs = save::parseImage(image, save::kRecordCount, &why);
    // Not a whole image (a cut copy, or a byte-level mutant): let the plain
    // mutator work on it now and then, else leave it as it is.
    if (!recs) return rng() % 4 == 0 ? LLVMFuzzerMutate(data, size, maxSize) : size;

    if (rng() % 16 == 0) {
        // A cut: anywhere, or at the start of a record.
        size_t cut = rng() % (size + 1);
        if (rng() % 2) {
            const auto& r = (*recs)[rng() % recs->size()];
            cut = r.offset - 4 - std::strlen(save::kRecords[&r - recs->data()].name) - 1;
        }
        return cut;
    }
    // One element of one non-empty record; several at a time now and then,
    // since some damage only shows when two columns agree with each other.
    const int rounds = rng() % 8 == 0 ? 2 + static_cast<int>(rng() % 3) : 1;
    for (int k = 0; k < rounds; ++k) {
        size_t pick = 0, tries = 0;
        do {
            pick = rng() % recs->size();
        } while ((*recs)[pick].bytes == 0 && ++tries < 64);
        const save::RecordView& r = (*recs)[pick];
        const int width = save::kRecords[pick].width;
        const size_t n = r.count(width);
        if (n == 0) continue;
        const size_t i = rng() % n;
        const size_t j = rng() % n;
        uint8_t* at = data + r.offset + i * static_cast<size_t>(width);
        const int64_t old = save::element(data + r.offset, width, i);
        const int64_t other = save::element(data + r.offset, width, j);
        putElement(at, width, pickValue(rng, width, old, other));
    }
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemoryPlatform platform;
    static MainCanvas* mc = [] {
        auto* m = new MainCanvas(platform);
        m->setMeshSize(100);
        m->setMapSize(256, 256);
        return m;
    }();
    const Bytes image(data, data + size);
    std::string why;
    if (mc->applySaveImage(image, &why)) {
        Bytes again;
        if (!mc->writeSaveImage(again, &why)) __builtin_trap();
        // The game goes on from the loaded state, as after a continue.
        mc->startGame_main2();
        mc->nextFrame(3600000, true);
    }
    return 0;
}
