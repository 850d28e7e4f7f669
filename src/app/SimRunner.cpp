#include "app/SimRunner.h"

#include "app/TestNetwork.h"
#include "core/MainCanvas.h"
#include "core/Sub.h"
#include "passengers/Car.h"
#include "passengers/Destination.h"
#include "passengers/Route.h"
#include "passengers/Transfer.h"
#include "passengers/Traveler.h"
#include "platform/HeadlessPlatform.h"
#include "runtime/Calendar.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <ostream>

namespace {

bool parseInt(const std::string& s, int64_t lo, int64_t hi, int64_t* out) {
    if (s.empty()) return false;
    size_t i = 0;
    bool neg = false;
    if (s[0] == '-' || s[0] == '+') {
        neg = s[0] == '-';
        i = 1;
    }
    if (i >= s.size()) return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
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
    int64_t lo, hi;
    std::vector<int64_t> allowed;
    const char* expects;
    std::function<void(SimOptions&, int64_t)> store;
};

const std::vector<NumberOption>& numberOptions() {
    static const std::vector<NumberOption> opts = {
        {"--stage", 1, 127, {}, "a number from 1 to 127", [](SimOptions& o, int64_t n) { o.stage = int32_t(n); }},
        {"--mesh", 25, 400, {400, 200, 100, 50, 25}, "400, 200, 100, 50 or 25",
         [](SimOptions& o, int64_t n) { o.mesh = int32_t(n); }},
        {"--map", 256, 8192, {256, 512, 1024, 2048, 4096, 8192}, "256, 512, 1024, 2048, 4096 or 8192",
         [](SimOptions& o, int64_t n) { o.map = int32_t(n); }},
        {"--scale", 1, 6, {}, "a number from 1 (1/1) to 6 (1/32)",
         [](SimOptions& o, int64_t n) { o.scale = int32_t(n); }},
        {"--seed", 0, 2147483647, {}, "a non-negative number", [](SimOptions& o, int64_t n) { o.seed = int32_t(n); }},
        {"--speed", 1, 16, {}, "a number from 1 to 16", [](SimOptions& o, int64_t n) { o.speed = int32_t(n); }},
        {"--hours", 0, 10000000, {}, "a non-negative number", [](SimOptions& o, int64_t n) { o.hours = n; }},
        {"--days", 0, 10000000, {}, "a non-negative number", [](SimOptions& o, int64_t n) { o.hours = n * 24; }},
    };
    return opts;
}

// A word option: its words and what each one sets.
struct WordOption {
    const char* name;
    std::vector<std::pair<const char*, std::function<void(SimOptions&)>>> words;
    const char* expects;
};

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

}  // namespace

std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args, std::string* error) {
    SimOptions o;
    bool haveTime = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (i + 1 >= args.size()) {
            *error = "unknown option " + a;
            for (const auto& n : numberOptions())
                if (a == n.name) *error = a + " needs a value";
            for (const auto& w : wordOptions())
                if (a == w.name) *error = a + " needs a value";
            return std::nullopt;
        }
        const std::string& v = args[++i];
        bool known = false;
        for (const auto& n : numberOptions()) {
            if (a != n.name) continue;
            known = true;
            if (a == "--hours" || a == "--days") {
                if (haveTime) {
                    *error = "give either --hours or --days, once";
                    return std::nullopt;
                }
                haveTime = true;
            }
            int64_t value = 0;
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
                (a == "--load" ? o.loadDir : o.saveDir) = v;
                continue;
            }
            if (takeShotOption(a, v, o, error)) {
                if (!error->empty()) return std::nullopt;
                continue;
            }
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

// One line of the report: the game's own date and the company's figures.
void reportLine(std::ostream& out, const char* head, MainCanvas& mc, int64_t faresOfPeriod) {
    Calendar cal;
    cal.setTimeInMillis(mc.m_la[0]);
    char b[256];
    std::snprintf(b, sizeof b, "%s date=%d-%02d-%02d time=%02d:%02d:%02d", head, cal.get(Calendar::YEAR) - 1969,
                  cal.get(Calendar::MONTH) + 1, cal.get(Calendar::DATE), cal.get(Calendar::HOUR_OF_DAY),
                  cal.get(Calendar::MINUTE), cal.get(Calendar::SECOND));
    // People on their way: in traveller groups and in road cars.
    int64_t people = 0;
    for (int32_t n = 0; n < Traveler::size(); ++n)
        if (Traveler::isValid(n)) people += Traveler::m_swNP[static_cast<size_t>(n)];
    for (int32_t n = 0; n < Car::size(); ++n)
        if (Car::isValid(n)) people += Car::m_swNP[static_cast<size_t>(n)];
    out << b << " funds=" << mc.m_la[1] << " assets=" << mc.reportAssets() << " capital=" << mc.m_iCapitalState
        << " trains=" << mc.reportTrains() << " stations=" << mc.reportStations()
        << " travelers=" << mc.reportTravelers() << " fares=" << faresOfPeriod << " passengers=" << people
        << " cars=" << Car::count() << " journeys=" << Destination::count() << " transfers=" << Transfer::count()
        << " routes=" << Route::count() << "\n";
}

}  // namespace

