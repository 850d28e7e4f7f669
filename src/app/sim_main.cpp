/*
 * Turns the command line into simulation options and hands them to runSim, with standard output
 * and standard error as its two streams; what runSim returns becomes the exit status.
 */
#include "app/SimRunner.h"

#include <iostream>

namespace {
const char* const kUsage =
    "usage: zelvor-sim [--new scenario|free|empty] [--stage N] [--mesh DM] [--map MESHES]\n"
    "                  [--scale S] [--load DIR] [--save DIR] [--seed N] [--speed 1..16]\n"
    "                  [--hours N | --days N] [--network small|large]\n"
    "                  [--report hourly|daily|none]\n"
    "                  [--shot FILE.png [--shot-size WxH] [--shot-view map|diagram]\n"
    "                   [--shot-at X,Y] [--shot-zoom PIXELS_PER_MESH]]\n"
    "--mesh is 100 unless given, or 400 for --network large, whose platforms\n"
    "hold trains of 99 cars at that size.\n"
    "--shot paints the game at the end of the run as the window would and writes\n"
    "a PNG: 1280x720, centred on the network at the zoom that shows it, unless\n"
    "--shot-at (meshes east, north) and --shot-zoom say otherwise.\n";
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help counts only as the sole argument; beside others it goes to the option parser like any
    // other word.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    std::string error;
    auto options = parseSimOptions(args, &error);
    // Without options there is nothing to dereference below, so the parser's error and the usage
    // go to standard error, and status 2 marks a bad command line.
    if (!options) {
        std::cerr << "zelvor-sim: " << error << "\n"
                  << kUsage;
        return 2;
    }
    return runSim(*options, std::cout, std::cerr);
}
