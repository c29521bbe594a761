// The FSSound stand-in as the powerplant tests see it: its hooks for
// scripting results and reading what was played. Natively the hooks are
// the platform layer's; under Wine they are named exports of the stand-in
// FSSound.dll, which the tests load from its own folder beside them before
// any module looks for the library, so that the module's LoadLibrary finds
// this very copy.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include "platform/fssound_hooks.h"
#endif

namespace bench::testing {

// The stand-in's hooks (see platform/fssound_hooks.h): plain C routines
// of 32-bit values.
struct FssoundProbe {
    void (*reset)();
    // The next results of ordinal 9 (load) and 7 (start); 0 makes the call fail.
    void (*script_load)(std::int32_t result);
    void (*script_start)(std::int32_t result);
    std::uint32_t (*call_count)(std::uint32_t ordinal);
    std::uint32_t (*play_count)();
    std::uint32_t (*played_resource)(std::uint32_t n);
    std::uint32_t (*played_data_bytes)(std::uint32_t n);
    std::uint32_t (*handles_in_use)();
    std::uint32_t (*release_count)();
    std::uint32_t (*released_resource)(std::uint32_t n);

    // Resource ids of the sounds started, in order.
    std::vector<std::uint32_t> played() const {
        std::vector<std::uint32_t> ids;
        for (std::uint32_t n = 0; n < play_count(); ++n) ids.push_back(played_resource(n));
        return ids;
    }
    // Resource ids of the loaded sounds released, in order.
    std::vector<std::uint32_t> released() const {
        std::vector<std::uint32_t> ids;
        for (std::uint32_t n = 0; n < release_count(); ++n) ids.push_back(released_resource(n));
        return ids;
    }
};

#if defined(_WIN32)
namespace detail {

inline std::string standin_path() {
    char exe[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string path(exe, length);
    path = path.substr(0, path.find_last_of("\\/") + 1);
    return path + "fssound\\FSSound.dll";
}

template <typename Hook>
Hook hook(HMODULE library, const char* name) {
    using any_routine = void (*)();
    auto routine = reinterpret_cast<Hook>(reinterpret_cast<any_routine>(GetProcAddress(library, name)));
    if (routine == nullptr) throw std::runtime_error(std::string("FSSound stand-in without ") + name);
    return routine;
}

inline FssoundProbe load_probe() {
    const std::string path = standin_path();
    HMODULE library = LoadLibraryA(path.c_str());
    if (library == nullptr) throw std::runtime_error("cannot load the FSSound stand-in " + path);
    FssoundProbe probe{};
    probe.reset = hook<decltype(probe.reset)>(library, "fssound_hooks_reset");
    probe.script_load = hook<decltype(probe.script_load)>(library, "fssound_hooks_script_load");
    probe.script_start = hook<decltype(probe.script_start)>(library, "fssound_hooks_script_start");
    probe.call_count = hook<decltype(probe.call_count)>(library, "fssound_hooks_call_count");
    probe.play_count = hook<decltype(probe.play_count)>(library, "fssound_hooks_play_count");
    probe.played_resource = hook<decltype(probe.played_resource)>(library, "fssound_hooks_played_resource");
    probe.played_data_bytes = hook<decltype(probe.played_data_bytes)>(library, "fssound_hooks_played_data_bytes");
    probe.handles_in_use = hook<decltype(probe.handles_in_use)>(library, "fssound_hooks_handles_in_use");
    probe.release_count = hook<decltype(probe.release_count)>(library, "fssound_hooks_release_count");
    probe.released_resource = hook<decltype(probe.released_resource)>(library, "fssound_hooks_released_resource");
    return probe;
}

}  // namespace detail

inline const FssoundProbe& fssound() {
    static const FssoundProbe probe = detail::load_probe();
    return probe;
}
#else
inline const FssoundProbe& fssound() {
    static const FssoundProbe probe{
        fssound_hooks_reset,           fssound_hooks_script_load,     fssound_hooks_script_start,
        fssound_hooks_call_count,      fssound_hooks_play_count,      fssound_hooks_played_resource,
        fssound_hooks_played_data_bytes, fssound_hooks_handles_in_use,  fssound_hooks_release_count,
        fssound_hooks_released_resource,
    };
    return probe;
}
#endif

}  // namespace bench::testing
