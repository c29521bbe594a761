// Everything of a gauge's elements that its picture depends on, as bytes:
// two equal signatures draw the same picture, so a picture whose gauges'
// signatures did not change need not be drawn again.
#pragma once

#include <string>

#include "bench/host.h"

namespace bench::render {

inline void append_signature(std::string& s, const GaugeInstance& instance) {
    auto put = [&s](const auto& v) { s.append(reinterpret_cast<const char*>(&v), sizeof v); };
    for (const ElementState& e : instance.elements()) {
        put(e.element->image_flags);
        put(e.shown_bitmap());
        put(e.needle_angle);
        put(e.icon_image);
        put(e.sprite_shift_x);
        put(e.sprite_shift_y);
        put(e.sprite_rotation_deg);
        put(e.moving_x);
        put(e.moving_y);
        s += e.text;
        s += '\0';
    }
}

inline std::string signature(const GaugeInstance& instance) {
    std::string s;
    append_signature(s, instance);
    return s;
}

}  // namespace bench::render
