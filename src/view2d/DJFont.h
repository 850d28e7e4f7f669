// A game font: a nominal pixel height derived from the window size, and the
// face created for it.
#pragma once

#include <cstdint>

class DJFont {
  public:
    static constexpr int32_t SIZE_SMALL = 0x70000100;
    static constexpr int32_t SIZE_MEDIUM = 0x70000200;
    static constexpr int32_t SIZE_TINY = 0x70000400;
    static constexpr int32_t STYLE_PLAIN = 0x70100000;
    static constexpr int32_t STYLE_BOLD = 0x70110000;
    static constexpr int32_t FACE_SYSTEM = 0;

    // A tiny window must not give a font of height 0, which every layout
    // divides by.
    static constexpr int32_t kMinSize = 8;

    DJFont() = default;
    explicit DJFont(int32_t nominal) { create(nominal); }

    // From the window size held by Frame: s = the smaller side.
    static DJFont getFont(int32_t type);
    // s = min(height * wi / he, width): a size for a wi x he layout.
    static DJFont getFont(int32_t type, int32_t wi, int32_t he);
    // The nominal size the rules give for side s (before creation).
    static int32_t nominalSize(int32_t type, int32_t s);

    int32_t getHeight() const { return m_iSize; }
    int32_t getAscent() const { return 0; }
    // What the glyphs are made with: 14 .. 23 are drawn two pixels smaller
    // and bold, so the middle sizes stay legible at a small cell.
    int32_t createdHeight() const { return m_iCreated; }
    bool bold() const { return m_bBold; }

    int32_t m_iSize = 0;

  private:
    void create(int32_t nominal);
    int32_t m_iCreated = 0;
    bool m_bBold = false;
};
