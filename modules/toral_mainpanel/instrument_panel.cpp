// "Instrumentalna_Tabla": the panel background the instruments sit on.
#include "toral.h"

namespace toral {
namespace {

ELEMENT_STATIC_IMAGE_RECORD panel_background = gauge::static_image({
    .gauge = &instrument_panel_gauge, .bitmap = 1100, .position = {0, 0}, .flags = image::luminous});

MOUSERECT panel_mouse[] = {gauge::mouse_parent(), gauge::mouse_end_parent(), gauge::mouse_end()};

}  // namespace

GAUGEHDR instrument_panel_gauge = gauge::gauge_header({
    .name = "Instrumentalna_Tabla", .elements = gauge::children<panel_background>, .mouse = panel_mouse});

}  // namespace toral
