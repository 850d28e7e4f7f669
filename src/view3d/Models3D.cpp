/*
 * Builds the solid shapes of the 3D scene from integer coordinates with z upward. Polygons are
 * first collected in a PolyList; Model, single() and texturedQuads() then turn such a list into
 * primitives of fixed size. setPrimitiveBuilding() makes the scenery, track and trains and ends
 * with attachTextures(), which hands out the pictures in m_texMain and can also be called alone
 * for shapes already built. setPrimitiveCursor() makes the cursors and markers separately, most of
 * them sized by the mesh side.
 */
#include "view3d/Models3D.h"

#include <algorithm>
#include <climits>

// Appends one record to pol: the corner count, then 12 coordinates. lig and col grow by one entry
// per polygon, so their index is the polygon number, while a position in pol has to be found by
// walking the records. Texture coordinates are not added here; the caller appends 8 to coo itself.
void PolyList::quad(std::initializer_list<int32_t> v, int32_t light, int32_t colour) {
    pol.push_back(4);
    pol.insert(pol.end(), v);
    lig.push_back(light);
    col.push_back(colour);
}

// A triangle's record is 10 ints long against a quad's 13, which is why readers step by 1 + n * 3.
void PolyList::tri(std::initializer_list<int32_t> v, int32_t light, int32_t colour) {
    pol.push_back(3);
    pol.insert(pol.end(), v);
    lig.push_back(light);
    col.push_back(colour);
}

// A negative colour leaves those faces out. The order south, east, north, west, top, bottom
// matters to callers that treat faces by number. Sides get light -1, which lets them be shaded;
// top and bottom get 0 and stay flat in a Model.
void PolyList::box(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1, int32_t top,
                   int32_t side, int32_t bottom) {
    // Sides run bottom-left, bottom-right, top-right, top-left seen from
    // outside, so that a whole-picture texture stands upright.
    if (side >= 0) {
        quad({x0, y0, z0, x1, y0, z0, x1, y0, z1, x0, y0, z1}, -1, side); // south
        quad({x1, y0, z0, x1, y1, z0, x1, y1, z1, x1, y0, z1}, -1, side); // east
        quad({x1, y1, z0, x0, y1, z0, x0, y1, z1, x1, y1, z1}, -1, side); // north
        quad({x0, y1, z0, x0, y0, z0, x0, y0, z1, x0, y1, z1}, -1, side); // west
    }
    if (top >= 0) quad({x0, y0, z1, x1, y0, z1, x1, y1, z1, x0, y1, z1}, 0, top);
    if (bottom >= 0) quad({x0, y0, z0, x0, y1, z0, x1, y1, z0, x1, y0, z0}, 0, bottom);
}

// --- Model ---------------------------------------------------------------------

Model::Model(const PolyList& p, bool shading) {
    build(p, shading, false);
}

// tex may be null while the pictures are not there yet; attachTextures() sets them later.
Model::Model(const PolyList& p, bool shading, std::shared_ptr<Texture> tex) {
    build(p, shading, true);
    for (auto* pr : {&m_prTN, &m_prQN, &m_prTP, &m_prQP})
        if (*pr) (*pr)->setTexture(tex);
}

