/*
 * Keeps the settings file as an ordered list of lines, so that it can be written back with its
 * comments in place. Loading reads the bytes and hands them to the parser, which either fills the
 * list or empties it and marks the settings damaged. Reads and changes work on that list in
 * memory, and nothing reaches the disk until save is called. The damaged mark blocks saving and
 * stays until the next load or parse. Typed getters check the stored text at each read, so a bad
 * value stays in the file but is not used.
 */
#include "platform/Settings.h"

#include "platform/PosixFiles.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>

namespace {

// Settings are a few lines; anything much bigger is not a settings file.
constexpr size_t kMaxFileSize = 64 * 1024;

// Carriage returns count as blanks, so a file with CRLF line ends parses like any other. A string
// of blanks only gives an empty one.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool validKey(const std::string& k) {
    if (k.empty()) return false;
    for (char c : k)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-' || c == '.'))
            return false;
    return true;
}

std::string envOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

} // namespace

std::string Settings::defaultPath() {
    const std::string xdg = envOrEmpty("XDG_CONFIG_HOME");
    if (!xdg.empty()) return xdg + "/zelvor/zelvor.conf";
    const std::string home = envOrEmpty("HOME");
    return (home.empty() ? std::string(".") : home) + "/.config/zelvor/zelvor.conf";
}

// The old lines and the damaged mark are dropped first, so a failed load never leaves settings
// from an earlier file behind.
bool Settings::load(const std::string& path, std::string* message) {
    m_lines.clear();
    m_damaged = false;
    Platform::FileError err;
    auto bytes = posixfiles::readFile(path, &err);
    if (!bytes) {
        // Only a file that does not exist counts as a clean start. Other errors, such as missing
        // permission, set the damaged mark so that a later save cannot replace a file that was
        // never read.
        if (err.err == ENOENT) return true;
        m_damaged = true;
        if (message)
            *message = "cannot read the settings " + path + ": " + err.message + "; using the defaults";
        return false;
    }
    if (bytes->size() > kMaxFileSize) {
        m_damaged = true;
        if (message) *message = "the settings " + path + " are too large to be settings; using the defaults";
        return false;
    }
    std::string why;
    // parse sets the damaged mark itself when it fails, so only the message is built here.
    if (!parse(std::string(bytes->begin(), bytes->end()), &why)) {
        if (message) *message = "the settings " + path + " are damaged (" + why + "); using the defaults";
        return false;
    }
    return true;
}

bool Settings::parse(const std::string& text, std::string* message) {
    m_lines.clear();
    m_damaged = false;
    // One bad line rejects the whole text: the lines taken so far are dropped, so no half-read
    // settings are used.
    auto fail = [&](size_t lineNo, const std::string& why) {
        m_lines.clear();
        m_damaged = true;
        if (message) *message = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    size_t pos = 0, lineNo = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string raw = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        // A last line without a newline is still read; moving pos to the end of the text then
        // stops the loop.
        pos = nl == std::string::npos ? text.size() : nl + 1;
        ++lineNo;
        if (raw.find('\0') != std::string::npos) return fail(lineNo, "a zero byte");
        const std::string t = trim(raw);
        if (t.empty() || t[0] == '#') {
            // The untrimmed line is kept, so indentation in comments survives. The empty key marks
            // it as a line to be copied.
            m_lines.push_back({"", "", raw});
            continue;
        }
        // The first "=" splits the line, so "a = b=c" gives key "a" and value "b=c". A "#" after
        // the value is part of the value.
        size_t eq = t.find('=');
        if (eq == std::string::npos) return fail(lineNo, "no \"=\"");
        std::string key = trim(t.substr(0, eq));
        if (!validKey(key)) return fail(lineNo, "not a key: \"" + key + "\"");
        // A key given twice: the last one counts, as it would for a reader
        // going down the file; only one line is written back.
        Line line{key, trim(t.substr(eq + 1)), ""};
        bool replaced = false;
        for (Line& l : m_lines)
            if (l.key == key) {
                // The new value takes the place of the earlier line, so the order of the file is
                // kept.
                l = line;
                replaced = true;
            }
        if (!replaced) m_lines.push_back(std::move(line));
    }
    return true;
}

