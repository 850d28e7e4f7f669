// A mesh that is retyped loses the building record that stood on it.
#include "game/MainCanvas.h"

void MainCanvas::removeBuildingAt(int32_t my, int32_t mx) {
    removeBuildingRecord(my, mx);
}
