// Screenshots of the window: the current 2D picture as a PNG file in the
// player's pictures folder.
#pragma once

#include <ctime>
#include <string>

class Graphics;

// Writes the picture as "zelvor-YYYYMMDD-HHMMSS.png" (local time of now; a
// "-2", "-3" ... is added when that name is taken) into dir, creating the
// folder, through a temporary file renamed over the name. Returns the path,
// or an empty string with the reason in *error.
std::string writeScreenshot(const Graphics& g, const std::string& dir, std::time_t now, std::string* error);
