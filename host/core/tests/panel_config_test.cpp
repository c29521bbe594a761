// The panel.cfg reader and loader: what a good file gives, and that every
// bad line is reported with its file, its line and what is wrong.
#include <gtest/gtest.h>

#include <string>

#include "bench/panel_config.h"
#include "bench_test.h"

namespace bench::testing {
namespace {

// Covers panel.cfg from text to live gauges: parse_panel_config turns a string into windows and
// gauges, read_panel_config does so from a path, and PanelLoader installs the parsed result in a
// Host. The parser tests need no module and use fixed texts; the loader tests build theirs from
// the first module of the build, so they are tied to no aircraft. Parsing and strict install
// report trouble by throwing PanelConfigError, while install_available carries on and leaves
// notes. Line numbers count from 1 and run through both stages, so a gauge keeps the line it was
// read from.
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
    // The text gives no name of its own; "toral" is the folder that holds panel.cfg in the path
    // passed in.
    EXPECT_EQ(c.name, "toral");
    // Four sections follow the opening comment and only the two [WindowNN] ones become windows;
    // [Window Titles] feeds their titles and [Views] is accepted without becoming one.
    ASSERT_EQ(c.windows.size(), 2u);
    const PanelWindow& main = c.windows[0];
    EXPECT_EQ(main.title, "Main Panel");
    EXPECT_EQ(main.width, 1600);
    EXPECT_EQ(main.height, 1200);
    EXPECT_EQ(main.position, 7);
    // The ident may be written as a word or as a number: MAIN_PANEL here, 10002 in the second
    // window.
    EXPECT_EQ(main.ident, main_panel_ident);
    ASSERT_EQ(main.gauges.size(), 2u);
    EXPECT_EQ(main.gauges[1].module, "toral_mainpanel");
    EXPECT_EQ(main.gauges[1].gauge, "Brzinomjer");
    EXPECT_EQ(main.gauges[1].x, 40);
    EXPECT_EQ(main.gauges[1].width, 256);
    EXPECT_EQ(main.gauges[1].height, 0);  // keeps the picture's aspect ratio
    EXPECT_EQ(main.gauges[1].line, 12);
    const PanelWindow& start = c.windows[1];
    // The trailing comment goes, and so do the spaces in front of it.
    EXPECT_EQ(start.title, "Start Panel");
    // This section's lines end in \r\n, so its values come out right only if the carriage return
    // is dropped before they are read.
    EXPECT_FALSE(start.visible);
    EXPECT_EQ(start.ident, 10002u);
    ASSERT_EQ(start.gauges.size(), 1u);
    // With only x and y on the line the size stays 0, meaning not given.
    EXPECT_EQ(start.gauges[0].width, 0);
}

// A faulty text, the line the error must carry and a piece of the message it must contain.
struct BadPanel {
    const char* text;
    int line;
    const char* says;
};

TEST(PanelConfigReader, ReportsEachBadLineWithFileAndLine) {
    const BadPanel cases[] = {
        {"size_mm=10,10\n", 1, "outside any [section]"},
        {"[Window00]\nsize_mm=10\n", 2, "size_mm= wants two positive whole numbers"},
        {"[Window00]\nsize_mm=10,-4\n", 2, "size_mm="},
        {"[Window00]\nsize_mm=100000,100000\n", 2, "is larger than"},
        {"[Window00]\nsize_mm=10,10\ngauge00=toral_mainpanel Brzinomjer, 1, 2\n", 3, "is not module!gauge"},
        {"[Window00]\nsize_mm=10,10\ngauge00=toral_mainpanel!Brzinomjer, 1\n", 3, "expected module!gauge, x, y"},
        {"[Window00]\nsize_mm=10,10\ngauge00=m!g, 1, two\n", 3, "position wants whole numbers"},
        {"[Window00]\nsize_mm=10,10\ngauge00=m!g, 1, 2, 0\n", 3, "width wants a positive whole number"},
        {"[Window00]\nsize_mm=10,10\ngauge00=m!g, 1, 2, 3, 4, 5\n", 3, "expected module!gauge"},
        {"[Window00]\nsize_mm=10,10\ngauge00=m!g, 1, 2\ngauge00=m!h, 1, 2\n", 4, "given twice"},
        {"[Window00]\nsize_mm=10,10\ngaugeXY=m!g, 1, 2\n", 3, "is not a gauge key"},
        {"[Window00]\nsize_mm=10,10\nvisible=yes\n", 3, "visible= wants 0 or 1"},
        {"[Window00]\nsize_mm=10,10\nident=SOMEWHERE\n", 3, "ident= wants a window number"},
        {"[Window00]\nsize_mm=10,10\nposition=9\n", 3, "position= wants a whole number 0 to 8"},
        {"[Window00]\nsize_mm=10,10\nsizemm=3,3\n", 3, "unknown key 'sizemm'"},
        {"[Window00]\nsize_mm=10,10\njust some words\n", 3, "expected key=value"},
        {"[Window00\nsize_mm=10,10\n", 1, "closing ']'"},
        {"[Window00]\nsize_mm=10,10\n[Window00]\n", 3, "given twice"},
        {"[Window00]\nposition=1\n", 1, "has no size_mm="},
        {"[Window00]\nsize_mm=1,1\n[Window01]\nsize_mm=1,1\nident=MAIN_PANEL\n", 3, "ident 0 of another window"},
        {"[Window Titles]\nWindow05=Lost\n[Window00]\nsize_mm=1,1\n", 2, "which has no section"},
        {"[Window Titles]\nPanel=Main\n", 2, "wants WindowNN=title"},
        {"// nothing but a comment\n", 1, "no [WindowNN] section"},
    };
    for (const BadPanel& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parse_panel_config(c.text, "bad/panel.cfg");
            // Reached only when the parser accepts the text; the failure is recorded and the
            // remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const PanelConfigError& e) {
            EXPECT_EQ(e.file(), "bad/panel.cfg");
            EXPECT_EQ(e.line(), c.line);
            const std::string what = e.what();
            // rfind from position 0 matches only at the start, so the message has to open with,
            // for example, "bad/panel.cfg:2: ".
            EXPECT_EQ(what.rfind("bad/panel.cfg:" + std::to_string(c.line) + ": ", 0), 0u) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
}

// Cuts fall inside keys, numbers and \r\n pairs. Many still read, since "size_mm=1600,1" is a
// valid line, so success is accepted; an exception of another type is not caught here and fails
// the test.
TEST(PanelConfigReader, EveryCutOfAGoodFileReadsOrFailsWithALine) {
    const std::string text = good_panel;
    // The bound is inclusive, so the empty text and the whole text are tried as well.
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

// A panel over the first module this build made, naming one real gauge and
// one that does not exist.
std::string panel_with(const std::string& module, const std::string& first_gauge, const std::string& second) {
    return "[Window00]\nsize_mm=100,100\ngauge00=" + module + "!" + first_gauge + ", 0, 0, 50\ngauge01=" + second +
           ", 50, 0, 50\n[Window01]\nsize_mm=10,10\nident=10002\nvisible=0\n";
}

class PanelLoaderTest : public ::testing::Test {
protected:
    // Picks names that exist in this build. A failed ASSERT here keeps the test body from running,
    // so front() is not called on an empty list.
    void SetUp() override {
        const auto modules = built_modules();
        ASSERT_FALSE(modules.empty());
        module = modules.front();
        LoadedModule& probe = host.load(module_path(module));
        // Needs a module with at least one gauge; the name is copied into a std::string.
        gauge = probe.gauges().front()->gauge_name;
    }
    Host host;
    std::string module, gauge;
};

TEST_F(PanelLoaderTest, InstallsEveryGaugeOnItsWindow) {
    // The same gauge is placed twice, at x 0 and x 50, to show that a module can serve several
    // instances.
    const PanelConfig config = parse_panel_config(panel_with(module, gauge, module + "!" + gauge), "p.cfg");
    PanelLoader loader(host, GAUGE_MODULE_DIR);
    const InstalledPanel panel = loader.install(config);
    ASSERT_EQ(panel.gauges.size(), 2u);
    EXPECT_EQ(panel.gauges[0].instance->name(), gauge);
    EXPECT_EQ(panel.gauges[1].placement->x, 50);
    // Both instances share the one loaded copy of the module.
    EXPECT_EQ(&panel.gauges[0].instance->module(), &panel.gauges[1].instance->module());
    // visible=0 in [Window01] has reached the host under that window's ident.
    EXPECT_FALSE(host.window_visible(10002));
    EXPECT_TRUE(panel.notes.empty());
}

TEST_F(PanelLoaderTest, StrictInstallRefusesUnknownModulesAndGaugesByName) {
    // The whole "module!gauge" for gauge01, and what the message must say after its key.
    struct Case {
        std::string second;
        std::string says;
    };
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
}

TEST_F(PanelLoaderTest, LenientInstallLeavesOutWhatIsMissingWithANote) {
    // The appended gauge00 joins [Window01], the last section, so it does not clash with the
    // gauge00 of [Window00].
    const PanelConfig config =
        parse_panel_config(panel_with(module, gauge, module + "!No_Such_Gauge") + "gauge00=absent_module!X, 0, 0\n", "p.cfg");
    PanelLoader loader(host, GAUGE_MODULE_DIR);
    const InstalledPanel panel = loader.install_available(config);
    // Three gauges are asked for: one is installed and each of the other two leaves a note.
    ASSERT_EQ(panel.gauges.size(), 1u);
    ASSERT_EQ(panel.notes.size(), 2u);
    EXPECT_NE(panel.notes[0].find("absent_module"), std::string::npos);
    EXPECT_NE(panel.notes[1].find("No_Such_Gauge"), std::string::npos);

    // A panel with nothing available gives an empty result, not an exception.
    const PanelConfig nothing = parse_panel_config("[Window00]\nsize_mm=1,1\ngauge00=absent_module!X, 0, 0\n", "q.cfg");
    EXPECT_TRUE(loader.install_available(nothing).gauges.empty());
}

}  // namespace
}  // namespace bench::testing
