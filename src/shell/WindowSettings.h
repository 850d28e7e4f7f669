// The game window remembered across starts in the settings file.
#pragma once

#include "platform/Settings.h"
#include "shell/Options.h"

#include <SDL2/SDL.h>

#include <string>
#include <vector>

// The remembered window as options in front of the player's own (args,
// without the program name), so anything on the command line wins. When the
// screens are known (displays not empty) a remembered position that would
// put the window out of reach (a screen since unplugged, a smaller one) is
// dropped and the window opens at its default place.
std::vector<std::string> withRememberedWindow(const Settings& s, const std::vector<std::string>& args,
                                              const std::vector<SDL_Rect>& displays = {});

// The bounds of the screens; empty when they cannot be asked.
std::vector<SDL_Rect> displayBounds();

// Only the plain game window is remembered: the viewer and the special
// window styles are one-off starts.
bool remembersWindow(const ShellOptions& o);

// Puts the window's client size and position into the settings. A maximised,
// minimised or full-screen window is the screen's size, not the player's
// choice for the next start: nothing is changed then. False if nothing was
// put. The size is kept in game pixels (the window's divided by the scale),
// as the options give it.
bool rememberWindow(Settings& s, SDL_Window* window, int32_t scale = 1);
