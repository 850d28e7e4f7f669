// The screens this folder draws, and the game's fonts.
#include "game/MainCanvas.h"

#include "view2d/DJFont.h"
#include "view2d/Graphics.h"
#include "view2d/Graphics_GL.h"
#include "view2d/KzGrph.h"

#include <algorithm>

// Chooses what to draw for the current m_iState and which of the three fonts it is drawn in.
// paintScreen points the shared m_tug at the caller's Graphics and sets the standard font before
// it branches, because the paint helpers here draw through m_tug and take no Graphics of their
// own. getDJFont and getDJFontSmall pick a font from the state and the size setting;
// setFontStandard and setFontSmall install that pick in m_tug. initFont has to succeed first,
// since it fills the three fonts the others hand out.
struct View2DState {
    DJFont fonts[3];
    KzGrph tug;
};

std::shared_ptr<View2DState> MainCanvas::createView2DState() {
    return std::make_shared<View2DState>();
}

DJFont& MainCanvas::view2DFont(const std::shared_ptr<View2DState>& s, int32_t i) {
    return s->fonts[i];
}

KzGrph& MainCanvas::view2DTug(const std::shared_ptr<View2DState>& s) {
    return s->tug;
}

// Returns false, with Frame and the fonts untouched, while the window has no positive size.
bool MainCanvas::initFont() {
    if (m_iWndH <= 0 || m_iWndW <= 0) return false;
    Frame::m_iSizeY = m_iWndH;
    Frame::m_iSizeX = m_iWndW;
    m_fontM = DJFont::getFont(DJFont::STYLE_PLAIN | DJFont::SIZE_MEDIUM);
    m_fontS = DJFont::getFont(DJFont::STYLE_PLAIN | DJFont::SIZE_SMALL);
    m_fontT = DJFont::getFont(DJFont::STYLE_PLAIN | DJFont::SIZE_TINY);
    setFontStandard();
    return true;
}

// States before screen::game ignore the size setting and use the medium font; in the game, any
// setting other than 1 or 2 is medium too.
DJFont& MainCanvas::getDJFont() {
    if (m_iState < screen::game) return m_fontM;
    switch (m_sba[sba::fontSize]) {
    case 1:
        return m_fontS;
    case 2:
        return m_fontT;
    default:
        return m_fontM;
    }
}

// One step below getDJFont in the game, except at setting 2, where both give the tiny font. The
// state is not looked at here, so setting 1 gives tiny beside medium on the title screens.
DJFont& MainCanvas::getDJFontSmall() {
    return m_sba[sba::fontSize] == 0 ? m_fontS : m_fontT;
}

int32_t MainCanvas::getFontSize() {
    return getDJFont().getHeight();
}

int32_t MainCanvas::getFontSizeSmall() {
    return getDJFontSmall().getHeight();
}

void MainCanvas::setFontStandard() {
    m_iFontSize = getFontSize();
    m_tug.setFont(getDJFont());
}

// m_iFontSize is left alone, so it still holds the standard height while the small font is in use.
void MainCanvas::setFontSmall() {
    m_tug.setFont(getDJFontSmall());
}

void MainCanvas::paintScreen(Graphics& g) {
    m_tug.setGraphics(&g);
    setFontStandard();
    switch (m_iState) {
    case screen::title:
    case screen::newGameMenu:
    case screen::otherMenu:
    case screen::loginDialog:
    case screen::loggingIn:
    case screen::onlineMenu:
    case screen::stageChoice:
    case screen::meshSizeMenu:
    case screen::mapSizeMenu:
    case screen::timeScaleMenu:
        paintTitleBackground();
        paintWindows();
        break;
    case screen::preparing:
        m_tug.setColor(0x000000);
        m_tug.fillRect(0, 0, m_iWndW, m_iWndH);
        paintPreparing();
        return;
    case screen::game:
        paintGame();
        break;
    default:
        m_tug.setColor(0x000000);
        m_tug.fillRect(0, 0, m_iWndW, m_iWndH);
        paintWindows();
        break;
    }
    // The game's panels end with the message line.
    if (m_iState == screen::game) return;
    paintMessageLine();
}

