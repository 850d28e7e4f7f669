// The game's side of the exchange files: what a file's content does to the
// map, the track, the stations and the add-on register.
#include "game/MainCanvas.h"

#include "exchange/Dxf.h"
#include "exchange/Gml.h"
#include "exchange/Plugin.h"
#include "exchange/StationCsv.h"
#include "land/Map.h"
#include "platform/Platform.h"
#include "land/SubLand.h"
#include "rail/Rail.h"
#include "stations/FoBuild.h"
#include "stations/Form.h"
#include "stations/StBuild.h"
#include "stations/Station.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <unistd.h>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Both slots at zero mean that the map has no place on the globe yet. loadTopogr then takes one
// from the first grid, while readPolylinesR refuses to go on.
bool hasOrigin(const int32_t* sdwa) {
    return sdwa[20] != 0 || sdwa[21] != 0;
}

// Snaps a lattice position that floating point left a hair off a whole
// step, so that a grid aligned with the lattice lands on it exactly.
double snap(double v) {
    // 2.99996 becomes 3, but 2.9998 stays as it is. Without this, loadTopogr would truncate
    // 2.99996 to row 2 and give that row a sliver of weight; a start of -0.00003 would be skipped
    // as off the map.
    const double r = std::round(v);
    return std::fabs(v - r) < 1e-4 ? r : v;
}

// Clips the segment to the rectangle [0, ymax] x [0, xmax]; false when
// nothing of it lies inside.
bool clip(double& y0, double& x0, double& y1, double& x1, double ymax, double xmax) {
    // t0 and t1 are the kept part of the segment as fractions of its length, narrowed by one edge
    // at a time. With x running from -10 to 30 and xmax 20, the left edge gives t0 = 0.25 and the
    // right edge t1 = 0.75, so x ends up running from 0 to 20.
    double t0 = 0, t1 = 1;
    const double dy = y1 - y0, dx = x1 - x0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0, xmax - x0, y0, ymax - y0};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, or has no length: there is no crossing to divide
        // for, and it is either wholly outside the edge or not limited by it.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        // Equal values pass, so a segment that touches the rectangle in a single point is kept.
        if (t0 > t1) return false;
    }
    // The new start goes to temporaries because the new end below is still computed from the old
    // start.
    const double ny0 = y0 + t0 * dy, nx0 = x0 + t0 * dx;
    y1 = y0 + t1 * dy;
    x1 = x0 + t1 * dx;
    y0 = ny0;
    x0 = nx0;
    return true;
}

// Takes 64-bit values so that numbers from a file can be tested before they are narrowed to
// int32_t. Both upper limits are part of the map.
bool onMap(int64_t y, int64_t x) {
    return y >= 0 && x >= 0 && y <= Map::getRYMax() && x <= Map::getRXMax();
}
// Both ends of the 16-bit range are excluded, leaving -32767 to 32766.
bool heightOk(int64_t z) {
    return z > -32768 && z < 32767;
}

} // namespace

// A decimetre of latitude is 9 units of 10^-7 degree: a point 0.00091 degrees north of the origin
// is 9100 units away and gives 1011. The result may be negative or beyond the map, so callers clip
// or test it.
double MainCanvas::getRY(double lat) const {
    return std::trunc((lat * 1e7 - m_sdwa[sdwa::originLatitude]) / 9.0);
}

// The cosine is that of the origin, not of the point, which keeps x linear in longitude.
// loadTopogr scales its grid columns by the same factor, so lines and terrain stay aligned. At 60
// degrees a given longitude difference is half as long as the same latitude difference.
double MainCanvas::getRX(double lon) const {
    return std::trunc((lon * 1e7 - m_sdwa[sdwa::originLongitude]) / 9.0 *
                      std::cos(m_sdwa[sdwa::originLatitude] / 1e7 * kPi / 180.0));
}

std::string MainCanvas::exchangeLine(const char* verb, const ExchangeResult& r) {
    std::string s = std::string(verb) + " kind=" + r.kind + " file=" + r.file +
                    " items=" + std::to_string(r.items) + " refused=" + std::to_string(r.refused);
    if (!r.ok) s += " error=" + r.reason;
    return s;
}

// Any verb other than "import" is worded as saving. Refused items are mentioned only when there
// are some, and a failure shows the reason in place of the counts.
void MainCanvas::reportExchange(const char* verb, const ExchangeResult& r) {
    const bool in = std::strcmp(verb, "import") == 0;
    std::string text;
    if (r.ok)
        text = std::string(in ? "読込 " : "保存 ") + r.file + " " + std::to_string(r.items) + "件" +
               (r.refused > 0 ? " (除外 " + std::to_string(r.refused) + "件)" : "");
    else
        text = std::string(in ? "読込できません " : "保存できません ") + r.file + ": " + r.reason;
    putMsg(text.c_str(), r.ok ? 5000 : -1);
}

// *reason is written on failure alone, with a general text when the platform gives no message, so
// a failed result is not left without an explanation.
bool MainCanvas::readExternal(const std::string& file, std::vector<char>* bytes, std::string* reason) {
    Platform::FileError err;
    auto data = m_platform.readFile(Platform::Area::External, file, &err);
    if (!data) {
        *reason = err.message.empty() ? "cannot be read" : err.message;
        return false;
    }
    bytes->assign(data->begin(), data->end());
    return true;
}

