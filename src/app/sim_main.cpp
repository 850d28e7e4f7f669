#include "app/SimRunner.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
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
