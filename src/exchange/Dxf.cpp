/*
 * Turns DXF text into track pieces and back, leaving the format itself to the DXF library. Reading
 * makes two passes: read first walks the raw group pairs to bound line lengths, counts and the
 * number of LINE entities, and then lets the library parse the same bytes. The library calls back
 * into LineReader, which rounds coordinates and collects pieces under the cap found by the first
 * pass. The caller's list is replaced after both passes have succeeded. Writing emits the tables
 * before the entities that refer to them, then looks at the finished file on disk.
 */
#include "exchange/Dxf.h"

#include <cerrno>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <dxflib/dl_writer_ascii.h>
#include <memory>
#include <sstream>

namespace dxf {

// The index is the construction type: layerType returns it and write creates one layer per entry,
// so reordering the names changes what existing drawings mean.
const char* const kLayers[4] = {"secchi", "kouka", "horiwari", "tunnel"};

int32_t layerType(const std::string& layer) {
    for (int32_t i = 0; i < 4; ++i)
        if (layer == kLayers[i]) return i;
    return 0;
}

namespace {

constexpr size_t kMaxLayerBytes = 255;
// No list of one entity is longer: a count above it is refused before the
// DXF library sizes a buffer by it.
constexpr long kMaxItemCount = 1000000;

// Does a count code of this entity size a buffer in the library?
bool isCountCode(const std::string& entity, int code) {
    // The same code number can be a count in one entity and something else in another: 73 is one
    // for SPLINE and LTYPE here but not for LEADER, so the entity has to be matched first.
    if (entity == "LWPOLYLINE") return code == 90;
    if (entity == "SPLINE") return code == 72 || code == 73 || code == 74;
    if (entity == "LEADER") return code == 76;
    if (entity == "LTYPE") return code == 73;
    if (entity == "HATCH")
        return code == 72 || code == 73 || code == 91 || code == 92 || code == 93 || code == 95 ||
               code == 96 || code == 97 || code == 98;
    return false;
}

// Carriage returns are stripped too, because read splits at the newline alone and a CRLF file
// leaves one at the end of each line. A blank line gives an empty string.
std::string trim(const char* b, const char* e) {
    while (b < e && (*b == ' ' || *b == '\t' || *b == '\r'))
        ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\r'))
        --e;
    return std::string(b, e);
}

// The integer a value line starts with, read as the library would (sign and
// digits after blanks), saturated; false when it starts with none.
bool leadingInt(const std::string& v, long* out) {
    size_t i = 0;
    bool neg = false;
    // One sign at most is consumed; in "+-5" the second sign fails the digit test and the whole
    // value is refused.
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) neg = v[i++] == '-';
    if (i >= v.size() || v[i] < '0' || v[i] > '9') return false;
    long n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        n = n * 10 + (v[i] - '0');
        // Clamping after each digit keeps the next multiplication within a 64-bit long:
        // "12345678901" passes 1000000000 at its tenth digit and stays at 1000000001 from there
        // on.
        if (n > 1000000000L) n = 1000000001L;
    }
    *out = neg ? -n : n;
    return true;
}

// Receives the library's callbacks while it parses. The output list and the drop counter belong to
// the caller and must outlive the reader.
class LineReader : public DL_CreationAdapter {
  public:
    LineReader(size_t cap, std::vector<Piece>* out, size_t* dropped)
        : m_cap(cap), m_out(out), m_dropped(dropped) {}
    void addBlock(const DL_BlockData&) override { ++m_inBlock; }
    void endBlock() override {
        // An end without a matching start must not take the depth below zero, or the lines of the
        // next block would be collected as pieces.
        if (m_inBlock > 0) --m_inBlock;
    }
    void addLine(const DL_LineData& d) override {
        // Lines of a block definition are no pieces of their own.
        if (m_inBlock > 0) return;
        if (m_out->size() >= m_cap) {
            m_over = true;
            return;
        }
        // The order z, y, x for both ends is that of the Piece fields, since the aggregate below
        // is filled by position.
        const double v[6] = {d.z1, d.y1, d.x1, d.z2, d.y2, d.x2};
        int32_t r[6];
        for (int i = 0; i < 6; ++i) {
            // Tested before the cast, which is undefined for values an int32_t cannot hold. One
            // bad coordinate drops the whole line: 2147483646.6 still rounds into range,
            // 2147483647.2 does not pass.
            if (!std::isfinite(v[i]) || std::fabs(v[i]) > 2147483647.0) {
                ++*m_dropped;
                return;
            }
            r[i] = static_cast<int32_t>(std::lround(v[i]));
        }
        const DL_Attributes a = getAttributes();
        Piece p{r[0], r[1], r[2], r[3], r[4], r[5], a.getColor(), a.getLayer()};
        // The known layer names are all shorter than 15 bytes, so cutting a longer name cannot
        // make it match one of them.
        if (p.layer.size() > 15) p.layer.resize(15);
        m_out->push_back(std::move(p));
    }
    bool over() const { return m_over; }

  private:
    size_t m_cap;
    std::vector<Piece>* m_out;
    size_t* m_dropped;
    int m_inBlock = 0;
    bool m_over = false;
};

} // namespace

