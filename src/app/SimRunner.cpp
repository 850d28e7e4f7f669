/*
 * Plays the game from the command line without a window and reports as it goes. parseSimOptions
 * turns the arguments into a SimOptions with the help of three option tables, and runSim carries
 * that out on a MainCanvas driven by a virtual clock. The world is made or loaded first, then come
 * the test network, the imports and the loop of ticks, and after the "done" line the exports, the
 * save and the picture. RunnerPlatform stands between the game and the disk and decides at each
 * stage whether the save folder can be seen or written. The hourly figures come from a step
 * observer that the game calls inside a tick, so it shares the marks and timers of runSim with the
 * loop.
 */
#include "app/SimRunner.h"

#include "app/TestNetwork.h"
#include "game/MainCanvas.h"
#include "game/Sub.h"
#include "land/Map.h"
#include "passengers/Car.h"
#include "passengers/Destination.h"
#include "passengers/Route.h"
#include "passengers/Transfer.h"
#include "passengers/Traveler.h"
#include "platform/HeadlessPlatform.h"
#include "runtime/Calendar.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <sstream>
#include <sys/stat.h>

namespace {

// Reads a decimal number with an optional sign and accepts it if it lies in lo..hi, both included.
// *out is written on success alone, so a refused text leaves the caller's value as it was. hi + 1
// must not overflow, and a negative number can reach -(hi + 1) at the lowest.
bool parseInt(const std::string& s, int64_t lo, int64_t hi, int64_t* out) {
    if (s.empty()) return false;
    size_t i = 0;
    bool neg = false;
    if (s[0] == '-' || s[0] == '+') {
        neg = s[0] == '-';
        i = 1;
    }
    // A sign with no digit after it is not a number.
    if (i >= s.size()) return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        // Stops a long text before v can overflow, since the range test comes after the loop. With
        // hi = 16, "170" gives 1, then 17, which still passes here, then 170, which is refused.
        // The bound is hi + 1 and not hi so that a type's lowest value, one further from zero than
        // its highest, could be read too.
        if (v > hi + 1) return false;
    }
    if (neg) v = -v;
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

// A numeric option: its range, the values it allows (none = any in range),
// and where it goes.
struct NumberOption {
    const char* name;
    // Both ends belong to the range.
    int64_t lo, hi;
    std::vector<int64_t> allowed;
    // Completes the message "<option> takes ...", so it is worded as a noun phrase.
    const char* expects;
    // Called once the value has passed the range and the allowed list, so the narrowing casts in
    // the table lose nothing.
    std::function<void(SimOptions&, int64_t)> store;
};

// Built at the first call and kept for the life of the process, so the reference stays valid.
// --hours and --days write the same field: 3 days are stored as 72 hours. The largest, 10,000,000
// days, is 240,000,000 hours or 8.64e14 ms, which still fits the 64-bit clock sums in runSim.
const std::vector<NumberOption>& numberOptions() {
    static const std::vector<NumberOption> opts = {
        {"--stage",
         1,
         127,
         {},
         "a number from 1 to 127",
         [](SimOptions& o, int64_t n) { o.stage = int32_t(n); }},
        {"--mesh",
         25,
         400,
         {400, 200, 100, 50, 25},
         "400, 200, 100, 50 or 25",
         [](SimOptions& o, int64_t n) { o.mesh = int32_t(n); }},
        {"--map",
         256,
         8192,
         {256, 512, 1024, 2048, 4096, 8192},
         "256, 512, 1024, 2048, 4096 or 8192",
         [](SimOptions& o, int64_t n) { o.map = int32_t(n); }},
        {"--scale",
         1,
         6,
         {},
         "a number from 1 (1/1) to 6 (1/32)",
         [](SimOptions& o, int64_t n) { o.scale = int32_t(n); }},
        {"--seed",
         0,
         2147483647,
         {},
         "a non-negative number",
         [](SimOptions& o, int64_t n) { o.seed = int32_t(n); }},
        {"--speed",
         1,
         16,
         {},
         "a number from 1 to 16",
         [](SimOptions& o, int64_t n) { o.speed = int32_t(n); }},
        {"--hours", 0, 10000000, {}, "a non-negative number", [](SimOptions& o, int64_t n) { o.hours = n; }},
        {"--days",
         0,
         10000000,
         {},
         "a non-negative number",
         [](SimOptions& o, int64_t n) { o.hours = n * 24; }},
        {"--autosave-days",
         1,
         3650,
         {},
         "a number of game days from 1 to 3650",
         [](SimOptions& o, int64_t n) { o.autosaveDays = int32_t(n); }},
        {"--load-autosave",
         1,
         3,
         {},
         "1 (the newest autosave), 2 or 3",
         [](SimOptions& o, int64_t n) { o.loadAutosave = int32_t(n); }},
    };
    return opts;
}

// A word option: its words and what each one sets.
struct WordOption {
    const char* name;
    // An empty list means the value is free text that parseSimOptions must deal with before it
    // looks the word up; otherwise no value could ever match.
    std::vector<std::pair<const char*, std::function<void(SimOptions&)>>> words;
    const char* expects;
};

// The entries without words are listed so that takesValue and the "needs a value" message know
// them. parseSimOptions stores --load and --save itself and offers the others to takeShotOption. A
// new option with free text needs its own branch there as well as a line here.
const std::vector<WordOption>& wordOptions() {
    using M = SimOptions::Mode;
    using R = SimOptions::Report;
    static const std::vector<WordOption> opts = {
        {"--new",
         {{"scenario", [](SimOptions& o) { o.mode = M::Scenario; }},
          {"free", [](SimOptions& o) { o.mode = M::Free; }},
          {"empty", [](SimOptions& o) { o.mode = M::Empty; }}},
         "scenario, free or empty"},
        {"--network",
         {{"small", [](SimOptions& o) { o.network = "small"; }},
          {"large", [](SimOptions& o) { o.network = "large"; }}},
         "small or large"},
        {"--report",
         {{"hourly", [](SimOptions& o) { o.report = R::Hourly; }},
          {"daily", [](SimOptions& o) { o.report = R::Daily; }},
          {"none", [](SimOptions& o) { o.report = R::None; }}},
         "hourly, daily or none"},
        {"--load", {}, "a folder"},
        {"--save", {}, "a folder"},
        {"--shot", {}, "a PNG file"},
        {"--shot-size", {}, "WxH"},
        {"--shot-view",
         {{"map", [](SimOptions& o) { o.shotDiagram = false; }},
          {"diagram", [](SimOptions& o) { o.shotDiagram = true; }}},
         "map or diagram"},
        {"--shot-at", {}, "X,Y"},
        {"--shot-zoom", {}, "Z"},
    };
    return opts;
}

// The options that name an exchange file, and where each goes.
using FileOption = std::pair<const char*, std::function<void(SimOptions&, const std::string&)>>;
// These take any non-empty name; whether the file can be read or written shows when runSim uses
// it.
const std::vector<FileOption>& fileOptions() {
    static const std::vector<FileOption> opts = {
        {"--import-terrain",
         [](SimOptions& o, const std::string& v) {
             // Splits at commas and skips empty parts. "a.xml,,b.xml" gives "a.xml" from 0 to 5,
             // nothing at 6, then "b.xml" from 7 to 12, and p = 13 ends the loop. Giving the
             // option twice adds to the list, whereas the other file options keep the last name
             // given.
             size_t p = 0;
             while (p <= v.size()) {
                 // With no comma left, find returns npos and min turns that into the end of the
                 // text.
                 const size_t c = std::min(v.find(',', p), v.size());
                 if (c > p) o.importTerrain.push_back(v.substr(p, c - p));
                 p = c + 1;
             }
         }},
        {"--import-water", [](SimOptions& o, const std::string& v) { o.importWater = v; }},
        {"--import-rail", [](SimOptions& o, const std::string& v) { o.importRail = v; }},
        {"--import-stations", [](SimOptions& o, const std::string& v) { o.importStations = v; }},
        {"--export-rail", [](SimOptions& o, const std::string& v) { o.exportRail = v; }},
        {"--export-stations", [](SimOptions& o, const std::string& v) { o.exportStations = v; }},
        {"--export-terrain", [](SimOptions& o, const std::string& v) { o.exportTerrain = v; }},
    };
    return opts;
}

// Tells the search for --help which arguments are followed by a value. An option missing from the
// three tables would have its value examined as if it were an option.
bool takesValue(const std::string& a) {
    for (const auto& f : fileOptions())
        if (a == f.first) return true;
    for (const auto& n : numberOptions())
        if (a == n.name) return true;
    for (const auto& w : wordOptions())
        if (a == w.name) return true;
    return false;
}

} // namespace

