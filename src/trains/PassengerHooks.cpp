// Boarding, alighting and walking travelers. The passengers code replaces
// these with the real ones; until then trains run empty.
#include "core/MainCanvas.h"

void MainCanvas::takeTrain(int32_t) {}
void MainCanvas::trainGetOff(int32_t, int32_t) {}
void MainCanvas::advanceTraveler(int64_t) {}
