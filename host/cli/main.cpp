// gaugebench: loads gauge modules outside the simulator.
//
//   gaugebench list [MODULE_FILE...]   modules and their gauges
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench/host.h"

namespace fs = std::filesystem;

namespace {

int usage(std::ostream& out, int code) {
    out << "usage: gaugebench list [MODULE_FILE...]\n"
           "  list   the gauge modules (default: every module of this build) and their gauges\n";
    return code;
}

std::vector<std::string> default_modules() {
    std::vector<std::string> files;
    const fs::path dir = GAUGE_MODULE_DIR;
    if (fs::is_directory(dir))
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().extension() == ".so") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

int list(const std::vector<std::string>& files) {
    bench::Host host;
    for (const std::string& file : files) {
        bench::LoadedModule& module = host.load(file, bench::LoadMode::shared);
        const auto gauges = module.gauges();
        std::cout << module.name() << " (module version 0x" << std::hex << module.linkage()->module_version << std::dec
                  << ", " << gauges.size() << " gauges)\n";
        for (GAUGEHDR* g : gauges)
            std::cout << "  " << g->gauge_name << "  " << g->size_x_mm << " mm, header 0x" << std::hex
                      << g->gauge_header_version << std::dec << (g->gauge_callback ? ", gauge callback" : "") << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage(std::cerr, 2);
    const std::string command = args[0];
    if (command == "--help" || command == "-h" || command == "help") return usage(std::cout, 0);
    try {
        if (command == "list") {
            std::vector<std::string> files(args.begin() + 1, args.end());
            if (files.size() == 1 && (files[0] == "--help" || files[0] == "-h")) return usage(std::cout, 0);
            if (files.empty()) files = default_modules();
            return list(files);
        }
    } catch (const std::exception& e) {
        std::cerr << "gaugebench: " << e.what() << "\n";
        return 1;
    }
    std::cerr << "gaugebench: unknown command '" << command << "'\n";
    return usage(std::cerr, 2);
}