bool MainCanvas::writeExternal(const std::string& file, const std::string& data, std::string* reason) {
    const Platform::FileError err = m_platform.writeFileAtomic(
        Platform::Area::External, file, reinterpret_cast<const uint8_t*>(data.data()), data.size());
    if (!err.ok()) *reason = err.message.empty() ? "cannot be written" : err.message;
    return err.ok();
}

// Sets one mesh to a type from a file, silently leaving it alone when it is off the map, already
// of that type or protected. As an equal type returns early, a house mesh that the file also calls
// a house keeps its building record.
void MainCanvas::importMeshType(int32_t my, int32_t mx, int32_t t) {
    if (!Map::isInside(my, mx)) return;
    const int32_t old = getMapTyp(my, mx);
    if (old == t) return;
    // The company's land, track, roads and stations are not the file's to
    // change.
    if (old == Map::kCompanyLand || old == Map::kRailway || old == Map::kCutting || isRoad(old) ||
        old == Map::kStation)
        return;
    // A mesh about to stop being this house or office must not leave its record behind, so the
    // record goes before the type is overwritten.
    if (isHouse(old) || isOffice(old)) removeBuildingRecord(my, mx);
    setMapTyp(my, mx, t);
}

// --- terrain -----------------------------------------------------------------

MainCanvas::ExchangeResult MainCanvas::loadTopogr(const std::vector<std::string>& files, bool) {
    // Blends elevation grids into the height lattice by overlap area. The unnamed flag has no
    // effect: ground types are applied wherever a grid carries them.
    ExchangeResult r;
    r.kind = "terrain";
    for (size_t i = 0; i < files.size(); ++i)
        r.file += (i ? "," : "") + files[i];
    if (files.empty()) {
        r.reason = "no file";
        return r;
    }
    // All files are read and parsed before the map is touched, so one bad file in a list leaves
    // the terrain and the origin unchanged.
    std::vector<gml::Grid> grids(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        std::vector<char> bytes;
        std::string why;
        if (!readExternal(files[i], &bytes, &why) || !gml::readGrid(bytes, &grids[i], &why)) {
            r.reason = files[i] + ": " + why;
            return r;
        }
    }
    if (Map::m_my <= 0 || Map::m_mx <= 0 || Map::m_ms <= 0) {
        r.reason = "no map";
        return r;
    }
    for (const gml::Grid& g : grids) {
        const gml::GridInfo& gi = g.info;
        // Only a map without a place takes its origin, the south-west corner, from a grid. The
        // grids after it, and those of later imports, are laid out relative to that point.
        if (!hasOrigin(m_sdwa)) {
            m_sdwa[sdwa::originLatitude] = static_cast<int32_t>(gi.ly);
            m_sdwa[sdwa::originLongitude] = static_cast<int32_t>(gi.lx);
        }
        char msg[96];
        // Degrees with one decimal, cut rather than rounded: 356789012 is shown as 35.6.
        std::snprintf(msg, sizeof msg, " 読込中(%lld.%lld,%lld.%lld)",
                      static_cast<long long>(gi.ly / 10000000), static_cast<long long>(gi.ly / 1000000 % 10),
                      static_cast<long long>(gi.lx / 10000000), static_cast<long long>(gi.lx / 1000000 % 10));
        putMsg(msg, 1000);
        m_platform.paintNow();

        // Read again for each grid, because the first one may just have set it.
        const double oy = m_sdwa[sdwa::originLatitude], ox = m_sdwa[sdwa::originLongitude];
        const double c = std::cos(oy / 1e7 * kPi / 180.0);
        // One lattice step is one mesh: 9 units of 10^-7 degree per
        // decimetre of latitude.
        const double step = 9.0 * Map::m_ms;
        const int32_t my = gi.my, mx = gi.mx;
        // The number of lattice rows one grid row spans. A grid row 2700 units high on a map with
        // m_ms 100 has a step of 900 and spans 3 rows; sx is the same for columns, shortened by
        // the cosine.
        const double sy = static_cast<double>(gi.he) / my / step;
        const double sx = static_cast<double>(gi.wi) / mx / step * c;
        const int32_t cols = Map::m_mx + 1;
        // Weights accumulated from this file, for as many lattice rows as one
        // grid row can reach plus the one it shares with the next.
        const int32_t ring = static_cast<int32_t>(std::ceil(sy)) + 2;
        std::vector<double> W(static_cast<size_t>(ring) * static_cast<size_t>(cols), 0.0);
        // Holds which lattice row each ring slot currently stands for; -1 matches no row, so a
        // slot is cleared on first use.
        std::vector<int64_t> tag(static_cast<size_t>(ring), -1);
        // A file may carry only part of its grid: g.z starts at cell firstCell of the full grid,
        // and the indices below are shifted by it.
        const int64_t first = g.firstCell, n = static_cast<int64_t>(g.z.size());
        for (int32_t i = 0; i < my; ++i) {
            const double y0 =
                snap((static_cast<double>(gi.he) * i / my + static_cast<double>(gi.ly) - oy) / step);
            // A grid row is placed by its south edge and skipped when that lies below the map. As
            // y0 grows with i, the first row beyond the north edge ends the loop.
            if (y0 < 0) continue;
            if (y0 > Map::m_my) break;
            // Rows are walked from the south while the data has the north row first. With 150 rows
            // of 225 cells, i = 0 starts at cell 149 * 225 = 33525.
            const int64_t rowStart = int64_t{my - 1 - i} * mx;
            if (rowStart + mx <= first || rowStart >= first + n) continue;
            const double y1 = y0 + sy;
            for (int32_t rr = static_cast<int32_t>(y0); rr < y1 && rr <= Map::m_my; ++rr) {
                // Height of the overlap between the grid row and lattice row rr. For a row from
                // 0.8 to 3.3 it is 0.2, 1, 1 and 0.3, which adds up to the 2.5 of sy.
                const double wy = std::min<double>(rr + 1, y1) - std::max<double>(rr, y0);
                if (wy <= 0) continue;
                const size_t slot = static_cast<size_t>(rr % ring);
                double* Wrow = &W[slot * static_cast<size_t>(cols)];
                // Another lattice row used this slot before, and its weights must not leak into
                // this one. When two grid rows share a lattice row the tag still matches, and the
                // sum carries on.
                if (tag[slot] != rr) {
                    std::fill(Wrow, Wrow + cols, 0.0);
                    tag[slot] = rr;
                }
                for (int32_t j = 0; j < mx; ++j) {
                    const int64_t idx = rowStart + j - first;
                    if (idx < 0) continue;
                    if (idx >= n) break;
                    // Cells without a value take no part, so the height already on the map stays
                    // there unless another cell covers it.
                    if (!g.has[static_cast<size_t>(idx)]) continue;
                    const double x0 = snap(
                        (static_cast<double>(gi.wi) * j / mx + static_cast<double>(gi.lx) - ox) * c / step);
                    if (x0 < 0) continue;
                    if (x0 > Map::m_mx) break;
                    const double x1 = x0 + sx;
                    const int32_t z = g.z[static_cast<size_t>(idx)];
                    const int32_t t = g.typ[static_cast<size_t>(idx)];
                    for (int32_t k = static_cast<int32_t>(x0); k < x1 && k <= Map::m_mx; ++k) {
                        const double wx = std::min<double>(k + 1, x1) - std::max<double>(k, x0);
                        const double w = wy * wx;
                        // Weights are passed on as ten-thousandths: an overlap of 0.2 by 0.5 gives
                        // 1000. Shares below 0.00005 round to zero and are skipped, as is an empty
                        // or negative overlap.
                        const int32_t now = static_cast<int32_t>(std::lround(w * 10000.0));
                        if (now <= 0) continue;
                        // The cap of 1e5 keeps the scaled value at 10^9 or less, within int32_t.
                        // It is the weight this grid has already given the point, so it is 0 for
                        // the first cell that reaches it.
                        const int32_t bef =
                            static_cast<int32_t>(std::lround(std::min(Wrow[k], 1e5) * 10000.0));
                        Map::setSLvBlend(rr, k, z, bef, now);
                        // Added after the blend, because bef must not include the share being
                        // blended in.
                        Wrow[k] += w;
                        // Counts blends, not grid cells: a cell spread over several lattice points
                        // adds one for each.
                        ++r.items;
                        // Types cannot be averaged. Each overlapping cell that has one sets it in
                        // turn, so the later cell wins unless importMeshType protects what is
                        // there.
                        if (t >= 0) importMeshType(rr, k, t);
                    }
                }
            }
        }
    }
    clearGroundID();
    m_bRepaint = 1;
    r.ok = true;
    return r;
}