const char* simUsage() {
    return "usage: zelvor-sim [--new scenario|free|empty] [--stage N] [--mesh DM] [--map MESHES]\n"
           "                  [--scale S] [--load DIR] [--save DIR] [--seed N] [--speed 1..16]\n"
           "                  [--hours N | --days N] [--network small|large]\n"
           "                  [--report hourly|daily|none]\n"
           "                  [--shot FILE.png [--shot-size WxH] [--shot-view map|diagram]\n"
           "                   [--shot-at X,Y] [--shot-zoom PIXELS_PER_MESH]]\n"
           "                  [--autosave-days N] [--load-autosave 1..3]\n"
           "                  [--import-terrain F.xml[,F2.xml...]] [--import-water F.xml]\n"
           "                  [--import-rail F.dxf|F.xml] [--import-stations F.csv]\n"
           "                  [--export-rail F.dxf] [--export-stations F.csv] [--export-terrain F.xml]\n"
           "       zelvor-sim --help | --version\n"
           "Imports are applied after the world is made or loaded, each reported in an\n"
           "\"import\" line; a refused file ends the run (status 1) and changes nothing.\n"
           "Exports are written when the run ends, each reported in an \"export\" line.\n"
           "--mesh is 100 unless given, or 400 for --network large, whose platforms\n"
           "hold trains of 99 cars at that size.\n"
           "--load reads the saved game in DIR and writes nothing there; --save DIR\n"
           "saves the game as it stands when the run ends.\n"
           "--shot paints the game at the end of the run as the window would and writes\n"
           "a PNG: 1280x720, centred on the network at the zoom that shows it, unless\n"
           "--shot-at (meshes east, north) and --shot-zoom say otherwise.\n"
           "--autosave-days N autosaves every N game days into DIR/autosave of\n"
           "--save DIR (the last 3 kept); --load-autosave N with --load DIR loads\n"
           "the N-th newest autosave of DIR (1 the newest) instead of its save.\n"
           "What a player would answer, the runner answers, and says so in an\n"
           "\"event\" line: a game saved while stopped is resumed (paused-by-save),\n"
           "a bankruptcy is confirmed and the game is over (bankrupt), a cleared\n"
           "stage ends the run before the ranking (stage-clear). The \"done\" line\n"
           "gives the reason the run ended.\n"
           "exit status: 0 the time asked was played (and saved), 1 a load or save\n"
           "failed, 2 bad options, 3 the company went bankrupt (nothing is saved),\n"
           "4 the scenario stage was cleared, 5 the game stopped and waits for\n"
           "something the runner cannot answer.\n";
}

