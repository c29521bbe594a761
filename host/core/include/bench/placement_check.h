// Where a panel places its gauges, checked as a panel builder would: a
// gauge reaching outside its window, or one gauge covering part of another
// (a plate under its meters, listed before them and holding them whole, is
// intended and passes).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/panel_config.h"

namespace bench {

// A gauge's own size (its background picture's), {0, 0} when unknown.
using GaugeSizeOf = std::function<std::pair<int, int>(const PanelWindow&, const PanelGauge&)>;

// One line per finding, "file:line: what is wrong", in window and gauge
// order. A gauge placed without a width or height takes it from `size_of`
// (its own width, the height by its aspect ratio); one whose size stays
// unknown is not checked.
std::vector<std::string> placement_warnings(const PanelConfig& config, const GaugeSizeOf& size_of = {});

// The same for an installed panel: gauge sizes come from the modules'
// background pictures.
std::vector<std::string> placement_warnings(const InstalledPanel& panel);

// The width and height of a gauge's background picture (its first
// element's bitmap), {0, 0} when it has none.
std::pair<int, int> gauge_picture_size(const GaugeInstance& instance);

}  // namespace bench
