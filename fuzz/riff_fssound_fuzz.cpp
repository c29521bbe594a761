// The FSSound stand-in loading a SOUND resource of any bytes: a handle for
// a playable RIFF WAVE file, nothing otherwise, and no read outside it.
#include <cstddef>
#include <cstdint>

#include "fuzz_resources.h"
#include "platform/fssound_hooks.h"

extern "C" {
std::int32_t FSSOUND_CALL fssound_load_sound(std::uint32_t* handle, std::uint32_t resource_id, HMODULE module);
std::int32_t FSSOUND_CALL fssound_start_sound(std::uint32_t handle, std::uint32_t flags);
void FSSOUND_CALL fssound_release_sound(std::uint32_t* handle);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::OneResource resource("SOUND", 3, data, size);
    std::uint32_t handle = 0;
    if (fssound_load_sound(&handle, 3, resource.module()) != 0) {
        if (handle == 0) __builtin_trap();
        fssound_start_sound(handle, 0);
        fssound_release_sound(&handle);
    }
    fssound_hooks_reset();
    return 0;
}
