/*
 * Reads the text parts of a plugin and assembles its model: a profile of sections and keys, lists
 * of integers, and an index of names. Lists parsed by parseList have the form that buildModel
 * takes, which resolves vertex numbers into coordinates and checks the counts against each other.
 * The functions work on their arguments alone; parseList and buildModel refuse bad input with an
 * empty optional and a reason in the error string, while the profile and index readers skip or
 * shorten what doesn't fit.
 */
#include "exchange/Plugin.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace plugin {

namespace {

// Changes ASCII letters only and so doesn't depend on the locale; other bytes pass unchanged.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The carriage return counts as blank, so lines ending in CR LF come out like those ending in LF.
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

} // namespace

// Entries are kept in file order, duplicates included. Keys before the first header belong to the
// section "", and lines without '=' are skipped.
Profile::Profile(const std::string& text) {
    std::string section;
    size_t p = 0;
    while (p < text.size()) {
        size_t e = text.find('\n', p);
        if (e == std::string::npos) e = text.size();
        const std::string line = trim(text.substr(p, e - p));
        p = e + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            // The name starts at index 1, so its length is close - 1: "[Body]" has close at 5 and
            // gives "body". Without a closing bracket the rest of the line is the name.
            section = lower(trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string value = trim(line.substr(eq + 1));
        // A value in quotes loses them, as profile readers do.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // An overlong value is cut without notice, unlike the overlong list item that parseList
        // refuses.
        if (value.size() > kMaxValueBytes) value.resize(kMaxValueBytes);
        m_entries.push_back({section, lower(trim(line.substr(0, eq))), value});
    }
}

// The first match wins when a key occurs twice. A missing key gives the same "" as one with an
// empty value.
std::string Profile::get(const std::string& section, const std::string& key) const {
    const std::string s = lower(section), k = lower(key);
    for (const Entry& e : m_entries)
        if (e.section == s && e.key == k) return e.value;
    return "";
}

// Items end at a comma or any control character, so a list may run over several lines. Empty items
// are skipped: "1,,2" followed by a line "3" gives 1, 2, 3.
std::optional<std::vector<int32_t>> parseList(const std::string& text, std::string* error) {
    std::vector<int32_t> out;
    size_t p = 0;
    while (p < text.size()) {
        size_t e = p;
        while (e < text.size() && text[e] != ',' && static_cast<unsigned char>(text[e]) >= 32)
            ++e;
        if (e > p) {
            std::string item = trim(text.substr(p, e - p));
            if (item.size() > kMaxValueBytes) {
                *error = "list item longer than 1023 bytes";
                return std::nullopt;
            }
            if (!item.empty()) {
                // strtol sets errno on overflow but never clears it, so an old error would
                // otherwise count against this item.
                errno = 0;
                char* end = nullptr;
                const long v = std::strtol(item.c_str(), &end, 10);
                // *end must be the terminator, or "12x" would pass as 12. The explicit range
                // matters where long has 64 bits.
                if (errno != 0 || *end != 0 || v < INT32_MIN || v > INT32_MAX) {
                    *error = "list item \"" + item.substr(0, 40) + "\" is no integer";
                    return std::nullopt;
                }
                if (out.size() >= kMaxListItems) {
                    *error = "list longer than " + std::to_string(kMaxListItems) + " items";
                    return std::nullopt;
                }
                out.push_back(static_cast<int32_t>(v));
            }
        }
        p = e + 1;
    }
    return out;
}

// Takes one name per line without trimming blanks. Names beyond kMaxPlugins are ignored, and
// overlong ones are cut.
std::vector<std::string> parseIndex(const std::string& text) {
    std::vector<std::string> names;
    size_t p = 0;
    while (p < text.size() && names.size() < static_cast<size_t>(kMaxPlugins)) {
        size_t e = p;
        while (e < text.size() && static_cast<unsigned char>(text[e]) >= 32)
            ++e;
        if (e > p) names.push_back(text.substr(p, std::min(e - p, kMaxValueBytes)));
        p = e + 1;
    }
    return names;
}

// The polygon list is a run of records, each a vertex count followed by that many zero-based
// vertex numbers. In the result the coordinates replace the numbers: {3, 0, 1, 2} becomes 3
// followed by the nine coordinates of vertices 0, 1 and 2.
std::optional<Model> buildModel(const std::vector<int32_t>& polygon, const std::vector<int32_t>& coordinate,
                                const std::vector<int32_t>& light, std::string* error) {
    if (coordinate.empty() || coordinate.size() % 3 != 0) {
        *error = "the coordinates are not whole (x, y, z) triples";
        return std::nullopt;
    }
    const size_t vertices = coordinate.size() / 3;
    Model m;
    size_t count = 0;
    for (size_t i = 0; i < polygon.size();) {
        const int32_t n = polygon[i];
        if (n != 3 && n != 4) {
            *error = "polygon " + std::to_string(count + 1) + " has " + std::to_string(n) + " vertices";
            return std::nullopt;
        }
        // Checked before the record is read: a triangle at i needs the entries up to i + 3.
        if (i + 1 + static_cast<size_t>(n) > polygon.size()) {
            *error = "polygon " + std::to_string(count + 1) + " is cut short";
            return std::nullopt;
        }
        m.polygons.push_back(n);
        for (int32_t k = 0; k < n; ++k) {
            const int32_t v = polygon[i + 1 + static_cast<size_t>(k)];
            // Keeps the copy below inside coordinate, where vertex v takes the places 3 * v to 3 *
            // v + 2.
            if (v < 0 || static_cast<size_t>(v) >= vertices) {
                *error = "polygon " + std::to_string(count + 1) + " uses vertex " + std::to_string(v) +
                         " of " + std::to_string(vertices);
                return std::nullopt;
            }
            m.polygons.insert(m.polygons.end(), coordinate.begin() + 3 * v, coordinate.begin() + 3 * v + 3);
        }
        i += 1 + static_cast<size_t>(n);
        ++count;
    }
    if (count == 0) {
        *error = "no polygons";
        return std::nullopt;
    }
    // A missing light list means 0 for each polygon; a given one must match their number, so that
    // light and polygon share an index.
    if (light.empty()) {
        m.light.assign(count, 0);
    } else if (light.size() != count) {
        *error =
            "light list of " + std::to_string(light.size()) + " for " + std::to_string(count) + " polygons";
        return std::nullopt;
    } else {
        m.light = light;
    }
    return m;
}

// Accepts a single path component only: with separators, "." and ".." refused, the name can't lead
// to another directory. An embedded zero byte is refused because C functions would end the name
// there.
bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

} // namespace plugin
