#pragma once
// What each slot of the four settings arrays means. The arrays keep their saved
// layout (length and index of every slot are part of the save format); code names
// the slot instead of its number. Slots not named here are reserved and stay 0.

namespace sba {                       // m_sba, int8[24]
inline constexpr int savedGame = 0;   // 0 = no saved game, 2 = the first save was written
inline constexpr int gameStarted = 1; // set when a game starts; nothing reads it
inline constexpr int pause = 2;       // bit 0 the player's stop, bit 1 a menu or object window is open
inline constexpr int speed = 3;       // 1 … 16: the clock runs 2^(v−1) game ms per real ms
inline constexpr int bottomPanel = 4; // bits 0–1 fund panel height level, bit 2 forced to level 1
inline constexpr int viewMode = 5;    // 0 track diagram, 1 map, 2 quarter, 3 shaded quarter, 4 perspective
inline constexpr int stage = 6;       // 0 free or empty land, n ≥ 1 scenario stage n
inline constexpr int showTrainNumbers = 7;
inline constexpr int showRiders = 8;
inline constexpr int showStationNames = 9;
inline constexpr int showTimetable = 10; // in the train panel
inline constexpr int showGrid = 11;
inline constexpr int showSections = 12;
inline constexpr int showRiderDetails = 13;
inline constexpr int colourByRailType = 14;
inline constexpr int balancePeriod = 15; // 0 day, 1 month, 2 business term
inline constexpr int fontSize = 16;      // 0 large, 1 medium, 2 small
inline constexpr int timeScale = 17;     // 6 = 1/32 … 1 = 1/1
inline constexpr int terrainShading = 19;
inline constexpr int bestStageCleared = 20;
inline constexpr int buildingShading = 21;
inline constexpr int tickPeriod = 22;  // milliseconds, 16 … 100
inline constexpr int cursorSpeed = 23; // cursor steps are multiplied by v+1
} // namespace sba

namespace swa {                     // m_swa, int16[10]
inline constexpr int mapHeight = 0; // meshes north–south
inline constexpr int mapWidth = 1;  // meshes east–west
inline constexpr int zoom = 2;      // zoom divisor of the map view, ≥ 3
inline constexpr int heading = 3;   // view heading, degrees 0 … 359
inline constexpr int cursorY = 4;   // cursor mesh
inline constexpr int cursorX = 5;
inline constexpr int meshSize = 6; // decimetres
inline constexpr int gridUnit = 7; // track end points snap to it, decimetres, never above the mesh
} // namespace swa

namespace sdwa {                    // m_sdwa, int32[24]; money in money units
inline constexpr int incomeDay = 0; // 0 … 11 are cleared at a game start and rolled by the calendar
inline constexpr int incomeMonth = 1;
inline constexpr int incomeTerm = 2;
inline constexpr int prevIncomeDay = 3;
inline constexpr int prevIncomeMonth = 4;
inline constexpr int prevIncomeTerm = 5;
inline constexpr int expensesDay = 6;
inline constexpr int expensesMonth = 7;
inline constexpr int expensesTerm = 8;
inline constexpr int prevExpensesDay = 9;
inline constexpr int prevExpensesMonth = 10;
inline constexpr int prevExpensesTerm = 11;
inline constexpr int cursorZ = 12;  // decimetres
inline constexpr int cursorRY = 13; // decimetres
inline constexpr int cursorRX = 14;
inline constexpr int centreRY = 15; // the map view's centre, decimetres
inline constexpr int centreRX = 16;
inline constexpr int clearedAtNewGame = 17;
inline constexpr int originLatitude =
    20; // of the map origin for imports, 10^-7 degree; 0 until a grid is read
inline constexpr int originLongitude = 21;
} // namespace sdwa

namespace la {                        // m_la, int64[20]
inline constexpr int clock = 0;       // game ms since 1970-01-01 00:00 of the game calendar
inline constexpr int funds = 1;       // may be negative
inline constexpr int runningCost = 2; // in 1/300,000 money units; whole units move to the expenses
inline constexpr int trainsBookMonthEnd = 4;
inline constexpr int stationsBook = 5; // stations and platforms
inline constexpr int stationsBookMonthEnd = 6;
inline constexpr int landBook = 7;
inline constexpr int landBookMonthEnd = 8;
inline constexpr int trackBook = 9;
inline constexpr int trackBookMonthEnd = 10;
inline constexpr int termFares = 11;
inline constexpr int termExpenses = 12;
inline constexpr int tax = 13;         // computed at the term end, paid at the end of May
inline constexpr int bestRanking = 14; // best result sent: funds plus track value
inline constexpr int viewFineY = 15;   // view centre of the 3D and drive views, fine coordinates
inline constexpr int viewFineX = 16;
inline constexpr int focusFineY = 17; // focus point of the 3D view
inline constexpr int focusFineX = 18;
} // namespace la
