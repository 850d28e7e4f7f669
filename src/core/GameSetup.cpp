// From construction to a running game: boot, and the start of a new or a
// continued game.
#include "core/MainCanvas.h"

#include "core/Sub.h"
#include "land/Crossing.h"
#include "land/Map.h"
#include "land/RoadExtend.h"
#include "trains/PlatformLinks.h"
#include "trains/Train.h"
#include "trains/TrainQueue.h"
#include "platform/Platform.h"

#include <algorithm>

namespace {
constexpr int64_t kNewGameClock = 7808400000LL;      // year 1, April 1, 09:00
constexpr int64_t kScenarioLeadMs = 2764800000LL;    // 32 days of pre-run
constexpr int64_t kDayMs = 86400000LL;
}  // namespace

void MainCanvas::boot() {
    if (!initFont()) {
        m_iState = 0;
        return;
    }
    initKey();
    setScreen();
    wm_size();
    m_rnd.type = static_cast<int32_t>(m_platform.timeGetTime() % 32768) + 1;
    createGroundResources();
    loadGame(false, false);
    m_sba[12] = 1;
    m_sba[11] = 1;
    m_sba[10] = 0;
    m_sba[9] = 1;
    m_sba[8] = 1;
    m_sba[13] = 1;
    m_sba[22] = 16;
    m_iState = 2;
    startTitleMenu();
    m_bRepaint = 1;
    m_bPaint = 0;
    m_dwCount = m_platform.timeGetTime();
}

void MainCanvas::startGame(bool bNet) {
    m_sba[1] = 1;
    closeTools();
    clearCalendarMarkers();
    m_bCursorR = 1;
    m_sba[15] = 0;
    for (int i = 0; i <= 11; ++i) m_sdwa[i] = 0;
    m_sba[2] = 0;

    if (m_bStartContinue) {
        // Save files that could not be read are reported by the load itself.
        const int32_t fromAutosave = m_iStartAutosave;
        m_iStartAutosave = 0;
        if (fromAutosave == 0 && m_sba[0] == 0 && !m_bSaveUnreadable) {
            putMsg("データがありません", -1);
            m_iState = 2;
            startTitleMenu();
            return;
        }
        if (fromAutosave > 0 ? !loadAutosave(fromAutosave) : !loadGame(true, bNet)) {
            m_iState = 2;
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
    m_sba[2] = 0;
    m_iCapitalState = 0;
    for (int i = 0; i < 47; ++i) {
        const int a = i % 3, b = (i / 3) % 3, c = i / 9;
        BuyTrainClr[i] = 0xFFFFFF - a * 0x222200 - b * 0x220022 - c * 0x2222;
    }
    for (int i = 4; i <= 13; ++i) m_la[i] = 0;
    m_la[0] = kNewGameClock - (m_sba[6] > 0 ? kScenarioLeadMs : 0);
    initTimeScale();
    createMap(Sub::m_iBY, Sub::m_iBX);
    m_sba[3] = 7;
    m_la[9] = 0;
    m_swa[2] = 12;
    m_swa[3] = 315;
    const int32_t ms = m_swa[6];
    m_sdwa[15] = ms * m_swa[4];
    m_sdwa[16] = ms * m_swa[5];
    m_la[15] = m_la[17] = int64_t{m_sdwa[15]} * 1000;
    m_la[16] = m_la[18] = int64_t{m_sdwa[16]} * 1000;
    setFund(Map::getArea() / 65536 * (m_bEmptyLand ? 1000000 : 100000));
    m_sdwa[17] = 0;
    m_la[2] = 0;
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
    if (m_la[0] < kNewGameClock) {
        while (m_la[0] < kNewGameClock) {
            const int64_t r = kNewGameClock - m_la[0];
            m_iIdx = static_cast<int32_t>(r / kDayMs - 32);
            const int32_t done = nextFrame(std::min(r, kDayMs), true);
            m_platform.paintNow();
            if (done <= 0) break;  // a stopped simulation must not hang the start
        }
        setFund(400000 - 300000 * int64_t{m_sba[6]});
        m_bAccount = 0;
        m_bCStatus = 0;
        m_iAccountWait = 0;
    }
    scheduleAutosave();
    m_iState = 15;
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
    m_sba[6] = static_cast<int8_t>(st);
    m_iState = 14;
    m_bStartContinue = false;
    m_bEmptyLand = false;
    closeTools();
    setMeshSize(100);
    setMapSize(256, 256);
    m_bRepaint = 1;
}

bool MainCanvas::startNextStage() {
    m_sba[6] = static_cast<int8_t>(m_sba[6] + 1);
    m_bEmptyLand = false;
    // The next stage is built on fresh land of the same size, not on the
    // heights and crossings the last stage left behind.
    setMeshSize(m_swa[6]);
    if (!setMapSize(m_swa[0], m_swa[1])) return false;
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
    const int32_t rows = m_swa[0], cols = m_swa[1];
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
    m_swa[2] = 10;
    m_bCursorR = 0;
    m_sba[9] = 0;
    m_bShowDateTime = 0;
    to3D();
}