// On each false return *out is left as it was, while *dropped has been reset and may already count
// lines.
bool read(const std::vector<char>& bytes, size_t maxPieces, std::vector<Piece>* out, size_t* dropped,
          std::string* error) {
    *dropped = 0;
    if (bytes.size() > kMaxFileBytes) {
        *error = "file larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
        return false;
    }
    // Walk the group pairs first: every line bounded, every code a code, no
    // count larger than the file could fill.
    std::vector<std::pair<const char*, const char*>> lines;
    lines.reserve(bytes.size() / 8 + 1);
    {
        const char* p = bytes.data();
        const char* end = p + bytes.size();
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            const char* e = nl ? nl : end;
            if (static_cast<size_t>(e - p) > kMaxValueBytes) {
                *error = "line " + std::to_string(lines.size() + 1) + " is longer than " +
                         std::to_string(kMaxValueBytes) + " bytes";
                return false;
            }
            // The ranges point into bytes without copying. A last line without a newline is kept,
            // and a final newline adds no empty line.
            lines.emplace_back(p, e);
            p = nl ? nl + 1 : end;
        }
    }
    const size_t pairs = lines.size() / 2;
    size_t lineCount = 0;
    bool sawEof = false;
    std::string entity;
    for (size_t i = 0; i < pairs; ++i) {
        const std::string cs = trim(lines[2 * i].first, lines[2 * i].second);
        long code = 0;
        // leadingInt would take "10x" as 10, so the character test is needed to refuse a code with
        // letters, blanks or dots in it.
        if (!leadingInt(cs, &code) || code < 0 || code > 1071 ||
            cs.find_first_not_of("-+0123456789") != std::string::npos) {
            *error = "line " + std::to_string(2 * i + 1) + " is no DXF group code";
            return false;
        }
        const std::string v = trim(lines[2 * i + 1].first, lines[2 * i + 1].second);
        if (code == 0) {
            // Remembered until the next code 0, because isCountCode needs to know whose codes
            // follow.
            entity = v;
            // Lines inside block definitions are counted as well although addLine skips them, so
            // the count may be higher than the number of pieces delivered.
            if (v == "LINE") ++lineCount;
            if (v == "EOF") {
                sawEof = true;
                break;
            }
        } else if (code == 8 || (code == 2 && entity == "LAYER")) {
            if (v.size() > kMaxLayerBytes) {
                *error = "layer name of " + std::to_string(v.size()) + " bytes at line " +
                         std::to_string(2 * i + 2);
                return false;
            }
        } else if (isCountCode(entity, static_cast<int>(code))) {
            long n = 0;
            // Pairs left, this one included. An item takes at least one pair, so with 1000 pairs a
            // count found at index 990 may be 10 at most.
            const long room = static_cast<long>(pairs - i);
            if (!leadingInt(v, &n) || n < 0 || n > kMaxItemCount || n > room) {
                *error = "count " + v + " of " + entity + " at line " + std::to_string(2 * i + 2) +
                         " exceeds what the file holds";
                return false;
            }
        }
    }
    if (!sawEof) {
        *error = "the file ends before its EOF marker";
        return false;
    }
    // Has to come before the reserve below, which allocates by this count.
    if (lineCount > maxPieces) {
        *error = std::to_string(lineCount) + " lines, more than the " + std::to_string(maxPieces) +
                 " pieces the track can take";
        return false;
    }
    std::vector<Piece> pieces;
    pieces.reserve(lineCount);
    LineReader reader(lineCount, &pieces, dropped);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    DL_Dxf lib;
    try {
        if (!lib.in(in, &reader)) {
            *error = "not readable as DXF";
            return false;
        }
    } catch (const std::exception& e) {
        *error = std::string("not readable as DXF: ") + e.what();
        return false;
    }
    if (reader.over()) {
        *error = "more lines than counted";
        return false;
    }
    *out = std::move(pieces);
    return true;
}

bool write(const std::vector<Piece>& pieces, const std::string& path, std::string* error) {
    DL_Dxf lib;
    const DL_Codes::version ver = DL_Codes::AC1009;
    std::unique_ptr<DL_WriterA> dw(lib.out(path.c_str(), ver));
    if (!dw) {
        *error = std::string("cannot create ") + path + ": " + std::strerror(errno);
        return false;
    }
    lib.writeHeader(*dw);
    dw->sectionEnd();
    dw->sectionTables();
    lib.writeVPort(*dw);
    dw->tableLinetypes(1);
    // Written before the layers, which name this line type.
    lib.writeLinetype(*dw, DL_LinetypeData("CONTINUOUS", "Continuous", 0, 0, 0.0));
    dw->tableEnd();
    // Five is layer "0" plus the four entries of kLayers; the number must follow any change to
    // that array.
    dw->tableLayers(5);
    lib.writeLayer(*dw, DL_LayerData("0", 0), DL_Attributes("", 7, 0, "CONTINUOUS", 1.0));
    for (const char* l : kLayers)
        lib.writeLayer(*dw, DL_LayerData(l, 0), DL_Attributes("", 7, 0, "CONTINUOUS", 1.0));
    dw->tableEnd();
    dw->sectionEnd();
    dw->sectionEntities();
    for (const Piece& p : pieces) {
        // The speed class rides on the colour number (1..255): a CAD
        // program shows each class in its own colour.
        const int colour = p.spd >= 1 && p.spd <= 255 ? p.spd : 256;
        lib.writeLine(*dw, DL_LineData(p.fx, p.fy, p.fz, p.tx, p.ty, p.tz),
                      DL_Attributes(p.layer, colour, 0, "BYLAYER", 1.0));
    }
    dw->sectionEnd();
    dw->dxfEOF();
    dw->close();
    // The file is closed first so that buffered output has reached it, then reopened to see that
    // it exists and is not empty.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = std::string("cannot write ") + path;
        return false;
    }
    std::fseek(f, 0, SEEK_END);
    const long n = std::ftell(f);
    std::fclose(f);
    if (n <= 0) {
        *error = std::string("cannot write ") + path;
        return false;
    }
    return true;
}

} // namespace dxf
