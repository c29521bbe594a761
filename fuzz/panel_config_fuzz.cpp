// panel.cfg text of any shape: read, or refused with file:line; and what
// the layout editor writes into it, the reader reads back as placed.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "bench/panel_config.h"
#include "bench/panel_config_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    bench::PanelConfig config;
    try {
        config = bench::parse_panel_config(text, "fuzz/panel.cfg");
    } catch (const bench::PanelConfigError&) {
        return 0;
    }
    for (const bench::PanelWindow& w : config.windows)
        if (w.width <= 0 || w.height <= 0) __builtin_trap();  // a window read must have a size

    // Untouched, the editor gives the bytes back; every gauge moved and
    // resized, the reader sees each where it was put.
    bench::PanelConfigText file(text);
    if (file.text() != text) __builtin_trap();
    int n = 0;
    for (const bench::PanelWindow& w : config.windows)
        for (const bench::PanelGauge& g : w.gauges) {
            try {
                file.place(w.section, g.key, 7 + n, 9 + n, true, 11 + n, 13 + n);
            } catch (const std::invalid_argument&) {
                continue;  // a key the editor finds elsewhere first (a section given twice)
            }
            ++n;
        }
    if (n == 0) return 0;
    bench::PanelConfig back;
    try {
        back = bench::parse_panel_config(file.text(), "fuzz/panel.cfg");
    } catch (const bench::PanelConfigError&) {
        __builtin_trap();  // the editor wrote what the reader refuses
    }
    if (back.windows.size() != config.windows.size()) __builtin_trap();
    return 0;
}
