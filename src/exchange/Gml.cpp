/*
 * Turns the XML of elevation grids and polylines into plain structures and writes grids back as
 * XML. Both readers go through parse, which settles the encoding and builds the pugixml tree
 * inside the caller's buffer, and then pick elements by their qualified names and read the numbers
 * with parseDouble. They fill a local result and move it to the output as the last step, so a
 * failure leaves only a reason in the error string. writeGrid produces the same layout of corners,
 * inclusive limits and "kind,height" lines that readGrid expects.
 */
#include "exchange/Gml.h"

#include "runtime/J_String.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <pugixml.hpp>

namespace gml {

// Reads the longest number at the start of the range and puts the place where it stopped into end.
// Text behind the number is no error: "12.5abc" gives 12.5, and a caller that cares must look at
// end. Infinity and NaN are refused, and on failure neither out nor end is written.
bool parseDouble(const char* first, const char* last, double* out, const char** end) {
    // from_chars does not take a leading '+', which some writers emit.
    if (first < last && *first == '+') ++first;
    double v = 0;
    // from_chars does not skip leading blanks, so callers step over them first.
    const auto r = std::from_chars(first, last, v, std::chars_format::general);
    if (r.ec != std::errc() || !std::isfinite(v)) return false;
    *out = v;
    if (end) *end = r.ptr;
    return true;
}

namespace {

bool isBlank(char c) {
    // The cast keeps the bytes of Japanese text, which are 128 and above, from counting as
    // negative and so as blank where char is signed.
    return static_cast<unsigned char>(c) <= 32;
}

// The encoding named in the XML declaration, lower case; "" when none.
std::string declaredEncoding(const std::vector<char>& b, size_t from) {
    // Only the first 200 bytes are searched; a declaration has to stand at the very start, so
    // there is no need to copy a large file.
    const size_t n = std::min(b.size(), from + 200);
    std::string head(b.begin() + static_cast<std::ptrdiff_t>(from),
                     b.begin() + static_cast<std::ptrdiff_t>(n));
    if (head.rfind("<?xml", 0) != 0) return "";
    const size_t close = head.find("?>");
    const size_t at = head.find("encoding");
    // An "encoding" behind the closing "?>" belongs to the document and not to the declaration.
    if (at == std::string::npos || (close != std::string::npos && at > close)) return "";
    size_t q = head.find_first_of("\"'", at);
    if (q == std::string::npos) return "";
    // The value ends at the same kind of quote that opened it, as XML allows both kinds.
    const size_t e = head.find(head[q], q + 1);
    if (e == std::string::npos) return "";
    std::string enc = head.substr(q + 1, e - q - 1);
    for (char& c : enc)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return enc;
}

bool isShiftJis(const std::string& enc) {
    return enc == "shift_jis" || enc == "shift-jis" || enc == "sjis" || enc == "cp932" ||
           enc == "windows-31j" || enc == "ms932" || enc == "x-sjis";
}

// Parses the buffer; the text of the type words stays in the file's own
// bytes (UTF-8 or Shift_JIS), which pugixml passes through unchanged.
bool parse(std::vector<char>& bytes, pugi::xml_document& doc, bool* sjis, std::string* error) {
    size_t from = 0;
    // The byte order mark is skipped first, because declaredEncoding looks for "<?xml" at the
    // exact start.
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
        from = 3;
    const std::string enc = declaredEncoding(bytes, from);
    *sjis = isShiftJis(enc);
    // A file that names no encoding is read as UTF-8.
    if (!enc.empty() && !*sjis && enc != "utf-8" && enc != "utf8") {
        *error = "unsupported encoding " + enc;
        return false;
    }
    // The tree's strings point into bytes, which the parser also modifies, so the buffer must stay
    // alive and unchanged as long as doc is used. Naming UTF-8 stops pugixml from guessing and
    // converting. Shift_JIS survives this because the second byte of its characters is 0x40 or
    // higher and so can't be mistaken for '<' or '&'.
    const pugi::xml_parse_result r =
        doc.load_buffer_inplace(bytes.data() + from, bytes.size() - from,
                                pugi::parse_default & ~pugi::parse_escapes, pugi::encoding_utf8);
    if (!r) {
        *error = std::string("not readable as XML: ") + r.description() + " at byte " +
                 std::to_string(r.offset + static_cast<ptrdiff_t>(from));
        return false;
    }
    return true;
}

// First element with the qualified name, depth first.
pugi::xml_node findFirst(const pugi::xml_node& root, const char* name) {
    // The prefix is compared as plain text and no namespace is resolved, so a file that binds
    // another prefix than "gml" has none of its elements found.
    return root.find_node([name](const pugi::xml_node& n) { return std::strcmp(n.name(), name) == 0; });
}

// Up to n numbers of a blank-separated text; the count read.
int readNumbers(const char* s, double* v, int n) {
    // Stops at the first thing that is no number, so callers must compare the count: "224 149"
    // gives 2, but "224,149" gives 1 because the comma is not a blank.
    const char* p = s;
    const char* end = s + std::strlen(s);
    int k = 0;
    while (k < n) {
        while (p < end && isBlank(*p))
            ++p;
        if (p >= end) break;
        const char* q = nullptr;
        if (!parseDouble(p, end, &v[k], &q)) break;
        ++k;
        p = q;
    }
    return k;
}

int64_t toUnits(double deg) {
    // Rounds to the nearest unit instead of cutting off, so that a product lying just below a
    // whole number does not lose one. 35.5 degrees become 355000000.
    return std::llround(deg * 1e7);
}

struct TypeWord {
    const char* utf8;
    int8_t typ;
};
// The base map's surface kinds and what they become on the map: water
// surfaces and beds mark sea and river, the rest leaves the land use alone.
const TypeWord kTypeWords[] = {
    {"地表面", -1},  {"表層面", -1},  {"海水面", 0},      {"内水面", 1},
    {"海水底面", 0}, {"内水底面", 1}, {"データなし", -1}, {"その他", -1},
};

// Holds the type words in the file's own encoding, converted once, so that each tuple can be
// compared byte by byte without decoding it.
struct TypeTable {
    std::vector<std::string> words;
    std::vector<int8_t> typ;
    explicit TypeTable(bool sjis) {
        for (const TypeWord& w : kTypeWords) {
            if (sjis) {
                const J_String js = J_String::fromUtf8(w.utf8);
                const J_String::Bytes& j = js.getBytes();
                words.emplace_back(reinterpret_cast<const char*>(j.data()), j.size());
            } else {
                words.emplace_back(w.utf8);
            }
            typ.push_back(w.typ);
        }
    }
    // Length and bytes must both match, with no trimming. An unknown word gives -1 and thus leaves
    // the land use alone instead of failing the file.
    int8_t lookup(const char* b, size_t n) const {
        for (size_t i = 0; i < words.size(); ++i)
            if (words[i].size() == n && std::memcmp(words[i].data(), b, n) == 0) return typ[i];
        return -1;
    }
};

} // namespace

bool readGrid(std::vector<char>& bytes, Grid* out, std::string* error) {
    pugi::xml_document doc;
    bool sjis = false;
    if (!parse(bytes, doc, &sjis, error)) return false;
    const pugi::xml_node high = findFirst(doc, "gml:high");
    const pugi::xml_node lower = findFirst(doc, "gml:lowerCorner");
    const pugi::xml_node upper = findFirst(doc, "gml:upperCorner");
    if (!high || !lower || !upper) {
        *error = std::string("no grid information (") +
                 (!high    ? "gml:high"
                  : !lower ? "gml:lowerCorner"
                           : "gml:upperCorner") +
                 " missing)";
        return false;
    }
    double hv[2], lv[2], uv[2];
    if (readNumbers(high.child_value(), hv, 2) != 2 || readNumbers(lower.child_value(), lv, 2) != 2 ||
        readNumbers(upper.child_value(), uv, 2) != 2) {
        *error = "grid information is not two numbers each";
        return false;
    }
    // The grid envelope's low corner is 0 0 in these files; another low
    // corner shifts nothing but the count.
    double lowv[2] = {0, 0};
    // A missing or unreadable low corner counts as 0 0.
    if (const pugi::xml_node low = findFirst(doc, "gml:low"))
        if (readNumbers(low.child_value(), lowv, 2) != 2) lowv[0] = lowv[1] = 0;
    // Both limits are inclusive, hence the + 1: a high corner of 224 149 with low 0 0 makes 225 x
    // 150 cells.
    const double w = hv[0] - lowv[0] + 1, h = hv[1] - lowv[1] + 1;
    // Tested while still double, so that an oversized value is refused before it is narrowed to
    // int32_t. The product needs its own limit: 20000 x 20000 passes on both sides but has 400
    // million cells, four times what is allowed.
    if (!(w >= 1 && h >= 1 && w <= kMaxGridSide && h <= kMaxGridSide && w * h <= double(kMaxGridCells)) ||
        w != std::floor(w) || h != std::floor(h)) {
        *error = "grid of " + std::to_string(static_cast<long long>(w)) + " x " +
                 std::to_string(static_cast<long long>(h)) + " cells is out of range";
        return false;
    }
    GridInfo gi;
    gi.mx = static_cast<int32_t>(w);
    gi.my = static_cast<int32_t>(h);
    if (std::fabs(lv[0]) > 90 || std::fabs(uv[0]) > 90 || std::fabs(lv[1]) > 360 || std::fabs(uv[1]) > 360) {
        *error = "grid corners are no latitude and longitude";
        return false;
    }
    // The corners give latitude first, so index 0 goes to ly and index 1 to lx, opposite to the
    // x-first order of the grid limits.
    gi.ly = toUnits(lv[0]);
    gi.lx = toUnits(lv[1]);
    // The extent keeps its fraction: a grid written on the lattice must
    // land on it again, cell after cell.
    gi.he = uv[0] * 1e7 - static_cast<double>(gi.ly);
    gi.wi = uv[1] * 1e7 - static_cast<double>(gi.lx);
    if (gi.he <= 0 || gi.wi <= 0) {
        *error = "grid corners enclose no area";
        return false;
    }
    const int64_t cells = int64_t{gi.mx} * gi.my;
    int64_t first = 0;
    // The start point is optional and counts column and row from zero. In a grid 225 wide, "3 2"
    // makes the first cell 2 * 225 + 3 = 453.
    if (const pugi::xml_node sp = findFirst(doc, "gml:startPoint")) {
        double s[2];
        if (readNumbers(sp.child_value(), s, 2) != 2 || s[0] < 0 || s[1] < 0 || s[0] >= gi.mx ||
            s[1] >= gi.my || s[0] != std::floor(s[0]) || s[1] != std::floor(s[1])) {
            *error = "gml:startPoint lies outside the grid";
            return false;
        }
        first = static_cast<int64_t>(s[1]) * gi.mx + static_cast<int64_t>(s[0]);
    }
    const pugi::xml_node tl = findFirst(doc, "gml:tupleList");
    Grid g;
    g.info = gi;
    g.firstCell = first;
    const TypeTable types(sjis);
    // A file without a tuple list is accepted and yields a grid with empty cell vectors.
    if (tl) {
        const char* p = tl.child_value();
        const char* end = p + std::strlen(p);
        // Only the cells from the start point on can be filled: 33750 cells with a start at 453
        // leave room for 33297 tuples. A shorter list is no error.
        const int64_t room = cells - first;
        while (true) {
            while (p < end && isBlank(*p))
                ++p;
            if (p >= end) break;
            if (static_cast<int64_t>(g.z.size()) >= room) {
                *error = "more tuples than the " + std::to_string(cells) + " cells of the grid";
                return false;
            }
            const char* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(end - p)));
            const char* eol = p;
            while (eol < end && *eol != '\n' && *eol != '\r')
                ++eol;
            // The search for the comma runs to the end of the whole list, so a comma found behind
            // eol belongs to a later tuple.
            if (!comma || comma > eol) {
                *error = "tuple " + std::to_string(g.z.size() + 1) + " has no height";
                return false;
            }
            double v = 0;
            const char* q = nullptr;
            const char* hs = comma + 1;
            // Blanks are skipped only up to the line end, and the number is parsed up to there
            // too, so an empty height can't take its value from the next line.
            while (hs < eol && (*hs == ' ' || *hs == '\t'))
                ++hs;
            if (!parseDouble(hs, eol, &v, &q)) {
                *error = "tuple " + std::to_string(g.z.size() + 1) + " has no readable height";
                return false;
            }
            // The files mark missing heights with -9999., and the threshold one unit above avoids
            // comparing doubles for equality.
            const bool data = v > -9998.0;
            // Metres become decimetres: 12.34 gives 123. The clamp holds the value within int16_t,
            // so anything above 3276.7 m stays at 32767 instead of wrapping in the cast.
            double dm = std::round(v * 10.0);
            dm = std::clamp(dm, -32768.0, 32767.0);
            // A cell without data gets 0 as well, so only has tells it from a true height of zero.
            // The three vectors grow together and share one index.
            g.z.push_back(static_cast<int16_t>(data ? dm : 0));
            g.has.push_back(data ? 1 : 0);
            g.typ.push_back(types.lookup(p, static_cast<size_t>(comma - p)));
            // Whatever follows the height on its line is ignored; the line break itself is skipped
            // as a blank in the next round.
            p = eol;
        }
    }
    *out = std::move(g);
    return true;
}

