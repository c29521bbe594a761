// The mouse areas of gauges drawn over their picture: each child area's
// rectangle with its number, and a legend below with the events it takes,
// its cursor and the gauge's tooltip, so a designer sees where clicks land.
#pragma once

#include <string>
#include <vector>

#include "bench/host.h"
#include "bench/placement.h"
#include "bench/render/compositor.h"

namespace gaugebench {

// One gauge's areas, at its place in the picture (scaled from the gauge's
// own pixels by `placed` against its size `gauge_width` x `gauge_height`).
struct GaugeAreas {
    std::string name;  // module!gauge
    const bench::GaugeInstance* instance;
    bench::PlacedRect placed;
    double gauge_width, gauge_height;
    std::string tooltip;  // as the host shows it; "" when none
};

// The events an area takes, as words: "left click, right click".
std::string mouse_flags_text(std::uint32_t flags);
std::string cursor_text(std::int32_t cursor);

bench::render::Image draw_areas(const bench::render::Image& picture, const std::vector<GaugeAreas>& gauges);

}  // namespace gaugebench
