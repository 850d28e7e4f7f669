/*
 * Checks the key = value settings through their round trip: text is loaded or parsed, read through
 * typed getters, changed with setters and saved again. The fixture tests work on real files in a
 * temporary folder of their own, while the plain tests parse strings in memory or change
 * environment variables. The last test covers the resource folders derived from the executable's
 * place.
 */
#include "platform/PosixFiles.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class SettingsFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/zelvor-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // The zelvor subfolder does not exist yet; write() or Settings::save() has to make it.
        path = dir + "/zelvor/zelvor.conf";
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before a test loads it.
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string read() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string dir, path;
};

TEST_F(SettingsFiles, RoundTripKeepsUnknownKeysAndComments) {
    write("# my notes\nwindow_width = 1024\nfuture_key = some value = with equals\n\nwindow_x=-5\n");
    Settings s;
    std::string msg;
    ASSERT_TRUE(s.load(path, &msg)) << msg;
    EXPECT_EQ(s.windowWidth(), 1024);
    EXPECT_EQ(s.windowX(), -5);
    s.setInt(Settings::kWindowWidth, 1280);
    s.setInt(Settings::kWindowHeight, 720);
    ASSERT_TRUE(s.save(path, &msg)) << msg;
    // The changed width stays on its own line, the new height is appended at the end, and
    // window_x=-5 comes back with spaces around the equals sign.
    EXPECT_EQ(read(), "# my notes\nwindow_width = 1280\nfuture_key = some value = with equals\n\n"
                      "window_x = -5\nwindow_height = 720\n");
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    Settings again;
    ASSERT_TRUE(again.load(path, &msg));
    EXPECT_EQ(again.get("future_key"), "some value = with equals");
    EXPECT_EQ(again.windowHeight(), 720);
}

TEST_F(SettingsFiles, MissingFileIsNoFaultAndSaveMakesTheFolder) {
    Settings s;
    std::string msg;
    EXPECT_TRUE(s.load(path, &msg));
    EXPECT_TRUE(msg.empty());
    EXPECT_EQ(s.autosaveDays(), Settings::kAutosaveDaysDefault);
    EXPECT_FALSE(s.windowWidth());
    // Zero is a real value and must survive the save; it must not be taken for an unset key, which
    // would give the default.
    s.setInt(Settings::kAutosaveDays, 0);
    ASSERT_TRUE(s.save(path, &msg)) << msg;
    Settings again;
    ASSERT_TRUE(again.load(path, &msg));
    EXPECT_EQ(again.autosaveDays(), 0);
}

TEST_F(SettingsFiles, DamagedFileIsReportedIgnoredAndNotOverwritten) {
    // The third text needs its explicit length: the 16 characters of "window_width = 8" plus the
    // NUL make 17, and a plain C string would end before the NUL.
    const std::string cases[] = {
        "window_width = 800\nthis line has no equals sign\n",
        "= 3\n",
        std::string("window_width = 8\0"
                    "00\n",
                    17),
        "bad key = 1\n",
        std::string(70 * 1024, '#'),
    };
    for (const std::string& text : cases) {
        write(text);
        Settings s;
        std::string msg;
        EXPECT_FALSE(s.load(path, &msg));
        EXPECT_NE(msg.find(path), std::string::npos) << msg;
        EXPECT_TRUE(s.damaged());
        // Loading is all or nothing: the first text has a good width ahead of its bad line, and
        // even that is dropped.
        EXPECT_FALSE(s.windowWidth());
        s.setInt(Settings::kWindowWidth, 1000);
        // Even with a new value set, a damaged file blocks saving, so the user's text stays there
        // to be repaired by hand.
        EXPECT_FALSE(s.save(path, &msg));
        EXPECT_EQ(read(), text);
    }
}

TEST_F(SettingsFiles, UnreadableFileIsReportedNotFatal) {
    fs::create_directories(path); // a folder where the file should be
    Settings s;
    std::string msg;
    EXPECT_FALSE(s.load(path, &msg));
    EXPECT_FALSE(msg.empty());
    EXPECT_EQ(s.autosaveDays(), Settings::kAutosaveDaysDefault);
}

