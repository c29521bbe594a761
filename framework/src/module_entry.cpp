// The library's entry point, ImportTable and the empty module routines that
// every module shares.
#include "gauge/module.h"

#if defined(_WIN32)
#include <windows.h>

// Succeeds for every reason and does nothing else: the module has nothing
// to set up before the host fills ImportTable.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif

extern "C" {
GAUGE_EXPORT GAUGESIMPORT ImportTable = {
    {IMPORT_PANELS_ENTRY_ID, nullptr},
    {0, nullptr},
};
}

namespace gauge {
void FSAPI module_init() {}
void FSAPI module_deinit() {}
void FSAPI idle_gauge_callback(GAUGEHDR*, std::int32_t, std::uint32_t) {}
}  // namespace gauge
