// What running trains need to know of platforms: which one they are entering,
// its timetable, its length and whether it ends at a buffer stop.
#include "stations/TrainLinks.h"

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
std::vector<int32_t> g_length;  // by platform, -1 not known yet
std::vector<int8_t> g_stop;     // by platform, -1 not known yet

void holdTrack(bool open) {
    if (open) {
        Form::openEndBatch();
        if (g_trackHolds++ == 0) {
            g_length.assign(static_cast<size_t>(std::max(0, Form::size())), -1);
            g_stop.assign(g_length.size(), -1);
        }
        return;
    }
    Form::closeEndBatch();
    if (g_trackHolds > 0 && --g_trackHolds == 0) {
        g_length.clear();
        g_stop.clear();
    }
}

int32_t formLength(int32_t fo) {
    if (g_trackHolds == 0 || fo < 0 || static_cast<size_t>(fo) >= g_length.size())
        return FoBuild::getFormTotalLength(fo);
    int32_t& v = g_length[static_cast<size_t>(fo)];
    if (v < 0) v = FoBuild::getFormTotalLength(fo);
    return v;
}

bool stopForm(int32_t fo) {
    if (g_trackHolds == 0 || fo < 0 || static_cast<size_t>(fo) >= g_stop.size()) return isStopForm(fo);
    int8_t& v = g_stop[static_cast<size_t>(fo)];
    if (v < 0) v = isStopForm(fo) ? 1 : 0;
    return v != 0;
}

}  // namespace

void linkTrainsToPlatforms() {
    Train::FormLinks& fl = Train::formLinks;
    fl.isValid = [](int32_t fo) { return Form::isValid(fo); };
    fl.searchIndex_rib = [](int32_t rib, int32_t fo) { return Form::searchIndex_rib(rib, fo); };
    fl.searchIndex_ri = [](int32_t ri) { return Form::searchIndex_ri(ri); };
    fl.getLength_cm = &formLength;
    fl.getDD = [](int32_t fo, int32_t slot) { return Form::getDD(fo, slot); };
    fl.getSt = [](int32_t fo) { return Form::getSt(fo); };
    fl.isYard = [](int32_t fo) { return Station::isYard_fi(fo); };
    fl.isStopForm = &stopForm;
    fl.isYardStation = [](int32_t st) { return Station::isYard(st); };
    fl.holdTrack = &holdTrack;
}
