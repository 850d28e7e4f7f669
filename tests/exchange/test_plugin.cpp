// Add-on building models: definition files, list files and the register.
#include "ExchangeWorld.h"

#include "exchange/Plugin.h"

// The tests climb in layers. Profile picks values out of a definition file, parseList and
// parseIndex turn text into integers and file names, and buildModel checks those integers and
// resolves them into polygons. loadPlugin then runs the whole chain on files held in the
// platform's memory, first for the player's plugin folder and then for the installed one. A
// model's id is kPluginIdBase plus its place among the registered models, so a refused one takes
// no id.
TEST(PluginProfile, ReadsLikeAProfileFile) {
    const std::string text = "; a comment\r\n[File]\r\nPolygon = pol.txt\r\npolygon=second.txt\r\n"
                             "[status]\nhouse_lv=3\n;office_lv=9\n[file]\ncoordinate=\"co.txt\"\n"
                             "[color]\ntransparent=1,2\nlong=" +
                             std::string(2000, 'v') + "\n";
    const plugin::Profile p(text);
    EXPECT_EQ(p.get("file", "polygon"), "pol.txt"); // the first match wins
    // The coordinate key stands in the second [file] section, so the search goes on past the first
    // one. Case is ignored and the quotes are taken off.
    EXPECT_EQ(p.get("FILE", "COORDINATE"), "co.txt");
    EXPECT_EQ(p.get("status", "house_lv"), "3");
    // The semicolon turns the office_lv line into a comment, and an absent key reads as an empty
    // string, just like an absent section.
    EXPECT_EQ(p.get("status", "office_lv"), "");
    EXPECT_EQ(p.get("nosuch", "key"), "");
    // A long value is cut rather than refused: 2000 characters go in and 1023 come out.
    EXPECT_EQ(p.get("color", "long").size(), 1023u);
}

