#include "app/SimRunner.h"

#include <iostream>

#ifndef ZELVOR_VERSION
#define ZELVOR_VERSION "unknown"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "zelvor-sim " << ZELVOR_VERSION << "\n";
        return kSimExitDone;
    }
    std::string error;
    auto options = parseSimOptions(args, &error);
    if (!options) {
        std::cerr << "zelvor-sim: " << error << "\n" << simUsage();
        return kSimExitBadOptions;
    }
    if (options->help) {
        std::cout << simUsage();
        return kSimExitDone;
    }
    return runSim(*options, std::cout, std::cerr);
}