// A Primitive has one polygon type and one set of parameters, so a mixed list is split into up to
// four. The first pass sorts references into buckets, which gives the sizes; the second creates
// the primitives and copies the data.
void Model::build(const PolyList& p, bool shading, bool textured) {
    // Bucket 0 flat triangles, 1 flat quads, 2 shaded triangles, 3 shaded quads.
    struct Ref {
        size_t at;
        size_t coo;
        int32_t idx;
    };
    std::vector<Ref> bucket[4];
    size_t at = 0, coo = 0;
    for (int32_t i = 0; i < p.count(); ++i) {
        const int32_t n = p.pol[at];
        const bool shaded = shading && p.lig[static_cast<size_t>(i)] < 0;
        // A shaded quad goes to 2 + 1 = 3, a flat triangle to 0. Within a bucket the list order is
        // kept.
        bucket[(shaded ? 2 : 0) + (n == 4 ? 1 : 0)].push_back({at, coo, i});
        // After a triangle at 0 the next polygon starts at 10 in pol and at 6 in coo.
        at += 1 + static_cast<size_t>(n) * 3;
        coo += static_cast<size_t>(n) * 2;
    }
    // Must stay in the order of the bucket numbers.
    std::shared_ptr<Primitive>* out[4] = {&m_prTN, &m_prQN, &m_prTP, &m_prQP};
    for (int b = 0; b < 4; ++b) {
        if (bucket[b].empty()) continue;
        const int32_t type = (b & 1) ? Primitive::PRIMITIVE_QUADS : Primitive::PRIMITIVE_TRIANGLES;
        // A primitive carries either texture coordinates or face colours, so a textured model
        // ignores the colours in the list.
        const int32_t param = (textured ? Primitive::TEXTURE_COORD_PER_VERTEX : Primitive::COLOR_PER_FACE) |
                              (b >= 2 ? Primitive::NORMAL_PER_FACE : 0);
        auto pr = std::make_shared<Primitive>(type, param, static_cast<int32_t>(bucket[b].size()));
        const int32_t per = pr->verticesPer();
        for (size_t e = 0; e < bucket[b].size(); ++e) {
            const Ref& r = bucket[b][e];
            // The + 1 skips the corner count at the head of the record.
            std::copy_n(p.pol.begin() + static_cast<ptrdiff_t>(r.at) + 1, per * 3,
                        pr->m_vertex.begin() + static_cast<ptrdiff_t>(e) * per * 3);
            // A list with too few texture coordinates is not read past its end; those faces keep
            // what the primitive started with.
            if (textured && r.coo + static_cast<size_t>(per) * 2 <= p.coo.size())
                std::copy_n(p.coo.begin() + static_cast<ptrdiff_t>(r.coo), per * 2,
                            pr->m_texOrg.begin() + static_cast<ptrdiff_t>(e) * per * 2);
            if (!textured && static_cast<size_t>(r.idx) < p.col.size())
                pr->m_color[e] = p.col[static_cast<size_t>(r.idx)];
            // Called once the face's vertices are in place, since it is told only the face number.
            pr->createNormal(static_cast<int32_t>(e));
        }
        *out[b] = pr;
        m_gr.addElement(pr);
    }
}

// Here n counts faces in primitive order, not in list order. If shaded primitives exist, it runs
// through their triangles and on into their quads, and flat faces are left alone: with 2 triangles
// and 4 quads, n = 3 is quad 1 and n = 6 changes nothing. Textured primitives have no face
// colours, so they stay as they are.
void Model::useColor(int32_t n, int32_t c) {
    if (m_prTP || m_prQP) {
        for (auto* pr : {m_prTP.get(), m_prQP.get()}) {
            if (!pr) continue;
            if (n < pr->size()) {
                if (!pr->m_color.empty()) pr->m_color[static_cast<size_t>(n)] = c;
                return;
            }
            n -= pr->size();
        }
        return;
    }
    // Without shaded primitives n is not carried over: it is tried on the flat triangles and on
    // the flat quads alike.
    for (auto* pr : {m_prTN.get(), m_prQN.get()})
        if (pr && n < pr->size() && !pr->m_color.empty()) pr->m_color[static_cast<size_t>(n)] = c;
}

int32_t Model::triangles() const {
    return (m_prTN ? m_prTN->size() : 0) + (m_prTP ? m_prTP->size() : 0);
}
int32_t Model::quads() const {
    return (m_prQN ? m_prQN->size() : 0) + (m_prQP ? m_prQP->size() : 0);
}

// Elements 0 to 2 hold the minima and 3 to 5 the maxima. A model without primitives returns the
// starting values, with each minimum above its maximum.
std::array<int32_t, 6> Model::extent() const {
    std::array<int32_t, 6> e = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN};
    for (const auto& p : m_gr.m_oa) {
        const auto x = p->extent();
        for (int k = 0; k < 3; ++k) {
            e[k] = std::min(e[k], x[k]);
            e[k + 3] = std::max(e[k + 3], x[k + 3]);
        }
    }
    return e;
}

// --- building shapes ---------------------------------------------------------------

