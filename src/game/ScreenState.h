#pragma once
// The screens the controller's state machine moves through (m_iState). The
// numbers are the order of the screens, kept because other code compares them.

#include <cstdint>

namespace screen {
inline constexpr int32_t notStarted = 0; // the next tick boots
inline constexpr int32_t booting = 1;
inline constexpr int32_t title = 2;       // 始めから / 続きから / その他
inline constexpr int32_t newGameMenu = 3; // scenario, free or empty land
inline constexpr int32_t otherMenu = 4;   // logged out: login, new ID, site
inline constexpr int32_t loginDialog = 5;
inline constexpr int32_t loggingIn = 6;
inline constexpr int32_t onlineMenu = 7; // logged in: send, receive, site
inline constexpr int32_t sending = 8;
inline constexpr int32_t receiving = 9;
inline constexpr int32_t stageChoice = 10;
inline constexpr int32_t meshSizeMenu = 11;
inline constexpr int32_t mapSizeMenu = 12;
inline constexpr int32_t timeScaleMenu = 13;
inline constexpr int32_t preparing = 14; // building the world or loading the save
inline constexpr int32_t game = 15;
inline constexpr int32_t stageCleared = 16;
inline constexpr int32_t rankingEntry = 17;
inline constexpr int32_t sendingRank = 18;
inline constexpr int32_t rankingResult = 19;
} // namespace screen
