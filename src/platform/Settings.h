// Settings that outlive a game: $XDG_CONFIG_HOME/zelvor/zelvor.conf (default
// ~/.config/zelvor/zelvor.conf; an empty variable counts as unset).
//
// The file is lines of "key = value"; "#" starts a comment line. Lines the
// game does not know, comments included, are kept as they are when the file
// is written again, so a newer or older version of the game and the player's
// own notes survive. A file that cannot be read as settings is reported and
// left alone: the game starts with the defaults and never writes over it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Settings {
  public:
    // Known keys.
    static constexpr const char* kWindowWidth = "window_width";
    static constexpr const char* kWindowHeight = "window_height";
    static constexpr const char* kWindowX = "window_x";
    static constexpr const char* kWindowY = "window_y";
    static constexpr const char* kDisplayScale = "display_scale"; // 1, 2 or 3
    static constexpr const char* kService = "service";            // https URL of the online service
    static constexpr const char* kAutosaveDays = "autosave_days"; // game days, 0 = off
    static constexpr int32_t kAutosaveDaysDefault = 30;

    // $XDG_CONFIG_HOME/zelvor/zelvor.conf, or $HOME/.config/zelvor/zelvor.conf.
    static std::string defaultPath();

    // Reads the file. A missing file is no fault (empty settings, nothing
    // said). Anything else that goes wrong leaves the settings empty, puts a
    // message for the player into *message and keeps the file from being
    // written over. Never throws.
    bool load(const std::string& path, std::string* message);
    // Parses text as a file's contents; false (and *message) when damaged.
    bool parse(const std::string& text, std::string* message);
    // The file's text as it would be written.
    std::string text() const;
    // Writes atomically (a temporary file renamed over the old one). Refuses
    // to write over a damaged file; *message says why.
    bool save(const std::string& path, std::string* message) const;

    std::optional<std::string> get(const std::string& key) const;
    void set(const std::string& key, const std::string& value);
    void setInt(const std::string& key, int64_t value) { set(key, std::to_string(value)); }

    // Typed reads of the known keys: nothing when unset or out of range.
    std::optional<int32_t> getInt(const std::string& key, int32_t lo, int32_t hi) const;
    std::optional<int32_t> windowWidth() const;
    std::optional<int32_t> windowHeight() const;
    std::optional<int32_t> windowX() const;
    std::optional<int32_t> windowY() const;
    std::optional<int32_t> displayScale() const;
    // The service address when it is an https URL with a host; a plain http
    // address would send the player's login in the clear and is not used.
    std::optional<std::string> service() const;
    int32_t autosaveDays() const;

    bool damaged() const { return m_damaged; }

  private:
    struct Line {
        std::string key; // empty for comments and blank lines
        std::string value;
        std::string raw; // the line as read, for comments and blank lines
    };
    std::vector<Line> m_lines;
    bool m_damaged = false;
};
