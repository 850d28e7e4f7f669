// The passenger tables as a whole: emptying, limits, time scale, and the
// hooks of the simulation frame.
#include "game/MainCanvas.h"
#include "land/Map.h"
#include "passengers/Car.h"
#include "passengers/Destination.h"
#include "passengers/Route.h"
#include "passengers/Transfer.h"
#include "passengers/Traveler.h"
#include "stations/Station.h"

void MainCanvas::clearPassengerTables() {
    Car::init();
    Traveler::init();
    Destination::init();
    Transfer::init();
    Route::init();
}

void MainCanvas::setPassengerLimits() {
    const int32_t m = Map::m_my == 256 ? 7000 : 32768;
    Route::m_max = Transfer::m_max = Destination::m_max = Traveler::m_max = m;
    if (Route::size() > m) Route::resize(m);
    if (Transfer::size() > m) Transfer::resize(m);
    if (Destination::size() > m) Destination::resize(m);
    if (Traveler::size() > m) Traveler::resize(m);
}

void MainCanvas::setPassengerTimeScale(int32_t timesc) {
    Route::m_timesc = Traveler::m_timesc = Car::m_timesc = timesc;
}

// The stations count their waiting people from the units' column, let go
// of units before a station slot is freed, and take the trains at a removed
// platform piece off the track with their riders.
void MainCanvas::linkPassengers() {
    Station::links.peoplePerUnit = &Traveler::m_swNP;
    Station::links.stationRemoved = &Traveler::remove_Station;
    Station::links.trainsOffAt = &Traveler::setTrainNonPlacement_RZYX;
}

void MainCanvas::advanceCars(int64_t step) {
    for (int32_t n : Car::advance(step))
        Car::remove(n);
}

int32_t MainCanvas::reportTravelers() {
    return Traveler::count();
}
