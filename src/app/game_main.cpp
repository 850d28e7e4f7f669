// The desktop game: the command line, the window and its loop.
#include "shell/Options.h"
#include "shell/Shell.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const ShellOptions options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    for (const std::string& note : options.notes)
        std::fprintf(stderr, "zelvor: %s\n", note.c_str());
    Shell shell(options);
    std::string error;
    if (!shell.open(&error)) {
        std::fprintf(stderr, "zelvor: %s\n", error.c_str());
        return 1;
    }
    return shell.run();
}
