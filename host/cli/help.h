// What `gaugebench --help` and `gaugebench COMMAND --help` print.
#pragma once

namespace gaugebench::help {

// After the usage and the commands' summaries: where the modules come from.
extern const char* const general;
extern const char* const list;
extern const char* const inspect;
extern const char* const render;
extern const char* const run;
extern const char* const serve;

}  // namespace gaugebench::help
