// The game controller: owns all game and user-interface state for the life of
// the process and is driven by one tick function, wm_timer().
//
// Operations are defined where their subsystem lives (the loop and clock in
// core/, the accounts in finance/, drawing in view2d/, ...), so that no single
// file becomes the whole game.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/Act.h"
#include "game/ScreenState.h"
#include "base/SettingSlots.h"
#include "runtime/NumberFormat.h"
#include "runtime/Random.h"
#include "runtime/J_String.h"

class Platform;
class Graphics;

class MainCanvas : public NumberFormat {
  public:
    explicit MainCanvas(Platform& platform);
    ~MainCanvas();
    MainCanvas(const MainCanvas&) = delete;
    MainCanvas& operator=(const MainCanvas&) = delete;

    Platform& platform() { return m_platform; }

    // ---------------------------------------------------------------------
    // Settings arrays. Saved whole; every index has one fixed meaning. Sub
    // points at the same storage.
    int8_t m_sba[24] = {};
    int16_t m_swa[10] = {};
    int32_t m_sdwa[24] = {};
    int64_t m_la[20] = {};

    // ---------------------------------------------------------------------
    // Loop fields.
    int32_t m_iState = screen::notStarted;
    uint32_t m_dwCount = 0;
    uint8_t m_bForceNextFrame = 0;
    uint8_t m_bWM_TIMER = 0;
    uint8_t m_bRepaint = 0;
    uint8_t m_bWaitingPaint = 0;
    uint8_t m_bRenewPutArea = 0;
    int32_t m_bPaint = 0;
    int32_t m_bNextFrame = 0;
    int32_t m_bWaitNF = 0;
    int32_t m_iNextCount = 0;
    uint32_t m_dwPaintTime = 0;
    uint32_t m_dwLastRefresh = 0;
    int32_t m_iMsgWait = 0;
    int32_t m_iAccountWait = 0;
    int32_t m_bCStatus = 0;
    int32_t m_bAccount = 0;
    uint8_t m_bAnyKey = 0;
    int32_t m_iCapitalState = 0;
    int32_t m_iCmdNow = 0;
    static int32_t m_b2IME;
    int32_t m_bDrive = 0;
    int32_t m_b3DView = 0;
    int32_t m_iWaitPassenger = 0; // traveler display timer
    int32_t m_iIdx = 0;           // progress of long set-up work
    int32_t m_bCmd = 0;           // command menu open
    int32_t m_bCursorM = 0;       // mesh cursor active
    int32_t m_bCursorR = 0;       // rail cursor active
    int32_t m_bCursorMap = 0;     // map dragging
    int32_t m_bClick = 0;

    // The message window: the text shown and its remaining time.
    J_String m_sMsg;
    // Text of the one-line entry: what it opens with and what it delivered.
    J_String m_sIME;

    // ---------------------------------------------------------------------
    // Raw input, written by the shell between ticks and read by the tick.
    uint8_t m_btaKey[512] = {}; // press counters by key number
    int32_t m_iPutChar = 0;
    int32_t m_iMouseX = 0, m_iMouseY = 0;
    int32_t m_bMouseMove = 0;
    int32_t m_iMouseL = 0, m_iMouseR = 0, m_iMouseM = 0; // held-button counters
    int32_t m_iMouseWheel = 0;

    // Logical key slots, folded from the raw keys once per tick: 0 nothing,
    // 1 press edge, 2 repeat pulse; and how long each slot has been held.
    static int8_t m_sbaKey[20];
    static int16_t m_swaKey[20];
    static int32_t m_iaKA[20];
    static constexpr int kKeyConfirm = 4;
    static constexpr int kKeyCancel = 5;
    static constexpr int kKeyQuit = 9;
    static constexpr int kKeyPanel = 17;

    // Viewer link.
    std::string m_sCopyData;
    int32_t m_i3DView = 0;
    int64_t m_lMCZ = 0;

    // Client area of the window, pixels.
    int32_t m_iWndH = 0, m_iWndW = 0;

