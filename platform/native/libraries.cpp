// LoadLibraryA and GetProcAddress over the stand-in libraries that the
// native platform layer registers in place of Windows DLLs.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/winapi.h"

namespace {

struct NativeLibrary {
    std::string name;  // lower case
    std::vector<platform::NativeExport> exports;
    // While false, the entry keeps its place and its exports, but loading it and looking up
    // routines both fail.
    bool present = true;
};

// A library's handle is this base plus its index in the list, so the second one registered gets
// 0x7F000001.
constexpr std::uintptr_t first_library_handle = 0x7F000000;

std::vector<NativeLibrary>& libraries() {
    static std::vector<NativeLibrary> list;
    return list;
}

std::string lower(const char* s) {
    // A null name becomes the empty string. The lambda takes unsigned char because std::tolower is
    // undefined for negative values.
    std::string out = s == nullptr ? "" : s;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Compares the whole name: no directory is stripped and no extension is added.
NativeLibrary* library_named(const char* file_name) {
    const std::string name = lower(file_name);
    for (NativeLibrary& lib : libraries())
        if (lib.name == name) return &lib;
    return nullptr;
}

NativeLibrary* library_of(HMODULE module) {
    const auto h = reinterpret_cast<std::uintptr_t>(module);
    if (h < first_library_handle || h >= first_library_handle + libraries().size()) return nullptr;
    return &libraries()[h - first_library_handle];
}

}  // namespace

namespace platform {

void register_native_library(const char* file_name, const NativeExport* exports, std::size_t count) {
    NativeLibrary* lib = library_named(file_name);
    if (lib == nullptr) {
        // Entries are appended and not removed, because an index serves as a handle. Growth may
        // move them, so a NativeLibrary pointer must not be kept across a registration.
        libraries().push_back({lower(file_name), {}, true});
        lib = &libraries().back();
    }
    // The exports are copied, so the caller's array may go away; the name strings are still the
    // caller's. Presence is left alone, so registering again does not bring back a library taken
    // away.
    lib->exports.assign(exports, exports + count);
}

void set_native_library_present(const char* file_name, bool present) {
    if (NativeLibrary* lib = library_named(file_name)) lib->present = present;
}

}  // namespace platform

extern "C" {

HMODULE LoadLibraryA(LPCSTR file_name) {
    NativeLibrary* lib = library_named(file_name);
    if (lib == nullptr || !lib->present) return nullptr;
    return reinterpret_cast<HMODULE>(first_library_handle + static_cast<std::uintptr_t>(lib - libraries().data()));
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name_or_ordinal) {
    NativeLibrary* lib = library_of(module);
    if (lib == nullptr || !lib->present) return nullptr;
    for (const platform::NativeExport& e : lib->exports) {
        // An ordinal arrives as a small pointer value, such as 9, and must be recognised before
        // anything reads it as a string.
        if (IS_INTRESOURCE(name_or_ordinal)) {
            if (e.ordinal == static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name_or_ordinal))) return e.routine;
        } else if (e.name != nullptr && std::string(e.name) == name_or_ordinal) {
            return e.routine;
        }
    }
    return nullptr;
}

// There is no load count: the handle goes on working after this call.
BOOL FreeLibrary(HMODULE module) { return library_of(module) != nullptr ? TRUE : FALSE; }

}  // extern "C"