TEST(PluginLists, IntegersSeparatedByCommasOrControlCharacters) {
    std::string why;
    const auto v = plugin::parseList("4,0,1,2,3\r\n\r\n3, 4 ,5,,6\t-7", &why);
    ASSERT_TRUE(v) << why;
    // Empty entries vanish instead of becoming zeros: "5,,6" gives 5 and 6, and the blank line
    // gives nothing.
    EXPECT_EQ(*v, (std::vector<int32_t>{4, 0, 1, 2, 3, 3, 4, 5, 6, -7}));
    // One bad entry refuses the whole list. The second text is a plain integer but does not fit
    // int32_t.
    for (const char* bad : {"1,x,3", "99999999999", "1.5"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(plugin::parseList(bad, &why));
    }
    // Empty lines are dropped, but a line of two blanks is kept as a name, because names are not
    // trimmed.
    EXPECT_EQ(plugin::parseIndex("a.ini\r\n\r\n\nb.ini\n  \nc.ini"),
              (std::vector<std::string>{"a.ini", "b.ini", "  ", "c.ini"}));
}

TEST(PluginModels, ChecksCountsIndexesAndLights) {
    const std::vector<int32_t> co = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0};
    std::string why;
    auto m = plugin::buildModel({4, 0, 1, 2, 3, 3, 0, 1, 2}, co, {-1, 0}, &why);
    ASSERT_TRUE(m) << why;
    // Each polygon becomes its vertex count followed by x, y, z of every vertex: 1 + 4 * 3 for the
    // square and 1 + 3 * 3 for the triangle. Vertex 2 of the square therefore starts at 1 + 2 * 3
    // = 7.
    EXPECT_EQ(m->polygons.size(), 1u + 12u + 1u + 9u);
    EXPECT_EQ(m->polygons[0], 4);
    EXPECT_EQ(m->polygons[7], 10); // vertex 2's x
    struct Case {
        const char* what;
        std::vector<int32_t> pol, co, light;
    };
    // The shared list co has four vertices, so index 4 is the first one out of range.
    const std::vector<Case> cases = {
        {"an index past the vertex list", {3, 0, 1, 4}, co, {}},
        {"a negative index", {3, 0, -1, 2}, co, {}},
        {"five vertices", {5, 0, 1, 2, 3, 0}, co, {}},
        {"cut short", {4, 0, 1}, co, {}},
        {"coordinates not in triples", {3, 0, 1, 2}, {0, 0, 0, 1, 1, 1, 2, 2}, {}},
        {"a light per polygon missing", {3, 0, 1, 2, 3, 1, 2, 3}, co, {0}},
        {"no polygons", {}, co, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(plugin::buildModel(c.pol, c.co, c.light, &why));
        EXPECT_FALSE(why.empty());
    }
}

class PluginRegister : public ExchangeWorld {
  protected:
    void put(const std::string& name, const std::string& text) {
        platform.files[{Platform::Area::Plugin, name}] = std::vector<uint8_t>(text.begin(), text.end());
    }
    void model(const std::string& def, const std::string& pol, int house) {
        put(def, "[file]\npolygon=" + pol + "\ncoordinate=co.txt\nlight=li.txt\n[status]\nhouse_lv=" +
                     std::to_string(house) + "\noffice_lv=0\n");
    }
};

TEST_F(PluginRegister, ListedModelsAreCheckedBeforeTheyAreRegistered) {
    put("co.txt", "0,0,0\n10,0,0\n10,10,0\n0,10,0\n");
    put("li.txt", "-1\n");
    put("quad.txt", "4,0,1,2,3\n");
    put("bad.txt", "3,0,1,9\n");
    model("a.ini", "quad.txt", 2);
    model("b.ini", "bad.txt", 3);               // index past its vertices
    put("c.ini", "[file]\npolygon=quad.txt\n"); // no coordinate list
    model("d.ini", "quad.txt", 5);
    model("e.ini", "../quad.txt", 6); // outside the plugin folder
    put("list.txt", "a.ini\r\n\r\nb.ini\r\nc.ini\r\n\r\n\r\nd.ini\r\ne.ini\r\nmissing.ini\r\n");
    mc.loadPlugin();
    ASSERT_EQ(mc.m_iMPCnt, 2);
    // The levels sit in list order with the refused models left out, so d.ini, fourth in the list,
    // takes slot 1.
    EXPECT_EQ(mc.m_iMPHL, (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(mc.m_iMPOL, (std::vector<int32_t>{0, 0}));
    ASSERT_NE(mc.getPluginModel(MainCanvas::kPluginIdBase + 1), nullptr);
    EXPECT_EQ(mc.getPluginModel(MainCanvas::kPluginIdBase + 1)->light, (std::vector<int32_t>{-1}));
    // A building that names a model the register does not hold (another
    // set of plugins than the save was made with) gets none.
    EXPECT_EQ(mc.getPluginModel(MainCanvas::kPluginIdBase + 2), nullptr);
    EXPECT_EQ(mc.getPluginModel(MainCanvas::kPluginIdBase - 1), nullptr);
    EXPECT_EQ(mc.getPluginModel(INT32_MAX), nullptr);

    // Without list.txt the register stays as it is.
    platform.files.erase({Platform::Area::Plugin, "list.txt"});
    mc.loadPlugin();
    EXPECT_EQ(mc.m_iMPCnt, 2);
}

TEST_F(PluginRegister, TheInstalledFolderServesWhenThePlayersHasNoList) {
    auto installed = [&](const std::string& name, const std::string& text) {
        platform.files[{Platform::Area::Resource, "plugin/" + name}] =
            std::vector<uint8_t>(text.begin(), text.end());
    };
    installed("list.txt", "a.ini\n");
    installed("a.ini", "[file]\npolygon=p.txt\ncoordinate=c.txt\n[status]\noffice_lv=4\n");
    installed("p.txt", "3,0,1,2");
    installed("c.txt", "0,0,0,1,0,0,0,1,0");
    mc.loadPlugin();
    ASSERT_EQ(mc.m_iMPCnt, 1);
    EXPECT_EQ(mc.m_iMPOL, (std::vector<int32_t>{4}));
    // This definition names no light list, and its single polygon gets the value 0.
    EXPECT_EQ(mc.getPluginModel(MainCanvas::kPluginIdBase)->light, (std::vector<int32_t>{0}));
}
