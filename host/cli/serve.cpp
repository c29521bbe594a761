// gaugebench serve: the interactive viewer. It lives in host/web, options
// and all; the command line gives it the module folder and the panels.
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/web/viewer.h"
#include "commands.h"
#include "common.h"
#include "help.h"

namespace gaugebench {

int serve_command(const std::vector<std::string>& args) {
    const char* env = std::getenv("GAUGEBENCH_MODULES");
    return bench::web::serve_command(args, {env != nullptr && *env != '\0' ? env : GAUGE_MODULE_DIR, project_panels()});
}

const RegisterCommand registration{
    {"serve", "the live viewer: panels in a web browser with the mouse, time, variables and a layout editor",
     help::serve, serve_command}};

}  // namespace gaugebench
