/*
 * Keeps platform pieces, the platforms they form and the rail segments beneath them in step when
 * either side changes. Adding a piece cuts the track at both points, has Station make the record,
 * then renews the platform's two ends and rechecks the markers there; removal gathers its points
 * first, because the records vanish. Changes that start on the rail side come back through the
 * callbacks set by link, which find segments again, renew ends or drop a piece. The canvas pointer
 * is shared by these paths, and without it map and book updates are skipped.
 */
#include "stations/StationTrack.h"

#include <algorithm>

#include "game/MainCanvas.h"
#include "rail/Heisoku.h"
#include "rail/Rail.h"
#include "stations/FoBuild.h"
#include "stations/Form.h"
#include "stations/Station.h"

// Not owned. It stays null until link is called, so its users test it first.
MainCanvas* StationTrack::s_canvas = nullptr;

void StationTrack::renewFormRIRP(int32_t fo) {
    // Callers pass a platform right after removing a piece, when it may no longer exist; then
    // there is nothing to renew.
    if (!Form::isValid(fo)) return;
    const std::vector<int32_t> p = FoBuild::getAll_Form(fo);
    int32_t ends[2] = {-1, -1};
    // A lone piece is both ends at once: piece 7 gives 7 for one end and 7 with kRev set for the
    // other.
    if (p.size() == 1) {
        ends[0] = p[0];
        ends[1] = p[0] | Form::kRev;
    } else {
        // In a longer platform the ends are the pieces with exactly one neighbour. kRev marks an
        // end whose neighbour lies on its F side. An end that is not found stays -1.
        int32_t k = 0;
        for (auto it = p.rbegin(); it != p.rend() && k < 2; ++it) {
            const int32_t e = *it;
            if (FoBuild::getNeighborCount(e) != 1) continue;
            ends[k++] = FoBuild::getNeighbor_F(e) < 0 ? e : e | Form::kRev;
        }
    }
    Form::setFB(fo, 0, ends[0]);
    Form::setFB(fo, 1, ends[1]);
}

void StationTrack::renewFormRIRP() {
    Form::table().forEachValid([](int32_t i) { renewFormRIRP(i); });
}

void StationTrack::renewFormRIRP_rail(int32_t ri) {
    if (ri < 0) return;
    std::vector<int32_t> forms;
    Form::table().forEachValid([&](int32_t f) {
        // Platforms are gathered from both their stored ends and their pieces, since either may
        // refer to the segment. The same platform can turn up several times, so the list is made
        // unique before renewal.
        if (Form::isUseRail(f, ri)) forms.push_back(f);
    });
    FoBuild::table().forEachValid([&](int32_t i) {
        if (FoBuild::m_ri[i] == (ri & Rail::kMask)) forms.push_back(FoBuild::m_fo[i]);
    });
    std::sort(forms.begin(), forms.end());
    forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
    for (int32_t f : forms)
        renewFormRIRP(f);
}

void StationTrack::renewFoBuildRI_fb(int32_t fb) {
    if (!FoBuild::isValid(fb)) return;
    // The search uses the piece's own end points, which stay put when track is cut or renumbered,
    // rather than the old segment index.
    const int32_t r = Rail::searchIndex(FoBuild::m_fz[fb], FoBuild::m_fy[fb], FoBuild::m_fx[fb],
                                        FoBuild::m_tz[fb], FoBuild::m_ty[fb], FoBuild::m_tx[fb]);
    // A cut inside the piece leaves no single segment under it; it then
    // stays with the part that keeps its from-point.
    if (r >= 0) FoBuild::m_ri[fb] = static_cast<int16_t>(r);
}

void StationTrack::renewFoBuildRI_rail(int32_t ri) {
    if (ri < 0) return;
    FoBuild::table().forEachValid([ri](int32_t i) {
        // Renewal changes only this record's segment, so the test on the remaining records is not
        // disturbed.
        if (FoBuild::m_ri[i] == (ri & Rail::kMask)) renewFoBuildRI_fb(i);
    });
}

namespace {
bool samePlan(int32_t ay, int32_t ax, int32_t by, int32_t bx) {
    return ay == by && ax == bx;
}

void reconcile(const std::vector<int32_t>& zyx) {
    Heisoku::checkSignalAntennaHeisoku(zyx);
}
} // namespace

int32_t StationTrack::addFoBuild(bool yard, int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty,
                                 int32_t tx, int32_t si, int32_t fi, int32_t gym) {
    if (samePlan(fy, fx, ty, tx)) return -1;
    // Everything that can refuse is asked before the track is cut: a segment
    // through both points, room for the two new halves, a station to join
    // or a free station slot, and no identical piece.
    const int32_t under = Rail::searchIndex(fz, fy, fx, tz, ty, tx);
    if (under < 0) return -1;
    if (Rail::freeSlots() < 2) return -1;
    // A free slot matters only when a new station would be needed: no station was given and none
    // adjoins the piece.
    if (si < 0 && Station::findNeighbor(fy, fx, ty, tx) < 0 &&
        Station::table().lowestFree() >= Station::m_max)
        return -1;

    // Cutting at both points leaves a segment that spans just the piece: with track from 0 to 100
    // and a piece from 20 to 60, the middle part is 20 to 60.
    Rail::division(fz, fy, fx);
    Rail::division(tz, ty, tx);
    const int32_t ri = Rail::getIndex(fz, fy, fx, tz, ty, tx);
    if (ri < 0 || !samePlan(Rail::m_iFY[ri], Rail::m_iFX[ri], fy, fx) ||
        !samePlan(Rail::m_iTY[ri], Rail::m_iTX[ri], ty, tx))
        return -1;
    const int32_t piece = Station::addFoBuild(yard, ri, fz, fy, fx, tz, ty, tx, si, fi, gym);
    if (piece < 0) return -1;
    const int32_t fo = FoBuild::m_fo[piece];
    // End points are taken before and after the renewal. When a piece lengthens a platform, its
    // old end becomes an inner point and its marker has to be checked too.
    std::vector<int32_t> points = Form::getRZYX(fo);
    renewFormRIRP(fo);
    const std::vector<int32_t> now = Form::getRZYX(fo);
    points.insert(points.end(), now.begin(), now.end());
    reconcile(points);
    return piece;
}

