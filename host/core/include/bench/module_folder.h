// A folder of module files, as a build leaves it. The build writes the
// names of the modules it made into a manifest beside them (modules.list,
// one name a line); a folder with a manifest offers only the modules it
// names, so that a file an earlier build left there (a module since
// renamed, or left out of this build) is never loaded. A folder without
// one (a simulator's Gauges folder, dist/gauges) offers every module file
// in it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bench {

inline constexpr const char* module_manifest_name = "modules.list";

// The module names a manifest file lists, in its order; nothing when the
// file does not exist. Blank lines and lines starting with '#' are not
// names; a name that could not be a module file's stem is an error.
std::optional<std::vector<std::string>> read_module_manifest(const std::string& file);

// The modules a folder offers, sorted by name: the ones its manifest
// names, or without one every NAME.so (natively) and NAME.gau in it.
std::vector<std::string> modules_in_folder(const std::string& folder);

// Whether the folder offers a module of that name (the file may still be
// missing when the manifest names it: loading it then says so).
bool folder_offers(const std::string& folder, const std::string& module);

}  // namespace bench
