// The menu actions: files through the platform's choosers, the name an
// export really writes, and what the message window says.
#include "ExchangeWorld.h"

using ExchangeMenus = ExchangeWorld;

TEST_F(ExchangeMenus, ExportsAddTheExtensionOnceAndAskBeforeReplacing) {
    ASSERT_GE(mc.constructRail(0, 11, 80, 1000, 1000, 80, 1000, 3000), 0);
    platform.chosenFiles.push_back(std::string("a.dxf"));
    mc.menuSaveRailDxf();
    EXPECT_FALSE(getFile("a.dxf").empty());
    EXPECT_EQ(platform.files.count({Platform::Area::External, "a.dxf.dxf"}), 0u);

    platform.chosenFiles.push_back(std::string("b"));
    mc.menuSaveRailDxf();
    EXPECT_FALSE(getFile("b.dxf").empty());
    EXPECT_TRUE(platform.boxes.empty());

    // "b" again: the dialog never showed "b.dxf", so the player is asked.
    putFile("b.dxf", "keep");
    platform.chosenFiles.push_back(std::string("b"));
    platform.answers.push_back(Platform::MsgResult::No);
    mc.menuSaveRailDxf();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(getFile("b.dxf"), "keep");

    // A failed write reports it and leaves the old file.
    platform.failWrites = true;
    platform.chosenFiles.push_back(std::string("b.dxf"));
    mc.menuSaveRailDxf();
    EXPECT_EQ(getFile("b.dxf"), "keep");
    EXPECT_NE(mc.m_sMsg.toUtf8().find("保存できません"), std::string::npos) << mc.m_sMsg.toUtf8();
}

TEST_F(ExchangeMenus, ARefusedImportSaysWhichFileAndWhy) {
    putFile("bad.csv", "ST,a,1,1\n" + std::string(5000, 'x') + "\n");
    platform.chosenFiles.push_back(std::string("bad.csv"));
    mc.menuLoadStationCsv();
    const std::string msg = mc.m_sMsg.toUtf8();
    EXPECT_NE(msg.find("読込できません bad.csv"), std::string::npos) << msg;
    EXPECT_NE(msg.find("line 2"), std::string::npos) << msg;
    EXPECT_EQ(Station::count(), 0);
}