TEST_F(SettingsFiles, FailedWriteKeepsTheOldFile) {
    write("window_width = 800\n");
    Settings s;
    std::string msg;
    ASSERT_TRUE(s.load(path, &msg));
    s.setInt(Settings::kWindowWidth, 900);
    fs::create_directories(path + ".tmp/blocker"); // the temporary file cannot be made
    EXPECT_FALSE(s.save(path, &msg));
    EXPECT_FALSE(msg.empty());
    // The new text goes to the .tmp path first, so a failure there leaves the old settings whole.
    EXPECT_EQ(read(), "window_width = 800\n");
}

TEST(Settings, TypedValuesOutOfRangeOrMalformedAreUnset) {
    struct Case {
        const char* text;
        std::optional<int32_t> width, scale;
        int32_t autosave;
    } cases[] = {
        {"window_width = 1280\ndisplay_scale = 2\nautosave_days = 7\n", 1280, 2, 7},
        {"window_width = 100\ndisplay_scale = 4\nautosave_days = -1\n", std::nullopt, std::nullopt, 30},
        {"window_width = 12x\ndisplay_scale = \nautosave_days = 99999999999\n", std::nullopt, std::nullopt,
         30},
        {"window_width = +900\ndisplay_scale = 1\nautosave_days = 0\n", 900, 1, 0},
    };
    for (const Case& c : cases) {
        Settings s;
        // A bad value is not damage: parse still succeeds and only that key falls back. Width 100
        // and scale 4 are out of range, 12x has trailing text, 99999999999 exceeds 32 bits, while
        // +900 reads as 900.
        ASSERT_TRUE(s.parse(c.text, nullptr)) << c.text;
        EXPECT_EQ(s.windowWidth(), c.width) << c.text;
        EXPECT_EQ(s.displayScale(), c.scale) << c.text;
        EXPECT_EQ(s.autosaveDays(), c.autosave) << c.text;
    }
}

TEST(Settings, ServiceMustBeHttpsWithAHost) {
    const std::pair<const char*, bool> cases[] = {
        {"https://play.example.org/api", true},
        {"https://play.example.org", true},
        {"http://play.example.org/api", false},
        {"https:///path", false},
        {"ftp://x", false},
        {"https://user@host/", false},
    };
    for (const auto& [url, ok] : cases) {
        Settings s;
        s.set(Settings::kService, url);
        EXPECT_EQ(s.service().has_value(), ok) << url;
    }
    Settings none;
    EXPECT_FALSE(none.service());
}

TEST(Settings, ValueWithLineBreakStaysOneLine) {
    Settings s;
    s.set("service", "https://a.example\nwindow_width = 1");
    Settings back;
    ASSERT_TRUE(back.parse(s.text(), nullptr));
    EXPECT_FALSE(back.windowWidth());
}

TEST(Settings, DefaultPathFollowsXdgConfigHome) {
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    // Copied because the setenv calls below may invalidate the pointer getenv returned.
    const std::string keep = oldXdg ? oldXdg : "";
    ::setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/home/p", 1);
    const std::string home = std::getenv("HOME");
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(Settings::defaultPath(), "/cfg/zelvor/zelvor.conf");
    ::setenv("XDG_CONFIG_HOME", "", 1);
    // An empty variable counts as unset, so the path falls back to .config under the home folder.
    EXPECT_EQ(Settings::defaultPath(), home + "/.config/zelvor/zelvor.conf");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(Settings::defaultPath(), home + "/.config/zelvor/zelvor.conf");
    if (oldXdg) ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
}

TEST(ResourceDirs, InstalledTreeIsFoundRelativeToTheExecutable) {
    const auto dirs = posixfiles::defaultResourceDirs();
    const std::string exe = posixfiles::executableDir();
    bool beside = false, relative = false;
    for (const auto& d : dirs) {
        // Compared as plain text, so the ".." in the installed path must stay unresolved.
        beside |= d == exe + "/resource";
        relative |= d == exe + "/../share/zelvor/resource";
    }
    EXPECT_TRUE(beside);
    EXPECT_TRUE(relative);
}

} // namespace
