// The traveler window's lines.
#include "game/MainCanvas.h"

#include "passengers/Destination.h"
#include "passengers/Traveler.h"
#include "stations/Station.h"

std::vector<J_String> MainCanvas::travelerPrmLines(int32_t unit) {
    if (!Traveler::isValid(unit)) return {};
    const int32_t j = Traveler::m_swDI[static_cast<size_t>(unit)];
    std::vector<J_String> lines(7);
    Destination::getSXY(lines[0], j);
    // Only a journey by train has stations; a road or walking journey's legs
    // are routes, whose numbers name no station.
    int32_t k = 1;
    if (Destination::isTrain(j))
        for (; k <= 6; ++k) {
            const int32_t si = Destination::getStationIndex(j, 1, k - 1);
            if (!Station::isValid(si)) break;
            lines[static_cast<size_t>(k)] = Station::getName(si);
        }
    if (k <= 6) Destination::getEXY(lines[static_cast<size_t>(k)], j);
    return lines;
}