    // ---------------------------------------------------------------------
    // Calendar markers (not saved). 0 in the day or month marker means no
    // previous value and suppresses that rollover.
    int32_t m_iBeforeYear = 0, m_iBeforeMonth = 0, m_iBeforeDay = 0;
    int32_t m_iBeforeHour = 0, m_iBeforeMinute = 0, m_iBeforeSecond = 0;
    J_String m_sWndTime, m_sWndDate; // texts of the time and date windows
    int32_t m_iTimeSc = 1000;        // m_timesc of the running game

    // ---------------------------------------------------------------------
    // Random numbers for every game decision.
    RandomGen m_rnd{RandomGen::Kind::Game};
    int32_t RND_get(int32_t n) { return m_rnd.get(n); }

    // ---------------------------------------------------------------------
    // The loop (core/GameLoop.cpp).
    void wm_timer();
    void callNextFrame(int32_t iMS);
    int32_t nextFrame(int64_t ft, bool bNoPaint);
    void prePaint();
    bool renewPutArea();
    void repaint();
    void paint(Graphics& g);
    // The shell's own hooks.
    void _wm_size(int32_t h, int32_t w);
    void wm_size();
    bool wm_destroy();

    // The state machine: the work of one tick in each screen state.
    void runState(int32_t e);
    void runGameState(int32_t e);
    void simulationStep(int32_t e);
    void onOutOfMemory();

    // Screen states whose menus and screens come with the screens and menus
    // and the online service; each returns with the state it leaves.
    void runMenuState(int32_t e);

    // ---------------------------------------------------------------------
    // Clock and speed (core/GameClock.cpp).
    int64_t getHour(int64_t ams) const { return (m_la[la::clock] + ams) / 3600000; }
    int64_t getHour() const { return getHour(0); }
    int32_t getYM() const { return m_iBeforeYear * 12 + m_iBeforeMonth - 1; }
    int32_t getDiaTime() const;
    int64_t getDiaRecordTime() const;
    static J_String createTimeString(int32_t h, int32_t m);
    static J_String createTimeString(int32_t h, int32_t m, int32_t s);
    static J_String createTimeString(int32_t h, int32_t m, int32_t s, int32_t ms);
    J_String getTimeString(int64_t t) const;
    J_String getTimeString_main(int64_t c) const;
    static J_String getStringYM(int32_t ym);
    J_String getDateTime();
    int32_t getTextWidth() const;
    void upSpeed();
    void downSpeed();
    void changeStop();
    void initTimeScale();
    bool putDT();
    // Clears the calendar markers at a game start or load, so the first
    // update closes neither a day nor a month.
    void clearCalendarMarkers();

    // The account rollovers the calendar update triggers (finance/).
    void rolloverDay();
    // Returns true when the business term closed (the month that ended was
    // March).
    bool rolloverMonth(int32_t endedMonth);

    // ---------------------------------------------------------------------
    // Messages (the message window is drawn by the panels).
    void putMsg(const J_String& text, int32_t ms);
    void putMsg(const char* text, int32_t ms) { putMsg(J_String::fromUtf8(text), ms); }
    void clearMsg();

    // ---------------------------------------------------------------------
    // Game setup (core/GameSetup.cpp).
    void boot();
    void startGame(bool bNet);
    void startGame_main1();
    void startGame_main2();
    void startScenario(int32_t st);
    // A new world (core/StarterLine.cpp): the generated land and, for a
    // scenario stage, the starter line beside the town centre (cy, cx):
    // track, five platforms, two station buildings, a yard and one train.
    void createMap(int32_t by, int32_t bx);
    void createStarterLine(int32_t cy, int32_t cx);
    // Start files from the command line: station CSV, track DXF, terrain XML
    // (the last one starts the viewer).
    std::string m_sCSV, m_sDXF, m_sXML;
    void setStartFile(const std::string& sCSV, const std::string& sDXF, const std::string& sXML);
    void startViewer();
    // The date and time windows are shown (off in the viewer).
    int32_t m_bShowDateTime = 1;
    // Imports of the start files and the switch to the 3D view.
    bool loadTopogr(const std::string& file);
    bool loadRail(const std::string& file);
    bool loadStation(const std::string& file);
    void to3D();
    // After the ranking of a cleared stage: the next stage, saved at once.
    // False when it could not be built or saved.
    bool startNextStage();
    bool saveGameLocal();
    int32_t m_iFontSize = 0; // height of the game font, pixels; 0 = none yet
    bool initFont();