int32_t buildingTexture(int32_t t) {
    switch (t) {
    case 13:
        return 0;
    case 20:
        return 1;
    case 15:
        return 2;
    case 23:
        return 3;
    case 25:
        return 4;
    case 27:
        return 5;
    case 38:
        return 6;
    case 39:
        return 7;
    case 4:
        return 8;
    default:
        return -1;
    }
}

// Gives the slot in m_modelBuilding, or -1 when the type has no model here. This numbering is
// separate from that of buildingTexture(): type 25 is slot 0 but picture 4.
int32_t buildingModelIndex(int32_t t) {
    switch (t) {
    case 25:
        return 0;
    case 26:
        return 1;
    case 27:
        return 2;
    case 37:
        return 12;
    case 38:
        return 13;
    case 39:
        return 14;
    case 4:
        return 24;
    default:
        return -1;
    }
}

namespace {
constexpr int32_t S = kTextureSide;

// A textured box: every face gets the whole picture.
void texturedBox(PolyList& p, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
                 bool top) {
    // Remembers where the new faces start, so that coordinates are added for these alone and coo
    // keeps step with pol.
    const int32_t before = p.count();
    // The 0 only switches a face on, since a textured primitive does not use the colour. The
    // bottom is left out.
    p.box(x0, y0, z0, x1, y1, z1, top ? 0 : -1, 0, -1);
    for (int32_t i = before; i < p.count(); ++i)
        p.coo.insert(p.coo.end(), {0, S - 1, S - 1, S - 1, S - 1, 0, 0, 0});
}

// A gable roof along x over a box of half sizes hx, hy whose walls end at z0,
// ridge at z1; colour c, or textured when c < 0.
void gable(PolyList& p, int32_t hx, int32_t hy, int32_t z0, int32_t z1, int32_t c) {
    p.quad({-hx, -hy, z0, hx, -hy, z0, hx, 0, z1, -hx, 0, z1}, -1, c);
    p.quad({hx, hy, z0, -hx, hy, z0, -hx, 0, z1, hx, 0, z1}, -1, c);
    p.tri({hx, -hy, z0, hx, hy, z0, hx, 0, z1}, -1, c);
    p.tri({-hx, hy, z0, -hx, -hy, z0, -hx, 0, z1}, -1, c);
    if (c < 0) {
        // These have to follow the polygons' order: 16 numbers for the two slopes, then 12 for the
        // two ends, whose tips take the middle of the picture's top edge.
        p.coo.insert(p.coo.end(),
                     {0, S - 1, S - 1, S - 1, S - 1, 0, 0, 0, 0, S - 1, S - 1, S - 1, S - 1, 0, 0, 0});
        p.coo.insert(p.coo.end(), {0, S - 1, S - 1, S - 1, S / 2, 0, 0, S - 1, S - 1, S - 1, S / 2, 0});
    }
}
} // namespace

// Types with a texture get coordinates for each polygon; types 26 and 37 get colours only. An
// unknown type gives an empty list.
PolyList buildingShape(int32_t t) {
    PolyList p;
    switch (t) {
    case 25: // a small house: walls and a gable roof, textured
        texturedBox(p, -32, -24, 0, 32, 24, 34, false);
        // The roof starts at z = 34, where the walls end, and uses the same half sizes, so the two
        // meet without a gap.
        gable(p, 32, 24, 34, 54, -1);
        break;
    case 26: { // a long house in colours: two wings under one roof
        const int32_t wall = 0xDDDDBB, roof1 = 0x662211, roof2 = 0x884433, wall2 = 0xDDDDE4;
        p.box(-49, -25, 0, 0, 25, 35, -1, wall, -1);
        p.box(0, -25, 0, 49, 25, 35, -1, wall2, -1);
        gable(p, 49, 25, 35, 51, roof1);
        // gable() has just added four polygons, so the third from the end is its second slope.
        // Here that is entry 9 of 12, after the 8 walls.
        p.col[p.col.size() - 3] = roof2; // the far slope darker
        break;
    }
    case 27: // one storey of a tall house
        texturedBox(p, -50, -38, 0, 50, 38, 100, true);
        break;
    case 37: { // a small office in colours
        p.box(-25, -24, 0, 26, 25, 24, 0xCCCCCC, 0x999999, -1);
        // Lower and upper z are equal and the sides are off, so this box is a single flat square
        // on the roof.
        p.box(-10, -10, 24, 10, 10, 24, 0x333399, -1, -1);
        break;
    }
    case 38:
        texturedBox(p, -43, -29, 0, 44, 30, 29, true);
        break;
    case 39: // one storey of a tall office
        texturedBox(p, -50, -45, 0, 50, 45, 100, true);
        break;
    case 4: { // paddy field: the water and two low dikes
        p.quad({-49, -49, 1, 50, -49, 1, 50, 50, 1, -49, 50, 1}, 0, 0);
        p.coo.insert(p.coo.end(), {0, S - 1, S - 1, S - 1, S - 1, 0, 0, 0});
        // The dikes lie 8 above the water and are 4 wide. Each takes just the strip of the picture
        // at its own edge, so the pattern runs on from the water quad.
        p.quad({-49, -49, 9, 50, -49, 9, 50, -45, 9, -49, -45, 9}, 0, 0);
        p.coo.insert(p.coo.end(), {0, S - 1, S - 1, S - 1, S - 1, S - 4, 0, S - 4});
        p.quad({-49, 46, 9, 50, 46, 9, 50, 50, 9, -49, 50, 9}, 0, 0);
        p.coo.insert(p.coo.end(), {0, 3, S - 1, 3, S - 1, 0, 0, 0});
        break;
    }
    default:
        break;
    }
    return p;
}

