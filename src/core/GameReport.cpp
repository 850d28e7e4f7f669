// Figures of the running game for the headless runner's report.
#include "core/MainCanvas.h"

int64_t MainCanvas::reportAssets() { return getAssets(); }

// Fares of the current business term; the runner reports differences.
int64_t MainCanvas::reportFares() { return m_la[11]; }