// Single-file form that shows the outcome to the player; the list form above returns its result
// without announcing it.
bool MainCanvas::loadTopogr(const std::string& file, bool bGround) {
    const ExchangeResult r = loadTopogr(std::vector<std::string>{file}, bGround);
    reportExchange("import", r);
    return r.ok;
}

bool MainCanvas::loadTopogr(const std::string& file) {
    return loadTopogr(file, false);
}

MainCanvas::ExchangeResult MainCanvas::saveTopogr(const std::string& file, bool bGround) {
    ExchangeResult r;
    r.kind = "terrain";
    r.file = file;
    const int32_t w = Map::m_mx + 1, h = Map::m_my + 1;
    if (Map::m_my <= 0 || Map::m_mx <= 0) {
        r.reason = "no map";
        return r;
    }
    // North row first, as the grid files are.
    std::vector<int16_t> z(static_cast<size_t>(w) * static_cast<size_t>(h));
    std::vector<int8_t> typ;
    if (bGround) typ.assign(z.size(), -1);
    for (int32_t row = 0; row < h; ++row) {
        // Flips the rows, as map row 0 is the southern one and the output begins in the north.
        const int32_t gy = h - 1 - row;
        for (int32_t gx = 0; gx < w; ++gx) {
            const size_t i = static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(gx);
            z[i] = static_cast<int16_t>(Map::getZ(gy, gx));
            if (bGround) typ[i] = static_cast<int8_t>(Map::getTyp(gy, gx));
        }
    }
    const double c = std::cos(m_sdwa[sdwa::originLatitude] / 1e7 * kPi / 180.0);
    const double cell = 9.0 * Map::m_ms;
    // The cell width in longitude is divided by the cosine that loadTopogr multiplies by, so an
    // exported grid lands on the same meshes again. With m_ms 100 a cell is 900 units high and, at
    // 60 degrees, 1800 wide. The 1e-9 test avoids dividing by almost zero near a pole.
    const std::string text = gml::writeGrid(z, bGround ? &typ : nullptr, w, h, m_sdwa[sdwa::originLatitude],
                                            m_sdwa[sdwa::originLongitude], cell, c > 1e-9 ? cell / c : cell);
    if (!writeExternal(file, text, &r.reason)) return r;
    r.items = static_cast<int64_t>(z.size());
    r.ok = true;
    return r;
}

