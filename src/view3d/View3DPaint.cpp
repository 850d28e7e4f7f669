// The 3D view of the running game: mode changes, the tick's preparation of
// the cached models, and the frame.
#include "game/MainCanvas.h"
#include "land/Building.h"
#include "land/Map.h"
#include "platform/Platform.h"
#include "rail/Heisoku.h"
#include "rail/Rail.h"
#include "stations/FoBuild.h"
#include "stations/Station.h"
#include "trains/Train.h"
#include "view2d/BMP.h"
#include "view2d/KzGrph.h"
#include "view3d/View3D.h"
#include "view3d/View3DState.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {
constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kRad = 180.0 / std::numbers::pi;
constexpr int32_t kSlots = MainCanvas::kGroundSlots;
// Side of a model texture in texels. trainPixels builds square pictures of this side, and the road
// tiles in checkPutObj use S - 1 as the far texel of a picture.
constexpr int32_t S = kTextureSide;
// Highest point an area may hold before its own range is known: the
// tallest stack of storeys on high ground.
constexpr double kCullTop = 4000;

// Sea corners are stored far below; the tile stops just under the sea plane.
int32_t cornerZ(int32_t gy, int32_t gx) {
    // Heights below -1000 are taken as sea corners and raised to -40, so a coast tile slopes down
    // gently instead of plunging. A height of -1000 itself is kept as it is.
    const int32_t z = Map::getZ(gy, gx);
    return z < -1000 ? -40 : z;
}

// Fingerprint of what an area's ground tile is built from, compared by checkPutObj to decide on a
// rebuild. It folds whole 64-bit values in rather than bytes, and the unsigned product wraps by
// design. The result depends on the order of the values, so the loops must keep theirs. The mesh
// size is not part of it; a change of that has to force the rebuild by another way.
uint64_t areaSignature(int32_t ay, int32_t ax, bool shaded) {
    // FNV-1a over the area's map types, corner heights and building models.
    uint64_t h = 1469598103934665603ull ^ (shaded ? 1 : 0);
    auto mix = [&](int64_t v) {
        h ^= static_cast<uint64_t>(v);
        h *= 1099511628211ull;
    };
    // The bounds are inclusive because 8 meshes have 9 corner lines. For ay = 2 corners of rows 16
    // to 24 are mixed but types of rows 16 to 23 only. The far corners are shared with the next
    // area, so moving one of them renews both tiles.
    for (int32_t r = ay * 8; r <= ay * 8 + 8; ++r)
        for (int32_t c = ax * 8; c <= ax * 8 + 8; ++c) {
            if (Map::isCorner(r, c)) mix(Map::getZ(r, c));
            if (r < ay * 8 + 8 && c < ax * 8 + 8) mix(Map::getTyp(r, c));
        }
    return h;
}

// Road piece kind and turn of a road map type.
void roadPiece(int32_t t, int32_t& kind, int32_t& turn) {
    // Types without a case below, such as 8, 9, 12 and 13, keep kind 0 with no turn. kind indexes
    // GroundSlot's roads and the roadModels table of putMap3D, so the numbering must match in all
    // three places.
    kind = 0;
    turn = 0;
    // turn stays a multiple of 90 because checkPutObj divides it by 90 to get a number of corner
    // steps: type 11 gives kind 1 with turn 270, which is 3 steps.
    switch (t) {
    case 10:
    case 16:
    case 18:
        turn = 90;
        break;
    case 11:
        kind = 1;
        turn = 270;
        break;
    case 14:
        kind = 1;
        turn = 0;
        break;
    case 17:
        kind = 1;
        turn = 180;
        break;
    case 20:
        kind = 1;
        turn = 90;
        break;
    case 15:
        kind = 2;
        turn = 180;
        break;
    case 19:
        kind = 2;
        turn = 90;
        break;
    case 21:
        kind = 2;
        turn = 0;
        break;
    case 22:
        kind = 2;
        turn = 270;
        break;
    case 23:
        kind = 3;
        break;
    default:
        break;
    }
}

// A body picture per type and colour: the colour with a band of windows and
// a darker skirt; the end cars' fronts in the left quarter.
TexturePixels trainPixels(int32_t typ, int32_t c) {
    TexturePixels px;
    px.w = px.h = px.srcW = px.srcH = S;
    px.rgba.assign(static_cast<size_t>(S) * S * 4, 0);
    const int32_t stripe = typ < 4 ? 0x2244AA : 0xCC3322;
    for (int32_t y = 0; y < S; ++y)
        for (int32_t x = 0; x < S; ++x) {
            // The rows are stored bottom first, as TexturePixels asks, while the bands are laid
            // out from the top. With y = S - 1 the row v is 0, the top of the picture.
            const int32_t v = S - 1 - y; // texel row from the top
            int32_t col = c;
            // Six of every eight texels are window and two stay body colour as posts. The bands do
            // not overlap: windows in rows 8 to 17, stripe 22 to 24, skirt 28 to 31, roof from 32
            // on.
            if (v >= 8 && v < 18 && (x % 8) >= 2) col = 0x203040;
            if (v >= 22 && v < 25) col = stripe;
            if (v >= 28 && v < 32) col = 0x404040;
            if (v >= 32) col = 0xB0B0B8; // the roof half
            uint8_t* p = &px.rgba[(static_cast<size_t>(y) * S + static_cast<size_t>(x)) * 4];
            // The casts keep the low eight bits, so each channel is cut out by its shift alone and
            // bits above the red byte are dropped.
            p[0] = static_cast<uint8_t>(col >> 16);
            p[1] = static_cast<uint8_t>(col >> 8);
            p[2] = static_cast<uint8_t>(col);
            p[3] = 255;
        }
    return px;
}

} // namespace

std::shared_ptr<View3DState> MainCanvas::createView3DState() {
    return std::make_shared<View3DState>();
}

// --- resources and modes -----------------------------------------------------------------

void MainCanvas::createGroundResources() {
    View3DState& s = *m_view3d;
    // The bitmaps go through the validated reader; one that is missing or
    // refused stays absent and its shapes draw white.
    for (size_t i = 0; i < 10; ++i) {
        Platform::FileError err;
        auto bytes = m_platform.readFile(Platform::Area::Resource, kTextureNames[i], &err);
        s.texLoaded[i] = false;
        if (!bytes) continue;
        const BMP bmp(*bytes);
        s.texLoaded[i] = decodeTexture(bmp, nullptr, nullptr, s.texPixels[i]);
    }
    // Only decoding happens here. Uploading needs the GL context, so the cleared flag leaves it to
    // the next putMap3D, which also attaches the textures to the models.
    s.texUploaded = false;
    s.models.setPrimitiveBuilding(m_sba[sba::buildingShading] != 0);
    s.modelsShaded = m_sba[sba::buildingShading] != 0;
    // Remembers the mesh size the models and tiles are made for; checkPutObj compares it with the
    // setting and comes back here when it has changed. A setting of zero or less falls back to
    // 100.
    s.ms = m_swa[swa::meshSize] > 0 ? m_swa[swa::meshSize] : 100;
    s.models.setPrimitiveCursor(s.ms);
    // Both resets are needed: the lists hold geometry of the old size, and areaSignature does not
    // see the mesh size, so matching land alone would keep the old tiles.
    clearDisplayList();
    clearGroundID();
}

