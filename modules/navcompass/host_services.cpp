// What the instruments of the navigation set share at module level: the
// binding of the host's running tick count and the module state. Every
// host call goes through the framework's forwarding routines (gauge::host
// in gauge/module.h).
#include "navcompass.h"

namespace navcompass {

MODULE_VAR tick_count_var = gauge::token_var(token::tick_count);

constinit ModuleState shared{};

}  // namespace navcompass