// Shared first half of the water, rail and sketch imports: it fills in the file names or the
// reason in r, and the caller only has to return r when this fails. As all files are parsed before
// lines is filled, a failure adds nothing to it.
bool MainCanvas::readPolylinesR(const std::vector<std::string>& files,
                                std::vector<std::vector<double>>* lines, ExchangeResult* r) {
    for (size_t i = 0; i < files.size(); ++i)
        r->file += (i ? "," : "") + files[i];
    if (files.empty()) {
        r->reason = "no file";
        return false;
    }
    std::vector<std::vector<std::vector<gml::LatLon>>> all(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        std::vector<char> bytes;
        std::string why;
        if (!readExternal(files[i], &bytes, &why) || !gml::readPolylines(bytes, &all[i], &why)) {
            r->reason = files[i] + ": " + why;
            return false;
        }
    }
    if (!hasOrigin(m_sdwa)) {
        r->reason = "no elevation grid loaded yet: the map has no place";
        return false;
    }
    int32_t element = 0;
    for (const auto& file : all)
        for (const auto& pl : file) {
            // Points are stored flat as y, x, y, x, so a line of n points has 2n numbers. The
            // callers' loops step through it in twos on that assumption.
            std::vector<double> v;
            v.reserve(pl.size() * 2);
            for (const gml::LatLon& p : pl) {
                v.push_back(getRY(p.lat));
                v.push_back(getRX(p.lon));
            }
            lines->push_back(std::move(v));
            const std::string msg = " 読込中[" + std::to_string(++element) + "]";
            putMsg(msg.c_str(), 500);
            // A file of thousands of lines shows its progress now and then.
            if (element % 256 == 1) m_platform.paintNow();
        }
    return true;
}

MainCanvas::ExchangeResult MainCanvas::loadWater(const std::vector<std::string>& files) {
    ExchangeResult r;
    r.kind = "water";
    std::vector<std::vector<double>> lines;
    if (!readPolylinesR(files, &lines, &r)) return r;
    const double ymax = Map::getRYMax(), xmax = Map::getRXMax();
    // Each step takes the segment from the previous point to this one, so a line with a single
    // point yields nothing.
    for (const auto& v : lines)
        for (size_t i = 2; i + 1 < v.size(); i += 2) {
            double y0 = v[i - 2], x0 = v[i - 1], y1 = v[i], x1 = v[i + 1];
            // Parts outside the map are cut off rather than refused with the whole segment.
            // Clipping also brings the values into range for the int32_t casts that follow.
            if (!clip(y0, x0, y1, x1, ymax, xmax)) {
                ++r.refused;
                continue;
            }
            const std::vector<int32_t> am =
                SubLand::getUseMeshRail(static_cast<int32_t>(y0), static_cast<int32_t>(x0),
                                        static_cast<int32_t>(y1), static_cast<int32_t>(x1), 19);
            // The result is a flat list of mesh y, x pairs. Meshes that importMeshType protects
            // stay as they are, yet the segment still counts as an item.
            for (size_t k = 0; k + 1 < am.size(); k += 2)
                importMeshType(am[k], am[k + 1], Map::kRiver);
            clearGroundID(am);
            ++r.items;
        }
    m_bRepaint = 1;
    r.ok = true;
    return r;
}

MainCanvas::ExchangeResult MainCanvas::loadRailXML(const std::vector<std::string>& files) {
    ExchangeResult r;
    r.kind = "rail";
    std::vector<std::vector<double>> lines;
    if (!readPolylinesR(files, &lines, &r)) return r;
    // Lives until the function returns, so it spans every constructRail call in the loop.
    Rail::PutListBatch batch;
    for (const auto& v : lines)
        for (size_t i = 2; i + 1 < v.size(); i += 2) {
            const int64_t fy = static_cast<int64_t>(v[i - 2]), fx = static_cast<int64_t>(v[i - 1]);
            const int64_t ty = static_cast<int64_t>(v[i]), tx = static_cast<int64_t>(v[i + 1]);
            if (fy == ty && fx == tx) continue; // the same point twice is no piece
            // Unlike water, track is not clipped: a segment with either end off the map is refused
            // whole. This has to come before the height lookup, which uses the narrowed
            // coordinates.
            if (!onMap(fy, fx) || !onMap(ty, tx)) {
                ++r.refused;
                continue;
            }
            // The lines give latitude and longitude only, so both ends take the height of the
            // ground beneath them.
            const int32_t fz = static_cast<int32_t>(Map::getZ_RYX(int32_t(fy), int32_t(fx)));
            const int32_t tz = static_cast<int32_t>(Map::getZ_RYX(int32_t(ty), int32_t(tx)));
            // Ground under the sea has no height a track could take.
            if (!heightOk(fz) || !heightOk(tz) ||
                constructRail(0, 11, fz, int32_t(fy), int32_t(fx), tz, int32_t(ty), int32_t(tx)) < 0)
                ++r.refused;
            else
                ++r.items;
        }
    r.ok = true;
    return r;
}

