// A viewer for a fuzzing harness, made on the first input: its panel files
// are written into a folder of this process's own (a name another user
// could have made first is never used), and at exit its simulation thread
// stops before the folder goes. The viewer itself stays, so that the
// modules carrying coverage counters stay loaded to the end.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "bench/web/viewer.h"

namespace fuzz {

// `write_panels(folder, options)` writes the panel files into `folder` and
// names them in `options.panel_files`.
template <typename WritePanels>
bench::web::Viewer& viewer_once(const char* name, WritePanels write_panels) {
    static std::filesystem::path folder;
    static bench::web::Viewer* made = nullptr;
    if (made != nullptr) return *made;
    std::string path = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (::mkdtemp(path.data()) == nullptr) __builtin_trap();
    folder = path;
    bench::web::ViewerOptions options;
    options.module_dir = GAUGE_MODULE_DIR;
    write_panels(folder, options);
    made = new bench::web::Viewer(options);
    made->set_authority("127.0.0.1:8018");
    std::atexit([] {
        made->stop();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
    return *made;
}

}  // namespace fuzz
