// The fuel system's click player reading a WAVE resource of any bytes: it
// loads the sound or turns itself off, and never reads outside the
// resource. Buffers are allowed on the device for the first loads only,
// so that memory stays bounded over a long run.
#include <cstddef>
#include <cstdint>

#include "../modules/fuelsystem/sound_player.h"
#include "fuzz_resources.h"
#include "platform/sound_hooks.h"

namespace {
constexpr WORD click_resource = 7;
constexpr int loads_with_buffers = 2000;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static LPDIRECTSOUND device = [] {
        platform::sound_hooks::reset();
        LPDIRECTSOUND d = nullptr;
        fuelsystem::sound_open(nullptr, &d);
        return d;
    }();
    static int loads = 0;
    if (device == nullptr) __builtin_trap();
    platform::sound_hooks::fail(platform::sound_hooks::Step::create_buffer, ++loads > loads_with_buffers);
    fuzz::OneResource resource("WAVE", click_resource, data, size);
    fuelsystem::sound_enabled = 1;
    LPDIRECTSOUNDBUFFER buffer = nullptr;
    const std::uint32_t bytes = fuelsystem::sound_load_wave(&device, &buffer, click_resource, resource.module());
    if (bytes > size) __builtin_trap();  // more samples than the resource holds
    if (buffer != nullptr) fuelsystem::sound_release(&buffer);
    if (platform::sound_hooks::global_blocks_in_use() != 0 || platform::sound_hooks::open_mmio_files() != 0)
        __builtin_trap();  // a load that failed half-way kept what it had taken
    return 0;
}
