// Where a placed gauge lands in its window: panel.cfg's width and height
// scale the gauge's background; a missing height keeps its aspect, a
// missing width keeps its own size. The compositor, the viewer's mouse
// mapping and the report all place gauges through this.
#pragma once

#include "bench/panel_config.h"

namespace bench {

struct PlacedRect {
    double x, y, width, height;
};

inline PlacedRect placed_rect(const PanelGauge& placement, double gauge_width, double gauge_height) {
    const double w = placement.width > 0 ? placement.width : gauge_width;
    const double h = placement.height > 0 ? placement.height : (gauge_width > 0 ? w * gauge_height / gauge_width : gauge_height);
    return {static_cast<double>(placement.x), static_cast<double>(placement.y), w, h};
}

}  // namespace bench