// Walks the whole tree and adds one line per gml:posList, even when it yields no points, so the
// result stays in step with the elements of the file.
bool readPolylines(std::vector<char>& bytes, std::vector<std::vector<LatLon>>* out, std::string* error) {
    pugi::xml_document doc;
    bool sjis = false;
    if (!parse(bytes, doc, &sjis, error)) return false;
    std::vector<std::vector<LatLon>> lines;
    struct Walker : pugi::xml_tree_walker {
        std::vector<std::vector<LatLon>>* lines;
        bool for_each(pugi::xml_node& n) override {
            // Returning true means to go on; false would end the whole traversal.
            if (std::strcmp(n.name(), "gml:posList") != 0) return true;
            // The dimension is given on the list or on an enclosing geometry.
            int dim = 2;
            // The search starts at the list itself and climbs, so the innermost srsDimension wins.
            for (pugi::xml_node a = n; a; a = a.parent()) {
                if (pugi::xml_attribute at = a.attribute("srsDimension")) {
                    dim = at.as_int(2);
                    break;
                }
            }
            // Besides falling back to pairs, this keeps k within the four places of v.
            if (dim < 2 || dim > 4) dim = 2;
            std::vector<LatLon> pts;
            const char* p = n.child_value();
            const char* end = p + std::strlen(p);
            double v[4];
            int k = 0;
            while (true) {
                while (p < end && isBlank(*p))
                    ++p;
                if (p >= end) break;
                const char* q = nullptr;
                if (!parseDouble(p, end, &v[k], &q)) break; // the rest is no number
                p = q;
                // Only the first two numbers of a group are kept. With dimension 3, "35.1 139.2 10
                // 35.2" gives the single point (35.1, 139.2); the 10 is dropped, and the
                // incomplete group at the end is discarded.
                if (++k == dim) {
                    pts.push_back({v[0], v[1]});
                    k = 0;
                }
            }
            lines->push_back(std::move(pts));
            return true;
        }
    } walker;
    walker.lines = &lines;
    doc.traverse(walker);
    if (lines.empty()) {
        *error = "no gml:posList in the file";
        return false;
    }
    *out = std::move(lines);
    return true;
}