// --- the shared objects ---------------------------------------------------------------

namespace {
// Triangles in the list are passed over without a word, so shapes meant for this function use
// quads only. Shading is decided by nor for the whole primitive; the light values in the list are
// not looked at.
std::shared_ptr<Primitive> single(const PolyList& p, bool nor) {
    // One quad primitive of all the list's quads; shaded when nor.
    int32_t n = 0;
    // The quads are counted first because the primitive's size is fixed when it is made.
    size_t at = 0;
    for (int32_t i = 0; i < p.count(); ++i) {
        if (p.pol[at] == 4) ++n;
        at += 1 + static_cast<size_t>(p.pol[at]) * 3;
    }
    auto pr = std::make_shared<Primitive>(
        Primitive::PRIMITIVE_QUADS, Primitive::COLOR_PER_FACE | (nor ? Primitive::NORMAL_PER_FACE : 0), n);
    at = 0;
    int32_t e = 0;
    for (int32_t i = 0; i < p.count(); ++i) {
        if (p.pol[at] == 4) {
            std::copy_n(p.pol.begin() + static_cast<ptrdiff_t>(at) + 1, 12, pr->m_vertex.begin() + e * 12);
            pr->m_color[static_cast<size_t>(e)] = p.col[static_cast<size_t>(i)];
            pr->createNormal(e);
            ++e;
        }
        at += 1 + static_cast<size_t>(p.pol[at]) * 3;
    }
    return pr;
}

// Uses fixed steps of 13 ints in pol and 8 in coo, so the list must hold nothing but quads, each
// with its texture coordinates.
std::shared_ptr<Primitive> texturedQuads(const PolyList& p, bool nor) {
    auto pr = std::make_shared<Primitive>(
        Primitive::PRIMITIVE_QUADS,
        Primitive::TEXTURE_COORD_PER_VERTEX | (nor ? Primitive::NORMAL_PER_FACE : 0), p.count());
    for (int32_t e = 0; e < p.count(); ++e) {
        std::copy_n(p.pol.begin() + e * 13 + 1, 12, pr->m_vertex.begin() + e * 12);
        std::copy_n(p.coo.begin() + e * 8, 8, pr->m_texOrg.begin() + e * 8);
        pr->createNormal(e);
    }
    return pr;
}

// Six numbers make one segment, from (x, y, z) to (x, y, z), and one colour serves them all.
// Segments do not join by themselves: a corner shared by two has to be given twice.
std::shared_ptr<Primitive> lines(std::initializer_list<int32_t> v, int32_t colour) {
    auto pr = std::make_shared<Primitive>(Primitive::PRIMITIVE_LINES, Primitive::COLOR_PER_PRIMITIVE,
                                          static_cast<int32_t>(v.size() / 6));
    std::copy(v.begin(), v.end(), pr->m_vertex.begin());
    pr->m_color[0] = colour;
    return pr;
}

// A flat textured road quad, 100 x 100 about the origin.
std::unique_ptr<Model> roadPiece() {
    PolyList p;
    p.quad({-50, -50, 0, 50, -50, 0, 50, 50, 0, -50, 50, 0}, 0, 0);
    p.coo.insert(p.coo.end(), {0, S - 1, S - 1, S - 1, S - 1, 0, 0, 0});
    return std::make_unique<Model>(p, false, nullptr);
}
} // namespace

