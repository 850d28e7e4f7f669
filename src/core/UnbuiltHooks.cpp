// Hooks the loop calls into subsystems that are not built yet. Each one does
// the least that keeps a game running: the owner of the subsystem replaces
// its entry here with the real thing in its own folder.
#include "core/MainCanvas.h"

#include "core/Sub.h"
#include "platform/Platform.h"

// View: nothing is placed, so nothing needs rebuilding before a paint.
bool MainCanvas::setPutArea() { return false; }
void MainCanvas::checkPutObj() {}
void MainCanvas::viewerModeInput() {}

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

// The online service: nothing is set up, so every call fails as a service
// that cannot be reached does.
bool MainCanvas::auth() { return false; }
bool MainCanvas::sendSaveOnline() { return false; }
bool MainCanvas::receiveSaveOnline() { return false; }
std::string MainCanvas::onlinePageUrl(int32_t) { return {}; }
bool MainCanvas::sendRank(const J_String&, const J_String&, int32_t&, int32_t&) { return false; }

// Model: the 3D ground resources and the drive mode are not built yet.
void MainCanvas::createGroundResources() {}

// Imports and the 3D view: the viewer starts on the scattered town alone.
bool MainCanvas::loadTopogr(const std::string&) { return false; }
bool MainCanvas::loadRail(const std::string&) { return false; }
bool MainCanvas::loadStation(const std::string&) { return false; }
void MainCanvas::to3D() { m_sba[5] = 3; }
void MainCanvas::moveDrivenCar(int64_t) {}

