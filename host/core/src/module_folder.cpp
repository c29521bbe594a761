/*
 * Answers which modules a folder offers, as sorted names without duplicates. A manifest in the
 * folder decides alone when it exists, even if it lists nothing; without one, the folder's entries
 * are matched against the file names a module may have. folder_offers builds the whole list anew
 * on each call, so a change on disk shows at the next call.
 */
#include "bench/module_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "bench/module.h"

namespace fs = std::filesystem;

namespace bench {

namespace {

bool is_module_name(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

}  // namespace

std::optional<std::vector<std::string>> read_module_manifest(const std::string& file) {
    std::ifstream in(file);
    if (!in) {
        std::error_code ec;
        // A file that does not exist gives nullopt, which sends modules_in_folder on to scan the
        // folder; one that exists but will not open throws.
        if (!fs::exists(file, ec)) return std::nullopt;
        throw std::runtime_error(file + ": cannot be read");
    }
    std::vector<std::string> names;
    int line_number = 0;
    for (std::string line; std::getline(in, line);) {
        ++line_number;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        const std::string name = line.substr(start);
        if (!is_module_name(name))
            throw std::runtime_error(file + ":" + std::to_string(line_number) + ": '" + name +
                                     "' is not a module name");
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

std::vector<std::string> modules_in_folder(const std::string& folder) {
    std::vector<std::string> names;
    if (auto listed = read_module_manifest((fs::path(folder) / module_manifest_name).string())) {
        names = std::move(*listed);
    } else {
        std::error_code ec;
        // A folder that cannot be opened sets ec and gives an end iterator, so the result is an
        // empty list, not an exception.
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            const std::string file = entry.path().filename().string();
            const std::string stem = entry.path().stem().string();
            if (!is_module_name(stem)) continue;
            // With the stem "alt", alt.gau counts; another extension counts only if
            // module_file_name gives that very file name.
            if (file == module_file_name(stem) || file == stem + ".gau") names.push_back(stem);
        }
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

bool folder_offers(const std::string& folder, const std::string& module) {
    const auto names = modules_in_folder(folder);
    return std::find(names.begin(), names.end(), module) != names.end();
}

}  // namespace bench