// Returns the options, or nothing with the reason in *error, which must not be null and should
// come in empty, because text found there after takeShotOption counts as a refusal. Apart from the
// call for help, arguments are read in pairs of option and value. Rules between options are left
// to runSim, except that the run time may be given once.
std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args, std::string* error) {
    SimOptions o;
    // A call for help is answered whatever else the line holds, even a
    // mistake: the help is what shows how to mend it.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            o.help = true;
            return o;
        }
        // Steps over the value, so in "--save --help" the second word is a folder name and not a
        // call for help.
        if (takesValue(args[i])) ++i;
    }
    bool haveTime = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The last argument has no partner. It is either an option without its value or a word
        // that is in no table, and the loops below find out which.
        if (i + 1 >= args.size()) {
            *error = "unknown option " + a;
            for (const auto& n : numberOptions())
                if (a == n.name) *error = a + " needs a value";
            for (const auto& w : wordOptions())
                if (a == w.name) *error = a + " needs a value";
            for (const auto& f : fileOptions())
                if (a == f.first) *error = a + " needs a value";
            return std::nullopt;
        }
        const std::string& v = args[++i];
        // Set by whichever table holds the name. No name stands in two tables, so one option is
        // stored once.
        bool known = false;
        for (const auto& [name, store] : fileOptions()) {
            if (a != name) continue;
            known = true;
            // runSim takes an empty name to mean that the option was not given, so it would be
            // ignored without a word.
            if (v.empty()) {
                *error = a + " takes a file name";
                return std::nullopt;
            }
            store(o, v);
        }
        for (const auto& n : numberOptions()) {
            if (a != n.name) continue;
            known = true;
            // Both fill o.hours, so a second one would silently replace the first.
            if (a == "--hours" || a == "--days") {
                if (haveTime) {
                    *error = "give either --hours or --days, once";
                    return std::nullopt;
                }
                haveTime = true;
            }
            int64_t value = 0;
            // Two tests in turn: 150 for --mesh lies within 25..400 but is not in its list, so it
            // is refused with the same message as 500.
            bool ok = parseInt(v, n.lo, n.hi, &value);
            if (ok && !n.allowed.empty())
                ok = std::find(n.allowed.begin(), n.allowed.end(), value) != n.allowed.end();
            if (!ok) {
                *error = a + " takes " + n.expects;
                return std::nullopt;
            }
            n.store(o, value);
        }
        for (const auto& w : wordOptions()) {
            if (a != w.name) continue;
            known = true;
            if (a == "--load" || a == "--save") {
                // An empty folder name would quietly mean "none".
                if (v.empty()) {
                    *error = a + " takes " + w.expects;
                    return std::nullopt;
                }
                (a == "--load" ? o.loadDir : o.saveDir) = v;
                continue;
            }
            // A true result means the option was one for the picture; whether its value was good
            // is then read from *error. A false result leaves it to the word lookup.
            if (takeShotOption(a, v, o, error)) {
                if (!error->empty()) return std::nullopt;
                continue;
            }
            // Words are compared exactly, capitals included. An option with an empty word list
            // that gets this far is refused whatever its value.
            bool ok = false;
            for (const auto& [word, set] : w.words) {
                if (v == word) {
                    set(o);
                    ok = true;
                }
            }
            if (!ok) {
                *error = a + " takes " + w.expects;
                return std::nullopt;
            }
        }
        if (!known) {
            *error = "unknown option " + a;
            return std::nullopt;
        }
    }
    return o;
}

