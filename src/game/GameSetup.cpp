// From construction to a running game: boot, and the start of a new or a
// continued game.
#include "game/MainCanvas.h"

#include "game/Sub.h"
#include "land/Crossing.h"
#include "land/Map.h"
#include "land/RoadExtend.h"
#include "trains/PlatformLinks.h"
#include "trains/Train.h"
#include "trains/TrainQueue.h"
#include "platform/Platform.h"

#include <algorithm>

namespace {
constexpr int64_t kNewGameClock = 7808400000LL;   // year 1, April 1, 09:00
constexpr int64_t kScenarioLeadMs = 2764800000LL; // 32 days of pre-run
constexpr int64_t kDayMs = 86400000LL;
} // namespace

void MainCanvas::boot() {
    if (!initFont()) {
        m_iState = screen::notStarted;
        return;
    }
    initKey();
    setScreen();
    wm_size();
    m_rnd.type = static_cast<int32_t>(m_platform.timeGetTime() % 32768) + 1;
    createGroundResources();
    loadGame(false, false);
    m_sba[sba::showSections] = 1;
    m_sba[sba::showGrid] = 1;
    m_sba[sba::showTimetable] = 0;
    m_sba[sba::showStationNames] = 1;
    m_sba[sba::showRiders] = 1;
    m_sba[sba::showRiderDetails] = 1;
    m_sba[sba::tickPeriod] = 16;
    m_iState = screen::title;
    startTitleMenu();
    m_bRepaint = 1;
    m_bPaint = 0;
    m_dwCount = m_platform.timeGetTime();
}

void MainCanvas::startGame(bool bNet) {
    m_sba[sba::gameStarted] = 1;
    closeTools();
    clearCalendarMarkers();
    m_bCursorR = 1;
    m_sba[sba::balancePeriod] = 0;
    for (int i = 0; i <= 11; ++i)
        m_sdwa[i] = 0;
    m_sba[sba::pause] = 0;

    if (m_bStartContinue) {
        // Save files that could not be read are reported by the load itself.
        const int32_t fromAutosave = m_iStartAutosave;
        m_iStartAutosave = 0;
        if (fromAutosave == 0 && m_sba[sba::savedGame] == 0 && !m_bSaveUnreadable) {
            putMsg("データがありません", -1);
            m_iState = screen::title;
            startTitleMenu();
            return;
        }
        if (fromAutosave > 0 ? !loadAutosave(fromAutosave) : !loadGame(true, bNet)) {
            m_iState = screen::title;
            startTitleMenu();
            return;
        }
        setFund();
    } else {
        startGame_main1();
    }
    startGame_main2();
}

void MainCanvas::startGame_main1() {
    clearGameTables();
    // Every new game runs: a stage cleared while the clock was stopped must
    // not leave the next stage's pre-run paused for ever.
    m_sba[sba::pause] = 0;
    m_iCapitalState = 0;
    for (int i = 0; i < 47; ++i) {
        const int a = i % 3, b = (i / 3) % 3, c = i / 9;
        BuyTrainClr[i] = 0xFFFFFF - a * 0x222200 - b * 0x220022 - c * 0x2222;
    }
    for (int i = 4; i <= 13; ++i)
        m_la[i] = 0;
    m_la[la::clock] = kNewGameClock - (m_sba[sba::stage] > 0 ? kScenarioLeadMs : 0);
    initTimeScale();
    createMap(Sub::m_iBY, Sub::m_iBX);
    m_sba[sba::speed] = 7;
    m_la[la::trackBook] = 0;
    m_swa[swa::zoom] = 12;
    m_swa[swa::heading] = 315;
    const int32_t ms = m_swa[swa::meshSize];
    m_sdwa[sdwa::centreRY] = ms * m_swa[swa::cursorY];
    m_sdwa[sdwa::centreRX] = ms * m_swa[swa::cursorX];
    m_la[la::viewFineY] = m_la[la::focusFineY] = int64_t{m_sdwa[sdwa::centreRY]} * 1000;
    m_la[la::viewFineX] = m_la[la::focusFineX] = int64_t{m_sdwa[sdwa::centreRX]} * 1000;
    setFund(Map::getArea() / 65536 * (m_bEmptyLand ? 1000000 : 100000));
    m_sdwa[sdwa::clearedAtNewGame] = 0;
    m_la[la::runningCost] = 0;
}

