// A read-only view of a Windows bitmap file held in memory, as used for the
// textures (8-bit paletted, 24- and 32-bit images).
//
// The header is checked before anything is read: a short, damaged or hostile
// file is refused as a whole (isValid() false, every accessor gives 0 and
// setPalette does nothing) instead of being read out of bounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class BMP {
  public:
    static constexpr int32_t kMaxSide = 8192;

    BMP() = default;
    explicit BMP(std::vector<int8_t> bytes);
    explicit BMP(const std::vector<uint8_t>& bytes);

    bool isValid() const { return m_bValid; }
    // Why the file was refused (empty when valid).
    const std::string& error() const { return m_sError; }

    int32_t getWidth() const { return m_iWidth; }
    int32_t getHeight() const { return m_iHeight; } // rows, always positive
    int32_t getBitCount() const { return m_iBits; }
    // Palette entries (an 8-bit file that says 0 has 256).
    int32_t getColorsUsed() const { return m_iColors; }
    bool isTopDown() const { return m_bTopDown; }
    int32_t getPaletteOffset() const { return m_iPalette; }
    int32_t getPixelOffset() const { return m_iPixels; }
    int32_t getRowStride() const { return m_iStride; }

    // Palette entry n as 0xRRGGBB; 0 outside the palette.
    int32_t getPalette(int32_t n) const;
    // Writes the blue, green and red bytes of entry n from 0xRRGGBB.
    void setPalette(int32_t n, int32_t c);
    // Colour of the pixel in column x of row y counted from the top, as
    // 0xRRGGBB; 0 outside the image.
    int32_t getRGB(int32_t x, int32_t y) const;
    // Palette index of a pixel of an 8-bit image; -1 otherwise.
    int32_t getIndex(int32_t x, int32_t y) const;

    std::vector<int8_t> m_sba;

  private:
    void validate();
    bool refuse(const char* why);
    uint8_t byteAt(int64_t off) const { return static_cast<uint8_t>(m_sba[static_cast<size_t>(off)]); }
    int64_t rowStart(int32_t y) const;

    bool m_bValid = false;
    std::string m_sError = "no data";
    int32_t m_iWidth = 0, m_iHeight = 0, m_iBits = 0, m_iColors = 0;
    int32_t m_iPalette = 0, m_iPixels = 0, m_iStride = 0;
    bool m_bTopDown = false;
};
