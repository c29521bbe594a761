// The four fuel flow meters: flow needle, fuel counter drums, start value,
// the six-second integration and the click areas, through the bench host.
#include <iterator>

#include "jetgauges_test.h"

namespace bench::testing {
namespace {

constexpr double lb_per_kg = 1 / 0.453592;

// Points inside the four click areas.
constexpr Point minus_100 = {100, 185};
constexpr Point minus_1 = {100, 220};
constexpr Point plus_1 = {140, 220};
constexpr Point plus_100 = {140, 185};

struct Drums {
    double thousands, hundreds, tens;
    bool operator==(const Drums&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Drums& d) {
    return out << "(" << d.thousands << ", " << d.hundreds << ", " << d.tens << ")";
}

class FuelFlowMeters : public JetGauges {
protected:
    FuelFlowMeters() {
        // The clock stands at a second where the six-second cycle does
        // nothing, until a test moves it.
        host.aircraft().set_clock(12, 0, 1);
    }

    static Drums drums(GaugeInstance& meter) {
        return {meter.element_with_bitmap(4704).moving_y, meter.element_with_bitmap(4693).moving_y,
                meter.element_with_bitmap(4688).moving_y};
    }

    // Drums as the next frame draws them.
    Drums drums_after_frame(GaugeInstance& meter) {
        host.frame();
        return drums(meter);
    }

    // Sets a whole number of kilograms on "RTMS_1": the start value for
    // the part under 1000, then steps of 100.
    void set_engine_1_counter(GaugeInstance& meter, int kg) {
        host.aircraft().set_tick(static_cast<std::uint64_t>(kg % 1000));
        host.send_service(meter, PANEL_SERVICE_CONNECT_TO_WINDOW);
        for (int i = 0; i < kg / 1000 * 10; ++i) click(meter, plus_100);
    }

    void set_flow_kgh(std::uint32_t token, double kgh) { host.aircraft().set(token, kgh * lb_per_kg); }

