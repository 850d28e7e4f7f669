// What running trains need to know of platforms: which one they are entering,
// its timetable, its length and whether it ends at a buffer stop. The trains
// ask through their links, so the platform tables below them never learn of
// trains.
#include "trains/PlatformLinks.h"

#include <algorithm>
#include <vector>

#include "rail/Rail.h"
#include "stations/FoBuild.h"
#include "stations/Form.h"
#include "stations/Station.h"
#include "trains/Train.h"

namespace {

// Either outer end of the platform is a dead end, whichever way it is read.
bool isStopForm(int32_t fo) {
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t r = Form::getRI(fo, i);
        if (r < 0) continue;
        if (Rail::isStop(r) || Rail::isStop(r ^ Form::kRev)) return true;
    }
    return false;
}

// While trains step no track or platform changes, so what a platform's
// length and ends give is worked out once per platform for the whole run.
int32_t g_trackHolds = 0;
std::vector<int32_t> g_length;      // by platform: its pieces' lengths added up
std::vector<int8_t> g_stop;         // by platform, -1 not known yet
std::vector<int32_t> g_pieceOfRail; // by segment: its first platform piece, -1 none

void holdTrack(bool open) {
    if (open) {
        Form::openEndBatch();
        if (g_trackHolds++ == 0) {
            // One pass over the pieces for what would be a pass per question.
            g_length.assign(static_cast<size_t>(std::max(0, Form::size())), 0);
            g_stop.assign(g_length.size(), -1);
            g_pieceOfRail.assign(static_cast<size_t>(Rail::kRev), -1);
            for (int32_t i = 0; i < FoBuild::size(); ++i) {
                const int32_t fo = FoBuild::m_fo[static_cast<size_t>(i)];
                if (fo == -1) continue;
                if (fo >= 0 && static_cast<size_t>(fo) < g_length.size())
                    g_length[static_cast<size_t>(fo)] += FoBuild::getLength(i);
                const int32_t ri = FoBuild::m_ri[static_cast<size_t>(i)];
                if (ri >= 0 && ri < Rail::kRev && g_pieceOfRail[static_cast<size_t>(ri)] < 0)
                    g_pieceOfRail[static_cast<size_t>(ri)] = i;
            }
        }
        return;
    }
    Form::closeEndBatch();
    if (g_trackHolds > 0 && --g_trackHolds == 0) {
        g_length.clear();
        g_stop.clear();
        g_pieceOfRail.clear();
    }
}

int32_t formLength(int32_t fo) {
    if (g_trackHolds == 0 || fo < 0 || static_cast<size_t>(fo) >= g_length.size())
        return FoBuild::getFormTotalLength(fo);
    return g_length[static_cast<size_t>(fo)];
}

int32_t formOfRail(int32_t ri) {
    if (g_trackHolds == 0) return Form::searchIndex_ri(ri);
    if (ri < 0) return -1;
    return FoBuild::getFo(g_pieceOfRail[static_cast<size_t>(ri & 0x3FFF)]);
}

bool stopForm(int32_t fo) {
    if (g_trackHolds == 0 || fo < 0 || static_cast<size_t>(fo) >= g_stop.size()) return isStopForm(fo);
    int8_t& v = g_stop[static_cast<size_t>(fo)];
    if (v < 0) v = isStopForm(fo) ? 1 : 0;
    return v != 0;
}

} // namespace

void linkTrainsToPlatforms() {
    Train::FormLinks& fl = Train::formLinks;
    fl.isValid = [](int32_t fo) { return Form::isValid(fo); };
    fl.searchIndex_rib = [](int32_t rib, int32_t fo) { return Form::searchIndex_rib(rib, fo); };
    fl.searchIndex_ri = &formOfRail;
    fl.getLength_cm = &formLength;
    fl.getDD = [](int32_t fo, int32_t slot) { return Form::getDD(fo, slot); };
    fl.getSt = [](int32_t fo) { return Form::getSt(fo); };
    fl.isYard = [](int32_t fo) { return Station::isYard_fi(fo); };
    fl.isStopForm = &stopForm;
    fl.isYardStation = [](int32_t st) { return Station::isYard(st); };
    fl.holdTrack = &holdTrack;
}
