// The Veska's compass and its radio-compass panel, through the bench host.
#include <cstdio>
#include <limits>

#include "veska_test.h"

namespace bench::testing {
namespace {


// Points inside the click areas of the radio-compass panel.
constexpr int channel_1_tens_up_x = 250, channel_1_tens_up_y = 100;
constexpr int channel_2_units_down_x = 340, channel_2_units_down_y = 370;

// The compass's knobs.
constexpr int channel_switch_x = 40, channel_switch_y = 350;
// The switch point lies in the box that starts at (268, 314) and is 81 by 87; a point moved out of
// it would make the clicks below return nothing.
constexpr int course_switch_x = 300, course_switch_y = 350;
// The two knob halves meet at x = 204: 215 falls in the right-turning box (204 to 235) and 185 in
// the left-turning one (172 to 203), at the same height.
constexpr int course_knob_right_x = 215, course_knob_left_x = 185, course_knob_y = 470;

// Fixture with the radio-compass panel installed before the test body runs. Tests write a
// frequency, run a frame and read the displays back; a display must be due to read, on its first
// frame or after a click on its channel, for a new word to show.
class RadioCompassPanel : public VeskaPanel {
protected:
    RadioCompassPanel() : panel(install("Panel_Radio-Kompasa")) {}

    // Element numbers follow drawing order, not channel order: 0 is the background, 1 the lower
    // display (channel 2) and 2 the upper one (channel 1).
    std::string channel_1_text() { return panel.element(2).text; }
    std::string channel_2_text() { return panel.element(1).text; }
    double channel_1_value() { return panel.element(2).value; }
    double channel_2_value() { return panel.element(1).value; }

    // The word holds one decimal digit per four bits, so 344 is written as 0x344, not as the
    // integer 344.
    void set_frequency(std::uint32_t word) { host.aircraft().set_bits(token::adf_frequency_bcd, word); }