// Makes the shapes afresh on each call, with nor choosing shading where it is passed on.
// Primitives made by an earlier call are replaced, so code that holds on to one keeps the old
// shape.
void Models3D::setPrimitiveBuilding(bool nor) {
    m_bBuNorNow = nor;
    // Four models of the same shape, because each one holds its own picture.
    m_moRoadH = roadPiece();
    m_moRoadL = roadPiece();
    m_moRoadT = roadPiece();
    m_moRoadC = roadPiece();

    PolyList st;
    st.box(-40, -40, 0, 40, 40, 39, 0xEEEEEE, 0xFFFFFF, 0x000000);
    m_prStBuild = single(st, nor);

    // The platform: a slab with its edge towards the track at y -11 and a
    // roof on pillars, all in the platform picture.
    PolyList pf;
    auto texQuad = [&](std::initializer_list<int32_t> v) {
        pf.quad(v, -1, 0);
        pf.coo.insert(pf.coo.end(), {0, S - 1, S - 1, S - 1, S - 1, 0, 0, 0});
    };
    // In order: the floor, the edge towards the track, the back wall, then the roof's upper face,
    // underside and two long edges. The floor is at z = 12 and the roof fills 47 to 49.
    texQuad({-50, -55, 12, 50, -55, 12, 50, -11, 12, -50, -11, 12});
    texQuad({-50, -11, 0, 50, -11, 0, 50, -11, 12, -50, -11, 12});
    texQuad({50, -55, 0, -50, -55, 0, -50, -55, 12, 50, -55, 12});
    texQuad({-50, -55, 49, 50, -55, 49, 50, -11, 49, -50, -11, 49});
    texQuad({-50, -11, 47, 50, -11, 47, 50, -55, 47, -50, -55, 47});
    texQuad({-50, -11, 47, 50, -11, 47, 50, -11, 49, -50, -11, 49});
    texQuad({50, -55, 47, -50, -55, 47, -50, -55, 49, 50, -55, 49});
    m_prPlatform = texturedQuads(pf, nor);
    PolyList pp;
    // Stands on the platform floor at 12 and stops at 46, just under the roof. It is a separate
    // primitive because it has a plain colour and no picture.
    pp.box(-1, -41, 12, 1, -39, 46, -1, 0x777777, -1);
    m_prPfPillar = single(pp, nor);
    PolyList yd;
    yd.box(-50, -24, 10, 50, -16, 12, 0x999988, 0x999988, -1);
    m_prYard = single(yd, nor);
    PolyList yp;
    yp.box(-1, -21, 0, 1, -18, 10, -1, 0x777777, -1);
    m_prYdPillar = single(yp, nor);

    // Track: two rails on a bed; the bed's colour is set per speed class.
    PolyList r1;
    // Each rail is 2 wide, so they cover -7 to -5 and 5 to 7, evenly about the centre line. They
    // stand on z = 1, the top of the bed.
    for (int32_t y : {-7, 5}) {
        r1.quad({-50, y, 3, 50, y, 3, 50, y + 2, 3, -50, y + 2, 3}, 0, 0xC8C8D0);
        r1.quad({-50, y, 1, 50, y, 1, 50, y, 3, -50, y, 3}, -1, 0x605048);
        r1.quad({50, y + 2, 1, -50, y + 2, 1, -50, y + 2, 3, 50, y + 2, 3}, -1, 0x605048);
    }
    m_prRail1 = single(r1, nor);
    PolyList r2;
    r2.quad({-50, -19, 1, 50, -19, 1, 50, 19, 1, -50, 19, 1}, 0, 0xB0A8A0);
    r2.quad({-50, -19, 0, 50, -19, 0, 50, -19, 1, -50, -19, 1}, 0, 0xB0A8A0);
    r2.quad({50, 19, 0, -50, 19, 0, -50, 19, 1, 50, 19, 1}, 0, 0xB0A8A0);
    m_prRail2 = single(r2, false);
    PolyList re;
    // The slab hangs below z = 0, so the bed and rails above keep their height.
    re.box(-50, -27, -8, 50, 27, 0, 0x9A9A9A, 0x8A8A8A, 0x6A6A6A);
    m_prRailE = single(re, nor);
    PolyList rh;
    // Two walls and a floor, open at the top; the next shape adds a cover at z = 56.
    rh.quad({-50, -28, 0, 50, -28, 0, 50, -28, 54, -50, -28, 54}, -1, 0x8C8474);
    rh.quad({50, 28, 0, -50, 28, 0, -50, 28, 54, 50, 28, 54}, -1, 0x8C8474);
    rh.quad({-50, -28, 0, 50, -28, 0, 50, 28, 0, -50, 28, 0}, 0, 0x746C5C);
    m_prRailH = single(rh, nor);
    PolyList rt;
    rt.quad({-50, -28, 0, 50, -28, 0, 50, -28, 56, -50, -28, 56}, -1, 0x555550);
    rt.quad({50, 28, 0, -50, 28, 0, -50, 28, 56, 50, 28, 56}, -1, 0x555550);
    rt.quad({-50, -28, 56, 50, -28, 56, 50, 28, 56, -50, 28, 56}, 0, 0x4C7A30);
    rt.quad({-50, -28, 0, 50, -28, 0, 50, 28, 0, -50, 28, 0}, 0, 0x333330);
    m_prRailT = single(rt, nor);
    PolyList pier;
    // Reaches from just below the track down to 100 under it.
    pier.box(-5, -23, -100, 5, 23, -1, 0x888888, 0x999999, 0x777777);
    pier.box(-5, -3, -100, 5, 3, -100, -1, -1, -1);
    m_prPier = single(pier, nor);

    PolyList an;
    an.quad({-2, -2, 3, 2, -2, 3, 2, 2, 3, -2, 2, 3}, 0, 0xFFAA00);
    m_prAntenna = single(an, false);
    PolyList sw;
    sw.box(0, -3, 0, 1, 4, 49, 0x444444, 0x555555, 0x444444);
    m_prSignalW = single(sw, false);
    PolyList sg, sr;
    sg.box(-1, -2, 43, 0, 2, 46, -1, -1, -1);
    // The green lamp covers z 43 to 46 and the red one below it 40 to 43. As separate primitives
    // they can be drawn one without the other.
    sg.quad({-1, -2, 43, -1, 2, 43, -1, 2, 46, -1, -2, 46}, 0, 0x00FF00);
    sg.quad({-1, -2, 46, 0, -2, 46, 0, 2, 46, -1, 2, 46}, 0, 0x00FF00);
    sg.quad({-1, -2, 43, 0, -2, 43, 0, -2, 46, -1, -2, 46}, 0, 0x00FF00);
    sr.quad({-1, -2, 40, -1, 2, 40, -1, 2, 43, -1, -2, 43}, 0, 0xFF0000);
    sr.quad({-1, -2, 43, 0, -2, 43, 0, 2, 43, -1, 2, 43}, 0, 0xFF0000);
    sr.quad({-1, -2, 40, 0, -2, 40, 0, -2, 43, -1, -2, 43}, 0, 0xFF0000);
    m_prSignalG = single(sg, false);
    m_prSignalR = single(sr, false);

    // Train bodies (textured per type and colour when drawn) and the
    // underframe shared by all.
    for (int k = 0; k < 5; ++k) {
        // The first three bodies are 28 wide, the other two 30.
        const int32_t hy = k < 3 ? 14 : 15;
        PolyList b;
        // The bottom is left out, as the underframe below fills z 3 to 11.
        b.box(-96, -hy, 11, 96, hy, 38, 0, 0, -1);
        // By the order in box(), faces 1 and 3 are the ends and 0, 2 and 4 the sides and roof. The
        // ends take the left quarter of the picture and the others its full width, all from the
        // upper half.
        for (int32_t i = 0; i < b.count(); ++i)
            b.coo.insert(
                b.coo.end(),
                i == 1 || i == 3
                    ? std::initializer_list<int32_t>{0, S / 2 - 1, S / 4, S / 2 - 1, S / 4, 0, 0, 0}
                    : std::initializer_list<int32_t>{0, S / 2 - 1, S - 1, S / 2 - 1, S - 1, 0, 0, 0});
        m_praTrain[static_cast<size_t>(k)] = texturedQuads(b, nor);
    }
    PolyList tt;
    tt.box(-94, -12, 3, 94, 12, 11, 0xDDDDCC, 0x332222, 0x332222);
    m_prTrainT = single(tt, false);
    for (int k = 0; k < 5; ++k) {
        // Starting from an empty group keeps a second call from adding the parts twice. The
        // underframe is one primitive placed in all five groups.
        m_graTrain[static_cast<size_t>(k)] = Group();
        m_graTrain[static_cast<size_t>(k)].addElement(m_praTrain[static_cast<size_t>(k)]);
        m_graTrain[static_cast<size_t>(k)].addElement(m_prTrainT);
    }

    // The four groups share the same rails. G and E also share the bed m_prRail2, so a colour set
    // on it shows in both; H and T have a floor of their own and leave the bed out.
    m_grRailG = Group();
    m_grRailG.addElement(m_prRail1);
    m_grRailG.addElement(m_prRail2);
    m_grRailE = Group();
    m_grRailE.addElement(m_prRail1);
    m_grRailE.addElement(m_prRail2);
    m_grRailE.addElement(m_prRailE);
    m_grRailH = Group();
    m_grRailH.addElement(m_prRail1);
    m_grRailH.addElement(m_prRailH);
    m_grRailT = Group();
    m_grRailT.addElement(m_prRail1);
    m_grRailT.addElement(m_prRailT);

    // One pair of posts stands at y = -35 and 35, clear of the track; the other shape is a single
    // post on the centre line.
    m_prPoleH = lines({0, -35, 0, 0, -35, 50, 0, 35, 0, 0, 35, 50}, 0xCCCCCC);
    m_prPoleL = lines({0, 0, 0, 0, 0, 50}, 0xCCCCCC);
    PolyList pe;
    pe.box(-3, -3, 1, 3, 3, 16, 0xFFFF00, 0xFFFF00, -1);
    m_prPeople = single(pe, false);
    PolyList car;
    car.box(-20, -8, 2, 20, 8, 11, 0xFF0000, 0xFF0000, -1);
    m_prCar = single(car, false);

    for (int32_t t = 0; t < 49; ++t) {
        const int32_t k = buildingModelIndex(t);
        // Type numbers without a model are skipped, so their slots are not touched.
        if (k < 0) continue;
        const PolyList p = buildingShape(t);
        // Textured types are built with a null picture for now, because the constructor decides
        // between texture coordinates and face colours.
        if (buildingTexture(t) >= 0)
            m_modelBuilding[static_cast<size_t>(k)] = std::make_unique<Model>(p, nor, nullptr);
        else
            m_modelBuilding[static_cast<size_t>(k)] = std::make_unique<Model>(p, nor);
    }
    // Has to come last: it only reaches shapes that exist, and those just built have no picture
    // yet.
    attachTextures();
}

