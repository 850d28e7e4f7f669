// The remembered password through the desktop's credential store: with a
// real Secret Service it comes back after the stat record is read again,
// and without one it is simply not remembered. Neither ever puts it in the
// file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "game/MainCanvas.h"
#include "shell/SdlPlatform.h"

namespace {

std::string password(const MainCanvas& mc) {
    return std::string(reinterpret_cast<const char*>(mc.LoginPass),
                       strnlen(reinterpret_cast<const char*>(mc.LoginPass), 15));
}

// Remembers a password as a login does, saves the stat record and reads it
// back into a cleared one;
// returns the password read and checks that the file never held it.
std::string roundTrip(const char* id, const char* pw) {
    char dir[] = "/tmp/zelvor-secret-XXXXXX";
    EXPECT_NE(mkdtemp(dir), nullptr);
    setenv("XDG_DATA_HOME", dir, 1);
    SdlPlatform platform;
    MainCanvas mc(platform);
    std::memcpy(mc.LoginID, id, std::strlen(id));
    std::memcpy(mc.LoginPass, pw, std::strlen(pw));
    // What a successful login does with the password it sent.
    if (*pw) platform.storeSecret(id, pw);
    EXPECT_TRUE(mc.saveStat());
    std::ifstream f(platform.pathOf(Platform::Area::Save, "savedata_0.bin"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.size(), 63u);
    if (*pw) {
        EXPECT_EQ(bytes.find(pw), std::string::npos);
    }
    std::memset(mc.LoginID, 0, 15);
    std::memset(mc.LoginPass, 0, 15);
    EXPECT_TRUE(mc.loadStat());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mc.LoginID)), id);
    return password(mc);
}

TEST(RealService, ThePasswordComesBack) {
    EXPECT_EQ(roundTrip("player9", "pa55word"), "pa55word");
    // A save without a login leaves the remembered password alone: only a
    // password the service took replaces it.
    EXPECT_EQ(roundTrip("player9", ""), "pa55word");
}

TEST(NoService, ThePasswordIsNotRemembered) {
    EXPECT_EQ(roundTrip("player9", "pa55word"), "");
}

} // namespace
