// The Veska's electrical instruments and switches, through the bench host.
#include "veska_test.h"

namespace bench::testing {
namespace {


// Runs the ammeters, voltmeters, two switches and the panel picture in the bench host: a test sets
// aircraft variables or clicks, lets frames pass, then reads needles, tooltips and sent keys. The
// ammeters form a chain: the battery ammeter reads both loads and stores the generator total,
// generator 1 shows half of it, and generator 2 copies generator 1. Gauges update in the order
// they were installed, so that order decides how many frames a change takes to get through. This
// fixture installs the battery ammeter first, which makes one frame enough.
class Ammeters : public VeskaPanel {
protected:
    Ammeters()
        : battery(install("Ampermetar_Akumulatora")),
          generator_1(install("Ampermetar_Generatora_1")),
          generator_2(install("Ampermetar_Generatora_2")) {}

    // Element 0 is the face and element 2 the cover; the needle between them holds the reading.
    static double current(GaugeInstance& ammeter) { return ammeter.element(1).value; }

    // Members are initialised in the order declared here, whatever the constructor's list says, so
    // moving generator_2 above battery would also change the update order.
    GaugeInstance& battery;
    GaugeInstance& generator_1;
    GaugeInstance& generator_2;
};

struct AmmeterCase {
    // bus_load goes into battery_load_a, so that variable is the load to be met and not the
    // current expected from the battery.
    double bus_load, generator_total;
    double battery_a, generator_a;
};

// The battery shows load minus generator total and each generator half the total, both held within
// 0 to 440: 300 - 100 leaves 200 and 100 / 2 gives 50, while a total of -100 gives 100 on the
// battery and lets -50 rest at 0.
TEST_F(Ammeters, BatteryCarriesWhatTheGeneratorsDoNotAndEachGeneratorHalf) {
    const AmmeterCase cases[] = {
        {300, 100, 200, 50},
        {100, 300, 0, 150},  // the battery charges: its ammeter rests at 0
        {1000, 0, 440, 0},
        {0, 1000, 0, 440},   // half would be 500
        {0, -100, 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bus_load);
        host.aircraft().set(token::battery_load_a, c.bus_load);
        host.aircraft().set(token::generator_load_a, c.generator_total);
        host.frame();
        EXPECT_DOUBLE_EQ(current(battery), c.battery_a);
        EXPECT_DOUBLE_EQ(current(generator_1), c.generator_a);
        EXPECT_DOUBLE_EQ(current(generator_2), c.generator_a);
    }
}

// The currents are 200.4 and 50.25 here, and the text drops the fraction.
TEST_F(Ammeters, TooltipsShowTheCurrentsInWholeAmps) {
    host.aircraft().set(token::battery_load_a, 300.9);
    host.aircraft().set(token::generator_load_a, 100.5);
    host.frame();
    EXPECT_EQ(host.tooltip(battery), "Acumulator Amps: 200 A");
    EXPECT_EQ(host.tooltip(generator_1), "Generator 1 Amps: 50 A");
    EXPECT_EQ(host.tooltip(generator_2), "Generator 2 Amps: 50 A");
}

// Installed against the direction of the chain, each gauge updates before the one it depends on,
// so a change needs three frames to reach generator 2.
TEST_F(VeskaPanel, GeneratorAmmetersFollowTheBatteryAmmetersLatestUpdate) {
    auto& generator_2 = install("Ampermetar_Generatora_2");
    auto& generator_1 = install("Ampermetar_Generatora_1");
    host.aircraft().set(token::battery_load_a, 300);
    host.aircraft().set(token::generator_load_a, 100);
    host.frame();
    // Without the battery ammeter nobody reads the generator total.
    EXPECT_DOUBLE_EQ(generator_1.element(1).value, 0);
    EXPECT_DOUBLE_EQ(generator_2.element(1).value, 0);

    install("Ampermetar_Akumulatora");  // updated last
    // Generator 1 updates before the battery ammeter has stored its first total, so it still shows
    // 0 after this frame.
    host.frame();
    EXPECT_DOUBLE_EQ(generator_1.element(1).value, 0);
    host.frame();
    EXPECT_DOUBLE_EQ(generator_2.element(1).value, 0);  // copies what generator 1 showed last frame
    EXPECT_DOUBLE_EQ(generator_1.element(1).value, 50);
    host.frame();
    EXPECT_DOUBLE_EQ(generator_2.element(1).value, 50);
}

TEST_F(VeskaPanel, VoltmetersPassAnyReadingThrough) {
    auto& battery = install("Voltmetar_Akumulatora");
    auto& generator = install("Voltmetar_Generatora");
    const std::tuple<double, const char*, const char*> cases[] = {
        {24.7, "Acumulator Voltage: 24 V", "Generator Voltage: 24 V"},
        {-5.5, "Acumulator Voltage: -5 V", "Generator Voltage: -5 V"},
        {45, "Acumulator Voltage: 45 V", "Generator Voltage: 45 V"},
    };
    for (const auto& [volts, battery_text, generator_text] : cases) {
        host.aircraft().set(token::battery_volts, volts);
        host.aircraft().set(token::generator_volts, volts);
        host.frame();
        EXPECT_DOUBLE_EQ(battery.element(1).value, volts);
        EXPECT_DOUBLE_EQ(generator.element(1).value, volts);
        EXPECT_EQ(host.tooltip(battery), battery_text);
        EXPECT_EQ(host.tooltip(generator), generator_text);
    }
    // Each reads its own variable.
    host.aircraft().set(token::battery_volts, 27);
    // The loop gave both variables the same volts; only different values can reveal a gauge that
    // reads the other's variable.
    host.aircraft().set(token::generator_volts, 28);
    host.frame();
    EXPECT_EQ(host.tooltip(battery), "Acumulator Voltage: 27 V");
    EXPECT_EQ(host.tooltip(generator), "Generator Voltage: 28 V");
}

// A reading and the pixel of its mark on the face picture. The pivot has to equal the needle's
// own, or the angle computed from the two points means nothing.
struct DialMark {
    const char* gauge;
    std::uint32_t token;
    double reading;
    double pivot_x, pivot_y;
    double mark_x, mark_y;
};

TEST_F(VeskaPanel, ElectricalNeedlesStandOnTheirDialMarks) {
    // A generator ammeter shows half the total, so it takes 800 to put its needle on the 400 mark.
    const DialMark marks[] = {
        {"Voltmetar_Akumulatora", token::battery_volts, 0, 127, 127, 51, 203},
        {"Voltmetar_Akumulatora", token::battery_volts, 30, 127, 127, 205, 203},
        {"Voltmetar_Generatora", token::generator_volts, 0, 127, 127, 51, 203},
        {"Voltmetar_Generatora", token::generator_volts, 30, 127, 127, 205, 203},
        {"Ampermetar_Akumulatora", token::battery_load_a, 0, 128, 127, 19, 128},
        {"Ampermetar_Akumulatora", token::battery_load_a, 400, 128, 127, 227, 175},
        {"Ampermetar_Generatora_1", token::generator_load_a, 0, 128, 127, 19, 128},
        {"Ampermetar_Generatora_1", token::generator_load_a, 800, 128, 127, 227, 175},
        {"Ampermetar_Generatora_2", token::generator_load_a, 800, 128, 127, 227, 175},
    };
    install("Ampermetar_Akumulatora");  // the generator ammeters read the total it stores
    for (const DialMark& m : marks) {
        SCOPED_TRACE(std::string(m.gauge) + " at " + std::to_string(m.reading));
        auto& gauge = install(m.gauge);
        // Variables outlive a row. A generator total left standing would be subtracted from the
        // battery ammeter's 400.
        for (std::uint32_t id :
             {token::battery_load_a, token::battery_volts, token::generator_volts, token::generator_load_a})
            host.aircraft().set(id, 0);
        host.aircraft().set(m.token, m.reading);
        host.frame(2);
        // Angles unwrap clockwise from the first mark.
        double expected = angle_to(m.pivot_x, m.pivot_y, m.mark_x, m.mark_y);
        // For a voltmeter the 0 mark lies at 135 degrees and the 30 mark at about 44.3, which
        // becomes 404.3 after one turn. The 1e-9 keeps a rounding error from pushing the first
        // mark itself a turn too far.
        const double first = gauge.element(1).calibration.front().second;
        while (expected < first - 1e-9) expected += 360;
        EXPECT_NEAR(gauge.element(1).needle_angle, expected, 1e-9);
        // Only the row's own gauge goes; the battery ammeter installed before the loop stays to
        // feed the generator rows.
        host.kill(gauge);
    }
}

struct SwitchCase {
    const char* gauge;
    // The lever's first frame. Image n shows this bitmap plus n, so 1331 with image 1 shows 1332.
    std::uint32_t lever_bitmap;
    std::uint32_t key;
    const char* tooltip;
};

TEST_F(VeskaPanel, SwitchesStartUpAndSendTheirKeyOnEveryClick) {
    const SwitchCase switches[] = {
        {"Acumulator_Switch", 1331, key::toggle_master_battery, "Acumulator Switch"},
        {"Generator_1_Switch", 1336, key::toggle_generator_1, "Generator 1 Switch"},
    };
    for (const SwitchCase& s : switches) {
        SCOPED_TRACE(s.gauge);
        // Both rows share one log. Clearing it before the install means the list checked below
        // also proves that installing a switch sends no key.
        host.aircraft().clear_key_log();
        auto& gauge = install(s.gauge);
        host.frame();
        auto& lever = gauge.element_with_bitmap(s.lever_bitmap);
        EXPECT_EQ(lever.icon_image, 1);
        EXPECT_EQ(lever.shown_bitmap(), s.lever_bitmap + 1);
        EXPECT_EQ(host.tooltip(gauge), s.tooltip);

        EXPECT_EQ(host.click(gauge, 40, 128), 1);
        host.frame();
        EXPECT_EQ(lever.icon_image, 0);
        EXPECT_EQ(host.click(gauge, 79, 255), 1);  // the area's far corner
        host.frame();
        EXPECT_EQ(lever.icon_image, 1);
        EXPECT_EQ(sent_keys(), (KeyList{{s.key, 0}, {s.key, 0}}));
        // The area is 80 wide and 256 high from the corner, so y 255 is its last row and 256 is
        // outside. An empty result means no area took the click, as with the right button on the
        // next line.
        EXPECT_EQ(host.click(gauge, 40, 256), std::nullopt);
        EXPECT_EQ(host.click(gauge, 40, 128, MouseButton::right), std::nullopt);
    }
}

TEST_F(VeskaPanel, ElectricalPanelIsAPictureWithATooltip) {
    auto& gauge = install("Electrical_Panel");
    host.frame();
    EXPECT_EQ(gauge.elements().size(), 1u);
    EXPECT_EQ(gauge.element(0).shown_bitmap(), 1320u);
    EXPECT_EQ(host.tooltip(gauge), "Electrical Panel");
    EXPECT_EQ(host.click(gauge, 100, 100), std::nullopt);
}

}  // namespace
}  // namespace bench::testing
