// What running trains need to know of platforms: which one they are entering,
// its timetable, its length and whether it ends at a buffer stop.
#include "stations/TrainLinks.h"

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

}  // namespace

void linkTrainsToPlatforms() {
    Train::FormLinks& fl = Train::formLinks;
    fl.isValid = [](int32_t fo) { return Form::isValid(fo); };
    fl.searchIndex_rib = [](int32_t rib, int32_t fo) { return Form::searchIndex_rib(rib, fo); };
    fl.searchIndex_ri = [](int32_t ri) { return Form::searchIndex_ri(ri); };
    fl.getLength_cm = [](int32_t fo) { return FoBuild::getFormTotalLength(fo); };
    fl.getDD = [](int32_t fo, int32_t slot) { return Form::getDD(fo, slot); };
    fl.getSt = [](int32_t fo) { return Form::getSt(fo); };
    fl.isYard = [](int32_t fo) { return Station::isYard_fi(fo); };
    fl.isStopForm = &isStopForm;
    fl.isYardStation = [](int32_t st) { return Station::isYard(st); };
}