// Settings are written in the one form "key = value" whatever their spacing was. Every line gets a
// newline, including a last one that had none.
std::string Settings::text() const {
    std::string out;
    for (const Line& l : m_lines) {
        if (l.key.empty())
            out += l.raw;
        else
            out += l.key + " = " + l.value;
        out += '\n';
    }
    return out;
}

bool Settings::save(const std::string& path, std::string* message) const {
    if (m_damaged) {
        if (message) *message = "the settings " + path + " were damaged; they are left as they are";
        return false;
    }
    const std::string t = text();
    Platform::FileError e =
        posixfiles::writeFileAtomic(path, reinterpret_cast<const uint8_t*>(t.data()), t.size());
    if (e.err != 0) {
        if (message) *message = "cannot write the settings " + path + ": " + e.message;
        return false;
    }
    return true;
}

std::optional<std::string> Settings::get(const std::string& key) const {
    for (const Line& l : m_lines)
        if (l.key == key) return l.value;
    return std::nullopt;
}

// Changes the line in place, or appends one for a new key. The key is stored unchecked, so it must
// be one that validKey accepts, or the saved line will not read back as that key. Setting a value
// does not lift the damaged mark.
void Settings::set(const std::string& key, const std::string& value) {
    // A value is one line; a line break would make a second line of it.
    std::string v;
    for (char c : value)
        if (c != '\n' && c != '\r' && c != '\0') v += c;
    v = trim(v);
    for (Line& l : m_lines)
        if (l.key == key) {
            l.value = v;
            return;
        }
    m_lines.push_back({key, v, ""});
}

// The whole value must be a number: "12px" is refused because parsing stops before the end.
// Reading into 64 bits lets the range check see 3000000000 as it is, before the cast could wrap
// it.
std::optional<int32_t> Settings::getInt(const std::string& key, int32_t lo, int32_t hi) const {
    auto v = get(key);
    if (!v || v->empty()) return std::nullopt;
    int64_t n = 0;
    const char* b = v->data();
    const char* e = b + v->size();
    // from_chars takes a minus sign but no plus sign, so a leading plus is skipped by hand.
    if (*b == '+') ++b;
    auto r = std::from_chars(b, e, n);
    if (r.ec != std::errc() || r.ptr != e || n < lo || n > hi) return std::nullopt;
    return static_cast<int32_t>(n);
}

// A value out of range is ignored, not clamped: a width of 200 gives nothing and leaves the choice
// to the caller.
std::optional<int32_t> Settings::windowWidth() const {
    return getInt(kWindowWidth, 320, 16384);
}
std::optional<int32_t> Settings::windowHeight() const {
    return getInt(kWindowHeight, 240, 16384);
}
// Negative positions are allowed, since a window can start left of or above the origin of the
// desktop.
std::optional<int32_t> Settings::windowX() const {
    return getInt(kWindowX, -32768, 32767);
}
std::optional<int32_t> Settings::windowY() const {
    return getInt(kWindowY, -32768, 32767);
}
std::optional<int32_t> Settings::displayScale() const {
    return getInt(kDisplayScale, 1, 3);
}

std::optional<std::string> Settings::service() const {
    auto v = get(kService);
    const std::string scheme = "https://";
    // The match is case-sensitive, and a value shorter than the scheme simply compares unequal.
    if (!v || v->compare(0, scheme.size(), scheme) != 0) return std::nullopt;
    const std::string rest = v->substr(scheme.size());
    // The host runs to the first "/", "?" or "#", or to the end if there is none: "host:8443/api"
    // gives "host:8443", port included. An "@" is refused, so an address with a user name in it is
    // not accepted.
    const size_t hostEnd = rest.find_first_of("/?#");
    const std::string host = rest.substr(0, hostEnd);
    if (host.empty() || host.find_first_of(" \t@") != std::string::npos) return std::nullopt;
    return v;
}

// A stored 0 is a value in its own right and is returned as 0; a missing, malformed or
// out-of-range entry, such as 5000, gives 30.
int32_t Settings::autosaveDays() const {
    return getInt(kAutosaveDays, 0, 3650).value_or(kAutosaveDaysDefault);
}
