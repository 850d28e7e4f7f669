// The viewer link: its message format, and the socket it arrives on.
#include "game/MainCanvas.h"
#include "platform/MemoryPlatform.h"
#include "shell/SdlPlatform.h"
#include "shell/ViewerLink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Feeds viewer messages to a canvas and checks the clock, the camera and the copied position text,
// then sends messages through a real socket in a private folder. A message is a run of
// comma-separated records: "t:" sets the clock, and "p:" carries a number, x, y, height and
// heading. The fixture puts the canvas into the game state first, because messages are refused
// outside it. Two further tests cover the platform's text entry and the addresses it declines to
// open.
struct Link : ::testing::Test {
    // Declared before mc, which is built on it: members are constructed in this order and
    // destroyed in reverse.
    MemoryPlatform platform;
    MainCanvas mc{platform};
    void SetUp() override {
        mc.m_iState = screen::game;
        mc.m_swa[swa::meshSize] = 100;
        mc.m_sba[sba::viewMode] = 4;
        // A known start value, so that a test can tell an untouched clock from one that was set.
        mc.m_la[la::clock] = 5;
    }
    bool apply(const std::string& s) {
        return applyViewerLink(mc, reinterpret_cast<const uint8_t*>(s.data()), s.size());
    }
};

TEST_F(Link, WorkedExample) {
    // The terminating zero is counted in the length here and must not end up in the copied text.
    ASSERT_TRUE(apply(std::string("t:123,p:1;500;700;30;90,") + '\0'));
    EXPECT_EQ(mc.m_la[la::clock], 123);
    EXPECT_EQ(mc.m_sCopyData, "1;500;700;30;90,");
    EXPECT_EQ(mc.m_la[la::viewFineY], 700000);
    EXPECT_EQ(mc.m_la[la::viewFineX], 500000);
    // The camera stands 25 above the given height, in thousandths: (30 + 25) * 1000 = 55000. The
    // heading is turned by half a circle, 90 + 180 = 270.
    EXPECT_EQ(mc.m_lMCZ, 55000);
    EXPECT_EQ(mc.m_swa[swa::heading], 270);
    EXPECT_EQ(mc.m_bRepaint, 1);
}

TEST_F(Link, RecordsInOrderAndTheViewedOneMovesTheCamera) {
    mc.m_i3DView = 1;
    mc.m_sba[sba::viewMode] = 3;
    mc.m_swa[swa::heading] = 45;
    ASSERT_TRUE(apply("p:1;1;2;3;4,p:2;10;20;-25;-190,p:3;0;0;0;0"));
    // All records are copied without their "p:", and the last gains a comma it did not have in the
    // message.
    EXPECT_EQ(mc.m_sCopyData, "1;1;2;3;4,2;10;20;-25;-190,3;0;0;0;0,");
    // With m_i3DView at 1 the camera follows the second record, 2;10;20;-25;-190. Its height gives
    // (-25 + 25) * 1000 = 0.
    EXPECT_EQ(mc.m_la[la::viewFineX], 10000);
    EXPECT_EQ(mc.m_la[la::viewFineY], 20000);
    EXPECT_EQ(mc.m_lMCZ, 0);
    EXPECT_EQ(mc.m_swa[swa::heading], 45); // the heading only follows in the perspective view
    mc.m_sba[sba::viewMode] = 4;
    ASSERT_TRUE(apply("p:0;0;0;0;0,p:2;10;20;0;-190,"));
    EXPECT_EQ(mc.m_swa[swa::heading], 350); // (-190 + 180) kept in 0 .. 359
}

TEST_F(Link, HostileInputChangesNothingItShouldNot) {
    const char* bad[] = {
        "t",
        "p",
        "t:",
        "p:",
        "t:-5,",
        "t:99999999999999999999999,",
        "p:1;2;3;4,",
        "p:1;2;3;4;5;6,",
        "p:1;2;3;4;x,",
        "p:1;2;3;4;99999999999,",
        "p:;;;;,",
        "p:1;2;3;4; 5,",
        "xyz",
        ",,,,",
        "p:1;2;3;4;5",
    };
    for (const char* s : bad) {
        mc.m_la[la::clock] = 5;
        mc.m_la[la::viewFineY] = 7;
        mc.m_swa[swa::heading] = 11;
        // A malformed record is skipped, yet the call still returns true; false is the answer when
        // the game is not running.
        EXPECT_TRUE(apply(s)) << s;
        EXPECT_EQ(mc.m_la[la::clock], 5) << s;
        // This one is well formed and merely lacks the final comma, so it may move the camera;
        // just the clock must stay.
        if (std::string(s) != "p:1;2;3;4;5") {
            EXPECT_EQ(mc.m_sCopyData, "") << s;
            EXPECT_EQ(mc.m_la[la::viewFineY], 7) << s;
            EXPECT_EQ(mc.m_swa[swa::heading], 11) << s;
        }
    }
    // The length bounds the text even without a terminating zero.
    const std::string msg = "t:42,p:1;2;3;4;5,";
    // Five bytes cover "t:42," exactly, so the position record behind them must not be read.
    EXPECT_TRUE(applyViewerLink(mc, reinterpret_cast<const uint8_t*>(msg.data()), 5));
    EXPECT_EQ(mc.m_la[la::clock], 42);
    EXPECT_EQ(mc.m_sCopyData, "");
    // Large values are computed in 64 bits.
    ASSERT_TRUE(apply("p:1;2147483647;-2147483648;2147483647;0,"));
    // 2147483647 * 1000 does not fit in 32 bits, so the product has to be widened before it is
    // multiplied.
    EXPECT_EQ(mc.m_la[la::viewFineX], int64_t{2147483647} * 1000);
    EXPECT_EQ(mc.m_lMCZ, (int64_t{2147483647} + 25) * 1000);
}

