// The headless runner: plays the game without a window on a virtual clock,
// as fast as the machine allows.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct SimOptions {
    enum class Mode { Scenario, Free, Empty };
    Mode mode = Mode::Empty;
    int32_t stage = 1;
    // Unset: 100 dm, or 400 dm for the large network, whose long trains
    // need the platforms that long.
    std::optional<int32_t> mesh;
    int32_t map = 256;
    int32_t scale = 6;
    std::string loadDir, saveDir;
    // Autosave every this many game days into saveDir's autosave folder
    // (0 = never); load the n-th newest autosave of loadDir (0 = the save).
    int32_t autosaveDays = 0;
    int32_t loadAutosave = 0;
    std::optional<int32_t> seed;
    int32_t speed = 16;
    int64_t hours = 24;
    std::string network; // "", "small" or "large"
    enum class Report { Hourly, Daily, None };
    Report report = Report::Daily;
    // Exchange files applied after the world is made or loaded (terrain,
    // water, track, stations, in that order) and written when the run ends.
    std::vector<std::string> importTerrain;
    std::string importWater, importRail, importStations;
    std::string exportRail, exportStations, exportTerrain;
    // --help or -h was given: print the usage and do nothing else.
    bool help = false;
    // A picture of the game at the end of the run: the file, its size, the
    // view, and the centre (meshes x, y) and zoom (pixels per mesh); unset
    // centre and zoom show the whole network.
    std::string shotFile;
    int32_t shotW = 1280, shotH = 720;
    bool shotDiagram = false;
    std::optional<std::pair<int32_t, int32_t>> shotAt;
    std::optional<int32_t> shotZoom;
};

// The exit status of a run. A run that ends early because the game ended
// says how: a script that asked for ten years must not take a cleared stage
// or a bankruptcy for ten years played.
constexpr int kSimExitDone = 0;         // played the time asked (and saved)
constexpr int kSimExitFailed = 1;       // a load or save failed, or no game started
constexpr int kSimExitBadOptions = 2;   // the command line was refused
constexpr int kSimExitBankrupt = 3;     // the company went bankrupt; nothing saved
constexpr int kSimExitStageCleared = 4; // the scenario stage was cleared
constexpr int kSimExitStalled = 5;      // the game stopped and waits for something the runner cannot give

// The usage text, with the exit codes.
const char* simUsage();

// The value options of the picture (--shot, --shot-size, --shot-at,
// --shot-zoom): true when a is one of them; then *error is empty when v
// was taken, else the reason.
bool takeShotOption(const std::string& a, const std::string& v, SimOptions& o, std::string* error);
// Paints the game as the options say and writes the PNG; false with the
// reason on err.
class MainCanvas;
bool writeShot(MainCanvas& mc, const SimOptions& o, std::ostream& err);

// Parses the command line (without the program name). On a bad option
// returns nothing and writes the reason to *error.
std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args, std::string* error);

// Runs the game; returns one of the exit codes above. Every report line is
// flushed as it is written, so a run that is killed keeps its lines.
int runSim(const SimOptions& options, std::ostream& out, std::ostream& err);
