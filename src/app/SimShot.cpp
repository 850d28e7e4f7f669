// The runner's picture: the game painted with the window's own 2D code into
// a memory surface, written as PNG.
#include "app/SimRunner.h"

#include "game/MainCanvas.h"
#include "land/Map.h"
#include "platform/PosixFiles.h"
#include "rail/Rail.h"
#include "stations/Station.h"
#include "view2d/DJFont.h"
#include "view2d/Graphics.h"
#include "view2d/PngImage.h"

#include <algorithm>
#include <climits>
#include <ostream>

namespace {

bool parsePair(const std::string& v, char sep, int64_t lo, int64_t hi, int32_t* a, int32_t* b) {
    const size_t k = v.find(sep);
    if (k == std::string::npos || k == 0 || k + 1 >= v.size()) return false;
    auto one = [&](const std::string& s, int32_t* out) {
        if (s.empty() || s.size() > 9) return false;
        int64_t n = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + (c - '0');
        }
        if (n < lo || n > hi) return false;
        *out = static_cast<int32_t>(n);
        return true;
    };
    return one(v.substr(0, k), a) && one(v.substr(k + 1), b);
}

} // namespace

bool takeShotOption(const std::string& a, const std::string& v, SimOptions& o, std::string* error) {
    error->clear();
    if (a == "--shot") {
        if (v.size() < 5 || v.compare(v.size() - 4, 4, ".png") != 0)
            *error = "--shot takes a file name ending in .png";
        else
            o.shotFile = v;
        return true;
    }
    if (a == "--shot-size") {
        int32_t w = 0, h = 0;
        if (!parsePair(v, 'x', 16, 16384, &w, &h)) *error = "--shot-size takes WxH, each 16 to 16384 pixels";
        o.shotW = w;
        o.shotH = h;
        return true;
    }
    if (a == "--shot-at") {
        int32_t x = 0, y = 0;
        if (!parsePair(v, ',', 0, 8192, &x, &y))
            *error = "--shot-at takes X,Y in meshes";
        else
            o.shotAt = std::make_pair(x, y);
        return true;
    }
    if (a == "--shot-zoom") {
        int32_t z = 0, same = 0;
        if (!parsePair(v + "," + v, ',', 1, 4096, &z, &same))
            *error = "--shot-zoom takes pixels per mesh, 1 to 4096";
        else
            o.shotZoom = z;
        return true;
    }
    return false;
}

bool writeShot(MainCanvas& mc, const SimOptions& o, std::ostream& err) {
    const int32_t W = o.shotW, H = o.shotH;
    mc.m_sba[sba::viewMode] = static_cast<int8_t>(o.shotDiagram ? 0 : 1);
    // A picture of the network: no cursor, cross-hair or tool preview.
    mc.m_bCursorM = mc.m_bCursorR = 0;
    mc.m_iFY = -1;
    mc._wm_size(H, W);
    mc.initFont();
    // The fonts follow the window's size; a picture larger than a desktop
    // window keeps the text of a 720-row one, so that it shows more map
    // rather than larger letters.
    const int32_t side = std::min(std::min(W, H), 720);
    mc.m_fontM = DJFont(DJFont::nominalSize(DJFont::STYLE_PLAIN | DJFont::SIZE_MEDIUM, side));
    mc.m_fontS = DJFont(DJFont::nominalSize(DJFont::STYLE_PLAIN | DJFont::SIZE_SMALL, side));
    mc.m_fontT = DJFont(DJFont::nominalSize(DJFont::STYLE_PLAIN | DJFont::SIZE_TINY, side));
    mc.setFontStandard();
    const int32_t ms = mc.m_swa[swa::meshSize] > 0 ? mc.m_swa[swa::meshSize] : 1;
    // What the picture must hold: the track and the stations, or the whole
    // map when there is none.
    int64_t fy = INT64_MAX, fx = INT64_MAX, ty = INT64_MIN, tx = INT64_MIN;
    auto take = [&](int64_t y, int64_t x) {
        fy = std::min(fy, y);
        fx = std::min(fx, x);
        ty = std::max(ty, y);
        tx = std::max(tx, x);
    };
    for (int32_t n = 0; n < Rail::size(); ++n) {
        if (!Rail::isValid(n)) continue;
        take(Rail::m_iFY[static_cast<size_t>(n)], Rail::m_iFX[static_cast<size_t>(n)]);
        take(Rail::m_iTY[static_cast<size_t>(n)], Rail::m_iTX[static_cast<size_t>(n)]);
    }
    for (int32_t si = 0; si < Station::size(); ++si)
        if (Station::isValid(si))
            take(int64_t{Station::m_y[static_cast<size_t>(si)]} * ms,
                 int64_t{Station::m_x[static_cast<size_t>(si)]} * ms);
    if (fy > ty) {
        fy = fx = 0;
        ty = Map::getRYMax();
        tx = Map::getRXMax();
    }
    int32_t cy = static_cast<int32_t>((fy + ty) / 2), cx = static_cast<int32_t>((fx + tx) / 2);
    if (o.shotAt) {
        cx = o.shotAt->first * ms + ms / 2;
        cy = o.shotAt->second * ms + ms / 2;
    }
    // The zoom: the largest the zoom rule gives that is not above the one
    // asked for (or the one that fits the network, with a mesh to spare on
    // every side).
    int64_t want = o.shotZoom ? *o.shotZoom : 0;
    if (!o.shotZoom) {
        const int64_t mh = (ty - fy) / ms + 4, mw = (tx - fx) / ms + 4;
        want = std::max<int64_t>(1, std::min(int64_t{H} / mh, int64_t{W} / mw));
    }
    const int32_t L = std::min(W, H);
    const int32_t bmin = std::max(2, L / std::max<int32_t>(1, mc.m_swa[swa::mapHeight]));
    int32_t z = 3;
    while (z < 32767 && std::max((L * 8 / z) / 10, bmin) > want && (L * 8 / z) / 10 > bmin)
        ++z;
    mc.m_swa[swa::zoom] = static_cast<int16_t>(z);
    mc.m_sdwa[sdwa::cursorRY] = mc.m_sdwa[sdwa::centreRY] = cy;
    mc.m_sdwa[sdwa::cursorRX] = mc.m_sdwa[sdwa::centreRX] = cx;
    mc.renewBlockSize(0);

    Graphics g;
    g._wm_size(H, W);
    mc.paintGameInto(g);
    const std::vector<uint8_t> png = encodePNG(g);
    if (png.empty()) {
        err << "zelvor-sim: the picture could not be encoded\n";
        return false;
    }
    const Platform::FileError e = posixfiles::writeFileAtomic(o.shotFile, png.data(), png.size());
    if (!e.ok()) {
        err << "zelvor-sim: the picture could not be written to " << o.shotFile << ": " << e.message << "\n";
        return false;
    }
    return true;
}
