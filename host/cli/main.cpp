// gaugebench: loads native builds of the gauge modules outside the
// simulator, drives them from a simulated aircraft, renders their panels
// and records what they do. One file per command, each registering itself
// (commands.h); this one finds the command by name and turns errors into
// one line and an exit status.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <malloc.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "child_jobs.h"
#include "commands.h"
#include "help.h"
#include "options.h"
#include "output.h"

using namespace gaugebench;

namespace {

std::vector<Command>& registry() {
    static std::vector<Command> all;
    return all;
}

// Prints, then checks that the printing reached stdout.
int print(const char* text) {
    std::cout << text;
    try {
        finish_stdout();
    } catch (const std::exception& e) {
        std::cerr << "gaugebench: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

namespace gaugebench {

RegisterCommand::RegisterCommand(const Command& command) {
    auto& all = registry();
    all.insert(std::upper_bound(all.begin(), all.end(), command,
                                [](const Command& a, const Command& b) { return std::string(a.name) < b.name; }),
               command);
}

const std::vector<Command>& commands() { return registry(); }

}  // namespace gaugebench

namespace {

// gaugebench --help: the usage, a line a command, then how modules are found.
std::string general_help() {
    std::string text = "usage: gaugebench COMMAND [ARGS]   (gaugebench COMMAND --help for each)\n";
    for (const Command& c : commands()) {
        std::string name = c.name;
        name.resize(std::max<std::size_t>(name.size() + 1, 10), ' ');
        text += "  " + name + c.summary + "\n";
    }
    return text + help::general;
}

}  // namespace

int main(int argc, char** argv) {
    // A run draws its moments on a dozen threads; glibc would give each an
    // arena of its own and keep what each freed (a fifth of the Toral
    // panel's peak memory). Two arenas draw as fast.
    mallopt(M_ARENA_MAX, 2);
    // Cairo's and fontconfig's font caches live for the whole run; hand
    // them back at the end so that leak checkers see a clean exit.
    std::atexit([] {
        cairo_debug_reset_static_data();
        FcFini();
    });
    // A helper that stops reading (ffmpeg) is an error to report, not a
    // signal that ends the run silently.
    std::signal(SIGPIPE, SIG_IGN);
    // So is a file grown past the size limit: the write fails with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << general_help();
        return 2;
    }
    const std::string command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") return print(general_help().c_str());
    // Listings are written at the end in one go, so that a failed write
    // is seen with its reason; the viewer's lines go out as they come.
    static char buffer[1 << 20];
    if (command != "serve" && isatty(1) == 0) std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    for (const Command& c : commands()) {
        if (command != c.name) continue;
        if (wants_help(rest)) return print(c.help);
        try {
            const int status = c.run(rest);
            finish_stdout();
            return status;
        } catch (const Interrupted& e) {
            std::cerr << "gaugebench " << c.name << ": " << e.what() << "; nothing was written\n";
            return 128 + e.signal;
        } catch (const UsageError& e) {
            std::cerr << "gaugebench " << c.name << ": " << e.what() << " (gaugebench " << c.name << " --help)\n";
            return 2;
        } catch (const std::exception& e) {
            std::cerr << "gaugebench " << c.name << ": " << e.what() << "\n";
            return 1;
        }
    }
    std::cerr << "gaugebench: unknown command '" << command << "' (gaugebench --help)\n";
    return 2;
}