    GaugeInstance& panel;
};

TEST_F(RadioCompassPanel, BothDisplaysReadTheFrequencyOnTheFirstFrame) {
    set_frequency(0x344);
    host.frame();
    EXPECT_EQ(channel_1_text(), "344");
    EXPECT_EQ(channel_2_text(), "344");
    EXPECT_DOUBLE_EQ(channel_1_value(), 344);
    EXPECT_DOUBLE_EQ(channel_2_value(), 344);
    // Later changes of the frequency do not reach a display nobody asked.
    set_frequency(0x512);
    // Three frames rather than one show that the displays stay put over repeated updates, not just
    // on the next one.
    host.frame(3);
    EXPECT_EQ(channel_1_text(), "344");
    EXPECT_EQ(channel_2_text(), "344");
}

TEST_F(RadioCompassPanel, DisplaysKeepTheirTextInsideTheHostsBuffer) {
    auto& display = panel.element(2);
    // The cast holds because element 2 is a string element; nothing checks this at run time, so a
    // change in drawing order would make these fields meaningless.
    const auto* string = reinterpret_cast<const ELEMENT_STRING_RECORD*>(display.element);
    EXPECT_EQ(string->max_string_length, 3u);
    EXPECT_EQ(string->box_width, 263);
    EXPECT_EQ(string->box_height, 67);
    EXPECT_EQ(string->fg_color, 0x0000FFu);
    EXPECT_EQ(string->bg_color, 0x000000u);
    EXPECT_EQ(string->hilite_color, 0x5C5C5Cu);
    EXPECT_STREQ(string->font_name, "Courier New");
    EXPECT_EQ(string->draw_text_flags, 0x25u);
    EXPECT_EQ(display.element->image_flags, 0x7u);
    // This word decodes to the ten-digit 1677721665, far wider than the display. The buffer must
    // still be three characters and a terminator, with the text cut to three.
    set_frequency(0xFFFFFFFF);
    host.frame();
    EXPECT_EQ(display.text_buffer.size(), 4u);
    EXPECT_EQ(channel_1_text().size(), 3u);
}

// The order is click, new frequency, frame: the click makes its channel due to read, and the next
// frame takes whatever word is there by then. The other channel keeps its old text, so the two can
// hold different frequencies.
TEST_F(RadioCompassPanel, AClickReReadsOnlyItsOwnChannelsDisplay) {
    set_frequency(0x344);
    host.frame();
    EXPECT_EQ(host.click(panel, channel_1_tens_up_x, channel_1_tens_up_y), 1);
    EXPECT_EQ(sent_keys(), (KeyList{{key::adf_10_inc, 0}}));
    set_frequency(0x354);  // the simulator's answer to the tens-up key
    host.frame();
    EXPECT_EQ(channel_1_text(), "354");
    EXPECT_EQ(channel_2_text(), "344");

    EXPECT_EQ(host.click(panel, channel_2_units_down_x, channel_2_units_down_y), 1);
    set_frequency(0x353);
    host.frame();
    EXPECT_EQ(channel_1_text(), "354");
    EXPECT_EQ(channel_2_text(), "353");
}

TEST_F(RadioCompassPanel, EveryAreaSendsItsDigitKeyWithZero) {
    struct Area {
        int x, y;
        std::uint32_t key;
        bool channel_1;
    };
    // Eleven points are the top-left corners of their boxes. The last is the bottom-right pixel of
    // its box: 298 + 93 - 1 = 390 and 143 + 77 - 1 = 219. Together they catch a box that is
    // shifted or has the wrong size.
    const Area areas[] = {
        {112, 259, key::adf_100_inc, false}, {112, 333, key::adf_100_dec, false}, {205, 259, key::adf_10_inc, false},
        {205, 333, key::adf_10_dec, false}, {298, 259, key::adf_1_inc, false}, {298, 333, key::adf_1_dec, false},
        {112, 66, key::adf_100_inc, true},   {112, 143, key::adf_100_dec, true},  {205, 66, key::adf_10_inc, true},
        {205, 143, key::adf_10_dec, true},  {298, 66, key::adf_1_inc, true},   {390, 219, key::adf_1_dec, true},
    };
    // One decimal digit per four bits.
    auto frequency_word = [](int n) { return std::uint32_t((n / 100) << 8 | (n / 10 % 10) << 4 | n % 10); };
    // The frequency goes up by one per area, from 201 to 212, so a display that failed to read
    // again would show an older number and be noticed.
    int frequency = 200;
    set_frequency(frequency_word(frequency));
    host.frame();
    for (const Area& a : areas) {
        SCOPED_TRACE(a.key);
        host.aircraft().clear_key_log();
        EXPECT_EQ(host.click(panel, a.x, a.y), 1);
        EXPECT_EQ(sent_keys(), (KeyList{{a.key, 0}}));
        // Both texts are copied before the frame, so the channel that was not clicked can be
        // compared with what it showed earlier.
        const std::string before_1 = channel_1_text(), before_2 = channel_2_text();
        set_frequency(frequency_word(++frequency));
        host.frame();
        EXPECT_EQ(a.channel_1 ? channel_1_text() : channel_2_text(), std::to_string(frequency));
        EXPECT_EQ(a.channel_1 ? channel_2_text() : channel_1_text(), a.channel_1 ? before_2 : before_1);
    }
    // Between the groups and beside them nothing answers.
    EXPECT_EQ(host.click(panel, 150, 240), std::nullopt);
    // One pixel past the right edge: the boxes end at x = 390.
    EXPECT_EQ(host.click(panel, 391, 100), std::nullopt);
}

// The digits as the panel's counting decoder gives them for a frequency of
// 0x100 and more: hundreds counted in steps of 256, tens in steps of 16.
int counted_frequency(std::uint32_t f) {
    // Needs f of at least 0x100; below that the unsigned subtraction after the first loop would
    // wrap round. The first loop leaves f between 256 and 511, which is why the count starts at 1
    // and one more 256 comes off afterwards. For 0x9FF (2559), eight steps give hundreds = 9 and f
    // = 511, then 255 remains; fifteen steps of 16 leave 15, so the result is 900 + 150 + 15 =
    // 1065.
    double hundreds = 1;
    int tens = 0;
    while (f > 511) {
        hundreds += 1;
        f -= 256;
    }
    f -= 256;
    // Tens can reach 15 and units too, since a group of four bits above 9 is counted as it stands
    // and carries into the next decimal place.
    while (f > 15) {
        ++tens;
        f -= 16;
    }
    return static_cast<int>(100 * hundreds + 10 * tens + static_cast<int>(f));
}

// Pads on the left to three places and then keeps the first three characters: 7 becomes two spaces
// and a 7, while 1065 becomes 106, losing its last digit.
std::string display_text(int shown) {
    char text[16];
    std::snprintf(text, sizeof text, "%3d", shown);
    return std::string(text).substr(0, 3);
}

TEST_F(RadioCompassPanel, EveryFrequencyFrom0x100To0x9FFReadsAsTheDecoderCountsIt) {
    // Uses up the first-frame reading, so every value in the loop arrives through a click.
    host.frame();
    for (std::uint32_t f = 0x100; f <= 0x9FF; ++f) {
        host.click(panel, channel_1_tens_up_x, channel_1_tens_up_y);
        set_frequency(f);  // whatever the simulator made of the key
        host.frame();
        const int expected = counted_frequency(f);
        // ASSERT ends the test at the first mismatch instead of reporting up to 2304 of them; the
        // failing word is printed in hexadecimal.
        ASSERT_DOUBLE_EQ(channel_1_value(), expected) << std::hex << f;
        ASSERT_EQ(channel_1_text(), display_text(expected)) << std::hex << f;
    }
}

TEST_F(RadioCompassPanel, WordsOutsideTheFrequencyRangeDecodeAtOnce) {
    // Hundreds are the bits above the low byte, tens and units its two
    // four-bit groups; a number wider than three digits shows its first three.
    struct Case {
        std::uint32_t word;
        double shown;
        const char* text;
    };
    // Worked through: 0x1234 has 0x12 = 18 hundreds, 3 tens and 4 units, giving 1834 and the text
    // 183. 0xFF has no hundreds, 15 tens and 15 units, giving 165.
    const Case cases[] = {
        {0x0, 0, "  0"},        {0x7, 7, "  7"},       {0x99, 99, " 99"},
        {0xFF, 165, "165"},     {0xA00, 1000, "100"},  {0x1234, 1834, "183"},
        {0x9FF, 1065, "106"},   {0xFFFFFFFF, 1677721665, "167"},
    };
    host.frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both channels are clicked because each display reads again only for its own clicks.
        host.click(panel, channel_1_tens_up_x, channel_1_tens_up_y);
        host.click(panel, channel_2_units_down_x, channel_2_units_down_y);
        set_frequency(c.word);
        host.frame();
        EXPECT_DOUBLE_EQ(channel_1_value(), c.shown);
        EXPECT_DOUBLE_EQ(channel_2_value(), c.shown);
        EXPECT_EQ(channel_1_text(), c.text);
        EXPECT_EQ(channel_2_text(), c.text);
    }
}

TEST_F(VeskaPanel, AnyWordDecodesOnTheFirstFrameOfAFreshModule) {
    const std::pair<std::uint32_t, const char*> cases[] = {{0x0, "  0"}, {0xFFFFFFFF, "167"}, {0x100, "100"}};
    for (const auto& [word, text] : cases) {
        SCOPED_TRACE(text);
        // A display reads unasked just on its first frame, so each word gets a newly loaded
        // module, and its panel is killed before the next round.
        LoadedModule& fresh = host.load(module_path("veska_mainpanel"));
        GaugeInstance& panel = host.install(fresh, "Panel_Radio-Kompasa");
        host.aircraft().set_bits(token::adf_frequency_bcd, word);
        host.frame();
        EXPECT_EQ(panel.element(1).text, text);
        EXPECT_EQ(panel.element(2).text, text);
        host.kill(panel);
    }
}

class CompassAndPanel : public RadioCompassPanel {
protected:
    // The base constructor runs first, so the panel is installed ahead of the compass. Both come
    // from the same module, and the compass tunes to the words that the panel's displays have
    // read.
    CompassAndPanel() : compass(install("Kompas")) {}