// Only the valid flags are dropped, without a GL call, so this may run outside the paint. The tile
// geometry stays, and the next putMap3D records each visible list again from it.
void MainCanvas::clearDisplayList() {
    for (GroundSlot& g : m_view3d->slots)
        g.dl.invalidate();
}

// Switches the building models between shaded and flat. Normals are used only when the view asks
// for them and the shading setting is on, so with the setting off a request of 1 still gives flat
// models. An unchanged state returns early, which spares a rebuild of the models and tiles when
// views are switched.
void MainCanvas::setNormal(int32_t nor) {
    View3DState& s = *m_view3d;
    const bool want = nor != 0 && m_sba[sba::buildingShading] != 0;
    if (s.models.m_bBuNorNow == want) return;
    s.models.setPrimitiveBuilding(want);
    s.modelsShaded = want;
    // No upload is due here that would attach the textures, unlike after createGroundResources, so
    // it is done at once. Tiles and lists are then dropped because they were recorded with the
    // previous models.
    s.models.attachTextures();
    clearGroundID();
    clearDisplayList();
}

void MainCanvas::to2DH() {
    m_sba[sba::viewMode] = 0;
    // Mesh number times mesh size gives the mesh's low corner: mesh 12 at size 100 puts the centre
    // at 1200.
    m_sdwa[sdwa::centreRY] = m_swa[swa::cursorY] * m_swa[swa::meshSize];
    m_sdwa[sdwa::centreRX] = m_swa[swa::cursorX] * m_swa[swa::meshSize];
    m_bRepaint = 1;
}

void MainCanvas::to2D() {
    m_sba[sba::viewMode] = 1;
    m_sdwa[sdwa::centreRY] = m_swa[swa::cursorY] * m_swa[swa::meshSize];
    m_sdwa[sdwa::centreRX] = m_swa[swa::cursorX] * m_swa[swa::meshSize];
    m_sdwa[sdwa::cursorRY] = m_sdwa[sdwa::centreRY];
    m_sdwa[sdwa::cursorRX] = m_sdwa[sdwa::centreRX];
    m_bRepaint = 1;
}

void MainCanvas::toQV2() {
    m_sba[sba::viewMode] = 2;
    // Snaps the heading to the nearest multiple of 45 degrees. 350 becomes 372 / 45 = 8, then 360,
    // which the remainder turns into 0; 22 goes down to 0 and 23 up to 45.
    m_swa[swa::heading] = static_cast<int16_t>((m_swa[swa::heading] + 22) / 45 * 45 % 360);
    m_iVA = 8000;
    setNormal(0);
    m_bRepaint = 1;
}

void MainCanvas::toQV3() {
    m_sba[sba::viewMode] = 3;
    m_iVA = 8000;
    setNormal(1);
    // The view centre and the mouse point on the cursor mesh.
    const int64_t ms = m_swa[swa::meshSize];
    // The fine coordinates are thousandths of a world unit, so mesh 12 at size 100 gives (1200 +
    // 50) * 1000 = 1250000. ms is 64 bits wide so that the products are computed in that width
    // too.
    m_la[la::viewFineY] = m_la[la::focusFineY] = (m_swa[swa::cursorY] * ms + ms / 2) * 1000;
    m_la[la::viewFineX] = m_la[la::focusFineX] = (m_swa[swa::cursorX] * ms + ms / 2) * 1000;
    m_bRepaint = 1;
}

void MainCanvas::to3D() {
    m_sba[sba::viewMode] = 4;
    // Integer arithmetic makes this 10666. In mode 4 computeCamera scales the height by zoom / 96
    // but the horizontal distance by zoom / 80, so at zoom 96 and mesh size 100 the eye stands
    // 10666 up and about 16627 out.
    m_iVA = 8000 * 4 / 3;
    setNormal(1);
    m_bRepaint = 1;
}

// Steps to the next view: 0, 1, 2, 3, 4 and back to 0. The sign of m_iTrainView adds a ride-along
// stage after 4: positive while riding, negative when a ride was left and can be resumed, 0 when
// there is none. With a remembered ride and a locked train that is still arranged, leaving mode 4
// starts the ride again instead of going to 0.
void MainCanvas::change3D() {
    if (m_iTrainView > 0) {
        // Ending a ride-along view remembers it; the cycle goes on to 0.
        m_iTrainView = -m_iTrainView;
        m_iVA = 8000;
        to2DH();
        return;
    }
    if (m_sba[sba::viewMode] == 4 && m_iTrainView < 0 && Train::isArrange(m_iLockTrain)) {
        // The stored value is negative, so negating it gives back the same seat, front or rear,
        // that was left.
        startTrainView(-m_iTrainView);
        return;
    }
    switch (m_sba[sba::viewMode]) {
    case 0:
        to2D();
        break;
    case 1:
        toQV2();
        break;
    case 2:
        toQV3();
        break;
    case 3:
        to3D();
        break;
    default:
        to2DH();
        break;
    }
}

void MainCanvas::startTrainView(int32_t typ) {
    // Type 2 is the rear seat and type 1 the front one. Zero would mean no ride, so it is taken as
    // 1.
    if (typ == 0) typ = 1;
    m_iTrainView = typ;
    m_sba[sba::viewMode] = 4;
    setNormal(1);
    // On level track computeCamera puts the look-at point 1000 ahead and, with 8000, at -800 + 750
    // = 50 below the eye, a slight look downwards.
    m_iVA = 8000;
    m_iVV = 27;
    m_iVH = 0;
    // The angle is added to the direction of the car: 0 for type 1 and 180 for type 2.
    m_iVR = (typ - 1) * 180;
    m_bRepaint = 1;
}

// --- the tick's part ------------------------------------------------------------------------

