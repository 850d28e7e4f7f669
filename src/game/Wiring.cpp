// The links between the tables of the subsystems. The tables live in their
// own folders and reach each other only through these links; an empty link
// means "nothing there", so one that is forgotten fails silently. Every one
// is set from here, through each subsystem's own link function, when the
// controller is made, and never by an initialiser of a static object, which
// a static library's linker may leave out. (Emptying the tables for a new
// game calls some of those functions again; that changes nothing.)
#include "game/MainCanvas.h"

#include "passengers/Traveler.h"
#include "trains/PlatformLinks.h"

void MainCanvas::wireTables() {
    // Track to platforms and the map index; accounts and roads to stations.
    linkStations();
    // Trains to platforms.
    linkTrainsToPlatforms();
    // Accounts and track to trains; platforms being freed to the trains
    // making for them; track edits to the trains on it.
    initTrains();
    // Stations to the travellers waiting there and to the trains at a
    // removed platform piece.
    linkPassengers();
    // Travellers to the fleet, and the fleet to the travellers aboard.
    Traveler::bindFleet();
}