// The head is built from w and h but the tuples from z, so z must hold exactly w * h heights for
// readGrid to find the same grid again.
std::string writeGrid(const std::vector<int16_t>& z, const std::vector<int8_t>* typ, int32_t w, int32_t h,
                      int64_t ly, int64_t lx, double cellLat, double cellLon) {
    std::string s;
    s.reserve(static_cast<size_t>(w) * static_cast<size_t>(h) * 16 + 2048);
    char buf[256];
    auto deg = [&](double units) {
        // Twelve decimals of a degree are five more than one unit needs, so the fraction of a cell
        // size that is no whole number of units survives the round trip.
        std::snprintf(buf, sizeof buf, "%.12f", units / 1e7);
        return std::string(buf);
    };
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<Dataset xmlns:gml=\"http://www.opengis.net/gml/3.2\" "
         "xmlns=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema\" gml:id=\"Dataset1\">\n"
         "<DEM gml:id=\"DEM001\">\n<coverage gml:id=\"DEM001-3\">\n<gml:boundedBy>\n"
         "<gml:Envelope srsName=\"fguuid:jgd2011.bl\">\n";
    s += "<gml:lowerCorner>" + deg(double(ly)) + " " + deg(double(lx)) + "</gml:lowerCorner>\n";
    s += "<gml:upperCorner>" + deg(double(ly) + cellLat * h) + " " + deg(double(lx) + cellLon * w) +
         "</gml:upperCorner>\n";
    s += "</gml:Envelope>\n</gml:boundedBy>\n<gml:gridDomain>\n<gml:Grid dimension=\"2\" "
         "gml:id=\"DEM001-4\">\n"
         "<gml:limits>\n<gml:GridEnvelope>\n<gml:low>0 0</gml:low>\n";
    // The high corner is the index of the last cell, hence the - 1 that readGrid adds back.
    std::snprintf(buf, sizeof buf, "<gml:high>%d %d</gml:high>\n", w - 1, h - 1);
    s += buf;
    s += "</gml:GridEnvelope>\n</gml:limits>\n<gml:axisLabels>x y</gml:axisLabels>\n</gml:Grid>\n"
         "</gml:gridDomain>\n<gml:rangeSet>\n<gml:DataBlock>\n"
         "<gml:rangeParameters>\n<gml:QuantityList uom=\"DEM構成点\"/>\n</gml:rangeParameters>\n"
         "<gml:tupleList>\n";
    for (size_t i = 0; i < z.size(); ++i) {
        // Without a type list, or beyond its end, a cell is written as land.
        const int t = typ && i < typ->size() ? (*typ)[i] : -1;
        const char* word = t == 0 ? "海水面" : t == 1 ? "内水面" : "地表面";
        const int v = z[i];
        // The sign is printed apart because integer division loses it for small values: -5 / 10 is
        // 0, yet the text must be "-0.5". Likewise -123 becomes "-12.3".
        std::snprintf(buf, sizeof buf, "%s,%s%d.%d\n", word, v < 0 ? "-" : "", std::abs(v) / 10,
                      std::abs(v) % 10);
        s += buf;
    }
    // The start point 0 0 and the order "+x-y" state that the list begins in the north-west corner
    // and runs east, then south, which is the row order that z must have.
    s += "</gml:tupleList>\n</gml:DataBlock>\n</gml:rangeSet>\n<gml:coverageFunction>\n<gml:GridFunction>\n"
         "<gml:sequenceRule order=\"+x-y\">Linear</gml:sequenceRule>\n<gml:startPoint>0 0</gml:startPoint>\n"
         "</gml:GridFunction>\n</gml:coverageFunction>\n</coverage>\n</DEM>\n</Dataset>\n";
    return s;
}

} // namespace gml
