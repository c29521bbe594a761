// "Electrical_Panel": the backdrop the electrical instruments and switches
// sit on.
#include "veska.h"

namespace veska {
namespace {

// Shows one fixed picture, which is the gauge's only element, with a tooltip over it; nothing here
// updates or reacts to a click.
ELEMENT_STATIC_IMAGE_RECORD electrical_panel_picture = gauge::static_image({
    .gauge = &electrical_panel_gauge, .bitmap = 1320, .position = {0, 0}, .flags = image::luminous});

// The tooltip text has no placeholder, so its argument list is just the null entry.
MOUSE_TOOLTIP_ARGS electrical_panel_tooltip_args[] = {gauge::tooltip_arg(nullptr)};

MOUSERECT electrical_panel_mouse[] = {
    gauge::mouse_parent(),
    gauge::mouse_tooltip("Electrical Panel", electrical_panel_tooltip_args),
    gauge::mouse_end_parent(),
    gauge::mouse_end(),
};

}  // namespace

GAUGEHDR electrical_panel_gauge = gauge::gauge_header({
    .name = "Electrical_Panel", .elements = gauge::children<electrical_panel_picture>,
    .mouse = electrical_panel_mouse});

}  // namespace veska
