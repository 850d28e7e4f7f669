/*
 * Packs the surface's 32-bit pixels into tight RGB bytes and has stb_image_write encode them in
 * memory. The encoder hands its output to append(), which collects it in the vector that
 * encodePNG() returns. Its functions are compiled in as static ones with the stdio part left out,
 * so no file is written here.
 */
#include "view2d/PngImage.h"

#include "view2d/Graphics.h"

#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {
// Adds to the end, so the output stays whole if it arrives in several pieces.
void append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}
} // namespace

std::vector<uint8_t> encodePNG(const Graphics& g) {
    const int32_t w = g.width(), h = g.height();
    if (w <= 0 || h <= 0) return {};
    // Device words are R, G, B, 0 from the low byte up.
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    const uint32_t* px = g.pixels();
    for (size_t i = 0, n = static_cast<size_t>(w) * static_cast<size_t>(h); i < n; ++i) {
        rgb[i * 3] = static_cast<uint8_t>(px[i]);
        rgb[i * 3 + 1] = static_cast<uint8_t>(px[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(px[i] >> 16);
    }
    std::vector<uint8_t> out;
    // The stride is w * 3 because the rows have no padding.
    if (!stbi_write_png_to_func(append, &out, w, h, 3, rgb.data(), w * 3)) return {};
    return out;
}