int runSim(const SimOptions& o, std::ostream& out, std::ostream& err) {
    // Options that parse one by one but do not go together.
    if (!o.network.empty() && !o.loadDir.empty()) {
        err << "zelvor-sim: --network lays a network on a new world, not on a loaded game\n";
        return 2;
    }
    // The large network needs its room whatever map was asked for.
    const int32_t mapMeshes = o.network == "large" ? std::max(o.map, 2048) : o.map;
    const int32_t mesh = o.mesh.value_or(o.network == "large" ? 400 : 100);

    HeadlessPlatform platform;
    if (!o.loadDir.empty()) platform.setSaveDir(o.loadDir);
    platform.useVirtualClock(true);
    platform.setQuiet(true);
    MainCanvas mc(platform);
    mc._wm_size(432, 768);

    constexpr uint32_t kTick = 16;
    auto tick = [&] {
        platform.advanceClock(kTick);
        mc.wm_timer();
        // Nobody looks at the picture; account the paints the game asked
        // for so that its pacing stays what it is in the window.
        if (mc.m_bWaitingPaint || mc.m_bRepaint) {
            if (mc.beginPaint()) mc.endPaint();
        }
    };

    while (mc.m_iState < 2) tick();
    if (o.seed) mc.m_rnd.type = *o.seed;
    // The permutation generator lives as long as the process; every run
    // starts it afresh so that one seed plays one game, however many runs
    // came before in this process.
    Sub::s_rnd = RandomGen{RandomGen::Kind::Permutation};

    if (!o.loadDir.empty()) {
        mc.m_bStartContinue = true;
    } else {
    mc.m_sba[6] = static_cast<int8_t>(o.mode == SimOptions::Mode::Scenario ? o.stage : 0);
    mc.m_sba[17] = static_cast<int8_t>(o.mode == SimOptions::Mode::Scenario ? 6 : o.scale);
    if (!mc.prepareNewGame(o.mode == SimOptions::Mode::Scenario ? 100 : mesh,
                           o.mode == SimOptions::Mode::Scenario ? 256 : mapMeshes, o.mode == SimOptions::Mode::Empty)) {
        err << "zelvor-sim: not enough memory for a map of " << mapMeshes << " x " << mapMeshes << " meshes\n";
        return 1;
    }
    mc.m_bStartContinue = false;
    }
    mc.m_iState = 14;
    for (int guard = 0; mc.m_iState == 14 && guard < 1000; ++guard) tick();
    if (mc.m_iState != 15) {
        if (!o.loadDir.empty())
            err << "zelvor-sim: the saved game in " << o.loadDir << " could not be loaded: "
                << (mc.m_sSaveError.empty() ? "no saved game" : mc.m_sSaveError) << "\n";
        else
            err << "zelvor-sim: the game did not start\n";
        return 1;
    }
    mc.m_sba[3] = static_cast<int8_t>(o.speed);

    if (!o.network.empty()) {
        const auto n0 = std::chrono::steady_clock::now();
        const TestNetworkResult net = layTestNetwork(mc, o.network);
        if (!net.ok) {
            err << "zelvor-sim: the " << o.network << " test network could not be laid: " << net.error << "\n";
            return 1;
        }
        if (o.report != SimOptions::Report::None) {
            char nb[256];
            std::snprintf(nb, sizeof nb,
                          "network %s lines=%d stations=%d platforms=%d trains=%d segments=%d buildings=%d "
                          "cost=%lld build_s=%.3f",
                          o.network.c_str(), net.lines, net.stations, net.platforms, net.trains, net.segments,
                          net.buildings, static_cast<long long>(net.cost),
                          std::chrono::duration<double>(std::chrono::steady_clock::now() - n0).count());
            out << nb << "\n";
        }
    }

    if (o.report != SimOptions::Report::None) reportLine(out, "start", mc, 0);
    const auto t0 = std::chrono::steady_clock::now();
    const int64_t startClock = mc.m_la[0];
    const int64_t endClock = startClock + o.hours * 3600000LL;
    const int64_t period = o.report == SimOptions::Report::Hourly ? 3600000LL : 86400000LL;
    int64_t faresMark = mc.reportFares();
    // The slowest game hour in real time, ended at the clock slowestAt: the
    // figure to hold against the real-time budget of the top game speed.
    // The first hour is given apart: after a load it also rebuilds what the
    // save does not keep.
    auto hourStart = t0;
    double firstMs = -1, slowestMs = 0;
    int64_t slowestAt = startClock;
    // Report on the hour boundaries themselves, where the frame's steps end.
    mc.m_stepObserver = [&](int64_t, int64_t, bool hourDone) {
        if (!hourDone) return;
        const auto now = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - hourStart).count();
        hourStart = now;
        if (firstMs < 0) {
            firstMs = ms;
        } else if (ms > slowestMs) {
            slowestMs = ms;
            slowestAt = mc.m_la[0];
        }
        if (o.report == SimOptions::Report::None || mc.m_la[0] % period != 0) return;
        const int64_t fares = mc.reportFares();
        reportLine(out, o.report == SimOptions::Report::Hourly ? "hour" : "day", mc, fares - faresMark);
        faresMark = fares;
    };
    while (mc.m_la[0] < endClock) {
        tick();
        if (mc.m_iState != 15) break;
    }
    mc.m_stepObserver = nullptr;
    const double realS = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double gameDays = static_cast<double>(mc.m_la[0] - startClock) / 86400000.0;
    char b[256];
    std::snprintf(b, sizeof b, "done game_days=%.3f real_s=%.3f days_per_s=%.1f first_hour_ms=%.1f slowest_hour_ms=%.1f",
                  gameDays, realS, realS > 0 ? gameDays / realS : 0.0, std::max(0.0, firstMs), slowestMs);
    out << b;
    if (slowestMs > 0) {
        Calendar cal;
        cal.setTimeInMillis(slowestAt);
        std::snprintf(b, sizeof b, " slowest_hour_end=%d-%02d-%02dT%02d:00", cal.get(Calendar::YEAR) - 1969,
                      cal.get(Calendar::MONTH) + 1, cal.get(Calendar::DATE), cal.get(Calendar::HOUR_OF_DAY));
        out << b;
    }
    out << "\n";
    if (!o.saveDir.empty()) {
        platform.setSaveDir(o.saveDir);
        const auto s0 = std::chrono::steady_clock::now();
        if (!mc.saveGame(false)) {
            err << "zelvor-sim: the game could not be saved in " << o.saveDir << ": " << mc.m_sSaveError << "\n";
            return 1;
        }
        std::snprintf(b, sizeof b, "saved bytes=%d save_s=%.3f", mc.m_iFileSize,
                      std::chrono::duration<double>(std::chrono::steady_clock::now() - s0).count());
        out << b << "\n";
    }
    if (!o.shotFile.empty() && !writeShot(mc, o, err)) return 1;
    return 0;
}
