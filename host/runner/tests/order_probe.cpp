// A module that tells the order its gauges' callbacks run in: each sends a
// key event whose value names the module, the gauge and the service. Built
// twice (ORDER_PROBE_MODULE 1 and 2) for the runner safety test, which
// installs the gauges of both in turn and reads the key log of a frame.
#include <windows.h>

#include "gauge/abi.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

extern "C" {
GAUGESIMPORT ImportTable = {{IMPORT_PANELS_ENTRY_ID, nullptr}, {0, nullptr}};
}

namespace {

constexpr std::uint32_t order_probe_key = 0x20000;  // no key the bench knows

template <std::uint32_t Gauge>
void FSAPI probe_callback(GAUGEHDR*, std::int32_t service, std::uint32_t) {
    if (ImportTable.PANELSentry.fnptr == nullptr) return;
    ImportTable.PANELSentry.fnptr->trigger_key_event(
        order_probe_key, ORDER_PROBE_MODULE * 1000 + Gauge * 100 + static_cast<std::uint32_t>(service));
}

template <std::uint32_t Gauge>
GAUGEHDR probe_gauge(const char* name) {
    GAUGEHDR h{};
    h.gauge_header_version = GAUGE_HEADER_VERSION_800;
    h.gauge_name = name;
    h.size_x_mm = 10;
    h.size_y_mm = 10;
    h.gauge_callback = probe_callback<Gauge>;
    return h;
}

GAUGEHDR gauge_0 = probe_gauge<0>("Probe_0");
GAUGEHDR gauge_1 = probe_gauge<1>("Probe_1");
GAUGEHDR gauge_2 = probe_gauge<2>("Probe_2");

}  // namespace

extern "C" {
GAUGESLINKAGE_OF<3> Linkage = {GAUGE_MODULE_ID, nullptr, nullptr, 0, 0, 0x0800, {&gauge_0, &gauge_1, &gauge_2, nullptr}};
}
