// Hands a web address to the desktop's browser.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/J_String.h"

class Platform;

class IApplication {
  public:
    static constexpr int32_t LAUNCH_BROWSER = 1;

    // The platform that opens addresses; set once at start-up.
    static void setPlatform(Platform* p) { s_platform = p; }
    // Opens args[0] in the browser; the target is not examined. False when
    // nothing could be opened.
    static bool launch(int32_t target, const std::vector<J_String>& args);
    static bool launch(Platform& p, int32_t target, const std::vector<J_String>& args);

  private:
    static Platform* s_platform;
};