// --- sketch --------------------------------------------------------------------

namespace {
// Appends four numbers per segment, y and x of each end, to what the sketch already holds. Points
// off the map are allowed here, since only the number range is tested.
void appendSketch(const std::vector<std::vector<double>>& lines, std::vector<int32_t>* out, int64_t* items) {
    for (const auto& v : lines)
        for (size_t i = 2; i + 1 < v.size(); i += 2) {
            bool fits = true;
            // The limit lies below the int32_t maximum, so the casts below are defined. A NaN
            // fails the comparison and drops the segment as well.
            for (size_t k = i - 2; k <= i + 1; ++k)
                fits = fits && std::fabs(v[k]) < 2e9;
            if (!fits) continue;
            out->insert(out->end(), {int32_t(v[i - 2]), int32_t(v[i - 1]), int32_t(v[i]), int32_t(v[i + 1])});
            ++*items;
        }
}
} // namespace

MainCanvas::ExchangeResult MainCanvas::loadSketchRail(const std::vector<std::string>& files) {
    ExchangeResult r;
    r.kind = "sketch-rail";
    std::vector<std::vector<double>> lines;
    if (!readPolylinesR(files, &lines, &r)) return r;
    // Nothing is cleared first, so a second import adds to the sketch already shown.
    appendSketch(lines, &m_iaSketchR, &r.items);
    m_bPutSketch = m_bPutSXMLR = true;
    m_bRepaint = 1;
    r.ok = true;
    return r;
}

MainCanvas::ExchangeResult MainCanvas::loadSketchWater(const std::vector<std::string>& files) {
    ExchangeResult r;
    r.kind = "sketch-water";
    std::vector<std::vector<double>> lines;
    if (!readPolylinesR(files, &lines, &r)) return r;
    appendSketch(lines, &m_iaSketchW, &r.items);
    m_bPutSketch = m_bPutSXMLW = true;
    m_bRepaint = 1;
    r.ok = true;
    return r;
}

void MainCanvas::discardSketch() {
    m_bPutSketch = m_bPutSBMP = m_bPutSXMLR = m_bPutSXMLW = false;
    m_iaSketchW.clear();
    m_bRepaint = 1;
}

// --- track ---------------------------------------------------------------------------

MainCanvas::ExchangeResult MainCanvas::loadRailDxf(const std::string& file) {
    ExchangeResult r;
    r.kind = "rail";
    r.file = file;
    std::vector<char> bytes;
    if (!readExternal(file, &bytes, &r.reason)) return r;
    std::vector<dxf::Piece> pieces;
    size_t dropped = 0;
    if (!dxf::read(bytes, static_cast<size_t>(Rail::kCap), &pieces, &dropped, &r.reason)) return r;
    // Lines the reader had to drop count as refused from the start, so that the total covers the
    // entire drawing.
    r.refused = static_cast<int64_t>(dropped);
    // The put list is rebuilt once for the whole file.
    Rail::PutListBatch batch;
    for (const dxf::Piece& p : pieces) {
        // The ends must differ in plan: a vertical line, with the same y and x at two heights, is
        // refused as well.
        const bool ok = onMap(p.fy, p.fx) && onMap(p.ty, p.tx) && heightOk(p.fz) && heightOk(p.tz) &&
                        (p.fy != p.ty || p.fx != p.tx);
        if (!ok) {
            ++r.refused;
            continue;
        }
        // A colour that is no speed class (another program's drawing) is
        // the standard class.
        const int32_t spd = p.spd >= 3 && p.spd <= 100 ? p.spd : 11;
        // An unknown layer gives type 0, so a drawing from elsewhere is laid as ordinary ground
        // track instead of being refused.
        if (constructRail(dxf::layerType(p.layer), spd, p.fz, p.fy, p.fx, p.tz, p.ty, p.tx) < 0)
            ++r.refused;
        else
            ++r.items;
    }
    r.ok = true;
    return r;
}

bool MainCanvas::loadRail(const std::string& file) {
    const ExchangeResult r = loadRailDxf(file);
    reportExchange("import", r);
    return r.ok;
}