    // The place in the mouse list of the area a left click at a point hits.
    std::optional<std::size_t> area_at(GaugeInstance& meter, int x, int y) {
        const auto area = host.hit(meter, x, y, MOUSE_LEFTSINGLE);
        if (!area) return std::nullopt;
        return area->index;
    }
};

// Before the host connects a meter to its window, its counter holds its
// load value of 1235 kg: drum input 12350.
TEST_F(FuelFlowMeters, EachMeterHolds1235KilogramsUntilItTakesItsStartValue) {
    for (const char* name : {"RTMS_1", "RTMS_2", "RTMS_3", "RTMS_4"}) {
        SCOPED_TRACE(name);
        GaugeInstance meter(module, module.gauge(name), 0);
        host.send_service(meter, PANEL_SERVICE_PRE_UPDATE);
        host.refresh(meter);
        EXPECT_EQ(drums(meter), (Drums{100, 200, 350}));
    }
}

TEST_F(FuelFlowMeters, StartValuesComeFromTheTickCountAtConnection) {
    host.aircraft().set_tick(5000);
    const std::pair<const char*, Drums> cases[] = {
        {"RTMS_1", {0, 0, 640}},     // 64 kg
        {"RTMS_2", {0, 500, 120}},   // 512
        {"RTMS_3", {100, 0, 680}},   // 1068
        {"RTMS_4", {0, 400, 840}},   // 484
    };
    std::vector<GaugeInstance*> meters;
    for (const auto& c : cases) meters.push_back(&install(c.first));
    host.frame();
    for (std::size_t i = 0; i < meters.size(); ++i) EXPECT_EQ(drums(*meters[i]), cases[i].second) << cases[i].first;
}

TEST_F(FuelFlowMeters, DrumsReadThousandsHundredsAndTensAndRollTogether) {
    auto& meter = install("RTMS_1");
    const std::pair<int, Drums> cases[] = {
        {1235, {100, 200, 350}},  // 1, 2, 3 and the last drum half-way to 4
        {1995, {150, 950, 950}},  // the left drums roll with the last
        {1999, {190, 990, 990}},
        {2000, {200, 0, 0}},
        {10350, {0, 300, 500}},   // ten tonnes and more show modulo 10000
    };
    for (const auto& [kg, expected] : cases) {
        set_engine_1_counter(meter, kg);
        EXPECT_EQ(drums_after_frame(meter), expected) << kg;
    }
}

struct TenthsCase {
    int kg;
    double burned_kg;  // taken off by one integration step
    Drums expected;
};

class FuelCounterTenths : public FuelFlowMeters, public ::testing::WithParamInterface<TenthsCase> {};

// The drums show the counter in whole tenths of a kilogram, cut off rather
// than rounded.
TEST_P(FuelCounterTenths, DrumsShowTheCounterCutToTenths) {
    const TenthsCase& c = GetParam();
    auto& meter = install("RTMS_1");
    set_engine_1_counter(meter, c.kg);
    set_flow_kgh(token::engine_1_fuel_flow_pph, c.burned_kg / 0.001667);
    host.aircraft().set_clock(12, 0, 0);
    host.frame(2);  // arms, then takes off one step
    EXPECT_EQ(drums_after_frame(meter), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Drums, FuelCounterTenths,
                         ::testing::Values(TenthsCase{1300, 0.5, {100, 295, 995}},    // 1299.5
                                           TenthsCase{1300, 0.35, {100, 296, 996}},   // 1299.65
                                           TenthsCase{2000, 0.03, {199, 999, 999}})); // 1999.97: all roll

TEST_F(FuelFlowMeters, FlowNeedleShowsKilogramsPerHourUpTo1230) {
    auto& meter = install("RTMS_1");
    auto& other = install("RTMS_2");
    const std::pair<double, double> cases[] = {
        {0, 126}, {1000 * lb_per_kg, 366}, {3000, 421.2}, {1e6, 421.2}, {-500, 126},
    };
    for (const auto& [pounds_per_hour, angle] : cases) {
        host.aircraft().set(token::engine_1_fuel_flow_pph, pounds_per_hour);
        host.frame();
        EXPECT_NEAR(meter.element_with_bitmap(4709).needle_angle, angle, 1e-9) << pounds_per_hour;
        EXPECT_EQ(other.element_with_bitmap(4709).needle_angle, 126) << "engine 2 has no flow";
    }
}

TEST_F(FuelFlowMeters, ClickAreasStepTheirOwnMetersCounter) {
    auto& meter = install("RTMS_3");
    auto& engine_1 = install("RTMS_1");
    const std::tuple<Point, const char*, Drums> cases[] = {
        {plus_100, "+100", {0, 200, 500}},  // 250 kg
        {plus_1, "+1", {0, 100, 510}},      // 151
        {minus_1, "-1", {0, 100, 490}},     // 149
        {minus_100, "-100", {0, 0, 500}},   // 50
        {{124, 179}, "-100 corner", {0, 0, 500}},
        {{125, 179}, "+100 corner", {0, 200, 500}},
    };
    for (const auto& [at, what, expected] : cases) {
        host.aircraft().set_tick(50);  // 150 kg on "RTMS_3", 50 on "RTMS_1"
        host.send_service(meter, PANEL_SERVICE_CONNECT_TO_WINDOW);
        host.send_service(engine_1, PANEL_SERVICE_CONNECT_TO_WINDOW);
        EXPECT_EQ(click(meter, at), 1) << what;
        EXPECT_EQ(drums_after_frame(meter), expected) << what;
        EXPECT_EQ(drums(engine_1), (Drums{0, 0, 500})) << what;
    }
    // Between the two rows of areas there is nothing to click.
    EXPECT_EQ(click(meter, {140, 200}), std::nullopt);
    EXPECT_EQ(click(meter, {163, 185}), std::nullopt);
}

struct CounterArea {
    std::int32_t x, y, width, height;
    std::int32_t cursor;
};

// The four areas of every meter, in their order: down arrows over the
// left half of the window, up arrows over the right, each repeating while
// the button is held.
TEST_F(FuelFlowMeters, EveryMeterHasItsFourArrowAreas) {
    const CounterArea areas[] = {
        {87, 179, 38, 19, CURSOR_DOWNARROW},
        {88, 205, 37, 45, CURSOR_DOWNARROW},
        {125, 205, 37, 45, CURSOR_UPARROW},
        {125, 179, 38, 19, CURSOR_UPARROW},
    };
    for (const char* name : {"RTMS_1", "RTMS_2", "RTMS_3", "RTMS_4"}) {
        SCOPED_TRACE(name);
        auto& meter = install(name);
        const auto listed = meter.mouse_areas();
        ASSERT_EQ(listed.size(), 6u);
        for (std::size_t i = 0; i < std::size(areas); ++i) {
            SCOPED_TRACE(::testing::Message() << "area " << i);
            const CounterArea& a = areas[i];
            const MOUSERECT& r = *listed[i + 1].record;
            EXPECT_EQ(r.rect_type, MOUSE_RECT_CHILD);
            EXPECT_EQ(r.x, a.x);
            EXPECT_EQ(r.y, a.y);
            EXPECT_EQ(r.width, a.width);
            EXPECT_EQ(r.height, a.height);
            EXPECT_EQ(r.cursor, a.cursor);
            EXPECT_EQ(r.mouse_flags, MOUSE_LEFTSINGLE_REPEAT);
            EXPECT_EQ(r.help_id, 0u);
            EXPECT_EQ(r.tooltip_args, nullptr);
            // Both far corners of the box belong to it.
            EXPECT_EQ(area_at(meter, a.x, a.y), i + 1);
            EXPECT_EQ(area_at(meter, a.x + a.width - 1, a.y + a.height - 1), i + 1);
        }
        EXPECT_EQ(host.tooltip(meter), std::nullopt);
    }
}

// Only services 6 and 14 move a meter: no other service takes a start
// value or steps the six-second cycle.
TEST_F(FuelFlowMeters, OtherServicesLeaveTheCounterAlone) {
    host.aircraft().set_tick(5000);
    auto& meter = install("RTMS_1");  // 64 kg
    set_flow_kgh(token::engine_1_fuel_flow_pph, 1000);
    host.frame();  // the needle takes the flow
    host.aircraft().set_tick(700);
    host.aircraft().set_clock(12, 0, 0);
    for (int pass = 0; pass < 2; ++pass)
        for (std::int32_t service = 0; service <= 16; ++service)
            if (service != PANEL_SERVICE_PRE_UPDATE && service != PANEL_SERVICE_CONNECT_TO_WINDOW)
                host.send_service(meter, service);
    host.aircraft().set_clock(12, 0, 1);
    EXPECT_EQ(drums_after_frame(meter), (Drums{0, 0, 640}));
}

TEST_F(FuelFlowMeters, AClickNeverTakesTheCounterBelowEmpty) {
    auto& meter = install("RTMS_1");
    set_engine_1_counter(meter, 50);
    click(meter, minus_100);
    EXPECT_EQ(drums_after_frame(meter), (Drums{0, 0, 0}));
    click(meter, minus_1);
    EXPECT_EQ(drums_after_frame(meter), (Drums{0, 0, 0}));
    // Empty means exactly 0: one step up reads exactly 1 kg.
    click(meter, plus_1);
    EXPECT_EQ(drums_after_frame(meter), (Drums{0, 0, 10}));
}

TEST_F(FuelFlowMeters, HoldingAnAreaRepeatsItsStepEveryThreeFrames) {
    auto& meter = install("RTMS_3");
    host.aircraft().set_tick(0);
    host.send_service(meter, PANEL_SERVICE_CONNECT_TO_WINDOW);
    ASSERT_EQ(press(meter, plus_100), 1);
    host.frame(8);  // repeated in the 3rd and 6th frame
    EXPECT_EQ(drums(meter), (Drums{0, 300, 0}));
    host.frame();
    EXPECT_EQ(drums(meter), (Drums{0, 400, 0}));
    host.release();
    host.frame(6);
    EXPECT_EQ(drums(meter), (Drums{0, 400, 0}));
}

// The six-second cycle, with time standing still between the steps: the
// first frame of a multiple of six arms the meter, the next frame takes off
// the fuel; three seconds later it re-arms, and so on. 1000 kg/h removes
// 1.667 kg a step.
TEST_F(FuelFlowMeters, CounterDropsOnceEverySixSeconds) {
    auto& meter = install("RTMS_1");
    set_engine_1_counter(meter, 80);
    set_flow_kgh(token::engine_1_fuel_flow_pph, 1000);
    const std::pair<int, double> frames[] = {
        // second of the clock, tens drum drawn in that frame
        {0, 800},  // arms
        {0, 800},  // removes 1.667 after handing the drums this frame's counter
        {0, 783},
        {3, 783},  // re-arms
        {3, 783},
        {5, 783},
        {6, 783},  // removes
        {6, 766},
        {7, 766},
        {9, 766},  // re-arms
        {12, 766}, // removes
        {13, 749}, // 80 - 3 x 1.667 = 74.999
    };
    int frame = 0;
    for (const auto& [second, tens] : frames) {
        host.aircraft().set_clock(12, 0, second);
        host.frame();
        EXPECT_EQ(meter.element_with_bitmap(4688).moving_y, tens) << "frame " << frame << " at second " << second;
        ++frame;
    }
}

TEST_F(FuelFlowMeters, IntegrationStopsAtEmpty) {
    auto& meter = install("RTMS_1");
    set_engine_1_counter(meter, 1);
    set_flow_kgh(token::engine_1_fuel_flow_pph, 1000);
    host.aircraft().set_clock(12, 0, 0);
    host.frame(2);
    EXPECT_EQ(drums_after_frame(meter), (Drums{0, 0, 0}));
    // 0, not -0.667: one step up reads exactly 1 kg.
    click(meter, plus_1);
    EXPECT_EQ(drums_after_frame(meter), (Drums{0, 0, 10}));
}

TEST_F(FuelFlowMeters, EachStepUsesTheFlowTheNeedleShowedTheFrameBefore) {
    auto& meter = install("RTMS_1");
    set_engine_1_counter(meter, 100);
    host.aircraft().set(token::engine_1_fuel_flow_pph, 3000);  // 1360.776 kg/h: 2.268 kg a step
    host.aircraft().set_clock(12, 0, 0);
    host.frame();  // arms; the needle takes the flow
    host.aircraft().set(token::engine_1_fuel_flow_pph, 0);
    host.frame();  // removes at the flow of the frame before
    // 97.73 kg: the hundreds drum is on its way from 0 to 1.
    EXPECT_EQ(drums_after_frame(meter), (Drums{0, 77, 977}));
    // The next step removes nothing: the engine now burns nothing.
    host.aircraft().set_clock(12, 0, 3);
    host.frame();
    host.aircraft().set_clock(12, 0, 6);
    host.frame();
    EXPECT_EQ(drums_after_frame(meter), (Drums{0, 77, 977}));
}

// The meter keeps the flow as read, below the scale as well as above it:
// a reading under zero holds the needle at 126 degrees yet puts fuel back.
TEST_F(FuelFlowMeters, AFlowBelowZeroStillCounts) {
    auto& meter = install("RTMS_1");
    set_engine_1_counter(meter, 100);
    host.aircraft().set(token::engine_1_fuel_flow_pph, -600);  // -272.1552 kg/h: 0.4537 kg a step
    host.aircraft().set_clock(12, 0, 0);
    host.frame(2);
    EXPECT_EQ(meter.element_with_bitmap(4709).needle_angle, 126);
    EXPECT_EQ(drums_after_frame(meter), (Drums{0, 100, 4}));  // 100.45 kg
}

TEST_F(FuelFlowMeters, InRunningTimeEachMeterCountsItsOwnEngine) {
    auto& engine_1 = install("RTMS_1");
    auto& engine_2 = install("RTMS_2");
    host.aircraft().set_tick(40);  // 40 kg on "RTMS_1", 80 on "RTMS_2"
    host.send_service(engine_1, PANEL_SERVICE_CONNECT_TO_WINDOW);
    host.send_service(engine_2, PANEL_SERVICE_CONNECT_TO_WINDOW);
    host.aircraft().set_clock(12, 0, 0);
    set_flow_kgh(token::engine_1_fuel_flow_pph, 1000);
    set_flow_kgh(token::engine_2_fuel_flow_pph, 0);
    host.hold_time(false);
    host.run_seconds(59);  // steps at seconds 0, 6, ..., 54
    host.hold_time(true);
    EXPECT_EQ(drums_after_frame(engine_1), (Drums{0, 0, 233}));  // 40 - 10 x 1.667 = 23.33 kg
    EXPECT_EQ(drums(engine_2), (Drums{0, 0, 800}));
}

}  // namespace
}  // namespace bench::testing