bool StationTrack::railRemoveFoBuild(int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty, int32_t tx) {
    const int32_t piece = FoBuild::searchIndex(fz, fy, fx, tz, ty, tx);
    if (piece < 0) return false;
    // The platform must be read before the removal, which frees the piece's record.
    const int32_t fo = FoBuild::m_fo[piece];
    Station::removeFoBuild(fz, fy, fx, tz, ty, tx);
    renewFormRIRP(fo);
    return true;
}

int32_t StationTrack::removeFoBuild(int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty, int32_t tx) {
    const int32_t piece = FoBuild::searchIndex(fz, fy, fx, tz, ty, tx);
    if (piece < 0) return 0;
    const int32_t fo = FoBuild::m_fo[piece];
    // The length of the whole platform before removal, not of the piece; clearFoBuild derives its
    // refresh range from it. Without a piece the result is 0.
    const int32_t len = FoBuild::getFormTotalLength(fo);
    // The points that may need another marker now: both given points, the
    // piece's ends, and the platform's outer ends (a middle piece takes the
    // whole platform with it).
    std::vector<int32_t> points = {fz,
                                   fy,
                                   fx,
                                   tz,
                                   ty,
                                   tx,
                                   FoBuild::m_fz[piece],
                                   FoBuild::m_fy[piece],
                                   FoBuild::m_fx[piece],
                                   FoBuild::m_tz[piece],
                                   FoBuild::m_ty[piece],
                                   FoBuild::m_tx[piece]};
    const std::vector<int32_t> outer = Form::getRZYX(fo);
    points.insert(points.end(), outer.begin(), outer.end());
    railRemoveFoBuild(fz, fy, fx, tz, ty, tx);
    // The check must see the track without the piece, so it follows the removal.
    reconcile(points);
    Heisoku::checkRail();
    return len;
}

// Gives 1 where a platform ends and -1 elsewhere. One piece of platform 3 at the point gives 1;
// two pieces of platform 3 meet inside it and give -1; a piece of 3 beside one of 4 gives 1, as
// both end there.
int32_t StationTrack::platformMarker(int32_t z, int32_t y, int32_t x) {
    const std::vector<int32_t> pieces = FoBuild::searchIndex(z, y, x);
    if (pieces.empty()) return -1;
    int32_t met = 0, form = -1;
    for (int32_t seg : Rail::getAll_RZYX(z, y, x))
        for (int32_t p : pieces) {
            if (FoBuild::m_ri[p] != seg) continue;
            if (met > 0 && FoBuild::m_fo[p] != form) return 1;
            form = FoBuild::m_fo[p];
            ++met;
        }
    return met == 1 ? 1 : -1;
}

void StationTrack::removeStationRail(int32_t ri) {
    const int32_t piece = FoBuild::searchIndex_rail(ri);
    if (piece < 0) return;
    const int32_t fo = FoBuild::m_fo[piece];
    // Every mesh the platform covered: a middle piece takes all pieces.
    std::vector<int32_t> meshes;
    for (int32_t p : FoBuild::getAll_Form(fo)) {
        const std::vector<int32_t> m = FoBuild::getUseMesh(p);
        meshes.insert(meshes.end(), m.begin(), m.end());
    }
    // Without a canvas the month does not matter, because the function returns before the value is
    // used.
    const int32_t ym = s_canvas ? s_canvas->getYM() : 0;
    const int64_t before = FoBuild::getValue_fi(fo, ym);
    Station::remove_rail(ri);
    renewFormRIRP(fo);
    if (!s_canvas) return;
    s_canvas->writeOffStation(before - (Form::isValid(fo) ? FoBuild::getValue_fi(fo, ym) : 0));
    // Every mesh listed before the removal looks up its piece again, so none keeps the index of a
    // freed record.
    for (size_t i = 0; i + 1 < meshes.size(); i += 2)
        s_canvas->removeFoBuild_setIdx_main(meshes[i], meshes[i + 1]);
}

void StationTrack::link(MainCanvas* mc) {
    s_canvas = mc;
    Rail::links.foBuildOnRail = &FoBuild::searchIndex_Rail;
    Rail::links.formOnRail = &Form::searchIndex_ri;
    Rail::links.platformMarker = &StationTrack::platformMarker;
    Rail::links.removeStationRail = &StationTrack::removeStationRail;
    Rail::links.renewFoBuildRI_rail = &StationTrack::renewFoBuildRI_rail;
    Rail::links.renewFormRIRP_rail = &StationTrack::renewFormRIRP_rail;
    // The lambda captures nothing and reads s_canvas when called, so it follows whichever canvas
    // was linked last.
    Rail::links.resetMeshIndex = [](int32_t my, int32_t mx) {
        if (s_canvas) s_canvas->removeFoBuild_setIdx_main(my, mx);
    };
}