void MainCanvas::checkPutObj() {
    // The tick's half of the 3D view. It works out the visible range, rebuilds the tiles whose
    // land changed, renews the track batches and refreshes the car points; putMap3D then draws
    // from that state. It makes no GL calls of its own and only invalidates lists, which the paint
    // records anew. Nothing is done until a first paint has set active, nor in the 2D modes 0 and
    // 1.
    View3DState& s = *m_view3d;
    if (!s.active || m_iState != screen::game || m_sba[sba::viewMode] < 2 || m_iWndW <= 0 || m_iWndH <= 0)
        return;
    // A missing sea primitive means the models have not been built yet, so the first pass through
    // here builds them as well.
    if (s.ms != m_swa[swa::meshSize] || !s.models.m_prSea) createGroundResources();
    if (!m_b3DView) {
        // The orbit turns about the ground under the view centre.
        const int32_t ry = static_cast<int32_t>(m_la[la::viewFineY] / 1000),
                      rx = static_cast<int32_t>(m_la[la::viewFineX] / 1000);
        // The view centre is clamped to the map before the height lookup, so an orbit centred past
        // the edge takes the height of the nearest edge point.
        const double z =
            Map::getZ_RYX(std::clamp(ry, 0, Map::getRYMax()), std::clamp(rx, 0, Map::getRXMax()));
        // -99999 or lower stands for no ground height, and the orbit then turns about height 0.
        // The value is kept in thousandths, which computeCamera divides out again.
        m_lMCZ = z > -99999 ? static_cast<int64_t>(z * 1000) : 0;
    }
    // The camera of a ride-along view sits on its train's cars.
    if (Train::isArrange(m_iLockTrain)) {
        // This has to come before computeCamera, which takes the seat from the points of the first
        // or last car; otherwise the view would trail the train by a tick.
        Train::syncCars(m_iLockTrain);
        for (int32_t rs : Train_rs::getAllRS(Train::m_rs[static_cast<size_t>(m_iLockTrain)]))
            Train_rs::renewRZYX_rs(rs);
    }
    s.cam = view3d::computeCamera(*this, m_iWndW, m_iWndH);
    const view3d::AreaRange r = view3d::visibleAreas(s.cam, s.ms);
    // The paint walks this stored range rather than working out its own, so it asks for the same
    // areas that were prepared here.
    s.range = r;
    const bool shaded = m_sba[sba::terrainShading] != 0 && m_sba[sba::viewMode] != 2;
    const int32_t ms = s.ms;
    for (int32_t ay = r.fy; ay <= r.ty; ++ay)
        for (int32_t ax = r.fx; ax <= r.tx; ++ax) {
            // The range may reach past the map. Such areas get no slot; putMap3D draws a plain sea
            // tile for them.
            if (ay < 0 || ax < 0 || ay >= Map::m_puy || ax >= Map::m_pux) continue;
            if (!view3d::boxVisible(s.cam, ax * 8.0 * ms, ay * 8.0 * ms, -100, (ax + 1) * 8.0 * ms,
                                    (ay + 1) * 8.0 * ms, kCullTop))
                continue;
            // Slots are shared by areas whose numbers differ by a multiple of kSlots. The slot
            // therefore records which area it holds, and both the test below and the paint check
            // that before using it.
            const int32_t area = ay * Map::m_pux + ax, ig = area % kSlots;
            GroundSlot& g = s.slots[static_cast<size_t>(ig)];
            const uint64_t sig = areaSignature(ay, ax, shaded);
            // A tile is kept only if all of these agree. m_iaGroundID can be reset from outside to
            // force a rebuild even when the land itself is unchanged.
            if (m_iaGroundID[ig] == area && g.area == area && g.signature == sig && g.shaded == shaded)
                continue;
            m_iaGroundID[ig] = area;
            g.area = area;
            g.signature = sig;
            g.shaded = shaded;
            g.dl.invalidate();
            // Ground: one quad per mesh in its land-use colour.
            auto pr = std::make_shared<Primitive>(
                Primitive::PRIMITIVE_QUADS,
                Primitive::COLOR_PER_FACE | (shaded ? Primitive::NORMAL_PER_FACE : 0), 64);
            // Road quads are gathered first because a Primitive is sized when it is made. The
            // counts give the size for each kind, and a second pass after the loop fills them in.
            int32_t roadCount[4] = {};
            std::vector<std::array<int32_t, 14>> roads; // kind, turn, 4 corners (x, y, z)
            g.items.clear();
            g.sea = false;
            for (int32_t i = 0; i < 64; ++i) {
                // i runs through the area row by row: i = 19 is row 2, column 3, at x0 = 300 and
                // y0 = 200 for size 100. Positions are relative to the area's corner; putMap3D
                // moves the tile into place.
                const int32_t my = ay * 8 + i / 8, mx = ax * 8 + i % 8;
                const int32_t x0 = (i % 8) * ms, y0 = (i / 8) * ms;
                int32_t t = Map::getTyp(my, mx);
                int32_t z[4] = {0, 0, 0, 0};
                // A negative type has no land behind it, so its corners are not looked up and it
                // becomes a flat tile of type 0 at sea corner height.
                if (t >= 0) {
                    // The corners go counter-clockwise seen from above. The vertex list, the road
                    // quads and kCoo share this order, and createNormal depends on it for the side
                    // its normal points to.
                    z[0] = cornerZ(my, mx);
                    z[1] = cornerZ(my, mx + 1);
                    z[2] = cornerZ(my + 1, mx + 1);
                    z[3] = cornerZ(my + 1, mx);
                    // All four corners are lowered alike, so a cutting or river bed keeps the
                    // slope of the land and steps down from the meshes beside it.
                    const int32_t drop = t == Map::kCutting ? 58 : t == Map::kRiver ? 20 : 0;
                    for (int32_t& v : z)
                        v -= drop;
                } else {
                    t = 0;
                    for (int32_t& v : z)
                        v = -40;
                }
                const int32_t v[12] = {x0,      y0,      z[0], x0 + ms, y0,      z[1],
                                       x0 + ms, y0 + ms, z[2], x0,      y0 + ms, z[3]};
                std::copy_n(v, 12, pr->m_vertex.begin() + i * 12);
                if (t == Map::kSea) g.sea = true;
                pr->m_color[static_cast<size_t>(i)] = view3d::groundColor(t);
                // Must follow the vertex copy, since the normal is taken from the first three
                // vertices of the quad.
                pr->createNormal(i);
                const float cx = static_cast<float>(x0 + ms / 2), cy = static_cast<float>(y0 + ms / 2);
                if (t >= 8 && t <= 23) {
                    int32_t kind = 0, turn = 0;
                    roadPiece(t, kind, turn);
                    ++roadCount[kind];
                    // The road lies 2 above the ground quad at each corner. In the same plane the
                    // two would compete in the depth test and flicker.
                    roads.push_back({kind, turn, x0, y0, z[0] + 2, x0 + ms, y0, z[1] + 2, x0 + ms, y0 + ms,
                                     z[2] + 2, x0, y0 + ms, z[3] + 2});
                } else if (t == Map::kStation) {
                    // An id of -1 marks the station building, which is not in the m_modelBuilding
                    // table; the paint picks its own primitive for it.
                    g.items.push_back({-1, 1, cx, cy, static_cast<float>(Map::getAZ(my, mx)), 0});
                } else if (t >= 25 && t <= 48) {
                    const int32_t b = Building::searchIndex(my, mx);
                    const int32_t id = b >= 0 ? Building::m_id[static_cast<size_t>(b)] : 0;
                    // An add-on model that is not registered is never looked
                    // up: the built-in model of the type stands in for it.
                    (void)id;
                    int32_t model = 0, storeys = 1;
                    // Tall types share one model and differ in how often it is stacked: 28 to 36
                    // are model 2 with 2 to 10 storeys, 40 to 48 model 14 with 2 to 10. Types 27
                    // and 39 reach the same models through t - 25 as single storeys.
                    if (t >= 28 && t <= 36) {
                        model = 2;
                        storeys = t - 26;
                    } else if (t >= 40 && t <= 48) {
                        model = 14;
                        storeys = t - 38;
                    } else {
                        model = t - 25;
                    }
                    g.items.push_back({model, storeys, cx, cy, static_cast<float>(Map::getAZ(my, mx)), 0});
                } else if (t == Map::kRiceField && Map::isHorizontal(my, mx)) {
                    // Paddy fields: turned 90 degrees in odd columns, and in
                    // odd rows to 270 minus that.
                    float a = (mx % 2) ? 90.0f : 0.0f;
                    // Gives four turns in a 2 x 2 pattern: even row 0 and 90, odd row 270 and 180
                    // for even and odd columns.
                    if (my % 2) a = 270.0f - a;
                    g.items.push_back({24, 1, cx, cy, static_cast<float>(Map::getZ(my, mx)), a});
                }
            }
            g.ground = pr;
            g.zmin = INT32_MAX;
            g.zmax = INT32_MIN;
            // Starts at 2 and steps by 3 to visit only the z of each vertex.
            for (size_t v = 2; v < pr->m_vertex.size(); v += 3) {
                g.zmin = std::min(g.zmin, pr->m_vertex[v]);
                g.zmax = std::max(g.zmax, pr->m_vertex[v]);
            }
            // The box must also hold the sea plane, which the list may draw under the ground;
            // putMap3D tests plain sea tiles at this same height.
            g.zmin = std::min(g.zmin, -20);
            // The paint stacks storeys 100 apart, and 60 is added on top as headroom. Three
            // storeys at height 40 give 40 + 300 + 60 = 400. Too low a top would make tall
            // buildings vanish when their ground leaves the window.
            for (const GroundSlot::Item& it : g.items)
                g.zmax = std::max(g.zmax, static_cast<int32_t>(it.z) + 100 * it.storeys + 60);
            for (int k = 0; k < 4; ++k) {
                g.roads[static_cast<size_t>(k)] =
                    roadCount[k]
                        ? std::make_shared<Primitive>(Primitive::PRIMITIVE_QUADS,
                                                      Primitive::TEXTURE_COORD_PER_VERTEX, roadCount[k])
                        : nullptr;
            }
            int32_t at[4] = {};
            // Picture corners in texels, in the order of the quad's corners.
            static constexpr int32_t kCoo[4][2] = {{0, S - 1}, {S - 1, S - 1}, {S - 1, 0}, {0, 0}};
            for (const auto& rd : roads) {
                Primitive& p = *g.roads[static_cast<size_t>(rd[0])];
                const int32_t e = at[rd[0]]++;
                std::copy_n(rd.begin() + 2, 12, p.m_vertex.begin() + e * 12);
                // A road is turned by moving its texture coordinates round, not its vertices, so
                // each corner keeps its own ground height. With turn 90 corner 0 takes entry 1,
                // the point (S - 1, S - 1), and corner 3 wraps round to entry 0.
                const int32_t shift = rd[1] / 90;
                for (int32_t k = 0; k < 4; ++k) {
                    p.m_texOrg[static_cast<size_t>(e * 8 + k * 2)] = kCoo[(k + shift) % 4][0];
                    p.m_texOrg[static_cast<size_t>(e * 8 + k * 2 + 1)] = kCoo[(k + shift) % 4][1];
                }
            }
        }
    // The track in range and the cars' points for this frame.
    const int32_t ry0 = std::max(0, r.fy * 8 * ms), rx0 = std::max(0, r.fx * 8 * ms);
    // ty and tx are inclusive, so the far edge is that of the following area, cut at the map's
    // end.
    const int32_t ry1 = std::min(Map::getRYMax(), (r.ty + 1) * 8 * ms),
                  rx1 = std::min(Map::getRXMax(), (r.tx + 1) * 8 * ms);
    // The renewal of the put area is requested only when the range really moved, so a still camera
    // costs nothing here.
    if (ry0 != Map::m_rfy || rx0 != Map::m_rfx || ry1 != Map::m_rty || rx1 != Map::m_rtx) {
        Map::m_rfy = ry0;
        Map::m_rfx = rx0;
        Map::m_rty = ry1;
        Map::m_rtx = rx1;
        m_bRenewPutArea = 1;
    }
    // The track list's sources: the put list, the platform pieces, the
    // range and the colour setting.
    uint64_t ts = 1469598103934665603ull;
    auto mix = [&](int64_t v) {
        ts ^= static_cast<uint64_t>(v);
        ts *= 1099511628211ull;
    };
    for (int32_t v : Rail::m_iaPutList)
        mix(v);
    // The count and order of valid pieces affect the hash too, so adding or removing a platform
    // rebuilds the track.
    for (int32_t i = 0; i < FoBuild::size(); ++i)
        if (FoBuild::isValid(i)) {
            mix(FoBuild::m_fy[static_cast<size_t>(i)]);
            mix(FoBuild::m_fx[static_cast<size_t>(i)]);
            mix(FoBuild::m_ty[static_cast<size_t>(i)]);
            mix(FoBuild::m_tx[static_cast<size_t>(i)]);
            mix(FoBuild::m_typ[static_cast<size_t>(i)]);
        }
    // The range belongs in the hash because buildTrack3D leaves out platforms and piers beyond it;
    // after a scroll the batches would lack those that came into view.
    mix(r.fy);
    mix(r.fx);
    mix(r.ty);
    mix(r.tx);
    mix(m_sba[sba::colourByRailType]);
    mix(m_iPutRailCol);
    mix(s.models.m_bBuNorNow);
    // Until the first preparation has finished, the batches are built whatever the hash says.
    if (ts != s.trackSig || !s.prepared) {
        s.trackSig = ts;
        s.trackDL.invalidate();
        buildTrack3D();
    }
    // Car points of the trains that may be in view: a train reaches at most
    // its length from the rail under its head.
    const double fy = r.fy * 8.0 * ms, fx = r.fx * 8.0 * ms, ty = (r.ty + 1) * 8.0 * ms,
                 tx = (r.tx + 1) * 8.0 * ms;
    for (int32_t ti = 0; ti < Train::size(); ++ti) {
        if (!Train::isArrange(ti)) continue;
        const int32_t hr = Train::headRail(ti);
        if (!Rail::isValid(hr)) continue;
        // The rail id is masked before use as an index into the rail arrays.
        const size_t k = static_cast<size_t>(hr & Rail::kMask);
        const double len = Train::length_cm(ti) + 200.0;
        const double ry = Rail::m_iFY[k], rx = Rail::m_iFX[k];
        // The sum of both extents is at least the rail's true length, so the margin errs on the
        // side of refreshing a train too many. A margin that is too small would leave cars drawn
        // at old points.
        const double rl = std::abs(Rail::m_iTY[k] - ry) + std::abs(Rail::m_iTX[k] - rx);
        if (ry < fy - len - rl || ry > ty + len + rl || rx < fx - len - rl || rx > tx + len + rl) continue;
        Train::syncCars(ti);
        for (int32_t rs : Train_rs::getAllRS(Train::m_rs[static_cast<size_t>(ti)]))
            Train_rs::renewRZYX_rs(rs);
    }
    // Set last: the paint shows only the sky until tiles, batches and car points have been made
    // once.
    s.prepared = true;
}