MainCanvas::ExchangeResult MainCanvas::saveRail(const std::string& file) {
    ExchangeResult r;
    r.kind = "rail";
    r.file = file;
    std::vector<dxf::Piece> pieces;
    for (int32_t i = 0; i < Rail::size(); ++i) {
        // Removed pieces leave gaps in the arrays, so each index has to be checked before use.
        if (!Rail::isValid(i)) continue;
        const int32_t typ = Rail::m_typ[static_cast<size_t>(i)];
        // Filled by position in the order of dxf::Piece. A type outside 0 to 3 goes to layer 0,
        // which keeps the index within kLayers.
        pieces.push_back({Rail::m_iFZ[size_t(i)], Rail::m_iFY[size_t(i)], Rail::m_iFX[size_t(i)],
                          Rail::m_iTZ[size_t(i)], Rail::m_iTY[size_t(i)], Rail::m_iTX[size_t(i)],
                          Rail::m_spd[size_t(i)], dxf::kLayers[typ >= 0 && typ < 4 ? typ : 0]});
    }
    // The DXF library writes to a file of its own, a scratch file here; the
    // result then replaces the target in one step.
    const char* dir = std::getenv("TMPDIR");
    std::string tmp = std::string(dir && *dir ? dir : "/tmp") + "/zelvor-dxf-XXXXXX";
    // mkstemp overwrites the X characters in place and needs a writable, zero-terminated buffer.
    // The name it settled on is copied back to tmp below.
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back(0);
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        r.reason = std::string("no scratch file: ") + std::strerror(errno);
        return r;
    }
    // Only the name is needed: the file now exists under it, and dxf::write opens it again by
    // path.
    close(fd);
    tmp = name.data();
    std::string why;
    bool ok = dxf::write(pieces, tmp, &why);
    std::string bytes;
    if (ok) {
        std::ifstream in(tmp, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in && !in.eof()) {
            ok = false;
            why = "scratch file unreadable";
        }
    }
    // Removed whether or not writing and reading back worked; the content is in memory by now.
    unlink(tmp.c_str());
    if (ok) ok = writeExternal(file, bytes, &why);
    if (!ok) {
        r.reason = why;
        return r;
    }
    r.items = static_cast<int64_t>(pieces.size());
    r.ok = true;
    return r;
}

// --- stations ------------------------------------------------------------------------

MainCanvas::ExchangeResult MainCanvas::loadStations(const std::string& file) {
    ExchangeResult r;
    r.kind = "stations";
    r.file = file;
    std::vector<char> bytes;
    if (!readExternal(file, &bytes, &r.reason)) return r;
    std::vector<stationcsv::Line> lines;
    size_t other = 0;
    if (!stationcsv::read(bytes, &lines, &other, &r.reason)) return r;
    const int32_t ms = Map::m_ms;
    if (ms <= 0) {
        r.reason = "no map";
        return r;
    }
    // The station and platform that following lines belong to, or -1 for none. The file is
    // therefore order-dependent: buildings and platforms attach to the last station, pieces to the
    // last platform.
    int32_t cur = -1, curPF = -1;
    std::vector<int32_t> created, forms;
    // Lines before the first station, or after one that was refused, have
    // no station to belong to.
    for (const stationcsv::Line& l : lines) {
        using stationcsv::Kind;
        switch (l.kind) {
        case Kind::Station:
        case Kind::Yard: {
            // Cleared before any check, so that lines after a refused station are refused too
            // instead of joining the station before it.
            cur = curPF = -1;
            const int64_t x = l.v[0], y = l.v[1];
            if (!l.numbersOk || x < 0 || y < 0 || !Map::isInside(int32_t(y / ms), int32_t(x / ms))) break;
            const int32_t slots = Station::size();
            // Notes which slots were in use before add. Only a station in a slot that was free
            // goes into created, so the clean-up at the end cannot remove one that stood before
            // the import.
            std::vector<bool> had(static_cast<size_t>(slots));
            for (int32_t k = 0; k < slots; ++k)
                had[size_t(k)] = Station::isValid(k);
            cur = Station::add(l.kind == Kind::Yard, int32_t(y / ms), int32_t(x / ms));
            if (cur >= 0 && (cur >= slots || !had[size_t(cur)])) created.push_back(cur);
            if (cur >= 0 && !l.name.empty())
                Station::setName(cur, J_String(J_String::Bytes(l.name.begin(), l.name.end())));
            break;
        }
        case Kind::Building: {
            const int64_t x = l.v[0], y = l.v[1];
            if (cur < 0 || !l.numbersOk || x < 0 || y < 0 ||
                !Map::isInside(int32_t(y / ms), int32_t(x / ms)) ||
                constructStation(false, int32_t(y / ms), int32_t(x / ms), cur) < 0) {
                // The continue leaves the switch and the loop body, passing by the counting at the
                // bottom that would add an item as well.
                ++r.refused;
                continue;
            }
            break;
        }
        case Kind::Platform: {
            curPF = -1;
            int8_t dd[Form::kSlots];
            // The digits are parsed before Form::add, so a bad timetable creates no platform
            // record. curPF is already -1, which makes the pieces that follow refused too.
            if (cur < 0 || !stationcsv::timetable(l.digits, dd)) {
                ++r.refused;
                continue;
            }
            curPF = Form::add(cur);
            if (curPF < 0) {
                ++r.refused;
                continue;
            }
            forms.push_back(curPF);
            // All timetables share one array with kSlots entries per platform; platform 2 starts
            // at 2 * kSlots.
            std::copy(dd, dd + Form::kSlots, Form::m_DD.begin() + int64_t{curPF} * Form::kSlots);
            break;
        }
        case Kind::Piece: {
            const int64_t* v = l.v;
            const bool ok = cur >= 0 && curPF >= 0 && l.numbersOk && onMap(v[1], v[0]) && onMap(v[4], v[3]) &&
                            heightOk(v[2]) && heightOk(v[5]) && (v[0] != v[3] || v[1] != v[4]);
            // File order is x, y, z for each end, as saveStation writes it, while constructFoBuild
            // takes z, y, x.
            if (!ok || constructFoBuild(Station::isYard(cur), int32_t(v[2]), int32_t(v[1]), int32_t(v[0]),
                                        int32_t(v[5]), int32_t(v[4]), int32_t(v[3]), cur, curPF) < 0) {
                ++r.refused;
                continue;
            }
            break;
        }
        case Kind::Other:
            continue;
        }
        // A station that failed left its case through break with cur still at -1. Everything else
        // that arrives here succeeded.
        if ((l.kind == Kind::Station || l.kind == Kind::Yard) && cur < 0)
            ++r.refused;
        else
            ++r.items;
    }
    // A platform none of whose pieces could be laid, and a station that got
    // no building and no platform, would be records of nothing.
    for (int32_t f : forms)
        if (Form::isValid(f) && FoBuild::getAll_Form(f).empty()) {
            Form::remove(f);
            --r.items;
            ++r.refused;
        }
    // Runs after the platform clean-up, so a station whose only platform was just removed is found
    // to be empty too.
    for (int32_t st : created) {
        if (!Station::isValid(st)) continue;
        bool parts = false;
        for (int32_t b = 0; b < StBuild::size() && !parts; ++b)
            parts = StBuild::isValid(b) && StBuild::m_st[size_t(b)] == st;
        for (int32_t f = 0; f < Form::size() && !parts; ++f)
            parts = Form::isValid(f) && Form::m_st[size_t(f)] == st;
        if (!parts) {
            Station::remove(st);
            --r.items;
            ++r.refused;
        }
    }
    // Added only here because lines of kind Other were passed over in the loop without being
    // counted.
    r.refused += static_cast<int64_t>(other);
    m_bRepaint = 1;
    r.ok = true;
    return r;
}

