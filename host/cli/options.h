// gaugebench's command line: options of each command, and the one error
// kind that means "you asked wrong" (exit status 2).
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace gaugebench {

// A bad command line: one line on stderr, exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    std::vector<std::string> positional;
    std::map<std::string, std::vector<std::string>> values;
    std::vector<std::string> flags;

    bool flag(const std::string& name) const;
    bool has(const std::string& name) const { return flag(name) || values.count(name) != 0; }
    std::optional<std::string> value(const std::string& name) const;
    const std::vector<std::string>& all(const std::string& name) const;
};

// Options that take a value and flags that do not; anything else that
// starts with '-' is a UsageError.
Options parse_options(const std::vector<std::string>& args, const std::vector<std::string>& with_value,
                      const std::vector<std::string>& without_value);

// At most one of these may be given ("--print-default and --variables
// exclude each other").
void exclusive(const Options& o, const std::vector<std::string>& names);

bool wants_help(const std::vector<std::string>& args);

// The folder of native module builds: --modules, GAUGEBENCH_MODULES, or
// this build's own.
std::string module_dir(const Options& o);

// Seconds from a command line value, 0 to at most `most`.
double seconds_option(const Options& o, const std::string& name, double most, double otherwise);

}  // namespace gaugebench