    int image(std::uint32_t bitmap) { return compass.element_with_bitmap(bitmap).icon_image; }

    GaugeInstance& compass;
};

TEST_F(CompassAndPanel, CompassTunesChannelOneOnceAtStart) {
    set_frequency(0x344);
    // Three frames but one key expected: the later frames must not tune again.
    host.frame(3);
    EXPECT_EQ(sent_keys(), (KeyList{{key::adf_set, 0x344}}));
    EXPECT_EQ(image(1111), 0);
    EXPECT_EQ(image(1141), 0);
}

TEST_F(CompassAndPanel, ChannelSwitchSendsTheOtherChannelsPreset) {
    set_frequency(0x344);
    host.frame();
    // Gives the channels different presets: channel 1 keeps 0x344 from the first frame while
    // channel 2 reads 0x512. With equal presets the test could not tell which one the switch sent.
    host.click(panel, channel_2_units_down_x, channel_2_units_down_y);
    set_frequency(0x512);
    host.frame();
    host.aircraft().clear_key_log();

    EXPECT_EQ(host.click(compass, channel_switch_x, channel_switch_y), 1);
    host.frame();
    EXPECT_EQ(sent_keys(), (KeyList{{key::adf_set, 0x512}}));
    EXPECT_EQ(image(1111), 1);
    EXPECT_EQ(image(1141), 1);

    EXPECT_EQ(host.click(compass, channel_switch_x, channel_switch_y), 1);
    host.frame();
    // The log was not cleared between the two clicks, so it holds both tunings in order.
    EXPECT_EQ(sent_keys(), (KeyList{{key::adf_set, 0x512}, {key::adf_set, 0x344}}));
    EXPECT_EQ(image(1111), 0);
    EXPECT_EQ(image(1141), 0);
}

TEST_F(VeskaPanel, CompassAloneTunesWhateverChannelOneHolds) {
    auto& compass = install("Kompas");
    host.aircraft().set_bits(token::adf_frequency_bcd, 0x344);
    host.frame(2);
    // With no panel installed no display has read the 0x344, so the preset sent is still 0.
    EXPECT_EQ(sent_keys(), (KeyList{{key::adf_set, 0}}));
    // The presets stay as loaded until their displays read.
    host.click(compass, channel_switch_x, channel_switch_y);
    // Checked straight after the click, with no frame in between; channel 2's preset is 0 as well.
    EXPECT_EQ(sent_keys(), (KeyList{{key::adf_set, 0}, {key::adf_set, 0}}));
}

class Compass : public VeskaPanel {
protected:
    Compass() : compass(install("Kompas")) {}

