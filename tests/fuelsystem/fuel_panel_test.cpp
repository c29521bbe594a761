// The fuel panel around the quantity indicator: breaker, selector, pump
// switches, the pump lights and the feed selection they send.
#include <set>

#include "fuel_system_test.h"

namespace bench::testing {
namespace {

// Runs the fuel panel's gauges together in one host and checks how a click on one shows up in
// another. The switches and breaker change state that the light board reads: on a frame it picks
// its lamps from supply, pump, litres and the ticks since a pump started, and sends the feed keys
// from pumps and litres. Tests therefore set clock, switches and tanks first, then run a frame,
// then read lamps or logged keys. The clock must be set before a pump is switched on, because the
// start delay counts from that tick.
class FuelPanel : public FuelSystemTest {
protected:
    // The indicator first, so that every frame's quantities are current
    // when the light board decides the feed.
    FuelPanel() : skes(install("SKES-2027")), lights(install("Tablo-FuelPump")) {
        set_supply(28);
        // The order is feed (centre) tank, left, right. All three are well above the level at
        // which a tank stops counting, so a test that leaves them alone is decided by its pumps
        // and supply.
        set_tanks_litres(500, 400, 300);
    }

    // Gives -1 for a dark lamp and 0 for a lit one. Element 1 is the feed tank's lamp, 2 the left
    // tank's and 3 the right tank's.
    int light(std::size_t element) { return lights.element(element).icon_image; }

