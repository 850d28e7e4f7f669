// The status panels, lists and windows in the game screen's paint sequence.
// Each layer is drawn where the map view's paint calls it.
#include "game/MainCanvas.h"

void MainCanvas::paintPanels(PanelLayer layer) {
    switch (layer) {
    case PanelLayer::FundPanel:
        // The fund panel and the train list lie under the cursors.
        putPanels(kPanelsUnderCursor);
        break;
    case PanelLayer::ListsAndMenus:
    case PanelLayer::CostAndObjectWindows:
    case PanelLayer::TrainPanels:
        break;
    case PanelLayer::TopWindows:
        // The cost, side and train windows, the message line and the term
        // panels; the command bar, its menus and the dialogs over them all.
        putPanels(kPanelsOverCursor);
        paintCommandWindows();
        break;
    }
}

// The land rectangles outline the meshes they would take and put the price
// in the cost window.
void MainCanvas::putSelectRegion(int32_t kind) {
    if (kind == 100 || kind == 101) setWndCost(putSelectRegion2D(kind));
}
