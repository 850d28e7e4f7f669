// Hooks the loop calls into subsystems that are not built yet. Each one does
// the least that keeps a game running: the owner of the subsystem replaces
// its entry here with the real thing in its own folder.
#include "core/MainCanvas.h"

#include "core/Sub.h"
#include "platform/Platform.h"

// View: nothing is placed, so nothing needs rebuilding before a paint.
bool MainCanvas::setPutArea() { return false; }
void MainCanvas::viewerModeInput() {}

// Screens and tools: no menus, windows or cursors yet. The game state always
// steps the simulation, and the function keys work as under the cursors.
void MainCanvas::deliverText() {}
bool MainCanvas::runToolLayers(int32_t e) {
    checkFunctionKey(e);
    return false;
}
void MainCanvas::closeTools() {}
void MainCanvas::startTitleMenu() {}
void MainCanvas::setScreen() {}
void MainCanvas::runMenuState(int32_t) {}
void MainCanvas::_wm_size(int32_t h, int32_t w) {
    m_iWndH = h;
    m_iWndW = w;
}
void MainCanvas::wm_size() {}
// Until the confirmations exist the save question is a dialog of the
// platform. A save that fails keeps the game open (the save says why), so
// the game is never lost silently.
bool MainCanvas::wm_destroy() {
    if (m_iState != 15) return true;
    switch (m_platform.messageBox(" 保存しますか？", "ZELVOR", Platform::MsgButtons::YesNoCancel)) {
    case Platform::MsgResult::No:
        return true;
    case Platform::MsgResult::Yes:
        return saveGameLocal();
    default:
        return false;
    }
}

// Model: the drive mode is not built yet.

// Imports and the 3D view: the viewer starts on the scattered town alone.
bool MainCanvas::loadTopogr(const std::string&) { return false; }
bool MainCanvas::loadRail(const std::string&) { return false; }
bool MainCanvas::loadStation(const std::string&) { return false; }
void MainCanvas::moveDrivenCar(int64_t) {}