// --- the frame --------------------------------------------------------------------------------

namespace {

// Points pass through the factors from right to left: scale, tilt, turn about z, then move.
// Lengths are therefore scaled along the model's own x axis, and the turn applies to the tilted
// model. Angles are in degrees. Tilting about -y makes a positive angle raise the +x end.
math3d::Mat4 place(double x, double y, double z, double a, double tilt, double sx, double sy, double sz) {
    math3d::Mat4 m = math3d::translate(x, y, z);
    if (a != 0) m = math3d::multiply(m, math3d::rotate(a, 0, 0, 1));
    if (tilt != 0) m = math3d::multiply(m, math3d::rotate(tilt, 0, -1, 0));
    return math3d::multiply(m, math3d::scale(sx, sy, sz));
}

// Counts for the statistics: a quad is two triangles, and lines or sprites count as none.
int64_t tris(const Primitive& p) {
    return p.m_iPrimitiveType == Primitive::PRIMITIVE_QUADS       ? 2 * p.m_iCnt
           : p.m_iPrimitiveType == Primitive::PRIMITIVE_TRIANGLES ? p.m_iCnt
                                                                  : 0;
}

} // namespace

bool MainCanvas::has3DView() const {
    return true;
}

void MainCanvas::putMap3D() {
    View3DState& s = *m_view3d;
    const int32_t w = m_iWndW, h = m_iWndH;
    if (w <= 0 || h <= 0) return;
    // Lets checkPutObj begin its work; it returns at once until a paint has come this far.
    s.active = true;
    // The context is shared with the 2D drawing, so the attributes and both matrices are saved
    // here and restored at the end. Each path past this point must reach those pops, so an early
    // return in between would leave the GL stacks unbalanced.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (!s.g3d) s.g3d = std::make_unique<Graphics3D>();
    Graphics3D& g = *s.g3d;
    // The upload waits for the paint because it needs the current context. Lists recorded earlier
    // still name the former textures, so they are dropped after the new ones are attached.
    if (!s.texUploaded) {
        for (size_t i = 0; i < 10; ++i)
            s.models.m_texMain[i] = s.texLoaded[i] ? Texture::fromPixels(s.texPixels[i]) : nullptr;
        s.models.attachTextures();
        s.texUploaded = true;
        clearDisplayList();
    }
    const view3d::DayLight light = view3d::dayLight(m_la[la::clock]);
    g.setViewport(w, h);
    g.begin(light.sky[0], light.sky[1], light.sky[2]);
    if (!s.prepared) {
        // The tick prepares the models for the first frame.
        m_bRepaint = 1;
    } else {
        // The camera is computed again, as the window or view may have changed since the tick.
        // pick3D and putLabels3D use this copy, so they agree with the picture actually drawn.
        s.paintCam = view3d::computeCamera(*this, w, h);
        const view3d::Camera& cam = s.paintCam;
        g.m_proj = cam.proj;
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(cam.proj.data());
        // The camera goes in before the lights: GL transforms a light's direction by the
        // model-view matrix current when it is set, so a later camera would leave the light
        // turning with the view.
        g.setCamera(cam.view);
        Light amb;
        amb.setMode(Light::AMBIENT);
        amb.setColor(light.color);
        amb.setIntensity(light.ambient);
        g.addLight(amb);
        Light dir;
        dir.setMode(Light::DIRECTIONAL);
        dir.setIntensity(light.directional);
        dir.setVector(Vector3D(light.dir[0], light.dir[1], light.dir[2]));
        g.addLight(dir);
        s.triangles = 0;
        s.trainTriangles = 0;
        s.drawnAreas = 0;
        const int32_t ms = s.ms;
        // Models are laid out for a mesh of 100; this factor fits their ground size to the mesh in
        // use.
        const double fs = ms / 100.0;
        Models3D& mo = s.models;
        const view3d::AreaRange& r = s.range;

        // Ground and the static objects of every area, one list each.
        for (int32_t ay = r.fy; ay <= r.ty; ++ay)
            for (int32_t ax = r.fx; ax <= r.tx; ++ax) {
                const double ox = ax * 8.0 * ms, oy = ay * 8.0 * ms;
                const math3d::Mat4 at = math3d::translate(ox, oy, 0);
                if (ay < 0 || ax < 0 || ay >= Map::m_puy || ax >= Map::m_pux) {
                    if (!view3d::boxVisible(cam, ox, oy, -20, ox + 8.0 * ms, oy + 8.0 * ms, -20)) continue;
                    g.renderObject3D(*mo.m_prSea, at);
                    s.triangles += 2;
                    continue;
                }
                const int32_t area = ay * Map::m_pux + ax;
                GroundSlot& sl = s.slots[static_cast<size_t>(area % kSlots)];
                // The slot may hold another area with the same remainder, or nothing yet. Such an
                // area is left out of this frame rather than drawn with foreign ground.
                if (sl.area != area || !sl.ground) continue;
                if (!view3d::boxVisible(cam, ox, oy, sl.zmin, ox + 8.0 * ms, oy + 8.0 * ms, sl.zmax))
                    continue;
                ++s.drawnAreas;
                glPushMatrix();
                // The area's offset is applied outside the list, so what is recorded stays
                // relative to the area's corner.
                glMultMatrixd(at.data());
                // Counted outside the recorded lambda, which does not run when a valid list is
                // replayed.
                int64_t t = tris(*sl.ground) + 2;
                for (const auto& rd : sl.roads)
                    if (rd) t += tris(*rd);
                sl.dl.run([&] {
                    Graphics3D::drawPrimitive(*sl.ground);
                    // The sea plane lies under the ground; drawn only where
                    // there is sea, so a near plane cutting the ground never
                    // opens a view onto it.
                    if (sl.sea) Graphics3D::drawPrimitive(*mo.m_prSea);
                    // The order follows the kind numbers given by roadPiece.
                    Model* roadModels[4] = {mo.m_moRoadH.get(), mo.m_moRoadL.get(), mo.m_moRoadT.get(),
                                            mo.m_moRoadC.get()};
                    for (int k = 0; k < 4; ++k) {
                        Primitive* rd = sl.roads[static_cast<size_t>(k)].get();
                        if (!rd) continue;
                        rd->setTexture(roadModels[k] && roadModels[k]->m_prQN ? roadModels[k]->m_prQN->m_tex
                                                                              : nullptr);
                        Graphics3D::drawPrimitive(*rd);
                    }
                    for (const GroundSlot::Item& it : sl.items) {
                        if (it.id < 0) {
                            // The ground size follows the mesh while the height stays at scale 1,
                            // for station and houses alike, so storeys remain 100 apart at every
                            // mesh size.
                            g.renderObject3D(*mo.m_prStBuild, place(it.x, it.y, it.z, 0, 0, fs, fs, 1));
                            continue;
                        }
                        const Model* m = mo.m_modelBuilding[static_cast<size_t>(it.id)].get();
                        if (!m) continue;
                        for (int32_t k = 0; k < it.storeys; ++k)
                            g.renderObject3D(m->m_gr,
                                             place(it.x, it.y, it.z + 100.0 * k, it.a, 0, fs, fs, 1));
                    }
                });
                for (const GroundSlot::Item& it : sl.items) {
                    const Model* m =
                        it.id >= 0 ? mo.m_modelBuilding[static_cast<size_t>(it.id)].get() : nullptr;
                    t += m ? 2 * (m->triangles() / 2 + m->quads()) * it.storeys : 12;
                }
                s.triangles += t;
                glPopMatrix();
            }

        const double rfy = r.fy * 8.0 * ms, rfx = r.fx * 8.0 * ms, rty = (r.ty + 1) * 8.0 * ms,
                     rtx = (r.tx + 1) * 8.0 * ms;
        auto inRange = [&](double y, double x, double margin) {
            return y >= rfy - margin && y <= rty + margin && x >= rfx - margin && x <= rtx + margin;
        };

        // Runs the batches only after checkPutObj has invalidated the list; otherwise the track is
        // replayed without touching them.
        s.trackDL.run([&] {
            s.trackFlat.draw();
            s.trackLit.draw();
            for (const View3DState::Placed& pl : s.trackTextured)
                g.renderObject3D(*pl.p, pl.m);
        });
        s.triangles += s.trackTriangles;

        // Signals change with every train, so they are drawn each frame:
        // the post at the end of the rail it guards, facing along the rail
        // (turned round at the start point), 10 back and 20 to its right,
        // with the red lamp at state 0 and the green one at state 5.
        const std::vector<int32_t>& pl = Rail::m_iaPutList;
        // The put list holds records of 12 numbers: start z, y, x at 3 to 5, end z, y, x at 6 to
        // 8, and the signals of the start and end at 10 and 11. Testing k + 11 leaves out an
        // incomplete last record.
        for (size_t k = 0; k + 11 < pl.size(); k += 12) {
            for (int end = 0; end < 2; ++end) {
                const int32_t sig = pl[k + 10 + static_cast<size_t>(end)];
                if (sig < 0) continue;
                const double fy = pl[k + 4], fx = pl[k + 5], ty = pl[k + 7], tx = pl[k + 8];
                const double z = end ? pl[k + 6] : pl[k + 3], y = end ? ty : fy, x = end ? tx : fx;
                if (!inRange(y, x, 0)) continue;
                double a = std::atan2(ty - fy, tx - fx);
                if (!end) a += std::numbers::pi;
                // For the end signal of a rail running east (a = 0) to (500, 300) the post stands
                // at (490, 280): 10 back along the rail and 20 to its right.
                const double px = x - 10 * std::cos(a) + 20 * std::sin(a),
                             py = y - 10 * std::sin(a) - 20 * std::cos(a);
                const math3d::Mat4 m = place(px, py, z, a * kRad, 0, 1, 1, 1);
                g.renderObject3D(*mo.m_prSignalW, m);
                const int32_t st = Signal::getSt(sig);
                if (st == 0) g.renderObject3D(*mo.m_prSignalR, m);
                if (st == 5) g.renderObject3D(*mo.m_prSignalG, m);
                s.triangles += 18;
            }
        }

        // Trains: every car at its centre, turned by its heading and tilted
        // by its slope; the last car of two or more faces backwards.
        for (int32_t ti = 0; ti < Train::size(); ++ti) {
            if (!Train::isArrange(ti)) continue;
            const int32_t typ = Train::m_Typ[static_cast<size_t>(ti)];
            const int32_t clr = Train::m_Clr[static_cast<size_t>(ti)];
            // The type fills the upper 32 bits and the colour the lower. Without the unsigned cast
            // a negative colour would extend its sign over the type, and different types would
            // share a key.
            const int64_t key = int64_t{typ} << 32 | static_cast<uint32_t>(clr);
            auto& tex = s.trainTex[key];
            // Made once for each pair of type and colour and kept for later frames.
            if (!tex) tex = Texture::fromPixels(trainPixels(typ, clr));
            const std::vector<int32_t> cars = Train_rs::getAllRS(Train::m_rs[static_cast<size_t>(ti)]);
            for (size_t c = 0; c < cars.size(); ++c) {
                const size_t f = static_cast<size_t>(cars[c]) * 2, b = f + 1;
                // A car whose points lie beyond the array is skipped before they are read.
                if (b >= Train_rs::m_ax.size()) continue;
                const double x0 = Train_rs::m_ax[f], y0 = Train_rs::m_ay[f], z0 = Train_rs::m_az[f];
                const double x1 = Train_rs::m_ax[b], y1 = Train_rs::m_ay[b], z1 = Train_rs::m_az[b];
                const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, cz = (z0 + z1) / 2;
                if (!inRange(cy, cx, 200)) continue;
                double a = std::atan2(y0 - y1, x0 - x1) * kRad;
                double tilt = std::atan2(z0 - z1, std::max(1.0, std::hypot(x0 - x1, y0 - y1))) * kRad;
                const bool last = cars.size() >= 2 && c + 1 == cars.size();
                if (last) {
                    a += 180;
                    // Once the body is turned round, its x axis points the other way along the
                    // slope, so the same slope needs the opposite tilt.
                    tilt = -tilt;
                }
                // The car the eye sits in is not drawn: the seat lies inside
                // its body.
                if (ti == m_iLockTrain && m_iTrainView > 0 &&
                    (m_iTrainView == 2 ? c + 1 == cars.size() : c == 0))
                    continue;
                const bool end = c == 0 || last;
                // Type 0 has one body for all its cars. Types 1 to 3 use model 1 for the two ends
                // and 2 between, higher types 3 and 4; a single car counts as an end.
                const size_t e = typ == 0 ? 0 : typ <= 3 ? (end ? 1 : 2) : (end ? 3 : 4);
                // The body primitives are shared by all trains, so the texture must be set again
                // before each car is drawn. This works because the cars are drawn directly and not
                // kept in a list.
                mo.m_praTrain[e]->setTexture(tex);
                g.renderObject3D(mo.m_graTrain[e], place(cx, cy, cz, a, tilt, 1, 1, 1));
                s.triangles += 22;
                s.trainTriangles += 22;
            }
        }

        // The cursor: the mesh cursor or the point cursor at the cursor
        // height, unless riding along or in the perspective view.
        if (m_iTrainView <= 0 && m_sba[sba::viewMode] <= 4 && m_iPutChar < 2) {
            // The cursor is shown in its plain colours. Lighting is not switched on again here, as
            // nothing lit follows and glPopAttrib restores the caller's setting.
            glDisable(GL_LIGHTING);
            if (m_bCursorM)
                g.renderObject3D(mo.m_grCursorM,
                                 place((m_swa[swa::cursorX] + 0.5) * ms, (m_swa[swa::cursorY] + 0.5) * ms,
                                       m_sdwa[sdwa::cursorZ], 0, 0, 1, 1, 1));
            else
                g.renderObject3D(mo.m_grCursorR, place(m_sdwa[sdwa::cursorRX], m_sdwa[sdwa::cursorRY],
                                                       m_sdwa[sdwa::cursorZ], 0, 0, 1, 1, 1));
        }
        g.flushBuffer();

        // Picking: the world point under the mouse.
        if (m_bMouseMove && m_iMouseX >= 0 && m_iMouseY >= 0 && m_iMouseX < w && m_iMouseY < h) {
            double p[3];
            // Comes after the drawing because it reads this frame's depth buffer. A miss leaves
            // the cursor where it was.
            if (pick3D(m_iMouseX, m_iMouseY, p)) {
                // The last allowed point is a thousandth short of the far edge. The inner max
                // keeps the clamp's upper bound from falling below its lower one on an empty map.
                const int64_t maxY = int64_t{Map::getRYMax()} * 1000 - 1,
                              maxX = int64_t{Map::getRXMax()} * 1000 - 1;
                m_la[la::focusFineY] =
                    std::clamp<int64_t>(static_cast<int64_t>(p[1] * 1000), 0, std::max<int64_t>(0, maxY));
                m_la[la::focusFineX] =
                    std::clamp<int64_t>(static_cast<int64_t>(p[0] * 1000), 0, std::max<int64_t>(0, maxX));
                const int32_t gu = std::max<int32_t>(1, m_swa[swa::gridUnit]);
                // Rounds to the nearest grid point: with a unit of 25, 1240 becomes (1240 + 12) /
                // 25 = 50, then 1250.
                const int32_t cy = static_cast<int32_t>(m_la[la::focusFineY] / 1000 + gu / 2) / gu * gu;
                const int32_t cx = static_cast<int32_t>(m_la[la::focusFineX] / 1000 + gu / 2) / gu * gu;
                m_sdwa[sdwa::cursorRY] = std::clamp(cy, 0, Map::getRYMax());
                m_sdwa[sdwa::cursorRX] = std::clamp(cx, 0, Map::getRXMax());
                const double gz = Map::getZ_RYX(m_sdwa[sdwa::cursorRY], m_sdwa[sdwa::cursorRX]);
                // Where there is no ground height the cursor keeps its former one.
                if (gz > -99999) m_sdwa[sdwa::cursorZ] = static_cast<int32_t>(gz);
                // The point cursor may stand on the far edge itself, where the division would name
                // a mesh just outside the map.
                m_swa[swa::cursorY] =
                    static_cast<int16_t>(std::min(Map::m_my - 1, m_sdwa[sdwa::cursorRY] / ms));
                m_swa[swa::cursorX] =
                    static_cast<int16_t>(std::min(Map::m_mx - 1, m_sdwa[sdwa::cursorRX] / ms));
            }
        }
    }
    // Fetched before the state is restored and kept, since reading the error clears it; both the
    // labels and the fallback below depend on it.
    const GLenum err = glGetError();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    // The labels are 2D text, so they are drawn once the caller's matrices and attributes are
    // back. They find their places from paintCam and not from GL.
    if (s.prepared && err == GL_NO_ERROR) putLabels3D();
    if (err == GL_OUT_OF_MEMORY) {
        // The driver could not hold the scene: back to the 2D map with the
        // game held until the player has read why.
        m_sba[sba::viewMode] = 1;
        // Sets one bit of the pause state and leaves the others as they were.
        m_sba[sba::pause] = static_cast<int8_t>(m_sba[sba::pause] | 2);
        putMsg("3D表示に失敗", -1);
        m_bRepaint = 1;
    }
}

