/*
 * Turns the command line into a ShellOptions, scanning each token for "-" and a letter and reading
 * the value from the rest of the token or, for some letters, from the next one. Later options
 * overwrite earlier ones. Bad values don't stop the parsing: missing numbers become 0 or keep a
 * default, and values out of range are corrected, with a note for the user in most cases. Width
 * and height are clamped only after the last token.
 */
#include "shell/Options.h"

#include <algorithm>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Decimal digits from pos, saturating; an optional sign when allowed. pos
// ends after the number. Nothing read: nullopt, pos unchanged.
std::optional<int64_t> readNumber(const std::string& s, size_t& pos, bool sign) {
    size_t p = pos;
    bool neg = false;
    // The sign is taken only when a digit follows, so in "-x-w1280" the second "-" is left to
    // start the next option.
    if (sign && p < s.size() && (s[p] == '-' || s[p] == '+') && p + 1 < s.size() && isDigit(s[p + 1]))
        neg = s[p++] == '-';
    if (p >= s.size() || !isDigit(s[p])) return std::nullopt;
    int64_t v = 0;
    // v is at most INT32_MAX before each step, so v * 10 + 9 fits easily in 64 bits, and the
    // result, negated or not, fits in int32_t however many digits are given.
    for (; p < s.size() && isDigit(s[p]); ++p)
        v = std::min<int64_t>(v * 10 + (s[p] - '0'), INT32_MAX);
    pos = p;
    return neg ? -v : v;
}

bool allDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), isDigit);
}

} // namespace

ShellOptions parseOptions(const std::vector<std::string>& args) {
    ShellOptions o;
    for (size_t t = 0; t < args.size(); ++t) {
        const std::string& tok = args[t];
        if (tok.empty() || tok[0] != '-') continue;
        // A value may also stand in the next token ("-w 1280", "-X map.xml").
        auto nextValue = [&](bool numeric) -> std::optional<std::string> {
            // Advances t only when the token is taken, so the main loop then skips it. A token
            // starting with "-" is always left as an option, so a negative position must be
            // attached, as in "-x-20".
            if (t + 1 >= args.size()) return std::nullopt;
            const std::string& n = args[t + 1];
            if (n.empty() || n[0] == '-' || (numeric && !allDigits(n))) return std::nullopt;
            ++t;
            return n;
        };
        // Steps over characters that belong to no option until the next "-". In "-p-w1280", p
        // leaves pos at the second "-", and w then reads 1280 up to the end.
        size_t pos = 0;
        while (pos < tok.size()) {
            if (tok[pos] != '-' || pos + 1 >= tok.size()) {
                ++pos;
                continue;
            }
            const char letter = tok[pos + 1];
            pos += 2;
            switch (letter) {
            case 'C':
            case 'D':
            case 'X': {
                std::string value = tok.substr(pos);
                pos = tok.size();
                if (value.empty()) value = nextValue(false).value_or("");
                (letter == 'C' ? o.sCSV : letter == 'D' ? o.sDXF : o.sXML) = value;
                break;
            }
            case 'h':
            case 'w':
            case 'x':
            case 'y': {
                const bool position = letter == 'x' || letter == 'y';
                std::optional<int64_t> v = readNumber(tok, pos, position);
                // The next token is tried only when this one ends right after the letter: "-w
                // 1280" works, but "-wide 1280" doesn't take the 1280.
                if (!v && pos >= tok.size())
                    if (auto n = nextValue(true)) {
                        size_t p = 0;
                        v = readNumber(*n, p, false);
                    }
                // Without a number the value is 0: a position of 0 is kept, while a width or
                // height of 0 is raised to its minimum below.
                const int64_t value = v.value_or(0);
                if (letter == 'x') o.x = static_cast<int32_t>(value);
                if (letter == 'y') o.y = static_cast<int32_t>(value);
                if (letter == 'w') o.width = static_cast<int32_t>(value);
                if (letter == 'h') o.height = static_cast<int32_t>(value);
                break;
            }
            case 'a': {
                o.alpha = true;
                // A bare "-a" keeps the default opacity.
                if (std::optional<int64_t> v = readNumber(tok, pos, false)) {
                    if (*v > 255)
                        o.notes.push_back("opacity " + std::to_string(*v) + " is above 255; using 255");
                    o.opacity = static_cast<int32_t>(std::min<int64_t>(*v, 255));
                }
                break;
            }
            case 's': {
                // A bare "-s" reads as 0 and becomes 1, with a note; "-s7" becomes 3. The 0 that
                // means "from the display" therefore remains only when -s isn't given.
                const int64_t v = readNumber(tok, pos, false).value_or(0);
                const int64_t c = std::clamp<int64_t>(v, 1, 3);
                if (c != v)
                    o.notes.push_back("display scale " + std::to_string(v) + " is not 1, 2 or 3; using " +
                                      std::to_string(c));
                o.scale = static_cast<int32_t>(c);
                break;
            }
            case 'c':
                o.colorKey = true;
                break;
            case 'p':
                o.popup = true;
                break;
            case 't':
                o.tool = true;
                break;
            default:
                break; // other letters are ignored
            }
        }
    }
    // A window without size never boots; keep it usable.
    auto clampSide = [&](int32_t& v, int32_t lo, const char* what) {
        const int32_t c = std::clamp(v, lo, ShellOptions::kMaxSide);
        if (c != v)
            o.notes.push_back(std::string(what) + " " + std::to_string(v) + " is out of range; using " +
                              std::to_string(c));
        v = c;
    };
    // "-w100" becomes 320 and "-w99999" becomes 16384, each with a note.
    clampSide(o.width, ShellOptions::kMinWidth, "width");
    clampSide(o.height, ShellOptions::kMinHeight, "height");
    return o;
}
