// The commands of gaugebench, one file each. A command registers itself
// with a line at the end of its file,
//
//     const RegisterCommand registration{{"list", "the gauge modules of this build and their gauges",
//                                         help::list, list_command}};
//
// and its file is listed in host/cli/CMakeLists.txt; main.cpp finds it by
// name and `gaugebench --help` lists it with its summary.
#pragma once

#include <string>
#include <vector>

namespace gaugebench {

struct Command {
    const char* name;
    const char* summary;  // its line in `gaugebench --help`
    const char* help;     // what `gaugebench NAME --help` prints
    int (*run)(const std::vector<std::string>& args);
};

// The registered commands, sorted by name.
const std::vector<Command>& commands();

struct RegisterCommand {
    explicit RegisterCommand(const Command& command);
};

}  // namespace gaugebench
