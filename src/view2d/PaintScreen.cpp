#include "core/MainCanvas.h"
#include "view2d/Graphics.h"

void MainCanvas::paintScreen(Graphics&) {}

bool MainCanvas::initFont() {
    if (m_iWndH <= 0 || m_iWndW <= 0) return false;
    return true;
}