    // The card's angle is -90 minus the heading, so heading 30 gives -120. The course pointer's
    // angle is the course minus the heading.
    double card() { return compass.element_with_bitmap(1120).needle_angle; }
    double course_pointer() { return compass.element_with_bitmap(1153).needle_angle; }

    // Each drag step moves the course by one degree. The press must come first, as a drag with the
    // button up is not answered, and the release ends the turn so that later calls start afresh.
    void turn_course_knob(int x, int steps) {
        host.press(compass, x, course_knob_y);
        for (int i = 0; i < steps; ++i) EXPECT_EQ(host.drag(compass, x, course_knob_y), 1);
        host.release();
    }

    GaugeInstance& compass;
};

TEST_F(Compass, CoursePointerStaysOnTheCourseSetAsTheCardTurns) {
    host.aircraft().set(token::heading_deg, 30);
    host.frame();
    EXPECT_DOUBLE_EQ(card(), -120);
    EXPECT_DOUBLE_EQ(course_pointer(), 0);  // the course starts under the lubber line
    turn_course_knob(course_knob_right_x, 70);
    host.frame();
    EXPECT_DOUBLE_EQ(course_pointer(), 70);  // course 100 at heading 30
    host.aircraft().set(token::heading_deg, 90);
    host.frame();
    EXPECT_DOUBLE_EQ(card(), -180);
    EXPECT_DOUBLE_EQ(course_pointer(), 10);
    turn_course_knob(course_knob_left_x, 25);
    host.frame();
    // 25 steps left take the course from 100 to 75, and 75 - 90 = -15; the angle is not wrapped
    // into 0 to 360.
    EXPECT_DOUBLE_EQ(course_pointer(), -15);
}

TEST_F(Compass, CoursePointerSwitchHoldsThePointerOnTheInstrument) {
    host.aircraft().set(token::heading_deg, 30);
    host.frame();
    turn_course_knob(course_knob_right_x, 70);
    host.frame();
    EXPECT_EQ(compass.element_with_bitmap(1151).icon_image, 0);

    EXPECT_EQ(host.click(compass, course_switch_x, course_switch_y), 1);
    host.aircraft().set(token::heading_deg, 50);
    host.frame();
    EXPECT_EQ(compass.element_with_bitmap(1151).icon_image, 1);
    // A pointer still following course 100 would stand at 50 here; held, it keeps the 70 it had at
    // heading 30.
    EXPECT_DOUBLE_EQ(course_pointer(), 70);
    turn_course_knob(course_knob_right_x, 5);  // lost: the course is re-derived on release
    host.frame();
    EXPECT_DOUBLE_EQ(course_pointer(), 70);

    EXPECT_EQ(host.click(compass, course_switch_x, course_switch_y), 1);
    host.frame();
    EXPECT_EQ(compass.element_with_bitmap(1151).icon_image, 0);
    // Letting go must not make the pointer jump: the course becomes the held angle plus the
    // present heading, 70 + 50.
    EXPECT_DOUBLE_EQ(course_pointer(), 70);
    // The course is now 120: the pointer follows it as the heading moves on.
    host.aircraft().set(token::heading_deg, 60);
    host.frame();
    EXPECT_DOUBLE_EQ(course_pointer(), 60);
    EXPECT_EQ(sent_keys().size(), 1u);  // only the start-up tuning
}

TEST_F(Compass, CourseKnobTurnsOnlyWhileDragged) {
    host.frame();
    // The knob's boxes answer drags, not single clicks.
    EXPECT_EQ(host.click(compass, course_knob_right_x, course_knob_y), std::nullopt);
    EXPECT_EQ(host.drag(compass, course_knob_right_x, course_knob_y), std::nullopt);  // button up
    host.frame();
    EXPECT_DOUBLE_EQ(course_pointer(), 0);
}

TEST_F(Compass, CourseSettingStopsAtTheEndsOfAWholeNumber) {
    // The course is taken from the heading on the first frame, so an infinite heading puts it at
    // the largest 32-bit signed number, 2147483647.
    host.aircraft().set(token::heading_deg, std::numeric_limits<double>::infinity());
    host.frame();
    // Two steps up from the limit must leave the course there rather than wrap to a negative
    // number; the step left further down shows that it can still come back.
    turn_course_knob(course_knob_right_x, 2);
    host.aircraft().set(token::heading_deg, 30);
    host.frame();
    EXPECT_DOUBLE_EQ(course_pointer(), 2147483647.0 - 30);
    turn_course_knob(course_knob_left_x, 1);
    host.frame();
    EXPECT_DOUBLE_EQ(course_pointer(), 2147483646.0 - 30);
}

TEST_F(Compass, DirectionFinderPointerShowsTheBearing) {
    // The angle is the bearing minus 90, with negative bearings passed through unwrapped: -45
    // gives -135.
    const std::pair<double, double> cases[] = {{0, -90}, {90, 0}, {270, 180}, {-45, -135}};
    for (const auto& [bearing, angle] : cases) {
        host.aircraft().set(token::adf_bearing_deg, bearing);
        host.frame();
        EXPECT_DOUBLE_EQ(compass.element_with_bitmap(1154).needle_angle, angle) << bearing;
    }
    EXPECT_EQ(host.tooltip(compass), std::nullopt);
}

}  // namespace
}  // namespace bench::testing