namespace {

// The save folder as the runner lets the game see it. The game's own start
// probes the local save and creates a missing save file with one byte; a
// run must neither read the player's own saves nor write anything in a
// folder it was only asked to read. So the folder is absent for a new game,
// read-only for --load, and writable only while the run's own save is made.
// Autosaves, once asked for, go to the autosave folder of --save's folder
// alone, whatever the save folder is at the time.
class RunnerPlatform : public HeadlessPlatform {
  public:
    // With None a save file is reported as absent and cannot be written, with ReadOnly it can be
    // read but not written, and with Writable calls go through to HeadlessPlatform.
    enum class SaveFolder { None, ReadOnly, Writable };
    // dir is ignored for None: the base class keeps the folder it had, and the overrides below
    // block the way to it.
    void useSaveFolder(SaveFolder f, const std::string& dir) {
        m_folder = f;
        if (f != SaveFolder::None) setSaveDir(dir);
    }
    // An empty dir turns the separate autosave folder off, and autosave names then follow the same
    // rules as other names in the save area.
    void useAutosaveFolder(const std::string& dir) { m_autosaveDir = dir; }

    // Swaps the "autosave/" prefix for the autosave folder: "autosave/x" becomes m_autosaveDir +
    // "/x". Other names keep the base class's path.
    std::string pathOf(Area area, const std::string& name) override {
        if (autosaveName(area, name)) return m_autosaveDir + "/" + name.substr(std::strlen(kAutosave));
        return HeadlessPlatform::pathOf(area, name);
    }
    // The same condition as in readFile, so that the two agree on whether a save exists.
    bool fileExists(Area area, const std::string& name) override {
        if (area == Area::Save && m_folder == SaveFolder::None && !autosaveName(area, name)) return false;
        return HeadlessPlatform::fileExists(area, name);
    }
    // error may be null. A hidden save is refused with ENOENT, the code for a file that does not
    // exist.
    std::optional<std::vector<uint8_t>> readFile(Area area, const std::string& name,
                                                 FileError* error) override {
        if (area == Area::Save && m_folder == SaveFolder::None && !autosaveName(area, name)) {
            if (error) *error = {ENOENT, std::strerror(ENOENT)};
            return std::nullopt;
        }
        return HeadlessPlatform::readFile(area, name, error);
    }
    // Refused for None as well as for ReadOnly, so the game's own start can create nothing in a
    // folder that is to be read. Areas other than Save are not restricted here.
    FileError writeFileAtomic(Area area, const std::string& name, const uint8_t* data, size_t size) override {
        if (area == Area::Save && m_folder != SaveFolder::Writable && !autosaveName(area, name))
            return {EROFS, std::strerror(EROFS)};
        return HeadlessPlatform::writeFileAtomic(area, name, data, size);
    }

  private:
    static constexpr const char* kAutosave = "autosave/";
    // rfind with position 0 looks at the start of the name alone, so this is a prefix test. It is
    // false until useAutosaveFolder has been given a folder.
    bool autosaveName(Area area, const std::string& name) const {
        return area == Area::Save && !m_autosaveDir.empty() && name.rfind(kAutosave, 0) == 0;
    }
    // Starts closed: until useSaveFolder is called the game finds no save.
    SaveFolder m_folder = SaveFolder::None;
    std::string m_autosaveDir;
};

// Every line is flushed at once: a run that is killed keeps what it said.
void emit(std::ostream& out, const char* line) {
    out << line << '\n';
    out.flush();
}

// The game counts its years from 1970, so a clock in calendar year 1975 prints as year 6. Calendar
// months start at 0, hence the + 1.
std::string dateTime(int64_t clock) {
    Calendar cal;
    cal.setTimeInMillis(clock);
    char b[64];
    std::snprintf(b, sizeof b, "date=%d-%02d-%02d time=%02d:%02d:%02d", cal.get(Calendar::YEAR) - 1969,
                  cal.get(Calendar::MONTH) + 1, cal.get(Calendar::DATE), cal.get(Calendar::HOUR_OF_DAY),
                  cal.get(Calendar::MINUTE), cal.get(Calendar::SECOND));
    return b;
}

// One line of the report: the game's own date and the company's figures.
void reportLine(std::ostream& out, const char* head, MainCanvas& mc, int64_t faresOfPeriod) {
    // People on their way: in traveller groups and in road cars.
    int64_t people = 0;
    // size() bounds the slots and isValid picks those in use, here and for the cars below.
    for (int32_t n = 0; n < Traveler::size(); ++n)
        if (Traveler::isValid(n)) people += Traveler::m_swNP[static_cast<size_t>(n)];
    for (int32_t n = 0; n < Car::size(); ++n)
        if (Car::isValid(n)) people += Car::m_swNP[static_cast<size_t>(n)];
    std::ostringstream line;
    // fares is the amount of the period as worked out by the caller; the other figures are the
    // state at this moment. Fields are key=value pairs parted by single spaces.
    line << head << " " << dateTime(mc.m_la[la::clock]) << " funds=" << mc.m_la[la::funds]
         << " assets=" << mc.reportAssets() << " capital=" << mc.m_iCapitalState
         << " trains=" << mc.reportTrains() << " stations=" << mc.reportStations()
         << " travelers=" << mc.reportTravelers() << " fares=" << faresOfPeriod << " passengers=" << people
         << " cars=" << Car::count() << " journeys=" << Destination::count()
         << " transfers=" << Transfer::count() << " routes=" << Route::count();
    emit(out, line.str().c_str());
}

// Something the game asked of the player, and what the runner did about it.
void eventLine(std::ostream& out, const char* name, MainCanvas& mc, const std::string& extra,
               const char* action) {
    // extra goes in as it stands, so one that is not empty must begin with a space, as " stage=3"
    // does.
    std::ostringstream line;
    line << "event " << name << " " << dateTime(mc.m_la[la::clock]) << " funds=" << mc.m_la[la::funds]
         << " assets=" << mc.reportAssets() << " capital=" << mc.m_iCapitalState << extra
         << " action=" << action;
    emit(out, line.str().c_str());
}

// Ticks in a row without the clock moving before the runner gives up: far
// beyond the year-end panels (40 s) and any message that goes by itself.
constexpr int kStallTicks = 20000;

} // namespace

