// The player's track acts: a stroke with one of the four tools, removal,
// class change and signals. Each goes through the act runner, so one call
// previews (ActMode::Preview) or carries out and pays (ActMode::Execute).
#pragma once

#include <cstdint>

#include "game/MainCanvas.h"
#include "runtime/Act.h"

namespace TrackActs {

// A stroke from S to the cursor point C with the given tool, gradient p
// (ignored by the ground tool) and speed class. Leaves the tool's preview
// end in m_iN*, and after building the tool ready to continue from there.
// Not offered (done false, no message, cost <= 0) when the stroke cannot
// leave its start. The land bought under new track is paid as the track is
// laid, without a funds test; an executed result's cost includes it.
ActResult layTrack(MainCanvas& mc, ActMode mode, MainCanvas::TrackTool tool, int32_t sz, int32_t sy,
                   int32_t sx, int32_t cz, int32_t cy, int32_t cx, int32_t p, int32_t spd);

// Removal of the segments in mc.m_iaRailList: 20 for each, paid even into
// debt. Not offered when the list holds no track. removed, when given,
// gets the number of segments the rail table took out.
ActResult removeRailList(MainCanvas& mc, ActMode mode, int32_t* removed = nullptr);
// The track through an R point (be: elevated track only, else all other).
ActResult removeTrackAt(MainCanvas& mc, ActMode mode, int32_t y, int32_t x, bool be,
                        int32_t* removed = nullptr);
// The track crossing every mesh of a mesh rectangle.
ActResult removeTrackArea(MainCanvas& mc, ActMode mode, int32_t my0, int32_t mx0, int32_t my1, int32_t mx1,
                          bool be, int32_t* removed = nullptr);
// Class mc.m_iRailSpd for the segments in mc.m_iaRailList that have another
// class, each for the price of its length in the new class, paid even into
// debt.
ActResult changeRailList(MainCanvas& mc, ActMode mode);
// Class spd for the track touching an R rectangle.
ActResult changeTrackClass(MainCanvas& mc, ActMode mode, int32_t fy, int32_t fx, int32_t ty, int32_t tx,
                           bool be, int32_t spd);

// A signal set by the player at the point, 1000, paid even into debt. A
// preview cannot tell whether the point takes a signal.
ActResult setSignal(MainCanvas& mc, ActMode mode, int32_t z, int32_t y, int32_t x);

// The building steps of the embankment and tunnel tools, without the
// stroke's price (the caller pays it).
void raiseEmbankment(MainCanvas& mc);
bool layTunnel(MainCanvas& mc);

} // namespace TrackActs
