// Add-on building models: profile-style definition files, integer list
// files and the check of a model before it is registered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plugin {

constexpr size_t kMaxValueBytes = 1023;
constexpr size_t kMaxListItems = 1 << 20;
constexpr int32_t kMaxPlugins = 1024;

// A profile file as the definition files are written: "[section]" lines,
// "key=value" lines, ';' comments. Section and key compare without letter
// case; the first match wins; a value is at most 1023 bytes; a missing key
// reads as the empty text.
class Profile {
  public:
    explicit Profile(const std::string& text);
    std::string get(const std::string& section, const std::string& key) const;

  private:
    struct Entry {
        std::string section, key, value; // section and key lower case
    };
    std::vector<Entry> m_entries;
};

// The integers of a list file: items separated by commas or by characters
// below code 32; empty items skipped. Nothing (and a reason) when an item
// is no integer in the int32 range, longer than 1023 bytes, or the list
// longer than kMaxListItems.
std::optional<std::vector<int32_t>> parseList(const std::string& text, std::string* error);

// The names of list.txt: lines of characters from code 32 up, at most
// 1023 per line, empty lines skipped, at most kMaxPlugins names.
std::vector<std::string> parseIndex(const std::string& text);

// A model as the 3D builder takes it: per polygon its vertex count (3 or
// 4) and that many (x, y, z) triples; one light flag per polygon.
struct Model {
    std::vector<int32_t> polygons;
    std::vector<int32_t> light;
    int32_t houseLevel = 0, officeLevel = 0;
};

// Builds the model from the polygon index list (count, then that many
// vertex indexes, per polygon), the coordinate list (x, y, z per vertex)
// and the light list (one per polygon, or empty for all flat). Nothing,
// with a reason, when a count is not 3 or 4, an index lies past the
// coordinates, the coordinates are not whole triples or the light list
// does not match the polygons.
std::optional<Model> buildModel(const std::vector<int32_t>& polygon, const std::vector<int32_t>& coordinate,
                                const std::vector<int32_t>& light, std::string* error);

// A name from list.txt or a definition file that stays inside the plugin
// folder: no path separators, not "." or "..".
bool isPlainName(const std::string& name);

} // namespace plugin
