/*
 * Binds the settings arrays to Sub for the controller's lifetime, sets defaults, and changes the
 * message window's text and timer.
 */
#include "game/MainCanvas.h"

#include "game/Sub.h"
#include "platform/Platform.h"

int32_t MainCanvas::m_b2IME = 0;
int8_t MainCanvas::m_sbaKey[20] = {};
int16_t MainCanvas::m_swaKey[20] = {};
int32_t MainCanvas::m_iaKA[20] = {};

MainCanvas::MainCanvas(Platform& platform) : m_platform(platform) {
    Sub::create(m_sba, m_swa, m_sdwa, m_la);
    // Static, so a value left by an earlier controller would carry over.
    m_b2IME = 0;
    // Display defaults of a fresh installation; boot reads the saved
    // settings over them.
    m_sba[sba::viewMode] = 2;
    m_sba[sba::terrainShading] = 1;
    m_sba[sba::buildingShading] = 1;
    m_swa[swa::meshSize] = 100;
    m_swa[swa::gridUnit] = 100;
    clearGameTables();
    wireTables();
}

MainCanvas::~MainCanvas() {
    // A controller constructed later has already redirected Sub to its own arrays; those must stay
    // bound.
    if (Sub::m_sba == m_sba) Sub::create(nullptr, nullptr, nullptr, nullptr);
}

void MainCanvas::putMsg(const J_String& text, int32_t ms) {
    m_sMsg = text;
    // The tick counts down only positive values, so -1 stays until something else changes it.
    m_iMsgWait = ms;
    m_bRepaint = 1;
}

void MainCanvas::clearMsg() {
    m_sMsg = J_String();
    m_iMsgWait = 0;
    m_bRepaint = 1;
}
