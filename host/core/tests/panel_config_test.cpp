// The panel.cfg reader and loader: what a good file gives, and that every
// bad line is reported with its file, its line and what is wrong.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>

#include "bench/panel_config.h"
#include "bench_test.h"

namespace bench::testing {
namespace {

const char* const good_panel =
    "// a comment line\n"
    "[Window Titles]\n"
    "Window00=Main Panel\n"
    "Window01=Start Panel   // titles may carry comments too\n"
    "\n"
    "[Window00]\n"
    "size_mm=1600,1200\n"
    "position=7\n"
    "ident=MAIN_PANEL\n"
    "window_size_ratio=1.0\n"
    "gauge00=toral_mainpanel!Instrumentalna_Tabla, 0, 0, 1600, 1200\n"
    "gauge01=toral_mainpanel!Brzinomjer,40,50,256\n"
    "\n"
    "[Window01]\r\n"
    "size_mm=512,372\r\n"
    "visible=0\r\n"
    "ident=10002\r\n"
    "gauge00=toral_mainpanel!Variometar, 10, 20\r\n"
    "\n"
    "[Views]\n"
    "VIEW_FORWARD_DIR=0, 0, 0\n";

TEST(PanelConfigReader, ReadsWindowsTitlesAndGauges) {
    const PanelConfig c = parse_panel_config(good_panel, "panels/toral/panel.cfg");
    // The panel's name is that of the folder holding panel.cfg, taken from the path handed in with
    // the text: "panels/toral/panel.cfg" gives "toral".
    EXPECT_EQ(c.name, "toral");
    ASSERT_EQ(c.windows.size(), 2u);
    const PanelWindow& main = c.windows[0];
    EXPECT_EQ(main.title, "Main Panel");
    EXPECT_EQ(main.width, 1600);
    EXPECT_EQ(main.height, 1200);
    EXPECT_EQ(main.position, 7);
    // The file gives this ident by name (MAIN_PANEL) and the other window's by number (10002).
    // Both end up as numbers in the same field.
    EXPECT_EQ(main.ident, main_panel_ident);
    ASSERT_EQ(main.gauges.size(), 2u);
    EXPECT_EQ(main.gauges[1].module, "toral_mainpanel");
    EXPECT_EQ(main.gauges[1].gauge, "Brzinomjer");
    EXPECT_EQ(main.gauges[1].x, 40);
    EXPECT_EQ(main.gauges[1].width, 256);
    EXPECT_EQ(main.gauges[1].height, 0);  // keeps the picture's aspect ratio
    EXPECT_EQ(main.gauges[1].line, 12);
    const PanelWindow& start = c.windows[1];
    EXPECT_EQ(start.title, "Start Panel");
    EXPECT_FALSE(start.visible);
    EXPECT_EQ(start.ident, 10002u);
    ASSERT_EQ(start.gauges.size(), 1u);
    // This gauge line stops after x and y. An absent width reads as 0, as the absent height does
    // above.
    EXPECT_EQ(start.gauges[0].width, 0);
}

// One row of the error and warning tables: the file's text, the line (from 1) that must be blamed,
// and a piece of the message that must appear. The first table expects an exception, the second an
// entry in the config's warnings.
struct BadPanel {
    const char* text;
    int line;
    const char* says;
};

// What leaves nothing to show, or asks for more than the bench can draw.
TEST(PanelConfigReader, RefusesOnlyWhatLeavesNothingToShow) {
    // A fault that belongs to one line is blamed on that line. Where the whole file shows nothing,
    // the expected number is that of its last line: 1 for the lone comment, 2 for the window that
    // has only a position.
    const BadPanel cases[] = {
        {"[Window00]\nsize_mm=100000,100000\n", 2, "is larger than"},
        {"[Window00]\nsize_mm=10,10\ngauge00=m!g, 1, 99999999\n", 3, "gauge00: y 99999999 is beyond 32767"},
        {"// nothing but a comment\n", 1, "no [WindowNN] section"},
        {"[Window00]\nposition=1\n", 2, "no [WindowNN] section with a window to show"},
    };
    for (const BadPanel& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parse_panel_config(c.text, "bad/panel.cfg");
            // Reached only when the parse did not throw. It records a failure without throwing, so
            // the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const PanelConfigError& e) {
            EXPECT_EQ(e.file(), "bad/panel.cfg");
            EXPECT_EQ(e.line(), c.line);
            const std::string what = e.what();
            // With a start position of 0, rfind can match only at the very front, so this demands
            // that the message begins with "file:line: ", for example "bad/panel.cfg:2: ".
            EXPECT_EQ(what.rfind("bad/panel.cfg:" + std::to_string(c.line) + ": ", 0), 0u) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
}

// Everything else the simulator passes over, the bench passes over too,
// with one warning naming the line at fault; a window of its own at the
// end keeps each file showable.
TEST(PanelConfigReader, WarnsOfEachLineItPassesOverWithItsLine) {
    const BadPanel cases[] = {
        {"size_mm=10,10\n", 1, "'size_mm=10,10' is outside any [section]"},
        {"\xEF\xBB\xBFsize_mm=10,10\n", 1, "'size_mm=10,10' is outside any [section]"},
        {"[Window00]\nsize_mm=10,-4\n", 2, "size_mm= wants a width, or width,height"},
        {"[Window00]\nsize_mm=10,10\nfile=no_such.bmp\n", 3, "background 'no_such.bmp' is not in bad; the window is drawn in its background colour"},
        {"[Window00]\nsize_mm=400\n", 1, "drawn 400 x 300 (4:3)"},
        {"[Window00]\nsize_mm=10,10\ngauge00=toral_mainpanel Brzinomjer, 1, 2\n", 3, "'toral_mainpanel Brzinomjer' is not module!gauge"},
        {"[Window00]\nsize_mm=10,10\ngauge00=m!g, 1, two\n", 3, "gauge00: y wants a number; got 'two'; 0 is taken"},
        {"[Window00]\nsize_mm=10,10\ngauge00=m!g, 1, 2, -5\n", 3, "gauge00: width wants a number; got '-5'"},
        {"[Window00]\nsize_mm=10,10\ngauge00=m!g\n", 3, "gauge00: no position (x, y)"},
        {"[Window00]\nsize_mm=10,10\ngauge00=m!g, 1, 2\nGAUGE00=m!h, 1, 2\n", 4, "'GAUGE00' given twice in [Window00]; the first, on line 3, counts"},
        {"[Window00]\nsize_mm=10,10\nvisible=yes\n", 3, "visible= wants 0 or 1; got 'yes'"},
        {"[Window00]\nsize_mm=10,10\nident=SOMEWHERE\n", 3, "ident= wants a number, a hex number or a window name"},
        {"[Window00]\nsize_mm=10,10\nposition=9\n", 3, "position= wants 0 to 8"},
        {"[Window00]\nsize_mm=10,10\nwindow_pos=0.5\n", 3, "window_pos= wants two fractions of the screen"},
        {"[Window00]\nsize_mm=10,10\nbackground_color=0,300,0\n", 3, "background_color= wants red,green,blue"},
        {"[Window00]\nsize_mm=10,10\nsize_mm=20,20\n", 3, "'size_mm' given twice in [Window00]; the first, on line 2, counts"},
        {"[Window00]\nsize_mm=10,10\njust some words\n", 3, "expected key=value; got 'just some words'"},
        {"[Window00]\nsize_mm=10,10\n\xEF\xBB\xBFstray\x1B[31m\n", 3, "got '\\uFEFFstray\\x1B[31m'"},
        {"[Window00\nsize_mm=10,10\n", 1, "without its closing ']'"},
        {"[Window00]\nsize_mm=10,10\n[Window00]\n", 3, "section [Window00] given twice"},
        {"[Window00]\nposition=1\n", 1, "[Window00] has neither size_mm= nor a background bitmap"},
        {"[Window00]\nsize_mm=1,1\n[Window01]\nsize_mm=1,1\nident=MAIN_PANEL\n", 3,
         "[Window01] has the ident 0 of [Window00]: the two show and hide together"},
    };
    for (const BadPanel& c : cases) {
        SCOPED_TRACE(c.text);
        // The added window keeps the parse from throwing where the case alone has nothing to show,
        // such as a stray line outside any section. It goes at the end so that the line numbers of
        // the case stay as they are.
        const PanelConfig config = parse_panel_config(std::string(c.text) + "\n[Window90]\nsize_mm=5,5\n", "bad/panel.cfg");
        // The first warning is the line's (a window left without a size
        // gets its own after it).
        ASSERT_FALSE(config.warnings.empty());
        // Only the first warning is compared, so a case may cause further ones without failing.
        const PanelConfigError& w = config.warnings[0];
        EXPECT_EQ(w.line(), c.line) << w.what();
        EXPECT_NE(std::string(w.what()).find(c.says), std::string::npos) << w.what();
        EXPECT_EQ(std::string(w.what()).find("\xEF\xBB\xBF"), std::string::npos) << "a byte order mark is never shown raw";
        // Control characters from the file must reach the message spelled out, as in the case that
        // expects the text \x1B, because a raw escape byte would be acted on by a terminal that
        // prints the warning.
        EXPECT_EQ(std::string(w.what()).find('\x1B'), std::string::npos);
    }
}

// The simulator's own lenient rules, each on one small file: what it
// takes, the bench takes, without a warning.
TEST(PanelConfigReader, TakesWhatTheSimulatorTakes) {
    // The text, a check of what was read from it, and how many warnings are allowed. The count
    // defaults to 0, so a case that leaves it out also demands silence.
    struct Case {
        const char* text;
        std::function<void(const PanelConfig&)> check;
        std::size_t warnings = 0;
    };
    // The return types are written out because a lambda would otherwise return a copy of the
    // window or gauge. at() throws when there is none, which fails the test instead of reading
    // past the end. The cases capture both helpers by reference, so they must be declared before
    // the table and outlive it.
    const auto window = [](const PanelConfig& c) -> const PanelWindow& { return c.windows.at(0); };
    const auto gauge = [](const PanelConfig& c) -> const PanelGauge& { return c.windows.at(0).gauges.at(0); };
    // Among the cases without a comment of their own: file= wins over file_1024= even when it
    // comes second, and idents may be hex (0x2712 is 10002) or names in any case.
    const Case cases[] = {
        // Keys it does not use are read past, each noted once.
        {"[Window00]\nsize_mm=64,48\nwindowsize_ratio=1.0\nwindow_size_ratio=1\npixel_size=1024,768\nfile_1024_night=n.bmp\n"
         "TEXTURES_BELOW_PANEL=1\nalpha_blend=1\n[Window01]\nsize_mm=1,1\nalpha_blend=0\nsome_new_key=3\n",
         [](const PanelConfig& c) {
             // Eight lines carry unused keys, yet seven notes are expected: alpha_blend stands in
             // both windows and is noted once for the file. Notes are kept apart from warnings,
             // whose count must stay 0 here.
             EXPECT_EQ(c.notes.size(), 7u);
             EXPECT_NE(c.notes[0].find("p/panel.cfg:3: windowsize_ratio= is read past"), std::string::npos) << c.notes[0];
         }},
        // (The bitmaps are not there: that one warning is theirs.)
        {"[Window00]\nsize_mm=64,48\nfile_1024=panel.bmp\n", [&](const PanelConfig& c) { EXPECT_EQ(window(c).background_file, "panel.bmp"); }, 1},
        {"[Window00]\nsize_mm=64,48\nfile_1024=big.bmp\nfile=small.bmp\n", [&](const PanelConfig& c) { EXPECT_EQ(window(c).background_file, "small.bmp"); }, 1},
        {"[Window00]\nsize_mm=64,48\nident=0x2712\n", [&](const PanelConfig& c) { EXPECT_EQ(window(c).ident, 10002u); }},
        {"[Window00]\nsize_mm=64,48\nident=radio_stack_panel\n", [&](const PanelConfig& c) { EXPECT_EQ(window(c).ident, 50u); }},
        {"[Window00]\nsize_mm=64,48\nident=GPS_PANEL\n", [&](const PanelConfig& c) { EXPECT_EQ(window(c).ident, 225u); }},
        {"[Window00]\nsize_mm=64,48\nident=62\n", [&](const PanelConfig& c) { EXPECT_EQ(window(c).ident, 62u); }},
        // Gauge lines: decimals dropped, empty fields and a trailing comma
        // as absent, a sixth field as the parameter, a sub-folder module.
        {"[Window00]\nsize_mm=64,48\ngauge00=m!g, 10.7, 20.2, , 40\n", [&](const PanelConfig& c) {
             // The fields are x, y, width, height. 10.7 and 20.2 lose their decimals without
             // rounding, and the empty third field makes the width 0 while 40 still lands in the
             // height.
             EXPECT_EQ(std::make_tuple(gauge(c).x, gauge(c).y, gauge(c).width, gauge(c).height), std::make_tuple(10, 20, 0, 40));
         }},
        {"[Window00]\nsize_mm=64,48\ngauge00=m!g,1,2,\n", [&](const PanelConfig& c) {
             EXPECT_EQ(std::make_tuple(gauge(c).x, gauge(c).y, gauge(c).width), std::make_tuple(1, 2, 0));
         }},
        {"[Window00]\nsize_mm=64,48\ngauge00=m!g, 1, 2, 30, 40, mode=2,fast\n", [&](const PanelConfig& c) {
             // The parameter is everything after the fifth comma, so its own comma and equals sign
             // survive: "mode=2,fast" stays in one piece.
             EXPECT_EQ(gauge(c).parameter, "mode=2,fast");
             EXPECT_EQ(gauge(c).height, 40);
         }},
        {"[Window00]\nsize_mm=64,48\ngauge00=Avionics\\nav!GPS, 0, 0\n", [&](const PanelConfig& c) {
             // The doubled backslash is one backslash in the file, followed by "nav". It is kept
             // as written in the module's name.
             EXPECT_EQ(gauge(c).module, "Avionics\\nav");
             EXPECT_EQ(gauge(c).gauge, "GPS");
         }},
        {"[Window00]\nsize_mm=64,48\ngauge00=m!g,\v1,\f2\r,3 \r\n", [&](const PanelConfig& c) {
             // Vertical tabs, form feeds and stray carriage returns around a number count as
             // blanks and are dropped.
             EXPECT_EQ(std::make_tuple(gauge(c).x, gauge(c).y, gauge(c).width), std::make_tuple(1, 2, 3));
         }},
        // [Window Titles]: other keys, gaps, titles of no window, windows
        // without a title.
        {"[Window Titles]\nWindow00=Main\nWindow05=Nowhere\nVIEW_FORWARD_DIR=0,0,0\n[Window00]\nsize_mm=64,48\n[Window02]\nsize_mm=8,8\n",
         [](const PanelConfig& c) {
             // Windows come from the [WindowNN] sections, not from the titles, so Window05 adds
             // none. The list has no gaps either: index 1 holds Window02, which takes its section
             // name as title.
             ASSERT_EQ(c.windows.size(), 2u);
             EXPECT_EQ(c.windows[0].title, "Main");
             EXPECT_EQ(c.windows[1].title, "Window02");
         }},
        // Comments after values, a byte order mark, CRLF, Windows-1252.
        {"\xEF\xBB\xBF[Window Titles]\r\nWindow00=Haupt ; the main one\r\n[Window00]\r\nsize_mm=64,48 // mm\r\nvisible=0 ; hidden\r\n",
         [&](const PanelConfig& c) {
             // A semicolon after a blank starts a comment, so the title ends at "Haupt". One
             // inside a word does not, as the "Radio;Nav" case shows.
             EXPECT_EQ(window(c).title, "Haupt");
             EXPECT_FALSE(window(c).visible);
             EXPECT_EQ(window(c).height, 48);
             EXPECT_EQ(c.encoding, "UTF-8");
         }},
        {"[Window Titles]\nWindow00=Ger\xe4te \x96 Cockpit\n[Window00]\nsize_mm=64,48\n", [&](const PanelConfig& c) {
             // The bytes E4 and 96 do not form valid UTF-8 here, so the file is taken as
             // Windows-1252 and the title is converted: E4 becomes C3 A4 (a with diaeresis) and 96
             // becomes E2 80 93 (an en dash).
             EXPECT_EQ(window(c).title, "Ger\xc3\xa4te \xe2\x80\x93 Cockpit");
             EXPECT_EQ(c.encoding, "Windows-1252");
         }},
        {"[Window Titles]\nWindow00=Radio;Nav\n[Window00]\nsize_mm=64,48\n", [&](const PanelConfig& c) { EXPECT_EQ(window(c).title, "Radio;Nav"); }},
        // Where and how the simulator lays the window out.
        {"[Window00]\nsize_mm=64,48\nposition=6\nwindow_pos=0.25,0.5\nwindow_size=0.5,0.375\nbackground_color=16,32,48\nzorder=3\n",
         [&](const PanelConfig& c) {
             const PanelWindow& w = window(c);
             EXPECT_EQ(w.position, 6);
             // These fractions are sums of powers of two, so they are exact in binary and can be
             // compared with ==. A value like 0.1 would need a tolerance if the reader kept it in
             // another precision.
             EXPECT_EQ(std::make_tuple(w.screen_x, w.screen_y, w.screen_width, w.screen_height), std::make_tuple(0.25, 0.5, 0.5, 0.375));
             // Red goes in the highest byte and blue in the lowest: 16, 32, 48 are hex 10, 20, 30.
             EXPECT_EQ(w.background_color, 0x102030);
             EXPECT_EQ(w.zorder, 3);
         }},
        {"[Window00]\nsize_mm=4,4\nzorder=5\n[Window01]\nsize_mm=4,4\n[Window02]\nsize_mm=4,4\nzorder=-1\n", [](const PanelConfig& c) {
             // The lowest zorder is drawn first. Window01 gives none and falls between -1 and 5,
             // so the result is the reverse of the file's order.
             std::string order;
             for (const PanelWindow* w : windows_in_drawing_order(c)) order += w->section + " ";
             EXPECT_EQ(order, "Window02 Window01 Window00 ");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PanelConfig config = parse_panel_config(c.text, "p/panel.cfg");
        // The message looks at the first warning only when there is one, since the count may also
        // be wrong for being 0 where 1 is expected.
        EXPECT_EQ(config.warnings.size(), c.warnings) << (config.warnings.empty() ? "" : config.warnings[0].what());
        c.check(config);
    }
}

// A .bmp file of the size given, its header alone (all the reader reads).
void write_bitmap_header(const std::filesystem::path& file, int width, int height) {
    // 14 bytes of file header and 40 of info header make 54. Bytes not set below are zero.
    unsigned char h[54] = {'B', 'M'};
    // Stores a 32-bit value lowest byte first, as the format wants: 1280 (hex 500) becomes 00 05
    // 00 00. A negative height passes through the unsigned cast as two's complement, so -100
    // becomes 9C FF FF FF.
    auto put = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) h[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put(14, 40);
    put(18, static_cast<std::uint32_t>(width));
    put(22, static_cast<std::uint32_t>(height));
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before a parse looks at it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(h), sizeof h);
}

TEST(PanelConfigReader, AWindowTakesItsSizeFromItsBitmapFoundInAnyCase) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running side by side out of each other's folder.
    // Clearing it first removes what an earlier run with the same id may have left.
    const fs::path folder = fs::temp_directory_path() / ("panel-bitmaps-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "Art");
    write_bitmap_header(folder / "Art" / "Main_Panel.BMP", 1280, 960);
    write_bitmap_header(folder / "radio.bmp", 300, -100);  // stored top-down
    // Given only a width, the height follows the bitmap's shape: 640 * 960 / 1280 = 480. Given
    // both, the bitmap's size is ignored, and given neither, it is taken whole. The negative
    // stored height must come out as 100.
    struct Case {
        const char* lines;
        int width, height;
    } cases[] = {
        {"size_mm=1280\nfile=art\\main_panel.bmp\n", 1280, 960},
        {"size_mm=640\nfile=ART/MAIN_PANEL.bmp\n", 640, 480},
        {"file=Art\\Main_Panel.bmp\n", 1280, 960},
        {"size_mm=200,50\nfile=Art\\Main_Panel.bmp\n", 200, 50},
        {"file=Radio.bmp\n", 300, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // No panel.cfg is written here. The path only tells the parser in which folder to look for
        // bitmaps.
        const PanelConfig config = parse_panel_config(std::string("[Window00]\n") + c.lines, (folder / "panel.cfg").string());
        for (const PanelConfigError& w : config.warnings) ADD_FAILURE() << w.what();
        EXPECT_EQ(std::make_pair(config.windows.at(0).width, config.windows.at(0).height), std::make_pair(c.width, c.height));
        EXPECT_FALSE(find_panel_file(folder.string(), config.windows[0].background_file).empty());
    }
    // Relative to the panel's folder, as Windows takes it; never absolute.
    EXPECT_EQ(fs::path(find_panel_file(folder.string(), "art\\..\\radio.bmp")), folder / "radio.bmp");
    // Paths are compared part by part without being simplified, so the ".." must already be
    // resolved in what find_panel_file returns.
    EXPECT_EQ(fs::path(find_panel_file((folder / "Art").string(), "../radio.bmp")), folder / "radio.bmp");
    // A path from the root, one with a drive letter and one on a network share: each must give an
    // empty string, the sign for not found.
    for (const char* outside : {"/etc/passwd", "C:\\panel.bmp", "\\\\server\\share\\panel.bmp"})
        EXPECT_EQ(find_panel_file(folder.string(), outside), "") << outside;
    fs::remove_all(folder);
}

TEST(PanelConfigReader, EveryCutOfAGoodFileReadsOrFailsWithALine) {
    const std::string text = good_panel;
    // The loop includes length 0 and the full length, so the empty and the complete text are tried
    // too. Either outcome is accepted, but an exception of another type is not caught here and
    // fails the test.
    for (std::size_t length = 0; length <= text.size(); ++length) {
        try {
            parse_panel_config(text.substr(0, length), "cut.cfg");
        } catch (const PanelConfigError& e) {
            EXPECT_GE(e.line(), 1) << e.what();
        }
    }
}

TEST(PanelConfigReader, MissingFileIsAnErrorNamingIt) {
    try {
        read_panel_config("no/such/panel.cfg");
        ADD_FAILURE() << "no error";
    } catch (const PanelConfigError& e) {
        EXPECT_NE(std::string(e.what()).find("no/such/panel.cfg"), std::string::npos);
    }
}

// A file far larger than any panel file (a gigabyte line, say) is refused
// by its size before it is read, with the size in the message.
TEST(PanelConfigReader, AFileFarTooLargeIsRefusedUnread) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("huge-" + std::to_string(::getpid()) + ".cfg");
    {
        // The inner block closes the stream, so its text is written out before the file is
        // resized.
        std::ofstream out(file, std::ios::binary);
        out << "[Window00]\nsize_mm=100,100\ngauge00=m!g, 0, 0, ";
    }
    // 1 << 30 is 1073741824, the number the message must contain below.
    std::filesystem::resize_file(file, std::uintmax_t{1} << 30);  // sparse: a gigabyte of NULs after the comma
    try {
        read_panel_config(file.string());
        ADD_FAILURE() << "a gigabyte read as a panel file";
    } catch (const PanelConfigError& e) {
        EXPECT_NE(std::string(e.what()).find("1073741824 bytes"), std::string::npos) << e.what();
    }
    std::filesystem::remove(file);
}

// A panel over the first module this build made, naming one real gauge and
// one that does not exist.
std::string panel_with(const std::string& module, const std::string& first_gauge, const std::string& second) {
    return "[Window00]\nsize_mm=100,100\ngauge00=" + module + "!" + first_gauge + ", 0, 0, 50\ngauge01=" + second +
           ", 50, 0, 50\n[Window01]\nsize_mm=10,10\nident=10002\nvisible=0\n";
}

class PanelLoaderTest : public ::testing::Test {
protected:
    // Takes the names from a module that was really built, so the tests depend on no particular
    // one. A failed ASSERT here keeps the test body from running. The probe is loaded into the
    // same host the loaders use later.
    void SetUp() override {
        const auto modules = built_modules();
        ASSERT_FALSE(modules.empty());
        module = modules.front();
        LoadedModule& probe = host.load(module_path(module));
        gauge = probe.gauges().front()->gauge_name;
    }
    // As a fixture member the host outlives the loaders and panels, which are locals of the test
    // bodies, and each test gets a fresh one.
    Host host;
    std::string module, gauge;
};

TEST_F(PanelLoaderTest, InstallsEveryGaugeOnItsWindow) {
    const PanelConfig config = parse_panel_config(panel_with(module, gauge, module + "!" + gauge), "p.cfg");
    PanelLoader loader(host, GAUGE_MODULE_DIR);
    const InstalledPanel panel = loader.install(config);
    ASSERT_EQ(panel.gauges.size(), 2u);
    EXPECT_EQ(panel.gauges[0].instance->name(), gauge);
    // Installed gauges keep the file's order: x = 50 is that of gauge01.
    EXPECT_EQ(panel.gauges[1].placement->x, 50);
    // Both instances share the one loaded copy of the module.
    EXPECT_EQ(&panel.gauges[0].instance->module(), &panel.gauges[1].instance->module());
    // Installing also passes each window's visibility to the host under its ident. [Window01] has
    // ident 10002 and visible=0.
    EXPECT_FALSE(host.window_visible(10002));
    EXPECT_TRUE(panel.notes.empty());
}

TEST_F(PanelLoaderTest, StrictInstallRefusesUnknownModulesAndGaugesByName) {
    struct Case {
        std::string second;
        std::string says;
    };
    // The first case finds the module but not the gauge, the second fails at the module. Both must
    // be blamed on gauge01's line, 4.
    const Case cases[] = {
        {module + "!No_Such_Gauge", "module '" + module + "' has no gauge named \"No_Such_Gauge\""},
        {"no_such_module!" + gauge, "no module 'no_such_module'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        const PanelConfig config = parse_panel_config(panel_with(module, gauge, c.second), "panels/p.cfg");
        PanelLoader loader(host, GAUGE_MODULE_DIR);
        try {
            loader.install(config);
            ADD_FAILURE() << "no error";
        } catch (const PanelConfigError& e) {
            EXPECT_EQ(e.line(), 4);
            EXPECT_NE(std::string(e.what()).find("panels/p.cfg:4: gauge01: " + c.says), std::string::npos) << e.what();
        }
    }
    // Strict, a warning of the file is an error too.
    const PanelConfig warned = parse_panel_config(panel_with(module, gauge, module + "!" + gauge) + "visible=maybe\n", "p.cfg");
    PanelLoader loader(host, GAUGE_MODULE_DIR);
    EXPECT_THROW(loader.install(warned), PanelConfigError);
    // The same file passes the lenient install, and the loader can still be used after the strict
    // one threw.
    EXPECT_NO_THROW(loader.install_available(warned));
}

TEST_F(PanelLoaderTest, GaugesTheBenchLacksArePlaceholdersWithOneWarningAModule) {
    const PanelConfig config = parse_panel_config(
        panel_with(module, gauge, module + "!No_Such_Gauge") + "gauge00=absent_module!X, 0, 0\ngauge01=Absent_Module!Y, 5, 5, 20, 10\n",
        "p.cfg");
    PanelLoader loader(host, GAUGE_MODULE_DIR);
    const InstalledPanel panel = loader.install_available(config);
    ASSERT_EQ(panel.gauges.size(), 1u);
    // One placeholder for each gauge that could not be made, in file order: the unknown gauge of
    // [Window00], then X and Y of [Window01].
    ASSERT_EQ(panel.placeholders.size(), 3u);
    EXPECT_EQ(panel.placeholders[0].placement->gauge, "No_Such_Gauge");
    EXPECT_EQ(panel.placeholders[2].placement->gauge, "Y");
    // Compares addresses: the placeholder points at the window inside the panel's own config, not
    // at an equal one elsewhere.
    EXPECT_EQ(panel.placeholders[2].window, &panel.config->windows[1]);
    ASSERT_EQ(panel.warnings.size(), 2u);
    EXPECT_NE(panel.warnings[0].find("p.cfg:9: gauge00: no module 'absent_module'"), std::string::npos) << panel.warnings[0];
    EXPECT_NE(panel.warnings[0].find("gauge00 absent_module!X (line 9), gauge01 Absent_Module!Y (line 10)"), std::string::npos)
        << panel.warnings[0];
    EXPECT_NE(panel.warnings[1].find("p.cfg:4: gauge01: module '" + module + "' has no gauge named \"No_Such_Gauge\"; drawn as a placeholder"),
              std::string::npos)
        << panel.warnings[1];

    // Even when no gauge at all can be made, the lenient install returns a panel instead of
    // throwing.
    const PanelConfig nothing = parse_panel_config("[Window00]\nsize_mm=1,1\ngauge00=absent_module!X, 0, 0\n", "q.cfg");
    EXPECT_TRUE(loader.install_available(nothing).gauges.empty());
}

// Module and gauge names are Windows names: any case, either slash.
TEST_F(PanelLoaderTest, AModuleIsFoundInAnyCase) {
    std::string upper = module;
    // The cast to unsigned char is required: toupper is undefined for negative values other than
    // EOF, which a plain char above 127 may be.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string lower_gauge = gauge;
    for (char& c : lower_gauge) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const PanelConfig config = parse_panel_config(panel_with(module, gauge, upper + "!" + lower_gauge), "p.cfg");
    PanelLoader loader(host, GAUGE_MODULE_DIR);
    const InstalledPanel panel = loader.install(config);
    ASSERT_EQ(panel.gauges.size(), 2u);
    // The instance carries the gauge's name as the module spells it, not the lower-case form in
    // the panel file.
    EXPECT_EQ(panel.gauges[1].instance->name(), gauge);
    EXPECT_EQ(&panel.gauges[0].instance->module(), &panel.gauges[1].instance->module()) << "one module, loaded once";
}

}  // namespace
}  // namespace bench::testing
