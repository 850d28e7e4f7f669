// The game's windows: rectangles with up to 256 text items each, held in
// static parallel tables and named by their index, like the record tables.
//
// Two layers. KzWnd / KzW_Text keep pixel geometry. KzWnd2 / KzW_Text2 add a
// virtual geometry that is turned into pixels whenever the client size or the
// font size changes, a highlighted item per window (the menu cursor) and a
// frame colour. Every game window is made with the second layer.
//
// Virtual values: bits 0-11 a number; 0x2000 font units (n * font / 12), else
// screen units (n * R / 480, R the client height for y and heights, the
// width for x and widths); for windows only, 0x1000 negates and 0x4000 adds
// half the client size. Divisions truncate.
//
// Colours are 0xRRGGBB with flags. Texts: 0x1000000 on the background draws
// a shadow in it instead of a box, 0x2000000 on either colour an underline.
// Windows: 0x4000000 fills only the bottom quarter.
//
// Invariants: a window's items are its entries before the first empty one;
// a text's foreground of -1 marks a free slot and is never produced by a
// colour exchange; every operation on an index outside the tables, a free
// window or a window without items does nothing.
#pragma once

#include <cstdint>

#include "runtime/J_String.h"

class KzGrph;

class KzW_Text {
  public:
    static constexpr int32_t kMax = 1024;
    static constexpr int32_t kShadow = 0x1000000;
    static constexpr int32_t kUnderline = 0x2000000;

    static int32_t m_iaY[kMax], m_iaX[kMax]; // window-relative top-left, pixels
    static int32_t m_iaW[kMax], m_iaV[kMax]; // height, width, pixels
    static int32_t m_iaFC[kMax];             // -1 = free slot
    static int32_t m_iaBC[kMax];             // -1 = none
    static J_String m_sa[kMax];
    // The context of the current paint, set by the game before drawing.
    static KzGrph* m_tug;

    static bool isUsed(int32_t t) { return t >= 0 && t < kMax && m_iaFC[t] != -1; }
    static void init();
    static int32_t add(int32_t y, int32_t x, int32_t w, int32_t v, int32_t fc, int32_t bc, const J_String& s);
    static void put(int32_t t, int32_t wy, int32_t wx);
    static void setBC(int32_t t, int32_t c);
    static void setFC(int32_t t, int32_t c);
    static void setX(int32_t t, int32_t x);
    // A text without a background shows the exchange as black on its old
    // foreground, so the exchange never turns the text into a free slot.
    static void swapColor(int32_t t);
};

class KzWnd {
  public:
    static constexpr int32_t kMax = 256;
    static constexpr int32_t kItems = 256;
    static constexpr int32_t kFree = -2;
    static constexpr int32_t kBottomQuarter = 0x4000000;

    static int32_t m_iaY[kMax], m_iaX[kMax]; // screen top-left, pixels
    static int32_t m_iaW[kMax], m_iaV[kMax]; // height, width, pixels
    static int32_t m_iaC[kMax];              // -1 transparent, -2 free
    static int32_t m_iaT[kMax * kItems];     // text numbers, -1 empty

    static bool isUsed(int32_t n) { return n >= 0 && n < kMax && m_iaC[n] != kFree; }
    static void init();
    static int32_t add(int32_t y, int32_t x, int32_t w, int32_t v, int32_t c = -1);
    // A text from (y, x) to the window's bottom-right corner.
    static void addText(int32_t n, int32_t y, int32_t x, int32_t fc, int32_t bc, const J_String& s);
    static int32_t countText(int32_t n);
    static int32_t getText(int32_t n, int32_t i);
    static int32_t getTextCount(int32_t n) { return isUsed(n) ? countText(n) : 0; }
    static void put(int32_t n);
    static void setY(int32_t n, int32_t y);
    static void setString(int32_t n, int32_t i, const J_String& s);
    static void setTextFC(int32_t n, int32_t i, int32_t c);
    static void setTextBC(int32_t n, int32_t i, int32_t c);
    static void setTextX(int32_t n, int32_t i, int32_t x);
    static void swapTextColor(int32_t n, int32_t i);

  protected:
    // Puts text t into the first empty entry of window n; false when full.
    static bool attach(int32_t n, int32_t t);
};

class KzW_Text2 : public KzW_Text {
  public:
    static int32_t m_iaVY[kMax], m_iaVX[kMax], m_iaVW[kMax], m_iaVV[kMax];
    static int32_t m_iaFS[kMax]; // font size of the text, pixels
    static int32_t m_iRY, m_iRX; // client height and width

    static void init();
    static int32_t add(int32_t y, int32_t x, int32_t w, int32_t v, int32_t fc, int32_t bc, const J_String& s);
    static void erase(int32_t t);
    static void setFS(int32_t t, int32_t fs);
    static void setFS(int32_t fs);
    static void _wm_size(int32_t h, int32_t w);
    // Recomputes the pixel geometry of text t from its virtual values.
    static void recompute(int32_t t);
    static bool isRegion(int32_t t, int32_t y, int32_t x);
};

class KzWnd2 : public KzWnd {
  public:
    static int32_t m_ia2Pos[kMax]; // highlighted item
    static int32_t m_iaVY[kMax], m_iaVX[kMax], m_iaVW[kMax], m_iaVV[kMax];
    static int32_t m_iaF[kMax];     // frame colour, -1 none
    static uint8_t m_baShown[kMax]; // the highlight is shown (colours exchanged)
    static int32_t m_iRY, m_iRX;    // client height and width
    static int32_t m_iFont;         // current font size

    static constexpr int32_t kFont = 0x2000;
    static constexpr int32_t kNeg = 0x1000;
    static constexpr int32_t kCentre = 0x4000;

    // A virtual value in pixels; r is the client extent of its direction.
    static int32_t toPixels(int32_t v, int32_t r, int32_t fs, bool window);

    static void init();
    static int32_t add(int32_t y, int32_t x, int32_t w, int32_t v, int32_t c = -1);
    // A text one line high and as wide as its bytes, at virtual (y, x).
    static void addText(int32_t n, int32_t y, int32_t x, int32_t fc, int32_t bc, const J_String& s);
    // A list row below the last one; the window grows to hold it.
    static void addTextChoice(int32_t n, const J_String& s);
    static void cmdDown(int32_t n);
    static void cmdUp(int32_t n);
    // Show and hide the highlight. Either is harmless when repeated.
    static void startCmd(int32_t n);
    static void endCmd(int32_t n);
    static bool cmdSet(int32_t n, int32_t y, int32_t x);
    // Moves the highlight to item i (clamped to the items).
    static void setPos(int32_t n, int32_t i);
    static int32_t getPos(int32_t n) { return isUsed(n) ? m_ia2Pos[n] : 0; }
    static int32_t searchTextIndex(int32_t n, int32_t y, int32_t x);
    static bool isRegion(int32_t n, int32_t y, int32_t x);
    static void erase(int32_t n);
    static void put(int32_t n);
    static void setFrame(int32_t n, int32_t c) {
        if (isUsed(n)) m_iaF[n] = c;
    }
    static void setTextFont(int32_t n, int32_t fs);
    static void setTextFont(int32_t fs);
    static void _wm_size(int32_t h, int32_t w, int32_t fs);
    static void _wm_size_main(int32_t n, int32_t fs);
    static void _wm_size_main(int32_t n) { _wm_size_main(n, m_iFont); }

  private:
    static void swapShown(int32_t n);
};
