// What the passenger tables need from the train fleet. They are bound to the
// fleet's tables when the program starts; a test may put its own trains in
// their place. An empty link behaves as a world without trains (nobody
// boards, no route joins two stations).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct TrainLinks {
    std::function<bool(int32_t ti)> isValid;
    // Trains in test run take nobody on, let nobody off and earn nothing.
    std::function<bool(int32_t ti)> isTestRun;
    // Station of the platform the train stands at or makes for, -1 none.
    std::function<int32_t(int32_t ti)> platformStation;
    // The train that reaches station ts soonest from station fs, or -1.
    std::function<int32_t(int32_t fs, int32_t ts)> searchFirstArrive;
    // Stations from f to t joined by trains in service, each with the flag
    // 0x4000, into out; empty when there is none. Asked for every journey
    // planned by train, so the answer lands in the caller's list.
    std::function<void(int32_t f, int32_t t, std::vector<int32_t>& out)> searchRoute;
    // The length of that list. Most plans at the caps fail before the list
    // itself is needed.
    std::function<int32_t(int32_t f, int32_t t)> searchRouteLength;
    // Boards up to p people (the train's room permitting); the number boarded.
    std::function<int32_t(int32_t ti, int32_t p)> addPassenger;
    // Takes p people off the train's count.
    std::function<void(int32_t ti, int32_t p)> subPassenger;
    // Zeroes every train's passenger count.
    std::function<void()> clearPassenger;
    std::function<int32_t(int32_t ti)> getTakeP;
    std::function<int32_t(int32_t ti)> getTakeRate;
    // Station where the current leg began.
    std::function<int32_t(int32_t ti)> getStartStation;
    std::function<int64_t(int32_t ti)> getLastMS;
    std::function<void(int32_t ti, int64_t ms)> setLastMS;
    // Adds to the train's day, month and year income (1/300,000 units).
    std::function<void(int32_t ti, int64_t v)> addIncome;
    // Top speed, tenths of km/h.
    std::function<int32_t(int32_t ti)> getMaxSP_km;
    // Takes the train off the track (its riders are already gone).
    std::function<void(int32_t ti)> takeOff;
    // Takes off the track every train with a car point on rail rn (each
    // through the fleet's own take-off, which lets its riders go first).
    std::function<void(int32_t rn)> takeOffOnRail;
    // Centre of the first car, R units {y, x}; empty when unknown.
    std::function<std::vector<int32_t>(int32_t ti)> headRYX;
};
