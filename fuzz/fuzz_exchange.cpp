// The readers of the exchange files on arbitrary bytes: each must refuse
// or accept without a fault, and stay within the limits it states. Which
// reader runs is chosen at build time (ZELVOR_FUZZ_READER).
#include "exchange/Dxf.h"
#include "exchange/Gml.h"
#include "exchange/Plugin.h"
#include "exchange/StationCsv.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> bytes(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    std::string why;
#if ZELVOR_FUZZ_READER == 1
    gml::Grid g;
    if (gml::readGrid(bytes, &g, &why)) {
        if (g.info.mx <= 0 || g.info.my <= 0 || int64_t{g.info.mx} * g.info.my > gml::kMaxGridCells)
            std::abort();
        if (g.firstCell + static_cast<int64_t>(g.z.size()) > int64_t{g.info.mx} * g.info.my) std::abort();
    }
    std::vector<char> again(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    std::vector<std::vector<gml::LatLon>> lines;
    gml::readPolylines(again, &lines, &why);
#elif ZELVOR_FUZZ_READER == 2
    std::vector<dxf::Piece> pieces;
    size_t dropped = 0;
    if (dxf::read(bytes, 64, &pieces, &dropped, &why) && pieces.size() > 64) std::abort();
#elif ZELVOR_FUZZ_READER == 3
    std::vector<stationcsv::Line> lines;
    size_t other = 0;
    if (stationcsv::read(bytes, &lines, &other, &why))
        for (const auto& l : lines) {
            int8_t dd[144];
            stationcsv::timetable(l.digits, dd);
            if (l.name.size() > stationcsv::kMaxFieldBytes) std::abort();
        }
#else
    const std::string text(bytes.begin(), bytes.end());
    const plugin::Profile p(text);
    p.get("file", "polygon");
    plugin::parseIndex(text);
    // The same bytes as the three lists of one model.
    const size_t a = size / 3, b = 2 * size / 3;
    auto pol = plugin::parseList(text.substr(0, a), &why);
    auto coo = plugin::parseList(text.substr(a, b - a), &why);
    auto lig = plugin::parseList(text.substr(b), &why);
    if (pol && coo && lig) {
        auto m = plugin::buildModel(*pol, *coo, *lig, &why);
        if (m && m->light.empty()) std::abort();
    }
#endif
    return 0;
}