// World point under a window pixel, from the depth buffer of the last frame. It must run with the
// context current and before anything else overwrites that depth. False means a pixel outside the
// window or one where only the background shows.
bool MainCanvas::pick3D(int32_t sx, int32_t sy, double out[3]) {
    View3DState& s = *m_view3d;
    const view3d::Camera& cam = s.paintCam;
    if (cam.vp.w <= 0 || sx < 0 || sy < 0 || sx >= cam.vp.w || sy >= cam.vp.h) return false;
    float depth = 1;
    // GL counts rows from the bottom, so window row 0 is read at h - 1. depth starts at 1, the
    // background value, so a read that delivers nothing counts as a miss.
    glReadPixels(sx, cam.vp.h - 1 - sy, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    if (depth >= 1.0f) return false;
    // Half a pixel is added to aim at the pixel's centre, where its depth was sampled.
    return math3d::unproject(sx + 0.5, cam.vp.h - 1 - sy + 0.5, depth, cam.view, cam.proj, cam.vp, out);
}

// Index of the train nearest to the picked point, or -1. Each car is tested by the middle of its
// two points, within 110 on the ground and from 5 below to 45 above; on equal distances the first
// one found stays.
int32_t MainCanvas::pickTrain3D(int32_t sx, int32_t sy) {
    double p[3];
    if (!pick3D(sx, sy, p)) return -1;
    int32_t best = -1;
    double bestD = 110; // within a car's half length and a little
    for (int32_t ti = 0; ti < Train::size(); ++ti) {
        if (!Train::isArrange(ti)) continue;
        for (int32_t rs : Train_rs::getAllRS(Train::m_rs[static_cast<size_t>(ti)])) {
            const size_t f = static_cast<size_t>(rs) * 2;
            const double cx = (Train_rs::m_ax[f] + Train_rs::m_ax[f + 1]) / 2.0;
            const double cy = (Train_rs::m_ay[f] + Train_rs::m_ay[f + 1]) / 2.0;
            const double cz = (Train_rs::m_az[f] + Train_rs::m_az[f + 1]) / 2.0;
            // Above the rail by the body's height at most.
            if (p[2] < cz - 5 || p[2] > cz + 45) continue;
            const double d = std::hypot(p[0] - cx, p[1] - cy);
            if (d < bestD) {
                bestD = d;
                best = ti;
            }
        }
    }
    return best;
}

// Train numbers or passenger counts over the trains' heads and the station
// names over the stations, in the small font of the overlay.
void MainCanvas::putLabels3D() {
    // A rider sees no labels, and neither does a view with m_iPutChar set.
    if (m_iTrainView > 0 || m_iPutChar > 0) return;
    const view3d::Camera& cam = m_view3d->paintCam;
    if (cam.vp.w <= 0) return;
    auto at = [&](double x, double y, double z, int32_t& sx, int32_t& sy) {
        double o[3];
        // A depth outside 0 to 1 lies before the near or beyond the far plane; without this test
        // such points could still land inside the window.
        if (!math3d::project(x, y, z, cam.view, cam.proj, cam.vp, o) || o[2] < 0 || o[2] > 1) return false;
        sx = static_cast<int32_t>(o[0]);
        // Turns GL's upward rows into the overlay's downward ones.
        sy = cam.vp.h - 1 - static_cast<int32_t>(o[1]);
        return sx >= 0 && sy >= 0 && sx < cam.vp.w && sy < cam.vp.h;
    };
    setFontSmall();
    const int32_t fh = getFontSizeSmall();
    if (m_sba[sba::showTrainNumbers] == 1 || m_sba[sba::showRiders] == 1) {
        for (int32_t ti = 0; ti < Train::size(); ++ti) {
            if (!Train::isArrange(ti)) continue;
            const size_t f = static_cast<size_t>(Train::m_rs[static_cast<size_t>(ti)]) * 2;
            if (f >= Train_rs::m_ax.size()) continue;
            int32_t sx = 0, sy = 0;
            // The label's height grows with the zoom figure, 130 above the rail at zoom 10. A
            // larger figure shows more land in the window, so the rise keeps the text clear of the
            // train on screen.
            if (!at(Train_rs::m_ax[f], Train_rs::m_ay[f], Train_rs::m_az[f] + 50 + 8 * m_swa[swa::zoom], sx,
                    sy))
                continue;
            J_String text;
            int32_t c = 0xFFFFFF;
            // The number wins when both settings are on. Buffer size 12 is enough for any 32-bit
            // number with sign and terminator; the train at index 4 reads 05.
            if (m_sba[sba::showTrainNumbers] == 1) {
                const int32_t n = ti + 1;
                char two[12];
                std::snprintf(two, sizeof two, "%02d", n);
                text = J_String(two);
            } else if (Train::isTestRun(ti)) {
                text = J_String::lit("試");
            } else {
                text = J_String(std::to_string(Train::getTakeP(ti)).c_str());
                c = getLoadColor(Train::getTakeRate(ti));
            }
            // Centres the text by counting each byte as half the font height wide: 8 bytes at
            // height 12 move it 24 to the left.
            m_tug.drawStringEx(text, sx - text.byteLength() * fh / 4, sy - fh, 0, 0, c, 0x1000000);
        }
    }
    if (m_sba[sba::showStationNames] == 1) {
        const int32_t ms = m_swa[swa::meshSize];
        for (int32_t st = 0; st < Station::size(); ++st) {
            if (!Station::isValid(st)) continue;
            const int32_t my = Station::m_y[static_cast<size_t>(st)],
                          mx = Station::m_x[static_cast<size_t>(st)];
            if (!Map::isInside(my, mx)) continue;
            int32_t sx = 0, sy = 0;
            if (!at((mx + 0.5) * ms, (my + 0.5) * ms, Map::getAZ(my, mx) + 200, sx, sy)) continue;
            J_String text = Station::getName(st);
            if (m_sba[sba::showRiderDetails] && !Station::isYard(st))
                text = J_String("[") +
                       J_String(std::to_string(Station::m_wrT[static_cast<size_t>(st)].size()).c_str()) +
                       J_String("]") + text;
            const int32_t k =
                std::min(Station::m_PDH[static_cast<size_t>(st)], Station::m_PDO[static_cast<size_t>(st)]);
            // 513 is 0x201, so each step below zero takes 2 from green and 1 from blue. k = -10
            // turns 0xFFFF80 into 0xFFEB76. Down to -127 no channel borrows from its neighbour.
            const int32_t c = k < 0 ? k * 513 + 0xFFFF80 : 0xFFFFFF;
            m_tug.drawStringEx(text, sx - text.byteLength() * fh / 4, sy - fh, 0, 0, c, 0x1000000);
        }
    }
    setFontStandard();
}

// The track of the put list and the platform pieces in range, placed into
// the batches the track list draws.
void MainCanvas::buildTrack3D() {
    // Sorts everything into three stores that the track list draws: flat quads, lit quads and
    // textured primitives. They must be emptied first, as each call builds the whole range anew.
    // checkPutObj invalidates the list before calling this, or the old track would go on being
    // replayed.
    View3DState& s = *m_view3d;
    Models3D& mo = s.models;
    const view3d::AreaRange& r = s.range;
    const int32_t ms = s.ms;
    const double fs = ms / 100.0;
    s.trackFlat.clear();
    s.trackLit.clear();
    s.trackLit.m_bLit = true;
    s.trackTextured.clear();
    int64_t tt = 0;
    auto emit1 = [&](const Primitive& p, const math3d::Mat4& m) {
        // Textured primitives are kept by pointer with their matrix, so the models have to outlive
        // the list's recording. The others are handed to a batch, lit or flat by whether they have
        // normals.
        if (p.hasTexture())
            s.trackTextured.push_back({&p, m});
        else
            (p.hasNormals() ? s.trackLit : s.trackFlat).add(p, m);
    };
    struct Emit {
        // Refers to the local lambda, so emit can be used only inside this function. The two
        // overloads let a single primitive and a whole group be placed by the same call.
        decltype(emit1)& f;
        void operator()(const Primitive& p, const math3d::Mat4& m) const { f(p, m); }
        void operator()(const Group& g, const math3d::Mat4& m) const {
            for (const auto& p : g.m_oa)
                f(*p, m);
        }
    } emit{emit1};
    const double rfy = r.fy * 8.0 * ms, rfx = r.fx * 8.0 * ms, rty = (r.ty + 1) * 8.0 * ms,
                 rtx = (r.tx + 1) * 8.0 * ms;
    auto inRange = [&](double y, double x, double margin) {
        return y >= rfy - margin && y <= rty + margin && x >= rfx - margin && x <= rtx + margin;
    };
    // Platforms and yards.
    for (int32_t i = 0; i < FoBuild::size(); ++i) {
        if (!FoBuild::isValid(i)) continue;
        const double cy = FoBuild::getCY(i), cx = FoBuild::getCX(i), cz = FoBuild::getCZ(i);
        const double dy = FoBuild::m_ty[static_cast<size_t>(i)] - FoBuild::m_fy[static_cast<size_t>(i)];
        const double dx = FoBuild::m_tx[static_cast<size_t>(i)] - FoBuild::m_fx[static_cast<size_t>(i)];
        const double len = std::hypot(dx, dy);
        // The margin of half the length keeps a piece whose centre lies outside the range but
        // whose end reaches in.
        if (!inRange(cy, cx, len / 2)) continue;
        const double a = std::atan2(dy, dx) * kRad;
        const bool yard = FoBuild::m_typ[static_cast<size_t>(i)] == 0;
        // The model is 100 long, so a piece of 250 is stretched 2.5 times along its own x axis.
        emit(yard ? *mo.m_prYard : *mo.m_prPlatform, place(cx, cy, cz, a, 0, len / 100.0, 1, 1));
        tt += 14;
        // Pillars every 80 dm along the piece.
        for (double p = len - 40; p > 0; p -= 80) {
            // u is the place along the piece measured from its centre. For a length of 200 the
            // pillars stand at p = 160 and 80, giving u = 0.3 and -0.1.
            const double u = p / len - 0.5;
            emit(yard ? *mo.m_prYdPillar : *mo.m_prPfPillar,
                 place(cx + dx * u, cy + dy * u, cz, a, 0, 1, 1, 1));
            tt += 8;
        }
    }

    // Track from the put list, coloured by speed class when asked.
    const std::vector<int32_t>& pl = Rail::m_iaPutList;
    for (size_t k = 0; k + 11 < pl.size(); k += 12) {
        const int32_t kind = pl[k], spd = pl[k + 1];
        const double fz = pl[k + 3], fy = pl[k + 4], fx = pl[k + 5], tz = pl[k + 6], ty = pl[k + 7],
                     tx = pl[k + 8];
        const double hl = std::hypot(tx - fx, ty - fy);
        // The max keeps a vertical or zero-length rail from giving an undefined or extreme slope.
        const double a = std::atan2(ty - fy, tx - fx) * kRad,
                     tilt = std::atan2(tz - fz, std::max(1.0, hl)) * kRad;
        // The length along the slope, not on the ground, so that a tilted rail still meets its
        // neighbours.
        const double len = std::hypot(hl, tz - fz);
        const int32_t bed = m_sba[sba::colourByRailType] ? getRailColor_spd(spd) : m_iPutRailCol;
        // The rail primitive is shared, so it is recoloured before each emit. The batch holds
        // colours of its own, and a rail already added keeps the colour it had then.
        std::fill(mo.m_prRail2->m_color.begin(), mo.m_prRail2->m_color.end(), bed);
        const Group& gr = kind == 1   ? mo.m_grRailE
                          : kind == 2 ? mo.m_grRailH
                          : kind == 3 ? mo.m_grRailT
                                      : mo.m_grRailG;
        emit(gr, place((fx + tx) / 2, (fy + ty) / 2, (fz + tz) / 2, a, tilt, len / 100.0, 1, 1));
        tt += 30;
        if (kind == 1) {
            // Piers every 100 dm at the standard mesh (a mesh apart
            // at any mesh size, so long viaducts of large meshes do
            // not turn into forests of piers), each reaching down to
            // the ground; only those in range.
            const double step = 100.0 * fs;
            for (double p = hl - step / 2; p > 0; p -= step) {
                // Piers begin half a step from the end: a rail of 250 with step 100 has them at
                // 200 and 100, u = 0.8 and 0.4.
                const double u = p / hl;
                const double py = fy + (ty - fy) * u, px = fx + (tx - fx) * u, pz = fz + (tz - fz) * u;
                if (!inRange(py, px, 0)) continue;
                const double gz = Map::getZ_RYX(static_cast<int32_t>(py), static_cast<int32_t>(px));
                // Without a ground height the pier reaches down to 0. Where the ground is level
                // with the rail or above it there is no pier.
                const double hgt = gz > -99999 ? pz - gz : pz;
                if (hgt <= 0) continue;
                // Placed at rail height and stretched downwards: rail at 180 over ground at 30
                // gives 150, a scale of 1.5.
                emit(*mo.m_prPier, place(px, py, pz, a, 0, 1, 1, hgt / 100.0));
                tt += 16;
            }
        }
    }
    // Stored because the paint adds it in each frame, also when the list is merely replayed.
    s.trackTriangles = tt;
}