// The progress of building a world (forest tiles done) or of a scenario's
// pre-run (days run), in the message window.
void MainCanvas::paintPreparing() {
    J_String text;
    // The sign of m_iIdx selects the text: zero and up counts tiles, below zero is the day
    // negated, so -5 prints as 5/32.
    if (m_iIdx >= 0)
        text = J_String::lit("MAP生成中 ") + J_String(std::to_string(m_iIdx).c_str()) + J_String("/") +
               J_String(std::to_string((m_swa[swa::mapHeight] / 128) * m_swa[swa::mapWidth] / 128).c_str());
    else
        text = J_String::lit("ｼﾅﾘｵ生成中 ") + J_String(std::to_string(-m_iIdx).c_str()) + J_String("/32");
    const int32_t fh = getFontSize();
    m_tug.drawStringEx(text, fh / 2, m_iWndH - fh * 2, m_iWndW - fh, fh * 4, 0xFFFFFF, 0x000000);
}

void MainCanvas::paintTitleBackground() {
    const int32_t w = m_iWndW, h = m_iWndH;
    // Night sky fading to the horizon, a strip of ground, and a railway
    // line along it.
    constexpr int32_t kBands = 16;
    const int32_t horizon = h * 5 / 8;
    for (int32_t i = 0; i < kBands; ++i) {
        // Both edges come from the same formula, so a band starts exactly where the one above
        // ends, whatever the rounding. With h = 720 the horizon is 450 and the first bands are 0
        // to 28 and 28 to 56.
        const int32_t y0 = horizon * i / kBands, y1 = horizon * (i + 1) / kBands;
        // A band adds 3 to red, 4 to green and 5 to blue. The last one, i = 15, is 0x37527B, so no
        // channel carries into its neighbour.
        m_tug.setColor(0x0A1630 + (i * 3) * 0x010000 + (i * 4) * 0x000100 + i * 5);
        m_tug.fillRect(0, y0, w, y1 - y0);
    }
    m_tug.setColor(0x1C2A1C);
    m_tug.fillRect(0, horizon, w, h - horizon);
    const int32_t rail = horizon + (h - horizon) / 3;
    m_tug.setColor(0x8C8C8C);
    m_tug.drawLine(0, rail, w - 1, rail, std::max(1, h / 144));
    m_tug.drawLine(0, rail + h / 36, w - 1, rail + h / 36, std::max(1, h / 144));

    const int32_t s = std::min(w, h);
    const J_String title("ZELVOR");
    // Dividing and multiplying by 2 makes the size even, so the half height a byte takes is a
    // whole number: a short side of 500 gives 83, then 82.
    const DJFont big(std::max(DJFont::kMinSize, s / 6 / 2 * 2));
    m_tug.setFont(big);
    const int32_t tw = big.getHeight() * title.byteLength() / 2;
    m_tug.drawStringEx(title, (w - tw) / 2, h / 5, 0, 0, 0xF0F4FF, 0x1000000 | 0x203050);

    setFontStandard();
    const J_String& sub = J_String::lit("鉄道と街のシミュレーション");
    const int32_t fh = m_fontM.getHeight();
    m_tug.drawStringEx(sub, (w - fh * sub.byteLength() / 2) / 2, h / 5 + big.getHeight() + fh / 2, 0, 0,
                       0xC8D8F0, 0x1000000);

    setFontSmall();
    const J_String credit("(C) ZELVOR project   GPL-2.0-or-later");
    const int32_t sh = getDJFontSmall().getHeight();
    m_tug.drawStringEx(credit, (w - sh * credit.byteLength() / 2) / 2, h - sh * 3 / 2, 0, 0, 0xA0A8A0, -1);
    // Later drawing through m_tug would otherwise inherit the small font.
    setFontStandard();
}

void MainCanvas::paintMessageLine() {
    putMsgWnd();
}
