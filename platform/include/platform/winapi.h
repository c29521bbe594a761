// The Windows functions a module calls besides the host.
//
// On win32 these are Windows' own. On the native bench build they are our
// own layer with the same names and contracts, over resources embedded in
// the module's library (see resource_blob.h).
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else

#include <cstddef>
#include <cstdint>

using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using BOOL = int;
using LPCSTR = const char*;
using LPVOID = void*;
using HMODULE = struct native_module_handle*;
using HINSTANCE = HMODULE;
using HRSRC = struct native_resource_handle*;
using HGLOBAL = void*;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<std::uintptr_t>(p) >> 16) == 0)

using FARPROC = int (*)();

extern "C" {
HMODULE LoadLibraryA(LPCSTR file_name);
FARPROC GetProcAddress(HMODULE module, LPCSTR name_or_ordinal);
BOOL FreeLibrary(HMODULE module);

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL resource);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL resource);
}

namespace platform {

// The host registers each module library it loads with the bytes of its
// GaugeResources export; the result is the module handle, a 32-bit value
// as the gauge callbacks receive it.
std::uint32_t register_module(const void* resource_blob);
void unregister_module(std::uint32_t handle);

// A library of our own that stands in for a Windows DLL on the native
// build: LoadLibraryA finds it by file name (case-insensitively) and
// GetProcAddress by ordinal or name.
struct NativeExport {
    WORD ordinal;
    const char* name;  // or null
    FARPROC routine;
};
void register_native_library(const char* file_name, const NativeExport* exports, std::size_t count);
// Tests take a stand-in away (as if the DLL were missing) and bring it back.
void set_native_library_present(const char* file_name, bool present);

inline HMODULE module_from_handle(std::uint32_t handle) {
    return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(handle));
}

}  // namespace platform

#endif
