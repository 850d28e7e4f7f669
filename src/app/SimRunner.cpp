#include "app/SimRunner.h"

#include "core/MainCanvas.h"
#include "platform/HeadlessPlatform.h"
#include "runtime/Calendar.h"

#include <chrono>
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

bool oneOf(int64_t v, std::initializer_list<int64_t> allowed) {
    for (int64_t a : allowed)
        if (a == v) return true;
    return false;
}

}  // namespace

std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args, std::string* error) {
    SimOptions o;
    bool haveTime = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string* v) {
            if (i + 1 >= args.size()) {
                *error = a + " needs a value";
                return false;
            }
            *v = args[++i];
            return true;
        };
        std::string v;
        int64_t n = 0;
        if (a == "--new") {
            if (!value(&v)) return std::nullopt;
            if (v == "scenario") o.mode = SimOptions::Mode::Scenario;
            else if (v == "free") o.mode = SimOptions::Mode::Free;
            else if (v == "empty") o.mode = SimOptions::Mode::Empty;
            else {
                *error = "--new takes scenario, free or empty";
                return std::nullopt;
            }
        } else if (a == "--stage") {
            if (!value(&v)) return std::nullopt;
            if (!parseInt(v, 1, 127, &n)) {
                *error = "--stage takes a number from 1 to 127";
                return std::nullopt;
            }
            o.stage = static_cast<int32_t>(n);
        } else if (a == "--mesh") {
            if (!value(&v)) return std::nullopt;
            if (!parseInt(v, 1, 400, &n) || !oneOf(n, {400, 200, 100, 50, 25})) {
                *error = "--mesh takes 400, 200, 100, 50 or 25";
                return std::nullopt;
            }
            o.mesh = static_cast<int32_t>(n);
        } else if (a == "--map") {
            if (!value(&v)) return std::nullopt;
            if (!parseInt(v, 1, 8192, &n) || !oneOf(n, {256, 512, 1024, 2048, 4096, 8192})) {
                *error = "--map takes 256, 512, 1024, 2048, 4096 or 8192";
                return std::nullopt;
            }
            o.map = static_cast<int32_t>(n);
        } else if (a == "--scale") {
            if (!value(&v)) return std::nullopt;
            if (!parseInt(v, 1, 6, &n)) {
                *error = "--scale takes a number from 1 (1/1) to 6 (1/32)";
                return std::nullopt;
            }
            o.scale = static_cast<int32_t>(n);
        } else if (a == "--load") {
            if (!value(&o.loadDir)) return std::nullopt;
        } else if (a == "--save") {
            if (!value(&o.saveDir)) return std::nullopt;
        } else if (a == "--seed") {
            if (!value(&v)) return std::nullopt;
            if (!parseInt(v, 0, 2147483647, &n)) {
                *error = "--seed takes a non-negative number";
                return std::nullopt;
            }
            o.seed = static_cast<int32_t>(n);
        } else if (a == "--speed") {
            if (!value(&v)) return std::nullopt;
            if (!parseInt(v, 1, 16, &n)) {
                *error = "--speed takes a number from 1 to 16";
                return std::nullopt;
            }
            o.speed = static_cast<int32_t>(n);
        } else if (a == "--hours" || a == "--days") {
            if (haveTime) {
                *error = "give either --hours or --days, once";
                return std::nullopt;
            }
            haveTime = true;
            if (!value(&v)) return std::nullopt;
            if (!parseInt(v, 0, 10000000, &n)) {
                *error = a + " takes a non-negative number";
                return std::nullopt;
            }
            o.hours = a == "--days" ? n * 24 : n;
        } else if (a == "--network") {
            if (!value(&v)) return std::nullopt;
            if (v != "small" && v != "large") {
                *error = "--network takes small or large";
                return std::nullopt;
            }
            o.network = v;
        } else if (a == "--report") {
            if (!value(&v)) return std::nullopt;
            if (v == "hourly") o.report = SimOptions::Report::Hourly;
            else if (v == "daily") o.report = SimOptions::Report::Daily;
            else if (v == "none") o.report = SimOptions::Report::None;
            else {
                *error = "--report takes hourly, daily or none";
                return std::nullopt;
            }
        } else {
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
    out << b << " funds=" << mc.m_la[1] << " assets=" << mc.reportAssets() << " capital=" << mc.m_iCapitalState
        << " trains=" << mc.reportTrains() << " stations=" << mc.reportStations()
        << " travelers=" << mc.reportTravelers() << " fares=" << faresOfPeriod << "\n";
}

}  // namespace

int runSim(const SimOptions& o, std::ostream& out, std::ostream& err) {
    if (!o.loadDir.empty() || !o.saveDir.empty()) {
        err << "zelvor-sim: saving and loading are not available in this build\n";
        return 1;
    }
    if (!o.network.empty()) {
        err << "zelvor-sim: test networks are not available in this build\n";
        return 1;
    }

    HeadlessPlatform platform;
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

    mc.m_sba[6] = static_cast<int8_t>(o.mode == SimOptions::Mode::Scenario ? o.stage : 0);
    mc.m_sba[17] = static_cast<int8_t>(o.mode == SimOptions::Mode::Scenario ? 6 : o.scale);
    if (!mc.prepareNewGame(o.mode == SimOptions::Mode::Scenario ? 100 : o.mesh,
                           o.mode == SimOptions::Mode::Scenario ? 256 : o.map, o.mode == SimOptions::Mode::Empty)) {
        err << "zelvor-sim: not enough memory for a map of " << o.map << " x " << o.map << " meshes\n";
        return 1;
    }
    mc.m_bStartContinue = false;
    mc.m_iState = 14;
    for (int guard = 0; mc.m_iState == 14 && guard < 1000; ++guard) tick();
    if (mc.m_iState != 15) {
        err << "zelvor-sim: the game did not start\n";
        return 1;
    }
    mc.m_sba[3] = static_cast<int8_t>(o.speed);

    if (o.report != SimOptions::Report::None) reportLine(out, "start", mc, 0);
    const auto t0 = std::chrono::steady_clock::now();
    const int64_t startClock = mc.m_la[0];
    const int64_t endClock = startClock + o.hours * 3600000LL;
    const int64_t period = o.report == SimOptions::Report::Hourly ? 3600000LL : 86400000LL;
    int64_t faresMark = mc.reportFares();
    // Report on the hour boundaries themselves, where the frame's steps end.
    mc.m_stepObserver = [&](int64_t, int64_t, bool hourDone) {
        if (!hourDone || o.report == SimOptions::Report::None || mc.m_la[0] % period != 0) return;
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
    char b[160];
    std::snprintf(b, sizeof b, "done game_days=%.3f real_s=%.3f days_per_s=%.1f", gameDays, realS,
                  realS > 0 ? gameDays / realS : 0.0);
    out << b << "\n";
    return 0;
}
