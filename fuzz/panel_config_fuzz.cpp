// panel.cfg text of any shape: read, or refused with file:line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bench/panel_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const bench::PanelConfig config = bench::parse_panel_config(text, "fuzz/panel.cfg");
        for (const bench::PanelWindow& w : config.windows)
            if (w.width <= 0 || w.height <= 0) __builtin_trap();  // a window read must have a size
    } catch (const bench::PanelConfigError&) {
    }
    return 0;
}