void MainCanvas::startGame_main2() {
    initTimeScale();
    initTrains();
    TrainQueue::reset();
    setPassengerLimits();
    Crossing::setRoadCrossingAll();
    putDT();
    if (!m_sXML.empty()) startViewer();
    // A scenario stage runs unattended up to April 1, one game day per frame.
    if (m_la[la::clock] < kNewGameClock) {
        while (m_la[la::clock] < kNewGameClock) {
            const int64_t r = kNewGameClock - m_la[la::clock];
            m_iIdx = static_cast<int32_t>(r / kDayMs - 32);
            const int32_t done = nextFrame(std::min(r, kDayMs), true);
            m_platform.paintNow();
            if (done <= 0) break; // a stopped simulation must not hang the start
        }
        setFund(400000 - 300000 * int64_t{m_sba[sba::stage]});
        m_bAccount = 0;
        m_bCStatus = 0;
        m_iAccountWait = 0;
    }
    scheduleAutosave();
    m_iState = screen::game;
    wm_size();
    m_iNextCount = 0;
    m_dwLastRefresh = m_platform.timeGetTime();
    m_bRepaint = 1;
}

bool MainCanvas::prepareNewGame(int32_t meshDm, int32_t mapMeshes, bool emptyLand) {
    m_bEmptyLand = emptyLand;
    setMeshSize(meshDm);
    return setMapSize(mapMeshes, mapMeshes);
}

void MainCanvas::startScenario(int32_t st) {
    m_sba[sba::stage] = static_cast<int8_t>(st);
    m_iState = screen::preparing;
    m_bStartContinue = false;
    m_bEmptyLand = false;
    closeTools();
    setMeshSize(100);
    setMapSize(256, 256);
    m_bRepaint = 1;
}

bool MainCanvas::startNextStage() {
    m_sba[sba::stage] = static_cast<int8_t>(m_sba[sba::stage] + 1);
    m_bEmptyLand = false;
    // The next stage is built on fresh land of the same size, not on the
    // heights and crossings the last stage left behind.
    setMeshSize(m_swa[swa::meshSize]);
    if (!setMapSize(m_swa[swa::mapHeight], m_swa[swa::mapWidth])) return false;
    startGame_main1();
    startGame_main2();
    return saveGameLocal();
}

void MainCanvas::setStartFile(const std::string& sCSV, const std::string& sDXF, const std::string& sXML) {
    m_sCSV = sCSV;
    m_sDXF = sDXF;
    m_sXML = sXML;
}

// Empties every table of the model for a new world; the subsystems that
// keep links to each other re-establish them here too.
void MainCanvas::clearGameTables() {
    clearRailTables();
    clearStationTables();
    linkTrainsToPlatforms();
    RoadExtend::init();
    Train::init();
    TrainQueue::reset();
    clearPassengerTables();
    linkPassengers();
}

// The stand-alone viewer of a terrain file: a scattering of houses and
// offices, then the terrain, track and stations from the start files, seen
// in 3D without the game's windows.
void MainCanvas::startViewer() {
    const int32_t rows = m_swa[swa::mapHeight], cols = m_swa[swa::mapWidth];
    const int32_t many = rows * cols / 200 + 1;
    for (int32_t i = 0; i < many; ++i) {
        const int32_t t = 25 + RND_get(2) + 12 * RND_get(2);
        const int32_t y = RND_get(rows), x = RND_get(cols);
        constructBuilding(y, x, t, -1);
    }
    const int32_t few = rows * cols / 5000 + 1;
    for (int32_t i = 0; i < few; ++i) {
        const int32_t t = 25 + RND_get(24);
        const int32_t y = RND_get(rows), x = RND_get(cols);
        constructBuilding(y, x, t, -1);
    }
    loadTopogr(m_sXML);
    if (!m_sDXF.empty()) loadRail(m_sDXF);
    if (!m_sCSV.empty()) loadStation(m_sCSV);
    m_b3DView = 1;
    m_swa[swa::zoom] = 10;
    m_bCursorR = 0;
    m_sba[sba::showStationNames] = 0;
    m_bShowDateTime = 0;
    to3D();
}