    // Members are initialised in the order of declaration, not that of the constructor's list, so
    // skes must stay above lights for the indicator to be installed first.
    GaugeInstance& skes;
    GaugeInstance& lights;
};

TEST_F(FuelPanel, MouseAreasOfTheControls) {
    struct Box {
        std::int32_t x, y, width, height;
    };
    struct Area {
        const char* gauge;
        Box box;
        std::int32_t cursor;
        std::uint32_t flags;
    };
    // Each row holds one gauge's areas in the order of its mouse records, since the comparison
    // below goes by index. The selector has two: its left half steps down, its right half up.
    const std::vector<std::vector<Area>> expected = {
        {{"AZS-SKES-2027", {0, 0, 30, 65}, CURSOR_HAND, MOUSE_LEFTSINGLE}},
        {{"Kran-SKES-2027", {10, 10, 140, 280}, CURSOR_DOWNARROW, MOUSE_LEFTSINGLE_REPEAT},
         {"Kran-SKES-2027", {160, 10, 140, 280}, CURSOR_UPARROW, MOUSE_LEFTSINGLE_REPEAT}},
        {{"Switch_Center_Tank", {0, 0, 17, 65}, CURSOR_HAND, MOUSE_LEFTSINGLE}},
        {{"Switch_Left_Tank", {0, 0, 17, 65}, CURSOR_HAND, MOUSE_LEFTSINGLE}},
        {{"Switch_Right_Tank", {0, 0, 17, 65}, CURSOR_HAND, MOUSE_LEFTSINGLE}},
    };
    for (const auto& areas : expected) {
        GaugeInstance& g = control(areas[0].gauge);
        std::vector<const MOUSERECT*> children;
        for (const MouseArea& a : g.mouse_areas())
            if (a.record->rect_type == MOUSE_RECT_CHILD) children.push_back(a.record);
        // Must be an ASSERT, as the loop below indexes children by the number of expected areas.
        ASSERT_EQ(children.size(), areas.size()) << areas[0].gauge;
        // Parent, the areas, end of parent: no tooltip on any control.
        EXPECT_EQ(g.mouse_areas().size(), areas.size() + 2) << areas[0].gauge;
        EXPECT_EQ(g.tooltip_record(), nullptr) << areas[0].gauge;
        for (std::size_t i = 0; i < areas.size(); ++i) {
            const MOUSERECT& r = *children[i];
            EXPECT_EQ(r.x, areas[i].box.x) << areas[i].gauge;
            EXPECT_EQ(r.y, areas[i].box.y) << areas[i].gauge;
            EXPECT_EQ(r.width, areas[i].box.width) << areas[i].gauge;
            EXPECT_EQ(r.height, areas[i].box.height) << areas[i].gauge;
            EXPECT_EQ(r.cursor, areas[i].cursor) << areas[i].gauge;
            EXPECT_EQ(r.mouse_flags, areas[i].flags) << areas[i].gauge;
            EXPECT_EQ(r.help_id, 0u) << areas[i].gauge;
            EXPECT_EQ(r.event_id, 0u) << areas[i].gauge;
            EXPECT_EQ(r.tooltip_args, nullptr) << areas[i].gauge;
        }
    }
    for (const char* name : {"SKES-2027", "Tablo-300L", "Tablo-FuelPump", "Show_Var"})
        EXPECT_EQ(control(name).mouse_areas().size(), 2u) << name;  // parent and end of parent
}

TEST_F(FuelPanel, BreakerAndPumpSwitchesToggleTheirLevers) {
    for (const auto& [gauge, off_bitmap] : std::vector<std::pair<std::string, std::uint32_t>>{
             {"AZS-SKES-2027", 4114}, {"Switch_Center_Tank", 4183}, {"Switch_Left_Tank", 4183},
             {"Switch_Right_Tank", 4183}}) {
        SCOPED_TRACE(gauge);
        GaugeInstance& g = control(gauge);
        host.frame();
        EXPECT_EQ(g.element(1).icon_image, 0);
        // The lever's pictures follow each other, off then on: the breaker shows 4114 and then
        // 4115, a pump switch 4183 and then 4184.
        EXPECT_EQ(g.element(1).shown_bitmap(), off_bitmap);
        EXPECT_EQ(host.click(g, 5, 30), 0);
        host.frame();
        EXPECT_EQ(g.element(1).icon_image, 1);
        EXPECT_EQ(g.element(1).shown_bitmap(), off_bitmap + 1);
        EXPECT_EQ(host.click(g, 5, 30), 0);
        host.frame();
        EXPECT_EQ(g.element(1).icon_image, 0);
        // A right click is not theirs.
        EXPECT_EQ(host.click(g, 5, 30, MouseButton::right), std::nullopt);
    }
}

TEST_F(FuelPanel, SelectorStepsBetweenItsStopsAndRepeatsWhileHeld) {
    GaugeInstance& selector = control("Kran-SKES-2027");
    // Redraws the selector alone instead of running a frame, so the frames that pass while the
    // button is held are those the test asks for. Elements 2 and 3 picture the same position and
    // must agree at every reading.
    auto position = [&] {
        host.refresh(selector);
        EXPECT_EQ(selector.element(2).icon_image, selector.element(3).icon_image);
        return selector.element(2).icon_image;
    };
    EXPECT_EQ(position(), 0);
    // The selector's callback returns 1 even when the stop keeps it from moving, so the return
    // value does not tell whether a step was made.
    EXPECT_EQ(host.click(selector, 50, 100), 1);  // at the stop already
    EXPECT_EQ(position(), 0);
    for (int expected = 1; expected <= 5; ++expected) {
        EXPECT_EQ(host.click(selector, 200, 100), 1);
        EXPECT_EQ(position(), expected);
        // Both picture runs are indexed by position: at 3 the elements show 4151 and 4164.
        EXPECT_EQ(selector.element(2).shown_bitmap(), 4148u + static_cast<std::uint32_t>(expected));
        EXPECT_EQ(selector.element(3).shown_bitmap(), 4161u + static_cast<std::uint32_t>(expected));
    }
    EXPECT_EQ(host.click(selector, 200, 100), 1);
    EXPECT_EQ(position(), 5);
    // Held on the left half: one step at the press, one every repeat.
    host.press(selector, 50, 100);
    EXPECT_EQ(position(), 4);
    host.frame(3);
    EXPECT_EQ(position(), 3);
    // Three frames gave one step, so thirty are far more than the three steps left from 3; the
    // selector must halt at 0 and not wrap round to 5.
    host.frame(30);
    EXPECT_EQ(position(), 0);
    host.release();
    auto* knob = reinterpret_cast<ELEMENT_ICON_RECORD*>(selector.element(2).element);
    EXPECT_EQ(knob->switch_type, 3u);
    // One picture for each position from 0 to 5; another stop would need another picture in both
    // runs.
    EXPECT_EQ(knob->picture_count, 6u);
    EXPECT_EQ(selector.element(1).icon_image, 0);
}

TEST_F(FuelPanel, FeedTankLightWaitsFiftyFourTicksAfterItsPumpStarts) {
    host.aircraft().set_tick(1000);
    set_pump("Center", true);
    // The pump starts at 1000, so tick 1054 is 54 ticks later and still dark, while 1055 is the
    // first lit one: the delay must be exceeded, not just reached.
    const std::pair<std::uint64_t, int> ticks[] = {{1000, -1}, {1054, -1}, {1055, 0}, {2000, 0}};
    for (const auto& [tick, lamp] : ticks) {
        frame_at_tick(tick);
        EXPECT_EQ(light(1), lamp) << tick;
    }
    set_pump("Center", false);
    host.frame();
    EXPECT_EQ(light(1), -1);
    host.aircraft().set_tick(3000);
    set_pump("Center", true);  // the delay starts again
    frame_at_tick(3054);
    EXPECT_EQ(light(1), -1);
    frame_at_tick(3055);
    EXPECT_EQ(light(1), 0);
    // No power or an empty feed tank: dark.
    set_supply(20);
    host.frame();
    EXPECT_EQ(light(1), -1);
    // Power comes back before the tank is emptied, so that only the empty tank can explain the
    // dark lamp.
    set_supply(28);
    set_tanks_litres(0, 400, 300);
    host.frame();
    EXPECT_EQ(light(1), -1);
}

TEST_F(FuelPanel, SideTankLightsShowASideTankThatIsNotFeeding) {
    host.aircraft().set_tick(100);
    struct Case {
        const char* what;
        double supply;
        bool pump_on;
        double left_litres;
        std::uint64_t tick;
        int lamp;
    };
    // These lamps work the opposite way to the feed tank's: lit means not delivering. Delivering
    // takes the pump on, more than 15 litres and more than 54 ticks since the start at 100, so
    // 15.5 litres is still lit at 154 and dark at 155. Without power the lamp is dark either way.
    const Case cases[] = {
        {"pump off", 28, false, 400, 500, 0},
        {"15 litres", 28, true, 15, 500, 0},
        {"15.5 litres, pump just started", 28, true, 15.5, 154, 0},
        {"15.5 litres, delivering", 28, true, 15.5, 155, -1},
        {"no power, pump off", 20, false, 400, 500, -1},
        {"no power, delivering", 0, true, 400, 500, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clock goes back to 100 before the switch is set, so the pump's start is 100 whether
        // it is switched on in this case or still on from the one before.
        host.aircraft().set_tick(100);
        set_pump("Left", c.pump_on);
        set_supply(c.supply);
        set_tanks_litres(500, c.left_litres, 300);
        frame_at_tick(c.tick);
        EXPECT_EQ(light(2), c.lamp);
        EXPECT_EQ(light(3), c.supply > 20 ? 0 : -1);  // right pump stays off
    }
    // The right side follows its own switch.
    host.aircraft().set_tick(100);
    set_supply(28);
    set_pump("Right", true);
    // Tick 155 is 55 after the switch went on at 100, so the right lamp goes dark on the first
    // frame asked for here: the delay runs from the switch, not from that frame.
    frame_at_tick(155);
    EXPECT_EQ(light(3), -1);
}

TEST_F(FuelPanel, CentrePumpSwitchOnOpensTheFuelToBothEngines) {
    GaugeInstance& centre = control("Switch_Center_Tank");
    host.aircraft().clear_key_log();
    host.click(centre, 8, 30);
    // No frame has run since the log was cleared, so the click itself sends these keys, engine 1
    // before engine 2.
    EXPECT_EQ(sent_keys(), (KeyList{{key::engine_1_fuel_on, 0}, {key::engine_2_fuel_on, 0}}));
    host.aircraft().clear_key_log();
    host.click(centre, 8, 30);  // off: nothing sent until the next frame
    host.click(control("Switch_Left_Tank"), 8, 30);
    host.click(control("AZS-SKES-2027"), 8, 30);
    EXPECT_EQ(sent_keys(), KeyList{});
}

struct FeedCase {
    const char* what;
    bool centre, left, right;
    double feed, left_litres, right_litres;
    double supply;
    KeyList keys;
};

// The centre pump and feed tank decide first: with the pump off or the tank at or below zero, fuel
// is cut off whatever the side pumps do. Otherwise the selector gets 17 if either side pump is on
// with more than 15 litres in its tank, and 6 if neither is. Supply plays no part, unlike for the
// lamps, so the case without power still sends 17.
TEST_F(FuelPanel, FeedSelectionGoesOutOnEveryFrame) {
    const KeyList cut_off = {
        {key::fuel_selector_set, 0}, {key::engine_1_fuel_cutoff, 0}, {key::engine_2_fuel_cutoff, 0}};
    const FeedCase cases[] = {
        {"centre pump off", false, true, true, 500, 400, 300, 28, cut_off},
        {"centre pump off, no power", false, false, false, 500, 400, 300, 0, cut_off},
        {"feed tank only", true, false, false, 500, 400, 300, 28, {{key::fuel_selector_set, 6}}},
        {"left pump feeding", true, true, false, 500, 400, 300, 28, {{key::fuel_selector_set, 17}}},
        {"right pump feeding", true, false, true, 500, 400, 300, 28, {{key::fuel_selector_set, 17}}},
        {"side pumps on, tanks at 15 litres", true, true, true, 500, 15, 15, 28, {{key::fuel_selector_set, 6}}},
        {"no power: still fed", true, true, false, 500, 400, 300, 0, {{key::fuel_selector_set, 17}}},
        {"feed tank empty", true, true, true, 0, 400, 300, 28, cut_off},
        {"feed tank below empty", true, false, false, -1, 400, 300, 28, cut_off},
    };
    for (const FeedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All three pumps, the tanks and the supply are set anew in each case, because the
        // switches keep their state from the one before.
        set_pump("Center", c.centre);
        set_pump("Left", c.left);
        set_pump("Right", c.right);
        set_tanks_litres(c.feed, c.left_litres, c.right_litres);
        set_supply(c.supply);
        host.frame();  // the pump delay does not count here
        EXPECT_EQ(keys_of_last_frame(), c.keys);
        host.frame();
        // Nothing changed since the previous frame, yet the same keys must go out again; sending
        // them only on a change would fail here.
        EXPECT_EQ(keys_of_last_frame(), c.keys);
    }
}

TEST_F(FuelPanel, SwitchStateOutlivesItsGauges) {
    GaugeInstance& centre = control("Switch_Center_Tank");
    host.click(centre, 8, 30);
    host.frame();
    host.kill(centre);
    host.kill(skes);
    GaugeInstance& again = install("Switch_Center_Tank");
    host.frame();
    // The new instance shows the lever on without a click, so the state is held outside the gauge
    // that was killed. The light board also still sends 6, the value for centre pump on and side
    // pumps off, with the indicator gone.
    EXPECT_EQ(again.element(1).icon_image, 1);
    EXPECT_EQ(keys_of_last_frame(), (KeyList{{key::fuel_selector_set, 6}}));
}

TEST_F(FuelPanel, GaugeCallbacksIgnoreServicesTheyDoNotUse) {
    GaugeInstance& right = control("Switch_Right_Tank");
    host.aircraft().clear_key_log();
    for (std::int32_t service = 0; service <= 15; ++service) {
        host.send_service(right, service, 0);
        // The light board's pre-update is left out because that is the service on which it sends
        // its keys; the switch gets every service from 0 to 15, pre-update included.
        if (service != PANEL_SERVICE_PRE_UPDATE) host.send_service(lights, service, 0);
    }
    EXPECT_EQ(sent_keys(), KeyList{});
    host.send_service(lights, PANEL_SERVICE_PRE_UPDATE, 0);
    // The log has not been cleared since before the loop, so this equality also shows that one
    // pre-update sends the keys just once. They are the cut-off keys because the centre pump was
    // never switched on.
    EXPECT_EQ(sent_keys(),
              (KeyList{{key::fuel_selector_set, 0}, {key::engine_1_fuel_cutoff, 0}, {key::engine_2_fuel_cutoff, 0}}));
}

}  // namespace
}  // namespace bench::testing
