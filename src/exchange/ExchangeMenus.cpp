// The actions of the exchange menus: choose the file through the platform,
// run the act, say what it did.
#include "game/MainCanvas.h"

#include "land/Map.h"
#include "platform/Platform.h"

#include <cctype>
#include <climits>
#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace {

const Platform::FileFilter kXml{"XMLファイル", "*.xml"};
const Platform::FileFilter kDxf{"DXFファイル", "*.dxf"};
const Platform::FileFilter kCsv{"CSVファイル", "*.csv"};
const Platform::FileFilter kBmp{"BMPファイル", "*.bmp"};

// The largest sketch bitmap: 16384 pixels a side, 64 Mpixel.
constexpr int kMaxSketchSide = 16384;
// The shift gives 67,108,864 pixels, or 256 MiB once each pixel is held as four bytes. It binds
// before the side limit does: 16384 x 4096 just fits, while 16384 x 16384 passes on both sides and
// is refused on the product.
constexpr int64_t kMaxSketchPixels = int64_t{1} << 26;

} // namespace

// Compares the tail of the name with ext and appends ext when it differs. Only the name is
// lowered, so ext must be passed in lower case: "MAP.XML" matches ".xml", and "terrain" becomes
// "terrain.xml". The string is changed in place, so the caller has to save under the changed name.
bool MainCanvas::confirmTarget(std::string* file, const char* ext) {
    const size_t n = std::strlen(ext);
    // A name shorter than the extension must fail here, since file->size() - n below would wrap
    // around.
    bool has = file->size() >= n;
    for (size_t i = 0; has && i < n; ++i)
        has = std::tolower(static_cast<unsigned char>((*file)[file->size() - n + i])) == ext[i];
    // The dialog confirmed replacing the name it showed; a name that only
    // gets its extension here is asked about anew.
    if (has) return true;
    *file += ext;
    if (!m_platform.fileExists(Platform::Area::External, *file)) return true;
    const std::string q = *file + " は既にあります。上書きしますか？";
    return m_platform.messageBox(q, "ZELVOR", Platform::MsgButtons::YesNo) == Platform::MsgResult::Yes;
}

// An empty list means that nothing was chosen, which ends the action without a report. The
// follow-up on the map runs only after a successful load, whereas the rail and water loads clear
// the ground IDs whatever the result.
void MainCanvas::menuLoadTerrain(bool bGround) {
    const auto f = m_platform.chooseOpenFiles("地形標高読込", {kXml});
    if (f.empty()) return;
    const ExchangeResult r = loadTopogr(f, bGround);
    if (r.ok) {
        Map::checkTypSea();
        clearGroundID();
    }
    reportExchange("import", r);
}

void MainCanvas::menuSaveTerrain(bool bGround) {
    auto f = m_platform.chooseSaveFile(bGround ? "地形標高保存" : "標高保存", {kXml}, "terrain.xml");
    // The order matters: f may be dereferenced only once it is known to hold a name. confirmTarget
    // works on the string inside f, so the save below uses the name with its extension.
    if (!f || !confirmTarget(&*f, ".xml")) return;
    reportExchange("export", saveTopogr(*f, bGround));
}

void MainCanvas::menuLoadRailXML() {
    const auto f = m_platform.chooseOpenFiles("軌道読込", {kXml});
    if (f.empty()) return;
    const ExchangeResult r = loadRailXML(f);
    clearGroundID();
    reportExchange("import", r);
}

void MainCanvas::menuLoadWater() {
    const auto f = m_platform.chooseOpenFiles("水涯線読込", {kXml});
    if (f.empty()) return;
    const ExchangeResult r = loadWater(f);
    clearGroundID();
    reportExchange("import", r);
}

void MainCanvas::menuLoadRailDxf() {
    const auto f = m_platform.chooseOpenFile("路線DXF", {kDxf});
    if (!f) return;
    reportExchange("import", loadRailDxf(*f));
}

void MainCanvas::menuSaveRailDxf() {
    auto f = m_platform.chooseSaveFile("路線DXF", {kDxf}, "rail.dxf");
    if (!f || !confirmTarget(&*f, ".dxf")) return;
    reportExchange("export", saveRail(*f));
}

void MainCanvas::menuLoadStationCsv() {
    const auto f = m_platform.chooseOpenFile("駅CSV", {kCsv});
    if (!f) return;
    reportExchange("import", loadStations(*f));
}

void MainCanvas::menuSaveStationCsv() {
    auto f = m_platform.chooseSaveFile("駅CSV", {kCsv}, "station.csv");
    if (!f || !confirmTarget(&*f, ".csv")) return;
    reportExchange("export", saveStation(*f));
}

void MainCanvas::menuSketchBitmap() {
    const auto f = m_platform.chooseOpenFile("画像BMP", {kBmp});
    if (!f) return;
    const ExchangeResult r = loadSketchBitmap(*f);
    // Only a failure is reported; a loaded picture shows itself through the repaint that
    // loadSketchBitmap asks for.
    if (!r.ok) reportExchange("import", r);
}

void MainCanvas::menuSketchRail() {
    const auto f = m_platform.chooseOpenFiles("軌道XML", {kXml});
    if (f.empty()) return;
    reportExchange("import", loadSketchRail(f));
}

void MainCanvas::menuSketchWater() {
    const auto f = m_platform.chooseOpenFiles("水涯線XML", {kXml});
    if (f.empty()) return;
    reportExchange("import", loadSketchWater(f));
}

// The members of the canvas are touched only after the decoding has succeeded, so a refused file
// leaves the former sketch and its size as they were.
MainCanvas::ExchangeResult MainCanvas::loadSketchBitmap(const std::string& file) {
    ExchangeResult r;
    r.kind = "sketch-bitmap";
    r.file = file;
    std::vector<char> bytes;
    if (!readExternal(file, &bytes, &r.reason)) return r;
    // stb_image takes the length as an int, so a larger size would be mangled by the cast below.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        r.reason = "file too large";
        return r;
    }
    const auto* b = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, comp = 0;
    // The size first, so that a header claiming a huge picture is refused
    // before its pixels are allocated.
    if (!stbi_info_from_memory(b, len, &w, &h, &comp)) {
        r.reason = std::string("not a bitmap: ") + stbi_failure_reason();
        return r;
    }
    if (w <= 0 || h <= 0 || w > kMaxSketchSide || h > kMaxSketchSide || int64_t{w} * h > kMaxSketchPixels) {
        r.reason = "bitmap of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is too large";
        return r;
    }
    // The final 4 asks for RGBA whatever the file holds, while comp still receives the file's own
    // channel count. The buffer size must therefore be computed with 4 and not with comp.
    stbi_uc* px = stbi_load_from_memory(b, len, &w, &h, &comp, 4);
    if (!px) {
        r.reason = std::string("not a bitmap: ") + stbi_failure_reason();
        return r;
    }
    m_aSketchRGBA.assign(px, px + size_t(w) * size_t(h) * 4);
    stbi_image_free(px);
    m_iBMPWidth = w;
    m_iBMPHeight = h;
    m_bPutSketch = m_bPutSBMP = true;
    m_bRepaint = 1;
    r.items = 1;
    r.ok = true;
    return r;
}
