// The status panels, lists and windows in the game screen's paint sequence.
// Each layer is drawn where the map view's paint calls it; the panels fill
// them in.
#include "core/MainCanvas.h"

void MainCanvas::paintPanels(PanelLayer layer) {
    switch (layer) {
    case PanelLayer::FundPanel:
    case PanelLayer::ListsAndMenus:
    case PanelLayer::CostAndObjectWindows:
    case PanelLayer::TrainPanels:
    case PanelLayer::TopWindows:
        break;
    }
}

void MainCanvas::putSelectRegion(int32_t) {}