bool MainCanvas::loadStation(const std::string& file) {
    const ExchangeResult r = loadStations(file);
    reportExchange("import", r);
    return r.ok;
}

// Writes each station followed by its buildings, then each platform followed by its pieces.
// loadStations depends on this nesting, as the lines carry no station or platform number.
MainCanvas::ExchangeResult MainCanvas::saveStation(const std::string& file) {
    ExchangeResult r;
    r.kind = "stations";
    r.file = file;
    // 64-bit, so that the mesh-to-decimetre products below are computed in 64 bits.
    const int64_t ms = Map::m_ms;
    std::string out;
    auto num = [](int64_t v) { return std::to_string(v); };
    for (int32_t n = 0; n < Station::size(); ++n) {
        if (!Station::isValid(n)) continue;
        int8_t name[19] = {};
        Station::getNamecp(n, name);
        // At most 18 bytes are taken, and the name ends earlier at the first zero byte.
        const std::string nm(reinterpret_cast<const char*>(name),
                             strnlen(reinterpret_cast<const char*>(name), 18));
        // The position is the mesh corner: mesh 12 with ms 100 is written as 1200, and
        // loadStations divides it back to 12.
        out += std::string(Station::isYard(n) ? "YD," : "ST,") + stationcsv::field(nm) + "," +
               num(Station::m_x[size_t(n)] * ms) + "," + num(Station::m_y[size_t(n)] * ms) + "\r\n";
        ++r.items;
        for (int32_t b = 0; b < StBuild::size(); ++b) {
            if (!StBuild::isValid(b) || StBuild::m_st[size_t(b)] != n) continue;
            out += ",SB," + num(StBuild::m_mx[size_t(b)] * ms) + "," + num(StBuild::m_my[size_t(b)] * ms) +
                   "\r\n";
            ++r.items;
        }
        for (int32_t f = 0; f < Form::size(); ++f) {
            if (!Form::isValid(f) || Form::m_st[size_t(f)] != n) continue;
            std::string digits(Form::kSlots, '0');
            // One character per slot, the stored number added to '0'.
            for (int32_t s = 0; s < Form::kSlots; ++s)
                digits[size_t(s)] = static_cast<char>('0' + Form::m_DD[size_t(f) * Form::kSlots + size_t(s)]);
            out += ",PF," + digits + "\r\n";
            ++r.items;
            for (int32_t p = 0; p < FoBuild::size(); ++p) {
                if (!FoBuild::isValid(p) || FoBuild::m_fo[size_t(p)] != f) continue;
                const size_t i = size_t(p);
                out += ",,FB," + num(FoBuild::m_fx[i]) + "," + num(FoBuild::m_fy[i]) + "," +
                       num(FoBuild::m_fz[i]) + "," + num(FoBuild::m_tx[i]) + "," + num(FoBuild::m_ty[i]) +
                       "," + num(FoBuild::m_tz[i]) + "\r\n";
                ++r.items;
            }
        }
    }
    if (!writeExternal(file, out, &r.reason)) return r;
    r.ok = true;
    return r;
}

