// Links of the land grid to the parts of the town that are not built yet.
// Each is replaced by the real thing when its table exists.
#include "core/MainCanvas.h"

// There is no building table yet, so no record can outlive its mesh.
void MainCanvas::removeBuildingAt(int32_t, int32_t) {}
