// gaugebench list: the modules of a build and their gauges.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench/host.h"
#include "bench/module.h"
#include "bench/module_folder.h"
#include "bench/remote_module.h"
#include "commands.h"
#include "help.h"
#include "options.h"

namespace fs = std::filesystem;
using namespace bench;

namespace gaugebench {

namespace {

// The modules the folder offers (only those its manifest names, when a
// build wrote one there).
std::vector<std::string> default_modules(const std::string& dir) {
    // Each name the folder offers is turned into a file path, so the caller handles these the same
    // way as files given on the command line.
    std::vector<std::string> files;
    for (const std::string& name : modules_in_folder(dir)) files.push_back(module_file_in_folder(dir, name));
    return files;
}

}  // namespace

// Files named on the command line win; the module folder is consulted only when none is given.
// Modules print one by one as they load, so an exception at a later file ends the command after
// the earlier ones were already sent to the stream.
int list_command(const std::vector<std::string>& args) {
    const Options o = parse_options(args, {"--modules"}, {});
    std::vector<std::string> files = o.positional;
    if (files.empty()) files = default_modules(module_dir(o));
    if (files.empty()) throw std::runtime_error("no gauge modules in " + module_dir(o) + " (build them with make native)");
    Host host;
    for (const std::string& file : files) {
        LoadedModule& module = host.load(file, LoadMode::shared);
        const auto gauges = module.gauges();
        // std::hex stays set on the stream, so std::dec must follow before the count: 12 gauges
        // would otherwise print as "c".
        std::cout << module.name() << " (module version 0x" << std::hex << module.linkage()->module_version << std::dec
                  << ", " << gauges.size() << " gauges)\n";
        for (GAUGEHDR* g : gauges)
            std::cout << "  " << g->gauge_name << "  " << g->size_x_mm << " mm, header 0x" << std::hex
                      << g->gauge_header_version << std::dec << (g->gauge_callback ? ", gauge callback" : "") << "\n";
    }
    return 0;
}

// Constructed before main runs, which puts the command into the registry that main searches by
// name.
const RegisterCommand registration{
    {"list", "the gauge modules of this build and their gauges", help::list, list_command}};

}  // namespace gaugebench
