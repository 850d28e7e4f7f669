// Figures of the running game for the headless runner's report.
#include "game/MainCanvas.h"

int64_t MainCanvas::reportAssets() {
    return getAssets();
}

int64_t MainCanvas::reportFares() {
    return m_lFaresTaken;
}
