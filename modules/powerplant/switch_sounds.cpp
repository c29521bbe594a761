// The switch sounds: three clicks carried as "SOUND" resources of the
// module and played through the simulator's FSSound library. The library
// is looked up once, when the start panel first loads the sounds; without
// it, or without one of its three routines, the switches work silently.
#include <initializer_list>

#include "platform/fssound_hooks.h"
#include "powerplant.h"
#include "powerplant_resources.h"

namespace powerplant {

struct sound_record {
    std::int32_t ready;        // what the last load returned; 0 is not usable
    std::uint32_t handle;      // FSSound's own
    std::uint32_t resource_id;
    HMODULE resource_module;   // stored at install
};

sound_record switch_click_sound = {0, 0, powerplant_resources::switch_click, nullptr};
sound_record cover_open_sound = {0, 0, powerplant_resources::guard_open, nullptr};
sound_record cover_close_sound = {0, 0, powerplant_resources::guard_close, nullptr};

namespace {

// FSSound's routines, or none when the library or one of them is missing.
struct fssound_routines {
    bool looked_up;
    platform::fssound::LoadSound load;
    platform::fssound::StartSound start;
    platform::fssound::ReleaseSound release;
};

fssound_routines fssound = {false, nullptr, nullptr, nullptr};

// GetProcAddress hands every routine back under one type; each is called
// under its own.
template <typename Routine>
Routine routine_at(HMODULE library, WORD ordinal) {
    using any_routine = void (*)();
    return reinterpret_cast<Routine>(reinterpret_cast<any_routine>(GetProcAddress(library, MAKEINTRESOURCEA(ordinal))));
}

void look_up_fssound() {
    if (fssound.looked_up) return;
    fssound.looked_up = true;
    HMODULE library = LoadLibraryA(platform::fssound::library_file);
    if (library == nullptr) return;
    auto load = routine_at<platform::fssound::LoadSound>(library, platform::fssound::load_ordinal);
    auto start = routine_at<platform::fssound::StartSound>(library, platform::fssound::start_ordinal);
    auto release = routine_at<platform::fssound::ReleaseSound>(library, platform::fssound::release_ordinal);
    // A sound loaded that could never be played or released is no use:
    // an incomplete library counts as none.
    if (load == nullptr || start == nullptr || release == nullptr) {
        FreeLibrary(library);
        return;
    }
    fssound.load = load;
    fssound.start = start;
    fssound.release = release;
}

// Which convention FSSound's routines follow is the library's, and not
// known: __stdcall routines take their arguments off the stack, __cdecl
// ones leave them to the caller. Each call therefore keeps the stack
// pointer in a register that both conventions preserve and puts it back
// after the routine returns, so that either way the stack is as it was.
#if defined(_WIN32) && !defined(_WIN64)
template <typename Routine>
std::int32_t call_either_convention(Routine routine, std::uint32_t first, std::uint32_t second = 0,
                                    std::uint32_t third = 0, std::uint32_t count = 1) {
    const std::uint32_t arguments[3] = {first, second, third};
    // The argument pointer and the count sit in registers of their own:
    // the pushes move the stack pointer under anything addressed by it.
    std::int32_t result;
    __asm__ volatile(
        "movl %%esp, %%esi\n"
        "1:\n\t"
        "testl %%ecx, %%ecx\n\t"
        "jz 2f\n\t"
        "pushl -4(%%edi,%%ecx,4)\n\t"
        "decl %%ecx\n\t"
        "jmp 1b\n"
        "2:\n\t"
        "call *%%eax\n\t"
        "movl %%esi, %%esp"
        : "=a"(result), "+c"(count)
        : "0"(reinterpret_cast<void*>(routine)), "D"(arguments)
        : "edx", "esi", "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
    return result;
}

std::int32_t load(sound_record& sound) {
    if (fssound.load == nullptr) return 0;
    return call_either_convention(fssound.load, reinterpret_cast<std::uintptr_t>(&sound.handle), sound.resource_id,
                                  reinterpret_cast<std::uintptr_t>(sound.resource_module), 3);
}

std::int32_t start(sound_record& sound) {
    if (fssound.start == nullptr) return 0;
    return call_either_convention(fssound.start, sound.handle, 0, 0, 2);
}

void release(sound_record& sound) {
    call_either_convention(fssound.release, reinterpret_cast<std::uintptr_t>(&sound.handle));
}
#else
std::int32_t load(sound_record& sound) {
    if (fssound.load == nullptr) return 0;
    return fssound.load(&sound.handle, sound.resource_id, sound.resource_module);
}

std::int32_t start(sound_record& sound) {
    if (fssound.start == nullptr) return 0;
    return fssound.start(sound.handle, 0);
}

void release(sound_record& sound) { fssound.release(&sound.handle); }
#endif

constexpr std::int32_t reloaded_ready = 1;

}  // namespace

// Plays a sound once; a sound that would not start is reloaded once and,
// when the reload says exactly "ready", started again.
void play_sound(sound_record& sound) {
    if (sound.ready == 0) return;
    if (start(sound) != 0) return;
    sound.ready = load(sound);
    if (sound.ready == reloaded_ready) start(sound);
}

void load_switch_sounds(std::uint32_t module_handle) {
    look_up_fssound();
    const HMODULE module = reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(module_handle));
    for (sound_record* sound : {&switch_click_sound, &cover_open_sound, &cover_close_sound}) {
        sound->resource_module = module;
        sound->ready = load(*sound);
    }
}

// The sounds keep their ready values: a later play finds its handle
// released, and reloads.
void release_switch_sounds() {
    if (fssound.release == nullptr) return;
    for (sound_record* sound : {&switch_click_sound, &cover_open_sound, &cover_close_sound})
        release(*sound);
}

}  // namespace powerplant
