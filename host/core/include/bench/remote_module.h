// A shipped .gau loaded for the native bench: the module runs in the gauge
// runner under Wine (host/runner), and the bench sees a mirror of its
// records in its own memory. Every callback in the mirror calls the
// module's own routine over the pipe; the PANELS services that routine
// calls come back to this host; what it changes in its records (image
// flags, the text of a string) is copied into the mirror after each call.
// The module's lifecycle routines are not mirrored (the bench walks the
// element lists itself).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "bench/module.h"

namespace bench {

// Fills `module` (its ImportTable, Linkage, handle and resources) from a
// runner that loaded the .gau file at `path`. Throws std::runtime_error
// naming the file when the runner cannot be started or cannot load it.
// The runner is `GAUGEBENCH_RUNNER`, or gauge_runner.exe in the folder
// "runner" beside the module's folder (where the win32 build puts it).
RemoteModulePtr attach_remote_module(LoadedModule& module, const std::string& path, PANELS* panels);

// How long a call may wait for the runner's answer before the runner is
// stopped and the call fails with "the gauge runner stopped answering"
// (10 s unless set).
void set_runner_call_deadline(std::chrono::milliseconds deadline);

// True for files the bench runs through the gauge runner.
bool is_shipped_module_file(const std::string& path);

// The file of a module in a folder of modules: its native build, or the
// shipped .gau where the folder has that and no native build.
std::string module_file_in_folder(const std::string& folder, const std::string& module);

}  // namespace bench
