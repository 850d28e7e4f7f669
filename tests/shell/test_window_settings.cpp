// The game window's size and position go into the settings file when it
// closes and come back at the next start.
#include "ShellFixture.h"

#include "shell/WindowSettings.h"

#include <filesystem>

namespace {

TEST(WindowSettings, ClosedWindowIsOpenedAgainAsItWas) {
    char tmpl[] = "/tmp/zelvor-window-settings-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    // The zelvor directory does not exist yet under the new temporary one, so save has to create
    // it.
    const std::string path = std::string(tmpl) + "/zelvor/zelvor.conf";
    {
        Settings s;
        // The unknown key stands for a setting this program does not use; it must survive the save
        // and the load.
        ASSERT_TRUE(s.parse("# mine\nfuture = 1\n", nullptr));
        auto shell = openShell(withRememberedWindow(s, {"-w900", "-h500", "-x30", "-y20"}));
        ASSERT_TRUE(shell);
        shell->iterate(5);
        // Resized after opening, so the stored size has to come from the window and not from the
        // options.
        SDL_SetWindowSize(shell->window(), 1000, 560);
        shell->iterate(5);
        ASSERT_TRUE(rememberWindow(s, shell->window()));
        std::string msg;
        ASSERT_TRUE(s.save(path, &msg)) << msg;
    }
    Settings back;
    std::string msg;
    ASSERT_TRUE(back.load(path, &msg)) << msg;
    EXPECT_EQ(back.windowWidth(), 1000);
    EXPECT_EQ(back.windowHeight(), 560);
    EXPECT_EQ(back.get("future"), "1");
    auto shell = openShell(withRememberedWindow(back, {}));
    ASSERT_TRUE(shell);
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(shell->window(), &w, &h);
    SDL_GetWindowPosition(shell->window(), &x, &y);
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 560);
    // Compared with the stored position and not with 30 and 20, as the window system may have
    // moved the window.
    EXPECT_EQ(x, *back.windowX());
    EXPECT_EQ(y, *back.windowY());
    std::filesystem::remove_all(tmpl);
}

} // namespace