    // ---------------------------------------------------------------------
    // Watches every simulation step (clock before the step, its length, and
    // whether an hour was completed), after the hourly work of that step.
    // Left empty in play.
    std::function<void(int64_t clock, int64_t step, bool hourDone)> m_stepObserver;

    // Hourly hooks of the simulation, in the order the frame calls them.
    int64_t advanceTrain(int64_t step);
    void advanceCars(int64_t step);
    void moveDrivenCar(int64_t adv);
    void renewPassenger(int32_t hourOfDay);
    void renewDestination(bool all);
    void depart();
    void develop();

    // Input scanning (the key slots).
    int32_t m_scanKey(int32_t ms);
    void initKey();
    static bool keyPressed(int slot) { return m_sbaKey[slot] == 1; }
    static void keyHandled(int slot) { m_sbaKey[slot] = 0; }
    // Mouse bookkeeping at the end of every tick.
    void mouseTail(int32_t e);

    // ---------------------------------------------------------------------
    // Hooks of subsystems that the loop calls; core/UnbuiltHooks.cpp holds
    // the ones whose subsystems do not exist yet.
    bool setPutArea();
    void checkPutObj();
    void renewRailPutList();
    void viewerModeInput();
    void deliverText();
    // Tool, menu and window layers of the game state: true when a layer held
    // the tick (no simulation step).
    bool runToolLayers(int32_t e);
    void closeTools();
    void startTitleMenu();
    void setScreen();
    void distributeTimeScale(int32_t timesc);
    bool loadGame(bool all, bool bNet);
    void clearGameTables();
    // Sets every link between the tables of the subsystems (core/Wiring.cpp);
    // the constructor calls it.
    void wireTables();
    void createGroundResources();
    // Figures of the running game for the headless runner's report.
    int64_t reportAssets();
    int32_t reportTrains();
    int32_t reportStations();
    int32_t reportTravelers();
    // Every fare taken since the controller was made. Unlike the term's
    // counter it is never reset, so the fares of any period are a difference.
    int64_t reportFares();
    int64_t m_lFaresTaken = 0;
    // Chooses the mesh size, the map size and the mode of the next new game,
    // as the new-game menus do. False when the map cannot be allocated.
    bool prepareNewGame(int32_t meshDm, int32_t mapMeshes, bool emptyLand);
    bool m_bEmptyLand = false;
    // Set by the title menu (or the runner) when the start continues the
    // saved game instead of building a new one.
    bool m_bStartContinue = false;
    // Purchase palette of train colours, filled at every new game.
    int32_t BuyTrainClr[47] = {};
    // The message answered by the player's confirm when m_iMsgWait is -1.
    bool msgWaitingConfirm() const { return m_iMsgWait < 0; }

    // Paint handshake split so that a headless run can account a paint
    // without drawing: beginPaint() false means "not now".
    bool beginPaint();
    void endPaint();

    // Members of the other subsystems, declared next to their code.
  public:
#include "land/MainCanvas_land.inc"
#include "land/MainCanvas_develop.inc"
  public:
#include "land/MainCanvas_roads.inc"
  public:
#include "finance/MainCanvas_finance.inc"
  public:
#include "rail/MainCanvas_rail.inc"
  public:
#include "stations/MainCanvas_stations.inc"
  public:
#include "trains/MainCanvas_trains.inc"
  public:
#include "passengers/MainCanvas_passengers.inc"
  public:
#include "persistence/MainCanvas_persistence.inc"
  public:
#include "view2d/MainCanvas_view2d.inc"
  public:
#include "view2d/MainCanvas_panels.inc"
  public:
#include "view3d/MainCanvas_view3d.inc"
  public:
#include "ui/MainCanvas_ui.inc"
  public:
#include "exchange/MainCanvas_exchange.inc"

  private:
    Platform& m_platform;
};
