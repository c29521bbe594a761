// Every switch, guard, lever and lamp is driven through the bench host into
// each of its states, and the image the host then shows must be the one the
// artwork generator drew for that state ("on", "off", "lit", ...): a pair
// of images drawn the wrong way round fails.
// The records are written by the native generator into the native build
// tree; the win32 programs have none to read.
#ifndef _WIN32
#include <algorithm>
#include <functional>

#include "bench/scenario.h"
#include "artwork_records.h"

namespace bench::testing {
namespace {

using Act = std::function<void(Host&, GaugeInstance&)>;

Act click(int x, int y, MouseButton button = MouseButton::left) {
    return [=](Host& host, GaugeInstance& gauge) { host.click(gauge, x, y, button); };
}
const Act as_installed = [](Host&, GaugeInstance&) {};
Act set(std::uint32_t variable, double value) {
    return [=](Host& host, GaugeInstance&) { host.aircraft().set(variable, value); };
}
constexpr double radians_per_degree = 1 / 57.29578;

// Nothing drawn: an icon at image -1 (an unlit lamp over its dark glass).
constexpr const char* nothing = "";

struct Step {
    Act act;
    const char* shows;  // the state the shown image must have been drawn for
};

struct Control {
    const char* module;
    const char* gauge;
    std::uint32_t icon;  // the icon's first bitmap
    std::vector<Step> steps;
    std::size_t nth = 0;
};

const Control controls[] = {
    // Veska: each switch starts at image 1 with the aircraft cold and dark;
    // the first click switches its system on.
    {"veska_mainpanel", "Acumulator_Switch", 1331,
     {{as_installed, "off"}, {click(40, 128), "on"}, {click(40, 128), "off"}}},
    {"veska_mainpanel", "Generator_1_Switch", 1336,
     {{as_installed, "off"}, {click(40, 128), "on"}, {click(40, 128), "off"}}},
    // Power plant: the levers follow the aircraft's switches.
    {"powerplant", "Battery_Switch", 4129, {{as_installed, "off"}, {click(20, 50), "on"}, {click(20, 50), "off"}}},
    {"powerplant", "Battery_Switch", 4145, {{as_installed, "off"}, {click(20, 50), "on"}, {click(20, 50), "off"}}},
    {"powerplant", "Gen1_Switch", 4129, {{as_installed, "off"}, {click(20, 50), "on"}, {click(20, 50), "off"}}},
    {"powerplant", "Gen2_Switch", 4129, {{as_installed, "off"}, {click(20, 50), "on"}, {click(20, 50), "off"}}},
    // The fuel valve moves only with its guard open.
    {"powerplant", "Fire_Kran1", 4736,
     {{as_installed, "guard closed"}, {click(48, 30, MouseButton::right), "guard open"},
      {click(48, 30, MouseButton::right), "guard closed"}}},
    {"powerplant", "Fire_Kran1", 4720,
     {{as_installed, "closed"}, {click(48, 30, MouseButton::right), "closed"}, {click(48, 150), "open"},
      {click(48, 150), "closed"}}},
    {"powerplant", "Fire_Kran2", 4720,
     {{as_installed, "closed"}, {click(48, 30, MouseButton::right), "closed"}, {click(48, 150), "open"}}},
    {"powerplant", "STOP_Kran", 4864, {{as_installed, "closed"}, {click(60, 70), "open"}, {click(60, 70), "closed"}}},
    {"powerplant", "STOP_Kran", 4880, {{as_installed, "closed"}, {click(140, 75), "open"}, {click(140, 75), "closed"}}},
    // Fuel system: pump switches and the quantity gauge's breaker.
    {"fuelsystem", "Switch_Center_Tank", 4183, {{as_installed, "off"}, {click(8, 32), "on"}, {click(8, 32), "off"}}},
    {"fuelsystem", "Switch_Left_Tank", 4183, {{as_installed, "off"}, {click(8, 32), "on"}, {click(8, 32), "off"}}},
    {"fuelsystem", "AZS-SKES-2027", 4114, {{as_installed, "off"}, {click(15, 32), "on"}, {click(15, 32), "off"}}},
    // Toral: the radio altimeter's power switch and the starter switch.
    {"toral_mainpanel", "Prekidac_Radio_Visinomjera", 2901,
     {{as_installed, "off"}, {click(70, 128), "on"}, {click(70, 128), "off"}}},
    {"toral_mainpanel", "Prekidac_Startera_Motora", 3801,
     {{as_installed, "off"}, {click(60, 60), "on"}, {click(60, 60), "off"}}},
    // Navigation set: the compass panel's three-way switches (0 left, 2
    // right), the direction finder's output switch.
    {"navcompass", "PultGMK", 14112, {{as_installed, "left"}, {click(50, 25), "right"}, {click(50, 25), "left"}}},
    {"navcompass", "PultGMK", 14112, {{as_installed, "right"}, {click(220, 30), "left"}, {click(220, 30), "right"}},
     2},
    {"navcompass", "ADF", 8976,
     {{as_installed, "down: output off"}, {click(22, 95), "up: output on"}, {click(22, 95), "down: output off"}}},
    {"navcompass", "PultGMK", 14128, {{as_installed, nothing}, {click(40, 120), "lit"}}},
    // The four-engine aircraft's angle-of-attack warning: lit above either
    // limit (9.5°, 2.4 g), hidden below both.
    {"jetgauges", "AUASP_Pelmo", 4528,
     {{as_installed, nothing}, {set(token::angle_of_attack_rad, 12 * radians_per_degree), "lit"},
      {set(token::angle_of_attack_rad, 5 * radians_per_degree), nothing},
      {set(token::load_factor_g620, 3 * 620), "lit"}, {set(token::load_factor_g620, 620), nothing}}},
};

std::string state_shown(const ElementState& icon, const std::map<std::uint32_t, DrawnPicture>& drawn) {
    if (icon.icon_image < 0) return nothing;
    auto it = drawn.find(icon.bitmap() + static_cast<std::uint32_t>(icon.icon_image));
    return it == drawn.end() ? "(no picture " + std::to_string(icon.bitmap() + icon.icon_image) + ")" : it->second.state;
}

TEST(StateCheck, EveryControlShowsTheImageDrawnForItsState) {
    REQUIRE_BUILT_ROWS(controls);
    for (const Control& control : controls) {
        if (!module_built(control.module)) continue;
        SCOPED_TRACE(std::string(control.module) + "!" + control.gauge + " icon " + std::to_string(control.icon));
        const auto drawn = drawn_pictures(control.module);
        Host host;
        host.hold_time(true);
        LoadedModule& module = host.load(module_path(control.module));
        GaugeInstance& gauge = host.install(module, control.gauge);
        // The flight model gives the switches' key events their effect.
        FlightModel model;
        for (std::size_t i = 0; i < control.steps.size(); ++i) {
            control.steps[i].act(host, gauge);
            for (int frame = 0; frame < 2; ++frame) step_world(model, host);
            const ElementState& icon = gauge.element_with_bitmap(control.icon, control.nth);
            EXPECT_EQ(state_shown(icon, drawn), control.steps[i].shows) << "after step " << i << " (image "
                                                                         << icon.icon_image << ")";
        }
    }
}

// Every gauge of every built module, installed alone on its module's host
// in turn, shown to visit(module name, the module's drawn records, gauge).
template <class Visit>
void for_every_gauge(Visit visit) {
    for (const std::string& name : built_modules()) {
        SCOPED_TRACE(name);
        const auto drawn = drawn_pictures(name);
        Host host;
        LoadedModule& module = host.load(module_path(name));
        for (GAUGEHDR* header : module.gauges()) {
            GaugeInstance& gauge = host.install(module, header->gauge_name);
            visit(name, drawn, gauge);
            host.kill(gauge);
        }
    }
}

// How much light a colour gives, 0 (none) to 1: its strongest channel, so
// that a red lamp counts as bright as a white one.
double brightness(const std::array<std::uint8_t, 3>& c) { return std::max({c[0], c[1], c[2]}) / 255.0; }

// A lamp a pilot can read at a glance: its lit image glows, and where the
// module hides it (image -1) the picture beneath shows dark glass, not a
// bare plate or a screw. Every icon image drawn as "lit", in every gauge
// of every module, over the gauge's static pictures beneath it.
TEST(StateCheck, EveryLampGlowsWhenLitAndShowsDarkGlassWhenNot) {
    constexpr double lit_at_least = 0.6, dark_at_most = 0.25;
    int lamps = 0;
    for_every_gauge([&](const std::string& name, const auto& drawn, GaugeInstance& gauge) {
        const std::string gauge_name = gauge.header()->gauge_name;
        std::vector<const ElementState*> beneath;
        for (const ElementState& e : gauge.elements()) {
            if (e.kind() == ELEMENT_STATIC_IMAGE) beneath.push_back(&e);
            if (e.kind() != ELEMENT_ICON) continue;
            const auto* icon = reinterpret_cast<const ELEMENT_ICON_RECORD*>(e.element);
            for (std::uint32_t i = 0; i < std::max<std::uint32_t>(icon->picture_count, 1); ++i) {
                auto it = drawn.find(e.bitmap() + i);
                if (it == drawn.end() || it->second.state != "lit") continue;
                SCOPED_TRACE(name + "!" + gauge_name + " lamp " + std::to_string(e.bitmap() + i));
                ++lamps;
                const DrawnBitmap lamp = drawn_bitmap(name, e.bitmap() + i);
                std::vector<DrawnBitmap> under;
                for (const ElementState* b : beneath) under.push_back(drawn_bitmap(name, b->bitmap()));
                double lit = 0, dark = 0;
                int glass = 0, covered = 0;
                for (int y = 0; y < lamp.height; ++y)
                    for (int x = 0; x < lamp.width; ++x) {
                        if (lamp.black(x, y)) continue;
                        ++glass;
                        lit += brightness(lamp.at(x, y));
                        // The topmost static picture painted at this pixel.
                        for (std::size_t k = under.size(); k-- > 0;) {
                            const int ux = e.element->position.x + x - beneath[k]->element->position.x;
                            const int uy = e.element->position.y + y - beneath[k]->element->position.y;
                            if (under[k].black(ux, uy)) continue;
                            dark += brightness(under[k].at(ux, uy));
                            ++covered;
                            break;
                        }
                    }
                ASSERT_GT(glass, 0);
                EXPECT_GE(lit / glass, lit_at_least) << "the lit image does not glow";
                EXPECT_GT(covered, glass * 0.9) << "nothing beneath the lamp where it is hidden";
                if (covered > 0) {
                    EXPECT_LE(dark / covered, dark_at_most) << "the glass beneath is not dark";
                }
            }
        }
    });
    // The check reached the lamps the built modules draw, if they draw any
    // (the helicopters' main panels alone draw none).
    int drawn_lit = 0;
    for (const std::string& name : built_modules())
        for (const auto& [id, picture] : drawn_pictures(name)) drawn_lit += picture.state == "lit" ? 1 : 0;
    if (drawn_lit == 0) GTEST_SKIP() << "no module built here draws a lit lamp";
    EXPECT_GT(lamps, 0);
}

// Every image of a multi-image icon says what it shows, so that the
// contact sheet and the checks can name it.
TEST(StateCheck, EveryImageOfASwitchOrLampNamesItsState) {
    for_every_gauge([](const std::string&, const auto& drawn, GaugeInstance& gauge) {
        const std::string gauge_name = gauge.header()->gauge_name;
        for (const ElementState& e : gauge.elements()) {
            if (e.kind() != ELEMENT_ICON) continue;
            // Both icon records keep the image count at the same place.
            const auto* icon = reinterpret_cast<const ELEMENT_ICON_RECORD*>(e.element);
            if (icon->picture_count < 2) continue;
            for (std::uint32_t i = 0; i < icon->picture_count; ++i) {
                auto it = drawn.find(e.bitmap() + i);
                EXPECT_TRUE(it != drawn.end() && !it->second.state.empty())
                    << gauge_name << ": image " << i << " (bitmap " << e.bitmap() + i << ") names no state";
            }
        }
    });
}

}  // namespace
}  // namespace bench::testing
#endif