// Carries out one whole run and returns its exit status. Results go to out, one flushed line each,
// and reasons for failure to err. Options that contradict each other and a missing load folder are
// refused before any game object is made. A failure while setting up returns at once; after the
// loop the "done" line is written however the loop ended.
int runSim(const SimOptions& o, std::ostream& out, std::ostream& err) {
    // Options that parse one by one but do not go together.
    if (!o.network.empty() && !o.loadDir.empty()) {
        err << "zelvor-sim: --network lays a network on a new world, not on a loaded game\n";
        return kSimExitBadOptions;
    }
    if (o.autosaveDays > 0 && o.saveDir.empty()) {
        err << "zelvor-sim: --autosave-days needs --save DIR, where the autosaves go\n";
        return kSimExitBadOptions;
    }
    if (o.loadAutosave > 0 && o.loadDir.empty()) {
        err << "zelvor-sim: --load-autosave needs --load DIR, whose autosaves it loads\n";
        return kSimExitBadOptions;
    }
    // The folder to load from must be there: the game would make it.
    if (!o.loadDir.empty()) {
        struct stat st {};
        // Stays null when the folder is fine. errno is read straight after stat, before another
        // call can change it.
        const char* why = nullptr;
        if (::stat(o.loadDir.c_str(), &st) != 0)
            why = errno == ENOENT ? "there is no folder of that name" : std::strerror(errno);
        else if (!S_ISDIR(st.st_mode))
            why = "it is not a folder";
        if (why) {
            err << "zelvor-sim: the saved game in " << o.loadDir << " could not be loaded: " << why << "\n";
            return kSimExitFailed;
        }
    }
    // The large network needs its room whatever map was asked for.
    const int32_t mapMeshes = o.network == "large" ? std::max(o.map, 2048) : o.map;
    // A mesh size that was given wins even for the large network; unlike the map size it is not
    // raised.
    const int32_t mesh = o.mesh.value_or(o.network == "large" ? 400 : 100);

    // Declared before the canvas, which is constructed on it, so that it is destroyed after it.
    RunnerPlatform platform;
    // Must come before the canvas is made and ticked, because the start of the game already looks
    // for a save.
    if (!o.loadDir.empty()) platform.useSaveFolder(RunnerPlatform::SaveFolder::ReadOnly, o.loadDir);
    // Time for the game moves by the advanceClock calls in tick, so a run goes as fast as the
    // machine allows.
    platform.useVirtualClock(true);
    platform.setQuiet(true);
    MainCanvas mc(platform);
    mc._wm_size(432, 768);

    constexpr uint32_t kTick = 16;
    // One step of the game: the clock moves first, then the timer handler sees the new time.
    // runSim advances the game through this alone.
    auto tick = [&] {
        platform.advanceClock(kTick);
        mc.wm_timer();
        // Nobody looks at the picture; account the paints the game asked
        // for so that its pacing stays what it is in the window.
        if (mc.m_bWaitingPaint || mc.m_bRepaint) {
            // endPaint is called only when beginPaint agreed to start a paint.
            if (mc.beginPaint()) mc.endPaint();
        }
    };

    // Start-up runs on ticks too; a game can be prepared once the title screen is reached.
    while (mc.m_iState < screen::title)
        tick();
    // Tests whether a seed was given, not its value, so --seed 0 counts as a seed.
    if (o.seed) mc.m_rnd.type = *o.seed;
    // The permutation generator lives as long as the process; every run
    // starts it afresh so that one seed plays one game, however many runs
    // came before in this process.
    Sub::s_rnd = RandomGen{RandomGen::Kind::Permutation};

    if (!o.loadDir.empty()) {
        // This merely asks for the load; it is done during the preparing ticks below, and a
        // failure shows as a screen other than the game.
        mc.m_bStartContinue = true;
        mc.m_iStartAutosave = o.loadAutosave;
    } else {
        mc.m_sba[sba::stage] = static_cast<int8_t>(o.mode == SimOptions::Mode::Scenario ? o.stage : 0);
        mc.m_sba[sba::timeScale] = static_cast<int8_t>(o.mode == SimOptions::Mode::Scenario ? 6 : o.scale);
        // A scenario has its own size of 100 and 256 and time scale 6, so --mesh, --map and
        // --scale have no effect on it. The other modes use them and run as stage 0.
        if (!mc.prepareNewGame(o.mode == SimOptions::Mode::Scenario ? 100 : mesh,
                               o.mode == SimOptions::Mode::Scenario ? 256 : mapMeshes,
                               o.mode == SimOptions::Mode::Empty)) {
            err << "zelvor-sim: not enough memory for a map of " << mapMeshes << " x " << mapMeshes
                << " meshes\n";
            return kSimExitFailed;
        }
        mc.m_bStartContinue = false;
    }
    mc.m_iState = screen::preparing;
    // Preparation is spread over ticks. The guard of 1000 ends the wait should it never finish,
    // and the test below then reports a failure.
    for (int guard = 0; mc.m_iState == screen::preparing && guard < 1000; ++guard)
        tick();
    if (mc.m_iState != screen::game) {
        if (!o.loadDir.empty())
            err << "zelvor-sim: the " << (o.loadAutosave > 0 ? "autosave" : "saved game") << " in "
                << o.loadDir
                << " could not be loaded: " << (mc.m_sSaveError.empty() ? "no saved game" : mc.m_sSaveError)
                << "\n";
        else
            err << "zelvor-sim: the game did not start\n";
        return kSimExitFailed;
    }
    // Set after the load, so the speed of this run replaces the one in the saved game.
    mc.m_sba[sba::speed] = static_cast<int8_t>(o.speed);

    if (!o.network.empty()) {
        const auto n0 = std::chrono::steady_clock::now();
        const TestNetworkResult net = layTestNetwork(mc, o.network);
        if (!net.ok) {
            err << "zelvor-sim: the " << o.network << " test network could not be laid: " << net.error
                << "\n";
            return kSimExitFailed;
        }
        if (o.report != SimOptions::Report::None) {
            char nb[256];
            std::snprintf(nb, sizeof nb,
                          "network %s lines=%d stations=%d platforms=%d trains=%d segments=%d buildings=%d "
                          "cost=%lld build_s=%.3f",
                          o.network.c_str(), net.lines, net.stations, net.platforms, net.trains, net.segments,
                          net.buildings, static_cast<long long>(net.cost),
                          std::chrono::duration<double>(std::chrono::steady_clock::now() - n0).count());
            emit(out, nb);
        }
    }

    // The exchange files, in the order a player would bring them in.
    {
        using R = MainCanvas::ExchangeResult;
        // Writes the "import" line even with --report none and adds the reason on err when the
        // file was refused. The result tells the caller whether to go on.
        auto apply = [&](const R& r) {
            emit(out, MainCanvas::exchangeLine("import", r).c_str());
            if (!r.ok) err << "zelvor-sim: " << r.file << " was refused: " << r.reason << "\n";
            return r.ok;
        };
        if (!o.importTerrain.empty()) {
            const R r = mc.loadTopogr(o.importTerrain, true);
            if (r.ok) {
                // New terrain is followed by these two updates before its import is reported and
                // before water is read. A refused file skips them.
                Map::checkTypSea();
                mc.clearGroundID();
            }
            if (!apply(r)) return kSimExitFailed;
        }
        // The && keeps the file from being opened when the option was not given; the same form
        // serves the stations below.
        if (!o.importWater.empty() && !apply(mc.loadWater({o.importWater}))) return kSimExitFailed;
        if (!o.importRail.empty()) {
            const std::string& f = o.importRail;
            // The length test comes first because size() - 4 would wrap round for a shorter name.
            // Names ending in .xml or .XML are read as XML, and anything else, ".Xml" included, as
            // DXF.
            const bool xml = f.size() >= 4 && (f.compare(f.size() - 4, 4, ".xml") == 0 ||
                                               f.compare(f.size() - 4, 4, ".XML") == 0);
            if (!apply(xml ? mc.loadRailXML({f}) : mc.loadRailDxf(f))) return kSimExitFailed;
        }
        if (!o.importStations.empty() && !apply(mc.loadStations(o.importStations))) return kSimExitFailed;
    }

    // Written after the network and the imports, so the first figures already include them.
    if (o.report != SimOptions::Report::None) reportLine(out, "start", mc, 0);
    if (o.autosaveDays > 0) {
        // Set after loading on purpose: until now names under autosave/ followed the save folder,
        // which is how --load-autosave reads those of --load DIR. From here on they belong to
        // --save DIR.
        platform.useAutosaveFolder(o.saveDir + "/autosave");
        mc.m_iAutosaveDays = o.autosaveDays;
        mc.scheduleAutosave();
    }
    // Each autosave is told in a line as it is made, with the real time the
    // game stood still for it.
    int32_t autosavesTold = 0;
    // Called after each tick and compares the running count, so a result is told once. A failed
    // autosave gets a line too, but the run goes on.
    auto tellAutosave = [&] {
        const MainCanvas::AutosaveResult& r = mc.m_autosaveResult;
        if (r.count == autosavesTold) return;
        autosavesTold = r.count;
        std::ostringstream line;
        line << "autosave " << dateTime(mc.m_la[la::clock]);
        char ms[32];
        std::snprintf(ms, sizeof ms, "%.1f", r.ms);
        if (r.ok)
            line << " slot=" << r.slot << " bytes=" << r.bytes << " save_ms=" << ms;
        else
            line << " failed save_ms=" << ms << " reason=\"" << r.error << "\"";
        emit(out, line.str().c_str());
    };
    // A game saved while the player had stopped the clock stands until the
    // player starts it again; the runner does what the player would do.
    if (mc.m_sba[sba::pause] != 0) {
        // Left paused, the clock would not move and the run would end as stalled.
        eventLine(out, "paused-by-save", mc, "", "resume");
        mc.changeStop();
    }
    const auto t0 = std::chrono::steady_clock::now();
    const int64_t startClock = mc.m_la[la::clock];
    // Hours to milliseconds: 48 hours are 172,800,000. With 0 hours the loop does not run and the
    // result is time-up.
    const int64_t endClock = startClock + o.hours * 3600000LL;
    const int64_t period = o.report == SimOptions::Report::Hourly ? 3600000LL : 86400000LL;
    // Total fares at the last report line; the next line shows the growth since then.
    int64_t faresMark = mc.reportFares();
    // The slowest game hour in real time, ended at the clock slowestAt: the
    // figure to hold against the real-time budget of the top game speed.
    // The first hour is given apart: after a load it also rebuilds what the
    // save does not keep.
    auto hourStart = t0;
    // -1 means that no hour has ended yet, which keeps the first hour out of the slowest-hour
    // figure.
    double firstMs = -1, slowestMs = 0;
    int64_t slowestAt = startClock;
    // Report on the hour boundaries themselves, where the frame's steps end.
    mc.m_stepObserver = [&](int64_t, int64_t, bool hourDone) {
        if (!hourDone) return;
        const auto now = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - hourStart).count();
        // Restarted before the report line is written, so the time spent writing it counts towards
        // the next hour.
        hourStart = now;
        if (firstMs < 0) {
            firstMs = ms;
        } else if (ms > slowestMs) {
            slowestMs = ms;
            slowestAt = mc.m_la[la::clock];
        }
        // Lines fall on whole multiples of the period and not on the start of the run. A run begun
        // 9 hours into a day writes its first "day" line after 15 hours, with the fares of those
        // 15.
        if (o.report == SimOptions::Report::None || mc.m_la[la::clock] % period != 0) return;
        const int64_t fares = mc.reportFares();
        reportLine(out, o.report == SimOptions::Report::Hourly ? "hour" : "day", mc, fares - faresMark);
        faresMark = fares;
    };

    // The order must match kReason below, which is indexed by this value.
    enum class End { TimeUp, StageCleared, Bankrupt, Stalled };
    End end = End::TimeUp;
    int64_t lastClock = mc.m_la[la::clock];
    int idleTicks = 0;
    // The endings are tested after the tick, so a bankruptcy in the very tick that reaches
    // endClock is still reported as one.
    while (mc.m_la[la::clock] < endClock) {
        tick();
        tellAutosave();
        // Tested before the screens: bankruptcy leads out of the game screen, and the test for
        // another screen further down would call that a stall.
        if (mc.m_iCapitalState == 6) {
            // The game waits for the player to confirm the bankruptcy, then
            // leaves for the title: the game is over.
            eventLine(out, "bankrupt", mc, "", "confirm");
            if (mc.msgWaitingConfirm()) mc.clearMsg();
            // Lets the game leave its screen by itself, for 1000 ticks at most.
            for (int guard = 0; mc.m_iState == screen::game && guard < 1000; ++guard)
                tick();
            end = End::Bankrupt;
            break;
        }
        if (mc.m_iState == screen::stageCleared) {
            // Next would come the ranking, which needs the online service;
            // the run ends with the stage cleared.
            eventLine(out, "stage-clear", mc, " stage=" + std::to_string(mc.m_sba[sba::stage]), "end");
            end = End::StageCleared;
            break;
        }
        if (mc.m_iState != screen::game) {
            // Nothing else leaves the game on its own; should anything come
            // to, the run must end rather than tick on the title for ever.
            end = End::Stalled;
            break;
        }
        // Movement of the clock restarts the count, so ordinary messages and panels during a long
        // run do not add up to a stall.
        if (mc.m_la[la::clock] != lastClock) {
            lastClock = mc.m_la[la::clock];
            idleTicks = 0;
        } else if (++idleTicks >= kStallTicks) {
            end = End::Stalled;
            break;
        }
    }
    // The observer refers to local variables of this function, and the canvas outlives them. No
    // later step may call it.
    mc.m_stepObserver = nullptr;

    static const char* const kReason[] = {"time-up", "stage-clear", "bankrupt", "stalled"};
    const double realS = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Taken from the clock and not from the hours asked for, so a run that ended early shows what
    // was really played.
    const double gameDays = static_cast<double>(mc.m_la[la::clock] - startClock) / 86400000.0;
    char b[256];
    std::snprintf(b, sizeof b,
                  "done game_days=%.3f real_s=%.3f days_per_s=%.1f first_hour_ms=%.1f slowest_hour_ms=%.1f",
                  gameDays, realS, realS > 0 ? gameDays / realS : 0.0, std::max(0.0, firstMs), slowestMs);
    std::string done = b;
    // Zero until a second hour has ended, so a run of one hour has no such field. The minutes are
    // fixed at 00 because the clock was noted at the end of an hour.
    if (slowestMs > 0) {
        Calendar cal;
        cal.setTimeInMillis(slowestAt);
        std::snprintf(b, sizeof b, " slowest_hour_end=%d-%02d-%02dT%02d:00", cal.get(Calendar::YEAR) - 1969,
                      cal.get(Calendar::MONTH) + 1, cal.get(Calendar::DATE), cal.get(Calendar::HOUR_OF_DAY));
        done += b;
    }
    done += " reason=";
    done += kReason[static_cast<int>(end)];
    emit(out, done.c_str());

    int status = kSimExitDone;
    switch (end) {
    case End::TimeUp:
        break;
    case End::StageCleared:
        status = kSimExitStageCleared;
        break;
    case End::Bankrupt:
        status = kSimExitBankrupt;
        break;
    case End::Stalled:
        // Names the message the game is waiting on, if there is one, since that is what the runner
        // could not answer.
        err << "zelvor-sim: the game " << (mc.m_iState == screen::game ? "stopped" : "left the game screen")
            << " at " << dateTime(mc.m_la[la::clock]) << " and does not go on"
            << (mc.msgWaitingConfirm() ? " (it waits for: " + mc.m_sMsg.toUtf8() + ")" : std::string())
            << "\n";
        status = kSimExitStalled;
        break;
    }
    {
        using R = MainCanvas::ExchangeResult;
        // The calls are wrapped so that each runs after its file name has been checked. They are
        // made however the loop ended, after a bankruptcy too.
        const std::pair<const std::string*, std::function<R()>> exports[] = {
            {&o.exportRail, [&] { return mc.saveRail(o.exportRail); }},
            {&o.exportStations, [&] { return mc.saveStation(o.exportStations); }},
            {&o.exportTerrain, [&] { return mc.saveTopogr(o.exportTerrain, true); }},
        };
        for (const auto& [file, run] : exports) {
            if (file->empty()) continue;
            const R r = run();
            emit(out, MainCanvas::exchangeLine("export", r).c_str());
            if (!r.ok) {
                err << "zelvor-sim: " << *file << " could not be written: " << r.reason << "\n";
                // Replaces the status of the ending, but the other exports and the save are still
                // tried.
                status = kSimExitFailed;
            }
        }
    }
    if (!o.saveDir.empty()) {
        // A bankrupt company has left the game; a player could not save it
        // either, and a save of it would only go bankrupt again.
        if (end == End::Bankrupt || mc.m_iState < screen::preparing) {
            err << "zelvor-sim: " << (end == End::Bankrupt ? "the company went bankrupt" : "the game is over")
                << "; nothing was saved in " << o.saveDir << "\n";
            // Leaves before the picture as well, with the status reached so far.
            return status;
        }
        // The folder is open for this one call and closed again before the result is looked at, so
        // a failed save closes it too. A stalled game or a cleared stage is saved here as well, as
        // long as the game has not gone back to an earlier screen.
        platform.useSaveFolder(RunnerPlatform::SaveFolder::Writable, o.saveDir);
        const auto s0 = std::chrono::steady_clock::now();
        const bool saved = mc.saveGame(false);
        platform.useSaveFolder(RunnerPlatform::SaveFolder::None, "");
        if (!saved) {
            err << "zelvor-sim: the game could not be saved in " << o.saveDir << ": " << mc.m_sSaveError
                << "\n";
            // A failed save outranks the way the game ended: a cleared stage that could not be
            // saved returns kSimExitFailed.
            return kSimExitFailed;
        }
        std::snprintf(b, sizeof b, "saved bytes=%d save_s=%.3f", mc.m_iFileSize,
                      std::chrono::duration<double>(std::chrono::steady_clock::now() - s0).count());
        emit(out, b);
    }
    // Comes last, so if the picture fails the status says so although the save has already been
    // written.
    if (!o.shotFile.empty() && !writeShot(mc, o, err)) return kSimExitFailed;
    return status;
}
