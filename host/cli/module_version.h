// The version resource of a shipped module (a .gau, a 32-bit PE file).
#pragma once

#include <map>
#include <optional>
#include <string>

namespace gaugebench {

struct ModuleVersion {
    std::string file_version;     // the fixed part's numbers, "1.2.3.0"
    std::string product_version;
    std::map<std::string, std::string> strings;  // "FileDescription", "LegalCopyright", ...
};

// The file's first version resource, read from the file on disk; none when
// it is no PE file, has no version resource or one that does not parse.
std::optional<ModuleVersion> read_module_version(const std::string& path);

// One line for a person: the version, the description and the copyright.
std::string module_version_text(const std::optional<ModuleVersion>& version);

}  // namespace gaugebench
