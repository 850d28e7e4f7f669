// Glyph bitmaps of the game font, made once per size, weight and character
// code and shared by the 2D back buffer and the GL overlay.
//
// The face is the fixed-pitch Japanese gothic found through fontconfig
// (IPAGothic first). Its em square is the font height, so a half-width cell
// is exactly half a font height wide, which every layout computation assumes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Glyph {
    int32_t left = 0;  // bitmap offset from the pen position, pixels
    int32_t top = 0;   // rows from the top of the bitmap up to the baseline
    int32_t width = 0; // bitmap size
    int32_t rows = 0;
    std::vector<uint8_t> alpha; // coverage 0..255, rows top to bottom
    std::vector<int16_t> span;  // per row: first inked column, last + 1
    uint32_t glTexture = 0;     // the overlay's texture of it, 0 = not made
};

class GlyphCache {
  public:
    // The process-wide cache; the font is opened on first use.
    static GlyphCache& instance();

    // False when no usable font was found: text is then not drawn.
    bool available() const { return m_face != nullptr; }
    const std::string& fontFile() const { return m_file; }

    // The glyph of a character code: a single byte (< 256) or a double-byte
    // cp932 code (lead << 8 | trail). An unknown code gives the replacement
    // mark. Never null while available().
    const Glyph* get(int32_t pixelHeight, bool bold, int32_t code);
    // Pixels from the top of the text cell down to the baseline.
    static int32_t ascent(int32_t pixelHeight) { return (pixelHeight * 1802 + 1024) / 2048; }

    // Unicode scalar for a cp932 character code; 0 when cp932 has none.
    static uint32_t toUnicode(int32_t code);

    // The overlay's textures die with the GL context; forget their names.
    void forgetTextures();

    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;
    ~GlyphCache();

  private:
    GlyphCache();
    struct Table;
    Glyph render(int32_t pixelHeight, bool bold, int32_t code);

    void* m_library = nullptr; // FT_Library
    void* m_face = nullptr;    // FT_Face
    std::string m_file;
    std::vector<std::unique_ptr<Table>> m_tables;
};