// --- add-on models ----------------------------------------------------------------

namespace {

// A plugin file: the player's plugin folder first, then the read-only one
// that comes with the installed game's data.
std::optional<std::vector<uint8_t>> readPluginFile(Platform& p, const std::string& name) {
    Platform::FileError err;
    // A file in the player's folder hides one of the same name in the game's data. The result is
    // empty when neither has it.
    if (auto b = p.readFile(Platform::Area::Plugin, name, &err)) return b;
    return p.readFile(Platform::Area::Resource, "plugin/" + name, &err);
}

} // namespace

void MainCanvas::loadPlugin() {
    const auto list = readPluginFile(m_platform, "list.txt");
    // Without a list the register stays as it is; it is emptied only once a new list has been
    // read.
    if (!list) return;
    m_modelPlugin.clear();
    m_iMPHL.clear();
    m_iMPOL.clear();
    m_iMPCnt = 0;
    for (const std::string& name : plugin::parseIndex(std::string(list->begin(), list->end()))) {
        std::string why;
        // A bad plugin is reported and skipped. It takes no slot, so the ones after it move up and
        // get lower ids.
        if (!addPlugin(name, &why)) {
            const std::string msg = "プラグイン " + name + ": " + why;
            putMsg(msg.c_str(), 3000);
        }
    }
}

// Adds one model and its levels to the register. Everything is read, parsed and checked before the
// first push_back, so a failure leaves the register unchanged and only *reason set.
bool MainCanvas::addPlugin(const std::string& fn, std::string* reason) {
    if (m_iMPCnt >= plugin::kMaxPlugins) {
        *reason = "register full";
        return false;
    }
    auto readText = [&](const std::string& name, std::string* text) {
        // The names come from the index and definition files, so each is checked before it is used
        // to open anything.
        if (!plugin::isPlainName(name)) return false;
        const auto b = readPluginFile(m_platform, name);
        if (!b) return false;
        text->assign(b->begin(), b->end());
        return true;
    };
    std::string def;
    if (!readText(fn, &def)) {
        *reason = "definition file not found";
        return false;
    }
    const plugin::Profile prof(def);
    const std::string pn = prof.get("file", "polygon"), cn = prof.get("file", "coordinate"),
                      ln = prof.get("file", "light");
    std::string pt, ct, lt;
    if (!readText(pn, &pt) || !readText(cn, &ct)) {
        *reason = "no polygon or coordinate list";
        return false;
    }
    // Light is optional: a missing file gives an empty list. One that is present but cannot be
    // parsed refuses the plugin.
    const bool haveLight = readText(ln, &lt);
    auto pol = plugin::parseList(pt, reason);
    if (!pol) return false;
    auto coo = plugin::parseList(ct, reason);
    if (!coo) return false;
    std::vector<int32_t> lig;
    if (haveLight) {
        auto l = plugin::parseList(lt, reason);
        if (!l) return false;
        lig = std::move(*l);
    }
    auto model = plugin::buildModel(*pol, *coo, lig, reason);
    if (!model) return false;
    const std::string hl = prof.get("status", "house_lv"), ol = prof.get("status", "office_lv");
    // A missing level counts as 0. Otherwise the whole text must be a number from 0 to 12: "5x"
    // fails because strtol stops at the x.
    auto level = [](const std::string& s, int32_t* out) {
        if (s.empty()) {
            *out = 0;
            return true;
        }
        char* end = nullptr;
        const long v = std::strtol(s.c_str(), &end, 10);
        if (*end != 0 || v < 0 || v > 12) return false;
        *out = static_cast<int32_t>(v);
        return true;
    };
    int32_t h = 0, o = 0;
    if (!level(hl, &h) || !level(ol, &o)) {
        *reason = "house_lv and office_lv take 0 to 12";
        return false;
    }
    // The two level lists, the model list and the count grow together, since one index is used for
    // all of them.
    m_modelPlugin.push_back({std::move(model->polygons), std::move(model->light)});
    m_iMPHL.push_back(h);
    m_iMPOL.push_back(o);
    ++m_iMPCnt;
    return true;
}

const MainCanvas::PluginModel* MainCanvas::getPluginModel(int32_t id) const {
    // Widened first so that the subtraction cannot overflow for an extreme id. Ids below the base
    // give a negative index and null.
    const int64_t i = int64_t{id} - kPluginIdBase;
    if (i < 0 || i >= m_iMPCnt || i >= static_cast<int64_t>(m_modelPlugin.size())) return nullptr;
    const PluginModel& m = m_modelPlugin[static_cast<size_t>(i)];
    // A model without polygons is reported as null, so callers have one case to test. The pointer
    // leads into the register and ends with the next loadPlugin, which clears it.
    return m.polygons.empty() ? nullptr : &m;
}
