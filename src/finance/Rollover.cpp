#include "core/MainCanvas.h"

void MainCanvas::rolloverDay() {}

bool MainCanvas::rolloverMonth(int32_t endedMonth) { return endedMonth == 3; }
