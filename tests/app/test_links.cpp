// Every link between the tables is set in the running game. The tables
// reach each other only through these links, and an empty one reads as
// "nothing there": a link that nobody sets fails silently, so each is
// checked here on a controller made the way the executables make it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/MainCanvas.h"
#include "passengers/TrainLinks.h"
#include "passengers/Traveler.h"
#include "platform/HeadlessPlatform.h"
#include "rail/Rail.h"
#include "stations/Station.h"
#include "stations/StationTrack.h"
#include "trains/Train.h"

void trainsFollowRailChange(const Rail::Change& c);

namespace {

struct Named {
    const char* name;
    bool set;
};
#define LINK(s, m)                                                                                           \
    Named {                                                                                                  \
#m, static_cast < bool>((s).m)                                                                       \
    }

// The list must name every member of the struct L (each of width w), so
// that a link added later without being wired is caught here too.
template <class L> void expectAllSet(const char* table, size_t w, const std::vector<Named>& links) {
    EXPECT_EQ(links.size() * w, sizeof(L)) << table << " has links this test does not list";
    for (const Named& n : links)
        EXPECT_TRUE(n.set) << table << "." << n.name << " is empty";
}

void expectWired(MainCanvas& mc, const char* when) {
    SCOPED_TRACE(when);
    const Rail::Links& r = Rail::links;
    expectAllSet<Rail::Links>("Rail::links", sizeof(void*),
                              {LINK(r, foBuildOnRail), LINK(r, formOnRail), LINK(r, platformMarker),
                               LINK(r, removeStationRail), LINK(r, renewFoBuildRI_rail),
                               LINK(r, renewFormRIRP_rail), LINK(r, renewHeisoku),
                               LINK(r, setNonPlacementRail), LINK(r, resetMeshIndex)});
    const Train::FormLinks& f = Train::formLinks;
    expectAllSet<Train::FormLinks>("Train::formLinks", sizeof(void*),
                                   {LINK(f, isValid), LINK(f, searchIndex_rib), LINK(f, searchIndex_ri),
                                    LINK(f, getLength_cm), LINK(f, getDD), LINK(f, getSt), LINK(f, isYard),
                                    LINK(f, isStopForm), LINK(f, isYardStation), LINK(f, holdTrack)});
    const Station::Links& s = Station::links;
    expectAllSet<Station::Links>(
        "Station::links", sizeof(void*),
        {LINK(s, peoplePerUnit), LINK(s, stationRemoved), LINK(s, formRemoved), LINK(s, trainsOffAt)});
    const TrainLinks& t = Traveler::trains;
    expectAllSet<TrainLinks>(
        "Traveler::trains", sizeof(std::function<void()>),
        {LINK(t, isValid), LINK(t, isTestRun), LINK(t, platformStation), LINK(t, searchFirstArrive),
         LINK(t, searchRoute), LINK(t, searchRouteLength), LINK(t, addPassenger), LINK(t, subPassenger),
         LINK(t, clearPassenger), LINK(t, getTakeP), LINK(t, getTakeRate), LINK(t, getStartStation),
         LINK(t, getLastMS), LINK(t, setLastMS), LINK(t, addIncome), LINK(t, getMaxSP_km), LINK(t, takeOff),
         LINK(t, takeOffOnRail), LINK(t, headRYX)});
    const MainCanvas::AccountLinks& a = mc.m_accountLinks;
    expectAllSet<MainCanvas::AccountLinks>("m_accountLinks", sizeof(void*),
                                           {LINK(a, countNoYard), LINK(a, countYard), LINK(a, countStBuild),
                                            LINK(a, sumTrainValue), LINK(a, sumStationValue),
                                            LINK(a, resetTrainIncome), LINK(a, rollStationCounts)});
    expectAllSet<MainCanvas::RoadLinks>("m_roadLinks", sizeof(void*), {LINK(mc.m_roadLinks, stBuildMesh)});

    EXPECT_TRUE(Train::onNonPlacement) << "the fleet does not let riders go when a train leaves the track";
    // The map index kept by the platform removals is this controller's.
    EXPECT_EQ(StationTrack::s_canvas, &mc);
    // Trains follow track edits under them, once.
    int followers = 0;
    for (const auto& o : Rail::observers) {
        EXPECT_TRUE(o) << "an empty observer of the track";
        using Obs = void (*)(const Rail::Change&);
        if (const Obs* p = o.target<Obs>(); p && *p == &trainsFollowRailChange) ++followers;
    }
    EXPECT_EQ(followers, 1);
}

// Forgets every link, as a fresh process starts.
void unwire() {
    Rail::links = Rail::Links{};
    Rail::observers.clear();
    Train::formLinks = Train::FormLinks{};
    Train::onNonPlacement = nullptr;
    Station::links = Station::Links{};
    Traveler::trains = TrainLinks{};
}

TEST(Links, EveryLinkIsSetInTheRunningGame) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelvor-links-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    unwire();
    {
        // As the headless runner makes its game (the desktop shell makes the
        // controller with the same constructor).
        HeadlessPlatform platform;
        platform.setSaveDir(dir.string());
        platform.useVirtualClock(true);
        platform.setQuiet(true);
        MainCanvas mc(platform);
        expectWired(mc, "constructed");
        mc._wm_size(432, 768);
        auto tick = [&] {
            platform.advanceClock(16);
            mc.wm_timer();
            if (mc.m_bWaitingPaint || mc.m_bRepaint)
                if (mc.beginPaint()) mc.endPaint();
        };
        for (int i = 0; i < 100 && mc.m_iState < screen::title; ++i)
            tick();
        ASSERT_EQ(mc.m_iState, 2);
        ASSERT_TRUE(mc.prepareNewGame(100, 256, false));
        mc.m_bStartContinue = false;
        mc.m_iState = screen::preparing;
        for (int i = 0; i < 100 && mc.m_iState == screen::preparing; ++i)
            tick();
        ASSERT_EQ(mc.m_iState, 15);
        expectWired(mc, "a new game");
        ASSERT_TRUE(mc.saveGame(false)) << mc.m_sSaveError;

        mc.m_iState = screen::title;
        mc.m_bStartContinue = true;
        mc.m_iState = screen::preparing;
        for (int i = 0; i < 100 && mc.m_iState == screen::preparing; ++i)
            tick();
        ASSERT_EQ(mc.m_iState, 15) << mc.m_sSaveError;
        expectWired(mc, "a continued game");
    }
    std::filesystem::remove_all(dir);
}

} // namespace
