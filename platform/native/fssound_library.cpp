// The FSSound stand-in as the native build's FSSound.dll: registered with
// the platform layer's libraries at load, so that LoadLibraryA finds it and
// GetProcAddress reaches its three routines by ordinal.
#include <vector>

#include "platform/fssound_hooks.h"

extern "C" {
std::int32_t FSSOUND_CALL fssound_load_sound(std::uint32_t* handle, std::uint32_t resource_id, HMODULE module);
std::int32_t FSSOUND_CALL fssound_start_sound(std::uint32_t handle, std::uint32_t flags);
void FSSOUND_CALL fssound_release_sound(std::uint32_t* handle);
}

namespace {

// The export table holds routines of differing signatures under the single type FARPROC. The
// caller must cast the pointer back to the real signature, calling convention included, before
// calling it.
template <typename Routine>
FARPROC exported(Routine routine) {
    using any_routine = void (*)();
    return reinterpret_cast<FARPROC>(reinterpret_cast<any_routine>(routine));
}

const platform::NativeExport fssound_exports[] = {
    {platform::fssound::load_ordinal, nullptr, exported(&fssound_load_sound)},
    {platform::fssound::start_ordinal, nullptr, exported(&fssound_start_sound)},
    {platform::fssound::release_ordinal, nullptr, exported(&fssound_release_sound)},
};

// A function-local static is built on first use, so the list exists when register_fssound runs
// during load.
std::vector<WORD>& withheld_ordinals() {
    static std::vector<WORD> list;
    return list;
}

// Builds the offer afresh from the full table minus the withheld ordinals. Registering under the
// same file name replaces the earlier export list, so this can run again after a change.
void register_fssound() {
    std::vector<platform::NativeExport> offered;
    for (const platform::NativeExport& e : fssound_exports) {
        bool withheld = false;
        for (WORD w : withheld_ordinals()) withheld = withheld || w == e.ordinal;
        if (!withheld) offered.push_back(e);
    }
    platform::register_native_library(platform::fssound::library_file, offered.data(), offered.size());
}

// The initializer is here for its side effect: the comma expression registers the library, then
// yields true.
const bool fssound_registered = (register_fssound(), true);

}  // namespace

extern "C" void fssound_hooks_withhold_ordinal(std::uint32_t ordinal, int withheld) {
    std::vector<WORD>& list = withheld_ordinals();
    // Erasing first keeps one entry per ordinal when it is withheld twice, and makes a zero
    // `withheld` offer it again.
    std::erase(list, static_cast<WORD>(ordinal));
    if (withheld != 0) list.push_back(static_cast<WORD>(ordinal));
    register_fssound();
}
