// Hooks the loop calls into subsystems that are not built yet. Each one does
// the least that keeps a game running: the owner of the subsystem replaces
// its entry here with the real thing in its own folder.
#include "game/MainCanvas.h"

#include "game/Sub.h"
#include "platform/Platform.h"

void MainCanvas::viewerModeInput() {}

// Until the confirmations exist the save question is a dialog of the
// platform. A save that fails keeps the game open (the save says why), so
// the game is never lost silently.
bool MainCanvas::wm_destroy() {
    if (m_iState != screen::game) return true;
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

void MainCanvas::moveDrivenCar(int64_t) {}
