// Feeds arbitrary bytes to the save-image loader of a running controller.
// Whatever the bytes, the loader must refuse or accept them without a
// memory fault, an undefined operation or a runaway allocation.
#include <cstdint>
#include <string>
#include <vector>

#include "game/MainCanvas.h"
#include "platform/MemoryPlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemoryPlatform platform;
    static MainCanvas* mc = [] {
        auto* m = new MainCanvas(platform);
        m->setMeshSize(100);
        m->setMapSize(256, 256);
        return m;
    }();
    const std::vector<uint8_t> image(data, data + size);
    std::string why;
    if (mc->applySaveImage(image, &why)) {
        // An accepted image must write back as a sound image.
        std::vector<uint8_t> again;
        mc->writeSaveImage(again, &why);
    }
    mc->applySaveSettings(image, &why);
    return 0;
}
