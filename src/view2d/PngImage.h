// The 2D surface as a PNG image, for screenshots of the map.
#pragma once

#include <cstdint>
#include <vector>

class Graphics;

// The surface's pixels as an 8-bit RGB PNG file image; empty when the
// surface has no pixels or the encoder failed.
std::vector<uint8_t> encodePNG(const Graphics& g);
