/*
 * Sorts command line words into positionals, flags and options with values, and answers the
 * questions the commands ask of them. parse_options() knows just the names its caller passes and
 * checks no values; seconds_option() and the commands do that when they read one. Mistakes are
 * thrown as UsageError.
 */
#include "options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "bench/format.h"

namespace gaugebench {

bool Options::flag(const std::string& name) const { return std::find(flags.begin(), flags.end(), name) != flags.end(); }

std::optional<std::string> Options::value(const std::string& name) const {
    auto it = values.find(name);
    if (it == values.end() || it->second.empty()) return std::nullopt;
    // A repeated option counts with its last value; all() gives every one in the order typed.
    return it->second.back();
}

const std::vector<std::string>& Options::all(const std::string& name) const {
    // The result is a reference, so the empty answer needs an object that outlives the call.
    static const std::vector<std::string> none;
    auto it = values.find(name);
    return it == values.end() ? none : it->second;
}

Options parse_options(const std::vector<std::string>& args, const std::vector<std::string>& with_value,
                      const std::vector<std::string>& without_value) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" is a positional, not an option.
        if (a.size() > 1 && a[0] == '-') {
            if (std::find(with_value.begin(), with_value.end(), a) != with_value.end()) {
                if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
                // The next word is taken whatever it looks like: "--at -5" stores "-5", and
                // seconds_option() refuses it later.
                o.values[a].push_back(args[++i]);
            } else if (std::find(without_value.begin(), without_value.end(), a) != without_value.end()) {
                o.flags.push_back(a);
            } else {
                throw UsageError("unknown option " + a);
            }
        } else {
            o.positional.push_back(a);
        }
    }
    return o;
}

void exclusive(const Options& o, const std::vector<std::string>& names) {
    std::vector<std::string> given;
    for (const std::string& n : names)
        if (o.has(n)) given.push_back(n);
    if (given.size() > 1) throw UsageError(given[0] + " and " + given[1] + " exclude each other");
}

bool wants_help(const std::vector<std::string>& args) {
    return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
}

std::string module_dir(const Options& o) {
    if (auto d = o.value("--modules")) return *d;
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("GAUGEBENCH_MODULES"); env != nullptr && *env != '\0') return env;
    return GAUGE_MODULE_DIR;
}

double seconds_option(const Options& o, const std::string& name, double most, double otherwise) {
    const auto t = o.value(name);
    if (!t) return otherwise;
    char* end = nullptr;
    const double v = std::strtod(t->c_str(), &end);
    // The first test catches text with no number, the second a tail as in "12s". Writing !(v >= 0)
    // rather than v < 0 also refuses NaN, which fails every comparison.
    if (end == t->c_str() || *end != '\0' || !(v >= 0) || v > most)
        throw UsageError(name + " wants seconds from 0 to " + bench::number_text(most) + "; got '" + *t + "'");
    return v;
}

}  // namespace gaugebench
