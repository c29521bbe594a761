// The communication radio panel "COM_1": its knobs, drums and the BCD
// frequency key it sends on clicks, repeats and service 4 only.
#include "navcompass_test.h"

namespace bench::testing {
namespace {


// Clicks change a frequency held by the gauge; the tests read it back twice, from the key log at
// once and from the drum positions after a frame has redrawn them.
class CommunicationRadio : public NavcompassTest {
protected:
    // The four drums' y values, tens first: each shows 9 - its digit.
    std::vector<double> drums(GaugeInstance& com) {
        // Element rows run opposite to the digits: row 5 holds the tens of MHz and row 2 the
        // hundredths, so 127.30 reads as y values 7, 2, 6, 9.
        return {com.element(5).moving_y, com.element(4).moving_y, com.element(3).moving_y, com.element(2).moving_y};
    }
    // Needs at least one logged key; installing the panel already provides one.
    std::uint32_t last_code() const { return host.key_events().back().value; }
};

TEST_F(CommunicationRadio, InitialiseSends127_30AndTheDrumsShowIt) {
    auto& com = install("COM_1");
    EXPECT_EQ(sent_keys(), (KeyList{{key::com_radio_set, 0x2730}}));
    host.frame(5);
    EXPECT_EQ(sent_keys().size(), 1u);  // never per frame
    EXPECT_EQ(drums(com), (std::vector<double>{9 - 2, 9 - 7, 9 - 3, 9 - 0}));
    for (std::size_t row = 2; row <= 5; ++row) EXPECT_DOUBLE_EQ(com.element(row).moving_x, 0);
}

// Clicks count from the 127.30 set at load, and code holds four BCD digits without the hundreds of
// MHz, so 118.00 is 0x1800.
struct TuningCase {
    const char* frequency;
    Point whole_area;
    int whole_clicks;
    Point fraction_area;
    int fraction_clicks;
    std::uint32_t code;
};

std::ostream& operator<<(std::ostream& out, const TuningCase& c) { return out << c.frequency; }

class Tuning : public CommunicationRadio, public ::testing::WithParamInterface<TuningCase> {};

TEST_P(Tuning, KnobsSendTheFourDigitsAfterTheLeadingOne) {
    const TuningCase& c = GetParam();
    auto& com = install("COM_1");
    clicks(com, c.whole_area, c.whole_clicks);
    clicks(com, c.fraction_area, c.fraction_clicks);
    // The extra one is the key sent at installation. Clicks beyond a stop count too: 15 and 10
    // clicks make 26 keys.
    EXPECT_EQ(sent_keys().size(), 1u + c.whole_clicks + c.fraction_clicks);
    EXPECT_EQ(last_code(), c.code) << std::hex << last_code();
    host.frame();
    // Each shift brings one BCD digit to the low four bits: 0x3695 gives 3, 6, 9, 5, in the order
    // drums() returns.
    const std::vector<double> digits = {double(c.code >> 12 & 0xF), double(c.code >> 8 & 0xF),
                                        double(c.code >> 4 & 0xF), double(c.code & 0xF)};
    std::vector<double> shown;
    for (double y : drums(com)) shown.push_back(9 - y);
    EXPECT_EQ(shown, digits);
}

// A whole click moves 1 MHz and a fraction click 0.05 MHz, so 13 clicks up take .30 to .95. The
// cases past the stops prove that neither knob wraps or carries into the other.
INSTANTIATE_TEST_SUITE_P(
    Frequencies, Tuning,
    ::testing::Values(TuningCase{"118.00", click::whole_mhz_down, 9, click::fraction_down, 6, 0x1800},
                      TuningCase{"136.95", click::whole_mhz_up, 9, click::fraction_up, 13, 0x3695},
                      TuningCase{"118.00 past the stops", click::whole_mhz_down, 15, click::fraction_down, 10, 0x1800},
                      TuningCase{"136.95 past the stops", click::whole_mhz_up, 20, click::fraction_up, 20, 0x3695},
                      TuningCase{"130.05", click::whole_mhz_up, 3, click::fraction_down, 5, 0x3005},
                      TuningCase{"120.35", click::whole_mhz_down, 7, click::fraction_up, 1, 0x2035}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(CommunicationRadio, HeldAtTheStopEveryRepeatSendsTheSameCode) {
    auto& com = install("COM_1");
    clicks(com, click::whole_mhz_up, 9);
    // Drops the keys from installation and the nine clicks, leaving those of the held press alone
    // to be counted.
    host.aircraft().clear_key_log();
    press(com, click::whole_mhz_up);
    host.frame(9);  // the press and three repeats
    host.release();
    EXPECT_EQ(sent_keys(), (KeyList(4, {key::com_radio_set, 0x3630})));
}

TEST_F(CommunicationRadio, WithoutPowerAClickSends0) {
    install("GMK");
    // Installed after the compass gauge, whose frame then finds the bus dead; with the radio
    // alone, the first test gets a real code without switching power on.
    auto& com = install("COM_1");
    host.frame();  // no power on the bus: the set is unpowered
    host.aircraft().clear_key_log();
    click(com, click::fraction_up);
    EXPECT_EQ(sent_keys(), (KeyList{{key::com_radio_set, 0}}));
    // Initialising again while unpowered sends 0 too.
    host.send_service(com, PANEL_SERVICE_PRE_INITIALIZE);
    EXPECT_EQ(sent_keys().back(), (std::pair<std::uint32_t, std::uint32_t>{key::com_radio_set, 0}));
    power_on();
    host.frame();
    // The unpowered click still tuned the set to 127.35, and initialising again kept it, so one
    // step down gives 127.30; a lost click would give 0x2725.
    click(com, click::fraction_down);
    EXPECT_EQ(sent_keys().back(), (std::pair<std::uint32_t, std::uint32_t>{key::com_radio_set, 0x2730}));
}

TEST_F(CommunicationRadio, PanelSwitchChangesOnlyItsPicture) {
    auto& com = install("COM_1");
    host.frame();
    EXPECT_EQ(com.element(7).icon_image, 1);
    // Taken before the switch moves, to show afterwards that two clicks left the frequency as it
    // was.
    const auto digits = drums(com);
    host.aircraft().clear_key_log();
    EXPECT_EQ(click(com, click::panel_switch), 1);
    host.frame();
    EXPECT_EQ(com.element(7).icon_image, 0);
    EXPECT_EQ(com.element(7).shown_bitmap(), 13920u);
    click(com, click::panel_switch);
    host.frame();
    EXPECT_EQ(com.element(7).icon_image, 1);
    EXPECT_EQ(com.element(7).shown_bitmap(), 13921u);
    EXPECT_TRUE(host.key_events().empty());
    EXPECT_EQ(drums(com), digits);
}

}  // namespace
}  // namespace bench::testing