TEST_F(Link, IgnoredBeforeTheGame) {
    mc.m_iState = screen::title;
    EXPECT_FALSE(apply("t:123,"));
    EXPECT_EQ(mc.m_la[la::clock], 5);
}

// Makes a folder that mkdtemp opens to its owner alone, or returns an empty string on failure. The
// template is a local array because mkdtemp writes the final name into it.
std::string privateDir() {
    char tmpl[] = "/tmp/zelvor-link-XXXXXX";
    const char* d = mkdtemp(tmpl);
    return d ? d : "";
}

TEST(ViewerLinkServer, CarriesMessagesFromTheSameUserOnly) {
    const std::string dir = privateDir();
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "/viewer.sock";
    ViewerLinkServer server;
    std::string error;
    ASSERT_TRUE(server.listen(path, &error)) << error;
    struct stat st {};
    // lstat looks at the socket file itself and would not follow a symbolic link.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A second window cannot take over the live socket.
    ViewerLinkServer second;
    EXPECT_FALSE(second.listen(path, &error));

    ASSERT_TRUE(sendViewerLink(path, "t:1,", &error)) << error;
    // Sending an oversized message still reports success; it is the receiving side that drops it.
    ASSERT_TRUE(sendViewerLink(path, std::string(ViewerLinkServer::kMaxMessage + 10, 'p'), &error)) << error;
    ASSERT_TRUE(sendViewerLink(path, "t:2,", &error)) << error;
    std::vector<std::string> got;
    // Waits at most about 50 * 2 ms = 100 ms and stops early once two messages have arrived.
    for (int i = 0; i < 50 && got.size() < 2; ++i) {
        server.poll(
            [&](const uint8_t* d, size_t n) { got.emplace_back(reinterpret_cast<const char*>(d), n); });
        usleep(2000);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"t:1,", "t:2,"})); // the oversized one is dropped
    server.close();
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    // A left-over socket file is replaced.
    {
        ViewerLinkServer a;
        ASSERT_TRUE(a.listen(path, &error));
    }
    ::rmdir(dir.c_str());
}

TEST(ViewerLinkServer, RefusesAFolderOthersCanReach) {
    const std::string dir = privateDir();
    // mkdtemp gave the folder mode 0700; opening it to everyone must make listen fail and say why.
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    ViewerLinkServer s;
    std::string error;
    EXPECT_FALSE(s.listen(dir + "/viewer.sock", &error));
    EXPECT_NE(error.find("private"), std::string::npos);
    ::rmdir(dir.c_str());
}

TEST(SdlPlatform, TextEntryKeepsCp932AndItsByteLimit) {
    SdlPlatform p;
    p.entryAppend("駅名A");
    EXPECT_EQ(p.entryText(), "駅名A");
    p.entryAppend("😀é\t"); // no cp932 code, or a control character
    EXPECT_EQ(p.entryText(), "駅名A");
    // Text is cut to fit, not refused whole: 駅名A takes 2 + 2 + 1 = 5 bytes in cp932, so 249 of the
    // 300 letters go in, giving 254.
    p.entryAppend(std::string(300, 'x'));
    EXPECT_EQ(J_String::fromUtf8(p.entryText()).byteLength(), 254);
    p.entryAppend("漢");
    EXPECT_EQ(J_String::fromUtf8(p.entryText()).byteLength(), 254);
}

TEST(SdlPlatform, OnlyWebAddressesGoToTheBrowser) {
    SdlPlatform p;
    // A web scheme alone is not enough: a blank inside the address or a dash in front also rules
    // it out.
    for (const char* url :
         {"file:///etc/passwd", "javascript:alert(1)", "", "ftp://x/", "http://a b/", "-http://x/"})
        EXPECT_FALSE(p.openUrl(url)) << url;
}

} // namespace