// Pictures 0 to 3 go to the road pieces, 9 to the platform, and the buildings take theirs by
// buildingTexture().
void Models3D::attachTextures() {
    auto set = [](Model* m, const std::shared_ptr<Texture>& t) {
        // Allows a call before the models are built.
        if (!m) return;
        for (auto& p : m->m_gr.m_oa)
            if (p->hasTexture()) p->setTexture(t);
    };
    set(m_moRoadH.get(), m_texMain[0]);
    set(m_moRoadL.get(), m_texMain[1]);
    set(m_moRoadT.get(), m_texMain[2]);
    set(m_moRoadC.get(), m_texMain[3]);
    for (int32_t t = 0; t < 49; ++t) {
        const int32_t k = buildingModelIndex(t), x = buildingTexture(t);
        if (k >= 0 && x >= 0)
            set(m_modelBuilding[static_cast<size_t>(k)].get(), m_texMain[static_cast<size_t>(x)]);
    }
    if (m_prPlatform) m_prPlatform->setTexture(m_texMain[9]);
}

// ms is the side of a mesh. h is half of it, and u is a tenth but at least 2, so the cursor parts
// do not vanish on a small mesh: ms = 100 gives h = 50 and u = 10, ms = 15 gives u = 2.
void Models3D::setPrimitiveCursor(int32_t ms) {
    const int32_t h = ms / 2, u = std::max(2, ms / 10);
    // The mesh cursor: the mesh outline and four faces of a low frame.
    m_grCursorM = Group();
    // Four segments at z = 1, so that they do not coincide with ground at z = 0.
    m_grCursorM.addElement(
        lines({-h, -h, 1, h, -h, 1, h, -h, 1, h, h, 1, h, h, 1, -h, h, 1, -h, h, 1, -h, -h, 1}, 0xFFFF33));
    PolyList f;
    f.quad({-h, -h, 1, h, -h, 1, h, -h, 1 + u, -h, -h, 1 + u}, 0, 0xFFDD22);
    f.quad({h, -h, 1, h, h, 1, h, h, 1 + u, h, -h, 1 + u}, 0, 0xFFDD22);
    f.quad({h, h, 1, -h, h, 1, -h, h, 1 + u, h, h, 1 + u}, 0, 0xFFDD22);
    f.quad({-h, h, 1, -h, -h, 1, -h, -h, 1 + u, -h, h, 1 + u}, 0, 0xFFDD22);
    auto faces = single(f, false);
    // Only the frame's faces are blended; the outline stays solid.
    faces->setBlendMode(DrawableObject3D::BLEND_ALPHA);
    faces->setTransparency(60);
    m_grCursorM.addElement(faces);
    // The point cursor: a small pyramid on its point and a wire post.
    m_grCursorR = Group();
    PolyList pr;
    // The tip is given twice because single() takes quads only and would drop triangles. The open
    // base is at 4 * u, or 40 for ms = 100.
    pr.quad({-u, -u, 4 * u, u, -u, 4 * u, 0, 0, 0, 0, 0, 0}, 0, 0xFFDD22);
    pr.quad({u, -u, 4 * u, u, u, 4 * u, 0, 0, 0, 0, 0, 0}, 0, 0xFFDD22);
    pr.quad({u, u, 4 * u, -u, u, 4 * u, 0, 0, 0, 0, 0, 0}, 0, 0xFFDD22);
    pr.quad({-u, u, 4 * u, -u, -u, 4 * u, 0, 0, 0, 0, 0, 0}, 0, 0xFFDD22);
    m_grCursorR.addElement(single(pr, false));
    // An upright twice as high as the pyramid, and a cross on the ground marking the exact point.
    m_grCursorR.addElement(lines({0, 0, 0, 0, 0, 8 * u, -u, 0, 0, u, 0, 0, 0, -u, 0, 0, u, 0}, 0xFFFF33));
    m_prCursorMouse = lines({0, 0, 0, 0, 0, 3 * u}, 0xFF6633);
    auto arrow = std::make_shared<Primitive>(Primitive::PRIMITIVE_TRIANGLES, Primitive::COLOR_PER_FACE, 1);
    // Points along +x with its tip at x = 100, at height 60. These numbers are fixed and do not
    // follow ms.
    arrow->m_vertex = {-50, -40, 60, 100, 0, 60, -50, 40, 60};
    arrow->m_color = {0xFF0000};
    m_prArrow = arrow;
    m_prSelectRegion =
        lines({-h, -h, 0, h, -h, 0, h, -h, 0, h, h, 0, h, h, 0, -h, h, 0, -h, h, 0, -h, -h, 0}, 0x666666);
    PolyList g;
    g.quad({-2, -2, 0, 2, -2, 0, 2, 2, 0, -2, 2, 0}, 0, 0xFF0000);
    m_prGrid = single(g, false);
    PolyList sea;
    // Unlike the shapes about the origin, this one starts at its corner and covers 8 by 8 meshes:
    // 800 by 800 for ms = 100. It lies 20 below z = 0, so ground at that height hides it.
    sea.quad({0, 0, -20, 8 * ms, 0, -20, 8 * ms, 8 * ms, -20, 0, 8 * ms, -20}, 0, 0x000099);
    m_prSea = single(sea, false);
}
