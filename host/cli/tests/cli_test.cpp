// gaugebench's command line: every bad input gives one clear line on
// stderr and a non-zero exit; a good render writes its pictures.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/module_folder.h"
#include "private_folder.h"

namespace fs = std::filesystem;

namespace {

// What one command left behind. status is the shell's exit code, or 128 when the shell did not
// exit normally; out is empty when the output was sent elsewhere.
struct Result {
    int status;
    std::string out, err;
};

// A file's bytes, whole ("" when it cannot be read).
std::string text_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    // Inserting from a stream that did not open adds nothing, so a file that is absent and one
    // that is empty both come back as "". Tests that must tell the two apart ask fs::exists as
    // well.
    s << in.rdbuf();
    return s.str();
}

// `stdout_to` sends the output elsewhere (/dev/full); `before` goes in
// front of the command ("timeout 20 ").
Result gaugebench(const std::string& args, const std::string& stdout_to = "", const std::string& before = "") {
    // Numbers the calls, so that each one gets a pair of files of its own and no result is read
    // from an earlier command's output.
    static int n = 0;
    // What the commands print, kept until the tests end.
    static const PrivateFolder printed("gaugebench-cli");
    const fs::path& dir = printed.path;
    const std::string out = (dir / ("out" + std::to_string(n))).string();
    // The number goes up here, after the output's name was made from it: the first call writes
    // out0 and err0, the second out1 and err1.
    const std::string err = (dir / ("err" + std::to_string(n++))).string();
    // The whole line is read by the shell, which splits `args` at blanks. A path put into it
    // therefore has to be free of blanks and of characters the shell treats specially.
    std::string command = before + std::string(GAUGEBENCH) + " " + args + " >" + (stdout_to.empty() ? out : stdout_to) + " 2>" + err;
    const int raw = std::system(command.c_str());
    // std::system gives a wait status, not an exit code, so it has to be unpacked first. 128 lies
    // outside the 0, 1 and 2 the tests expect, so an abnormal end cannot pass for one of them.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128, text_of(out), text_of(err)};
}

// The first module this build made (its manifest).
std::string first_module() {
    const auto modules = bench::read_module_manifest(MODULE_MANIFEST);
    // An empty manifest is as useless as none: the tests build their panels around a real module.
    // Throwing fails the calling test with the manifest's path instead of letting it go on with an
    // empty name.
    if (!modules || modules->empty()) throw std::runtime_error(std::string(MODULE_MANIFEST) + ": no module built");
    return modules->front();
}

// The first gauge of the first module, as gaugebench lists it.
std::string first_gauge() {
    // Runs a whole command on every call, so a test that needs the name often keeps it in a
    // variable. Its status is not looked at here: a listing that failed gives an empty name.
    const Result r = gaugebench(std::string("list ") + MODULE_DIR + "/" + first_module() + ".so");
    std::istringstream in(r.out);
    std::string header, name;
    // The first line is the listing's header. The gauge is the first word of the line after it,
    // and the rest of that line is ignored.
    std::getline(in, header);
    in >> name;
    return name;
}

// Gives each test a folder of its own, made before its body and let go after it, so tests can
// reuse names such as p.cfg and run without meeting each other's files.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::make_unique<PrivateFolder>("gaugebench-cli-files");
        // A copy of the path, for short use in the tests. It does not own the folder; `folder`
        // does.
        dir = folder->path;
    }
    void TearDown() override { folder.reset(); }
    // Writes `text` under the test's folder and gives back the full path, ready for a command
    // line. An existing file of that name is overwritten, which some tests use to change a panel
    // between two runs. A name with a folder in it needs that folder made first.
    std::string file(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        // The stream is a temporary, closed at the end of this statement, so the text has left its
        // buffer before the path is returned and a command can read the file at once.
        std::ofstream(p) << text;
        return p.string();
    }
    // A pointer, so that the folder's life can begin in SetUp() and end in TearDown() instead of
    // following the fixture object.
    std::unique_ptr<PrivateFolder> folder;
    fs::path dir;
};

// Counts line ends, not pieces of text: "a\nb" counts as 1. A message passes as one line only when
// it also ends its line.
std::size_t lines(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// Runs the command once for each row of a table and checks its exit code and a piece of its error
// text. The files the rows name are made first, each wrong in one way, so that the reason reported
// can only be the one meant.
TEST_F(CliTest, EachBadInputGivesOneLineAndANonZeroExit) {
    const std::string bad_cfg = file("bad.cfg", "[Window00]\nsize_mm=100,100\ngauge00=nothing here\n");
    const std::string unknown_gauge =
        file("unknown.cfg", "[Window00]\nsize_mm=100,100\ngauge00=" + first_module() + "!No_Such_Gauge, 0, 0\n");
    const std::string bad_json = file("bad.json", "{\"duration\": 10, \"events\": [ {\"at\": 1,, } ]}");
    const std::string bad_scenario = file("bad-scenario.json", R"({"duration": 10, "events": [{"at": 1, "set": {"nope": 1}}]})");
    // The length is given because the text holds zero bytes: built from the pointer alone, the
    // string would end after its fourth byte. The eighth byte is the literal's own terminator.
    const std::string binary = file("binary.cfg", std::string("\x01\xff\xfe[\0\0\0", 8));
    const std::string gauge = first_gauge();
    // The event at 12 s lies beyond the scenario's 10 s, while the key itself is well formed, so
    // the moment is what gets refused.
    const std::string late_event = file("late.json", R"({"duration": 10, "events": [{"at": 12, "key": 1}]})");
    const std::string no_such_gauge = file("no-gauge.json", R"({"duration": 10, "events": [{"at": 1, "click": ")" +
                                                                first_module() + R"(!No_Such_Gauge", "area": 0}]})");
    // Module and gauge are real here, so the refusal has to come from the area's number, and the
    // message can go on to say what the gauge has.
    const std::string no_such_area = file("no-area.json", R"({"duration": 10, "events": [{"at": 1, "click": ")" +
                                                              first_module() + "!" + gauge + R"(", "area": 999}]})");
    // A folder with a file in it and no sign of an earlier gaugebench output, which a run without
    // --force must refuse to write into.
    const std::string foreign = (dir / "someone-elses").string();
    fs::create_directories(foreign);
    file("someone-elses/notes.txt", "mine");
    struct Case {
        std::string args;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"", 2, "usage: gaugebench"},
        {"fly", 2, "unknown command 'fly'"},
        {"run --fast", 2, "unknown option --fast"},
        {"render", 2, "render takes one PANEL.cfg"},
        {"render " + bad_cfg + " --at", 2, "--at needs a value"},
        {"render " + bad_cfg + " --at soon", 2, "--at wants seconds"},
        {"render " + (dir / "missing.cfg").string(), 1, "missing.cfg:0: cannot open the panel file"},
        {"render --strict " + bad_cfg, 1, "bad.cfg:3: gauge00: 'nothing here' is not module!gauge"},
        {"render " + binary, 1, "binary.cfg:1:"},
        {"render --strict " + unknown_gauge, 1,
         "unknown.cfg:3: gauge00: module '" + first_module() + "' has no gauge named \"No_Such_Gauge\""},
        {"run " + bad_json, 1, "bad.json:1:"},
        {"run " + bad_scenario, 1, "events[0]: unknown variable \"nope\""},
        {"run " + (dir / "missing.json").string(), 1,
         "missing.json: cannot open the scenario file: No such file or directory"},
        {"run " + late_event, 1, "late.json: events[0]: \"at\" must lie within the scenario's duration, 0 to 10 s"},
        {"run " + no_such_gauge, 1,
         "no-gauge.json: events[0]: module '" + first_module() + "' has no gauge named \"No_Such_Gauge\""},
        {"run " + no_such_area, 1, "no-area.json: events[0]: " + first_module() + "!" + gauge + " has"},
        {"run --print-default --variables", 2, "--print-default and --variables exclude each other"},
        {"run --keys --out x", 2, "--keys prints a listing and takes no scenario"},
        {"run --video-fps 30", 2, "--video-fps wants 0 to 18"},
        {"run --out " + foreign, 1, "is not empty and holds no earlier gaugebench output"},
        {"render --gauge " + first_module() + "!" + gauge + " --set nope=1", 2, "unknown variable \"nope\""},
        {"render --gauge " + first_module() + "!" + gauge + " --set tick", 2, "--set wants VARIABLE=VALUE"},
        {"render --gauge " + first_module() + "!" + gauge + " --size 0x5", 2, "--size wants WIDTHxHEIGHT"},
        {"render --gauge " + first_module() + "!" + gauge + " --at 3", 2, "--at and --scenario are for a panel"},
        {"render --gauge " + first_module() + "!No_Such_Gauge", 1, "has no gauge named \"No_Such_Gauge\""},
        {"render " + bad_cfg + " --size 10x10", 2, "--set and --size are for --gauge"},
        {"run --strict --panel " + unknown_gauge, 1, "has no gauge named"},
        {"inspect nothing", 2, "'nothing' is not MODULE!GAUGE"},
        {"inspect no_such_module!Gauge", 1, "no module 'no_such_module'"},
        {"inspect " + first_module() + "!No_Such_Gauge", 1, "has no gauge named \"No_Such_Gauge\""},
        {"list " + bad_cfg, 1, "gaugebench list:"},
        {"serve --port 70000", 2, "a port goes from 0 to 65535"},
        {"run --flightgear-log no/such.csv", 1, "no/such.csv: No such file or directory"},
        {"run --flightgear-log " + bad_cfg, 1, "no FlightGear sample"},
        {"serve --strict " + unknown_gauge, 1, "has no gauge named"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = gaugebench(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // Only status 1 is held to a single line. For a wrong command line the expected text is
        // looked for, however much is printed around it.
        if (c.status == 1) {
            EXPECT_EQ(lines(r.err), 1u) << r.err;
        }
        // A search, not a comparison: paths in front of the text differ from one test folder to
        // the next.
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

// A module file a folder's manifest leaves out (an earlier build's) is not
// loaded by any command; without the manifest the folder offers it.
TEST_F(CliTest, AModuleTheFoldersManifestLeavesOutIsNotLoaded) {
    // This local hides the fixture's `folder` for the rest of the test. It holds a copy of one
    // module, so its manifest can be changed without touching the build's own.
    const fs::path folder = dir / "modules";
    fs::create_directories(folder);
    fs::copy_file(std::string(MODULE_DIR) + "/" + first_module() + ".so", folder / (first_module() + ".so"));
    const std::string target = first_module() + "!" + first_gauge();
    const std::string modules = " --modules " + folder.string();
    // The same commands run against both manifests, with the module file in place each time. Only
    // the manifest can then explain the difference.
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed ? "listed" : "left out");
        // The unlisted case still has a manifest, one that names no module. That must hide the
        // module, whereas removing the manifest altogether, further down, must show it again.
        file("modules/modules.list", listed ? first_module() + "\n" : "# none\n");
        const Result list = gaugebench("list" + modules);
        const Result inspect = gaugebench("inspect " + target + modules);
        const Result render =
            gaugebench("render --gauge " + target + modules + " --out " + (dir / "r").string() + " --force");
        if (listed) {
            // rfind with position 0 looks at the very start only, so this asks whether the listing
            // begins with the module's name, not whether it holds it somewhere.
            EXPECT_EQ(list.out.rfind(first_module() + " (", 0), 0u) << list.out;
            EXPECT_EQ(inspect.status, 0) << inspect.err;
            EXPECT_EQ(render.status, 0) << render.err;
        } else {
            // Listing a folder simply passes over the module, while the two commands that name it
            // outright must fail and say why.
            EXPECT_EQ(list.out.find(first_module()), std::string::npos) << list.out;
            for (const Result& r : {inspect, render}) {
                EXPECT_EQ(r.status, 1);
                EXPECT_NE(r.err.find("leaves it out"), std::string::npos) << r.err;
            }
        }
    }
    // The module file has stayed where it was, so this last command differs from the refused one
    // only in that no manifest stands beside it.
    fs::remove(folder / "modules.list");
    EXPECT_EQ(gaugebench("inspect " + target + modules).status, 0);
}

TEST_F(CliTest, EveryCommandHasHelp) {
    // The first entry is the general help, with no command before it; the others ask one command
    // each. Help is a success, so it belongs on the output and not on the error stream.
    for (const char* command : {"--help", "list --help", "inspect --help", "render --help", "run --help", "serve --help"}) {
        SCOPED_TRACE(command);
        const Result r = gaugebench(command);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("usage: gaugebench"), std::string::npos);
    }
    // The general help lists every command, each under its own name.
    const Result r = gaugebench("--help");
    // The line break, the indent and the blank after the name tie the match to an entry of the
    // list. A mere mention of "run" in some sentence does not count.
    for (const char* command : {"inspect", "list", "render", "run", "serve"})
        EXPECT_NE(r.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
}

// Two windows in two lightings make four pictures, named after the panel file, the window and the
// light. The second window holds no gauge and must be drawn all the same.
TEST_F(CliTest, RenderWritesOnePictureAWindowAndLightingAtTheGivenMoment) {
    const std::string cfg = file("p.cfg", "[Window00]\nsize_mm=120,80\ngauge00=" + first_module() + "!" +
                                              first_gauge() + ", 10, 10, 100\n[Window01]\nsize_mm=30,30\nident=62\n");
    const Result r = gaugebench("render " + cfg + " --at 5 --night --out " + (dir / "pictures").string());
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* name : {"p-Window00-day.png", "p-Window00-night.png", "p-Window01-day.png", "p-Window01-night.png"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::exists(dir / "pictures" / name));
        // Each picture is also named on the output, so a user learns where it went without looking
        // through the folder.
        EXPECT_NE(r.out.find(name), std::string::npos);
    }
}

TEST_F(CliTest, RunWritesSnapshotsKeyEventsSoundsAndTheReport) {
    const std::string cfg =
        file("p.cfg", "[Window00]\nsize_mm=120,80\ngauge00=" + first_module() + "!" + first_gauge() + ", 0, 0\n");
    // The snapshot carries a label and the event a note, both optional: other scenarios here give
    // a snapshot as a bare number. The key is written as hexadecimal text, the form in which the
    // log is searched for it below.
    const std::string scenario = file("s.json", R"({"name": "short", "duration": 3, "snapshots": [{"at": 1, "label": "one"}],
        "events": [{"at": 0.5, "key": "0x102C1", "note": "battery"}]})");
    const fs::path out = dir / "run";
    const Result r = gaugebench("run " + scenario + " --panel " + cfg + " --out " + out.string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("index.html"), std::string::npos);
    EXPECT_TRUE(fs::exists(out / "index.html"));
    EXPECT_TRUE(fs::exists(out / "p" / "0-Window00-day.png"));
    EXPECT_TRUE(fs::exists(out / "p" / "0-Window00-night.png"));
    EXPECT_FALSE(fs::exists(out / "p" / "sounds.wav")) << "a run that played nothing writes no sound file";
    // The scenario's key, among whatever the first module's gauge sends itself.
    std::ifstream keys(out / "p" / "key_events.jsonl");
    std::string line, scenario_key;
    // The empty test comes first, so reading stops at the first match. Without a match the loop
    // ends with the file and the name stays empty, which the assertion below reports.
    while (scenario_key.empty() && std::getline(keys, line))
        if (line.find("\"id\": \"0x102C1\"") != std::string::npos) scenario_key = line;
    ASSERT_FALSE(scenario_key.empty());
    EXPECT_NE(scenario_key.find("\"t\": 0.5"), std::string::npos) << scenario_key;
}

// A 24-bit .bmp of one colour.
std::string bitmap(int width, int height, unsigned char r, unsigned char g, unsigned char b) {
    // A bitmap's rows are padded to a multiple of four bytes. A width of 160 needs 480 bytes and
    // stays there; a width of 5 needs 15 and becomes (15 + 3) / 4 * 4 = 16.
    const int stride = (width * 3 + 3) / 4 * 4;
    // Room for a 14-byte file header, a 40-byte picture header and the rows. For 160 x 120 that is
    // 54 + 480 * 120 = 57654 bytes. Starting from zeros leaves the padding and the unset header
    // fields, such as the one for no compression, already right.
    std::string bmp(54 + static_cast<std::size_t>(stride) * height, '\0');
    // Stores a number lowest byte first, as the format wants whatever the machine's own order is:
    // 57654, or 0xE136, becomes 36 E1 00 00.
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, static_cast<std::uint32_t>(bmp.size()));
    // Where the pixels begin, directly behind both headers. The 40 after it is the size of the
    // second header, which tells a reader which kind of header it is.
    put(10, 54);
    put(14, 40);
    put(18, static_cast<std::uint32_t>(width));
    put(22, static_cast<std::uint32_t>(height));
    // One colour plane, and below it 24 bits a pixel. Both fields are two bytes wide; their upper
    // bytes are zero already, so setting the lower one is enough.
    bmp[26] = 1;
    bmp[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A positive height means the rows are stored from the bottom up. With a single colour
            // that makes no difference, so they are filled in plain order.
            const std::size_t at = 54 + static_cast<std::size_t>(y) * stride + x * 3;
            // The format keeps a pixel as blue, green, red, the reverse of the parameters' order.
            bmp[at] = static_cast<char>(b);
            bmp[at + 1] = static_cast<char>(g);
            bmp[at + 2] = static_cast<char>(r);
        }
    return bmp;
}

// A panel.cfg as an aircraft's own, with one of our gauges dropped in:
// drawn whole, the others as placeholders, with what was passed over said.
TEST_F(CliTest, AnAircraftsOwnPanelFileRendersWithOurGaugeInIt) {
    // Exercises what hand-made panel files contain: Windows line ends, a byte outside ASCII, empty
    // fields, a size with one number, a comment after a value and modules that are not here.
    const std::string gauge = first_module() + "!" + first_gauge();
    fs::create_directories(dir / "aircraft" / "Panel");
    // The file on disk is Panel/Main.BMP while the panel below asks for panel\main.bmp, so finding
    // it takes both a turned slash and a search that ignores case.
    std::ofstream(dir / "aircraft" / "Panel" / "Main.BMP", std::ios::binary) << bitmap(160, 120, 40, 60, 80);
    const std::string cfg = file("aircraft/panel.cfg",
                                 "// Panel of a freeware twin\r\n"
                                 "[Window Titles]\r\n"
                                 "Window00=Haupt\xe4nsicht\r\n"
                                 "Window01=GPS\r\n"
                                 "VIEW_FORWARD_DIR=10,0,0\r\n"
                                 "\r\n"
                                 "[Window00]\r\n"
                                 "file=panel\\main.bmp\r\n"
                                 "size_mm=640\r\n"
                                 "windowsize_ratio=1.000\r\n"
                                 "position=7\r\n"
                                 "visible=1 ; always\r\n"
                                 "ident=MAIN_PANEL\r\n"
                                 "gauge00=Cessna!Airspeed, 10,10,100,100\r\n"
                                 "gauge01=" + gauge + ", 200.5, 40, , , some parameter\r\n"
                                 "gauge02=Cessna!Altimeter,300,10,\r\n"
                                 "\r\n"
                                 "[Window01]\r\n"
                                 "file_1024=gps_bg.bmp\r\n"
                                 "size_mm=300,200\r\n"
                                 "background_color=10,80,10\r\n"
                                 "ident=GPS_PANEL\r\n"
                                 "zorder=2\r\n"
                                 "gauge00=fs9gps!gps_500, 0,0,300,200\r\n");
    const fs::path out = dir / "render";
    const Result r = gaugebench("render " + cfg + " --out " + out.string());
    EXPECT_EQ(r.status, 0) << r.err;
    // A file called panel.cfg is named in the output after the folder it lies in, here "aircraft";
    // other panel files here lend their own name instead.
    EXPECT_TRUE(fs::exists(out / "aircraft-Window00-day.png")) << r.out;
    EXPECT_TRUE(fs::exists(out / "aircraft-Window01-day.png")) << r.out;
    // What was passed over is said on the error stream although the status is 0. Gauges of one
    // absent module share a note, with the line of each.
    for (const char* said : {"no module 'Cessna'", "gauge00 Cessna!Airspeed (line 14), gauge02 Cessna!Altimeter (line 16)",
                             "no module 'fs9gps'", "background 'gps_bg.bmp' is not in", "windowsize_ratio= is read past"})
        EXPECT_NE(r.err.find(said), std::string::npos) << said << " in\n" << r.err;
    const Result strict = gaugebench("render --strict " + cfg + " --out " + (dir / "strict").string());
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(lines(strict.err), 1u) << strict.err;
    EXPECT_NE(strict.err.find("panel.cfg:19: [Window01] background"), std::string::npos) << strict.err;
}

TEST_F(CliTest, PanelsFlownSideBySideReportInTheirOrderAndOneFailureFailsTheRun) {
    const std::string gauge = first_module() + "!" + first_gauge();
    const std::string scenario = file("s.json", R"({"duration": 2, "snapshots": [{"at": 1, "label": "one"}]})");
    // Given in the order b, a (not sorted): the page and the files keep it.
    const std::string b = file("b.cfg", "[Window00]\nsize_mm=120,80\ngauge00=" + gauge + ", 0, 0, 120, 80\n");
    // The two windows differ in size, so that the panels are not copies of one another.
    const std::string a = file("a.cfg", "[Window00]\nsize_mm=60,40\ngauge00=" + gauge + ", 0, 0, 60, 40\n");
    const fs::path out = dir / "run";
    const Result r = gaugebench("run " + scenario + " --panel " + b + " --panel " + a + " --video-fps 6 --out " + out.string());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string html = text_of(out / "index.html");
    // The page gives each panel an element with the panel's name as its id, so the place of that
    // text shows the order in which they were written.
    const std::size_t at_b = html.find("id=\"b\""), at_a = html.find("id=\"a\"");
    ASSERT_NE(at_b, std::string::npos);
    ASSERT_NE(at_a, std::string::npos);
    EXPECT_LT(at_b, at_a);
    for (const char* panel : {"a", "b"}) {
        SCOPED_TRACE(panel);
        EXPECT_TRUE(fs::exists(out / panel / "0-Window00-day.png"));
        EXPECT_TRUE(fs::exists(out / panel / "flight.mp4"));
        // Each panel has its own folder beside the page, and the page refers to the pictures by
        // that relative path.
        EXPECT_NE(html.find(std::string("src=\"") + panel + "/0-Window00-night.png\""), std::string::npos);
    }

    // A panel that cannot be installed fails the whole run with its reason,
    // once, and leaves the earlier output as it was.
    const std::string broken =
        file("broken.cfg", "[Window00]\nsize_mm=60,40\ngauge00=" + first_module() + "!No_Such_Gauge, 0, 0\n");
    // The broken panel stands between two good ones, so the failure must also stop flights that
    // would have succeeded. The output folder is the one filled above, which lets the next checks
    // see whether it was touched.
    const Result failed = gaugebench("run --strict " + scenario + " --panel " + b + " --panel " + broken + " --panel " + a +
                                     " --video-fps 6 --out " + out.string());
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(lines(failed.err), 1u) << failed.err;
    EXPECT_NE(failed.err.find("has no gauge named \"No_Such_Gauge\""), std::string::npos) << failed.err;
    // Nothing may be announced as written when the run as a whole failed, not even the panels that
    // were good.
    EXPECT_EQ(failed.out, "");
    EXPECT_TRUE(fs::exists(out / "a" / "0-Window00-day.png")) << "the earlier run is left whole";
    // A run is built in a hidden folder beside its target, with the target's name after a dot. For
    // "run" that begins with ".run", so such an entry would be a leftover.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".run"), std::string::npos) << "left behind: " << entry.path();
}

TEST_F(CliTest, OutputThatCannotBeWrittenIsAnErrorAndLeavesNoHalfFile) {
    // stdout on a full device.
    for (const char* args : {"list", "run --variables", "run --keys", "--help", "inspect --help"}) {
        // Every write to /dev/full fails for lack of space. The error stream still goes to its own
        // file, so the message can be read back.
        SCOPED_TRACE(args);
        const Result r = gaugebench(args, "/dev/full");
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    }
}

// A run stopped with SIGTERM stops every panel's flight and their helpers
// and leaves nothing half written (they flew on for a minute, and the
// partial folder stayed behind).
TEST_F(CliTest, ARunStoppedBySignalStopsItsFlightsAndLeavesNothing) {
    // `tmp` is set apart from the output so that leftovers of either kind, module copies or half a
    // report, can be told from each other at the end.
    const fs::path out = dir / "stopped", tmp = dir / "tmp";
    // The flights' copies of their modules are made under TMPDIR.
    fs::create_directories(tmp);
    // Forked by hand because the test needs the run's own process number to signal it; std::system
    // would return only after the run had ended.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child makes a group of its own, and the parent asks for the same below, so the group
    // exists whichever of them gets there first. TMPDIR changes for the child alone. If execl
    // returns, the program could not be started, and _exit leaves without running the test
    // program's exit handlers.
    if (pid == 0) {
        ::setpgid(0, 0);
        ::setenv("TMPDIR", tmp.c_str(), 1);
        // The run's output is of no interest here, and dropping it keeps it out of the test's own.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(GAUGEBENCH, GAUGEBENCH, "run", "--out", out.c_str(), "--video-fps", "6", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    // Once the flights have begun writing into the folder being made.
    auto partial = [&] {
        // True once a hidden folder for this output exists. It serves twice: to know that the run
        // has begun, and to see afterwards that the folder is gone.
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind(".stopped", 0) == 0) return true;
        return false;
    };
    // Waits up to 400 times 10 ms, four seconds in all, for the folder to appear. The further 0.3
    // s after it lets the flights get under way before they are stopped.
    for (int i = 0; i < 400 && !partial(); ++i) ::usleep(10000);
    ASSERT_TRUE(partial());
    ::usleep(300000);
    // The live processes of /proc: pid, state, parent and process group.
    struct Process {
        long pid, parent, group;
    };
    // Takes a fresh look at /proc on each call. It is called once before the signal, to learn the
    // flights, and repeatedly after it, to see them go.
    auto processes = [] {
        std::vector<Process> all;
        for (const auto& e : fs::directory_iterator("/proc")) {
            const std::string name = e.path().filename().string();
            // Only entries whose names are all digits are processes; /proc holds many other files.
            // This also keeps std::stol below from meeting a name it cannot read.
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream stat(e.path() / "stat");
            std::string line;
            std::getline(stat, line);
            // The program's name stands in brackets and may itself hold blanks and brackets, as in
            // "12 (a b) c) S 1 12". Looking for the last closing bracket finds its true end.
            const auto close = line.rfind(')');
            // A process may end between the listing and the reading. Its line is then empty, and
            // it is passed over.
            if (close == std::string::npos) continue;
            // Two characters on from the bracket, past it and the blank, the fields are state,
            // parent and group, in that order.
            std::istringstream rest(line.substr(close + 2));
            std::string state;
            Process p{std::stol(name), 0, 0};
            rest >> state >> p.parent >> p.group;
            // A zombie has ended and only waits to be collected by its parent. Counting it would
            // report a stopped flight as still running.
            if (state != "Z") all.push_back(p);
        }
        return all;
    };
    std::set<long> flights;
    // The flights are the run's direct children. They must be noted before the signal: once the
    // run has ended, its surviving children have another parent and could no longer be found this
    // way.
    for (const Process& p : processes())
        if (p.parent == pid) flights.insert(p.pid);
    EXPECT_FALSE(flights.empty());
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = 0;
    pid_t got = 0;
    // Asks every 10 ms for up to 3000 turns, about 30 s, without blocking, so a run that ignores
    // the signal fails the test instead of hanging it. waitpid gives 0 while the run goes on and
    // its number once it has ended.
    for (int i = 0; i < 3000 && got == 0; ++i) {
        got = ::waitpid(pid, &status, WNOHANG);
        if (got == 0) ::usleep(10000);
    }
    // A negative number addresses the whole process group, so this takes the run down together
    // with whatever shares its group.
    if (got == 0) ::kill(-pid, SIGKILL);
    ASSERT_EQ(got, pid) << "the run went on after SIGTERM";
    // The run must catch the signal, tidy up and exit by itself with 128 + 15 = 143. Had the
    // signal simply killed it, WIFEXITED would be false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
    // Each flight led a group of its own, with its helpers (ffmpeg) in it.
    long left = 0;
    // Helpers may take a moment to end after the run did, so they get up to 500 looks 10 ms apart,
    // about 5 s. A group has its leader's number, which is why a flight's number is also compared
    // with p.group.
    for (int i = 0; i < 500; ++i) {
        left = 0;
        for (const Process& p : processes())
            if (flights.count(p.pid) != 0 || flights.count(p.group) != 0 || p.group == pid) left = p.pid;
        // `left` is set back to 0 before every look, so 0 here means that this last look found
        // nobody.
        if (left == 0) break;
        ::usleep(10000);
    }
    EXPECT_EQ(left, 0) << "a flight of the stopped run, or its helper, still runs";
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(partial()) << "the folder being made was left behind";
    // The path in the message is worked out only when the check fails, that is, when the folder
    // has an entry to name.
    EXPECT_TRUE(fs::is_empty(tmp)) << "a flight left its module copies: " << fs::directory_iterator(tmp)->path();
}

TEST_F(CliTest, AFullDiskFailsTheRunAndLeavesTheEarlierOneWhole) {
    // A small tmpfs of our own, in a mount namespace of our own, filled
    // to a few kilobytes after a first run. The gauge fills its window, so
    // that the one line on the error stream is the write error.
    if (std::system("unshare -rm true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespaces here";
    // The gauge is given the window's full size, 120 by 80, so that no note about the panel joins
    // the error.
    const std::string cfg = file(
        "p.cfg", "[Window00]\nsize_mm=120,80\ngauge00=" + first_module() + "!" + first_gauge() + ", 0, 0, 120, 80\n");
    const std::string scenario = file("s.json", R"({"duration": 2, "snapshots": [{"at": 1, "label": "one"}]})");
    const fs::path disk = dir / "disk";
    fs::create_directories(disk);
    // Kept apart because the script uses it twice: first to make the good run, then again on the
    // full disk with the same target.
    const std::string run = std::string(GAUGEBENCH) + " run " + scenario + " --panel " + cfg + " --out " + (disk / "run").string();
    // The file system vanishes with its namespace, so whatever the test checks later is written to
    // files outside it. dd writes until the disk is full, and truncate then gives back 8 KiB, two
    // of its 4 KiB blocks. The codes 99 and 98 tell a failed mount from a failed first run.
    const std::string script =
        "mount -t tmpfs -o size=8m tmpfs " + disk.string() + " || exit 99\n" + run + " --video-fps 0 >/dev/null 2>&1 || exit 98\n" +
        "wc -c < " + (disk / "run" / "index.html").string() + " > " + (dir / "before").string() + "\n" +
        "dd if=/dev/zero of=" + (disk / "filler").string() + " bs=4k 2>/dev/null\n" + "truncate -s -8k " + (disk / "filler").string() + "\n" +
        run + " > " + (dir / "out").string() + " 2> " + (dir / "err").string() + "; echo $? > " + (dir / "status").string() + "\n" +
        "wc -c < " + (disk / "run" / "index.html").string() + " > " + (dir / "after").string() + "\n" + "find " + disk.string() +
        " -name '*.partial-*' > " + (dir / "partial").string() + "\n";
    std::ofstream(dir / "script.sh") << script;
    // unshare maps the user to root inside the new namespace, which is what allows the mount. The
    // script ends with find, so the second run's failure does not show in this status; it is read
    // from its own file.
    ASSERT_EQ(std::system(("unshare -rm sh " + (dir / "script.sh").string()).c_str()), 0);
    auto slurp = [&](const char* name) { return text_of(dir / name); };
    // echo ends its number with a line break, so the break is part of the text expected.
    EXPECT_EQ(slurp("status"), "1\n");
    EXPECT_EQ(lines(slurp("err")), 1u) << slurp("err");
    EXPECT_NE(slurp("err").find("No space left on device"), std::string::npos) << slurp("err");
    EXPECT_EQ(slurp("out"), "") << "reported as written";
    // The size of index.html before and after the failed run. Both are read inside the script,
    // while the small disk is still mounted.
    EXPECT_EQ(slurp("before"), slurp("after"));
    // find printed no name, so no half-made output was left on the full disk either.
    EXPECT_EQ(slurp("partial"), "");
}

TEST_F(CliTest, AGaugeUnderTheSameKeyInTwoWindowsHasAStripEach) {
    // As panel files are written: each window numbers its gauges from gauge00.
    const std::string gauge = "gauge00=" + first_module() + "!" + first_gauge() + ", 0, 0, 120, 80\n";
    // The same gauge line goes into both windows, so gauge00 alone does not tell the two gauges
    // apart: files named by that key only would fall together.
    const std::string cfg =
        file("p.cfg", "[Window00]\nsize_mm=120,80\n" + gauge + "[Window01]\nsize_mm=120,80\nident=62\n" + gauge);
    const std::string one = file("one.json", R"({"duration": 3, "snapshots": [1]})");
    const fs::path out = dir / "run";
    const Result r = gaugebench("run " + one + " --panel " + cfg + " --video-fps 0 --out " + out.string());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string html = text_of(out / "index.html");
    std::set<std::string> strips;
    // Walks through the page from one strip's picture to the next. `src="` is five characters, so
    // the path starts at at + 5 and runs to the closing quote: found at 100 with the quote at 125,
    // it is the 20 characters from 105. The set folds a strip that is mentioned more than once.
    for (std::size_t at = html.find("src=\"p/gauges/"); at != std::string::npos;
         at = html.find("src=\"p/gauges/", at + 1))
        strips.insert(html.substr(at + 5, html.find('"', at + 5) - at - 5));
    EXPECT_EQ(strips.size(), 2u);
    // The paths in the page are relative to it, so putting the output folder in front gives the
    // file itself.
    for (const std::string& strip : strips) EXPECT_TRUE(fs::exists(out / strip)) << strip;
}

// The moments of a run are drawn while its flight goes on: each snapshot
// must still be the panel at its moment, as render draws it there. Half a
// second apart during the engine start, the needles move between them.
TEST_F(CliTest, EachSnapshotOfARunIsThePanelAtItsMomentAsRenderDrawsIt) {
    const auto modules = bench::read_module_manifest(MODULE_MANIFEST).value_or(std::vector<std::string>{});
    // The test needs a panel known to change from moment to moment, so it names its module instead
    // of taking the first one, and is skipped where that module was not built.
    if (std::find(modules.begin(), modules.end(), "veska_mainpanel") == modules.end())
        GTEST_SKIP() << "needs veska_mainpanel, not built";
    const std::string cfg = std::string(GAUGE_PANEL_DIR) + "/veska/panel.cfg";
    // Starts from the built-in scenario as the command prints it, so the flight is the real engine
    // start and only its snapshots are changed.
    std::string flight = gaugebench("run --print-default helicopter").out;
    const std::size_t from = flight.find("\"snapshots\": [");
    ASSERT_NE(from, std::string::npos);
    // Must name the same moments as the text put into the scenario below: the index here is the
    // number in the snapshot's file name.
    const std::vector<double> moments = {40, 40.5, 41, 41.5, 42};
    // Replaces everything from the key to the first closing bracket after it; the + 1 takes that
    // bracket too, since the new text brings its own.
    flight.replace(from, flight.find(']', from) + 1 - from, R"("snapshots": [40, 40.5, 41, 41.5, 42])");
    const std::string scenario = file("s.json", flight);
    const fs::path out = dir / "run";
    const Result r = gaugebench("run " + scenario + " --panel " + cfg + " --video-fps 0 --out " + out.string());
    ASSERT_EQ(r.status, 0) << r.err;
    std::set<std::string> seen;  // what each window showed at some moment
    for (std::size_t k = 0; k < moments.size(); ++k) {
        SCOPED_TRACE("moment " + std::to_string(k));
        const fs::path at = dir / ("render" + std::to_string(k));
        // The same scenario is drawn by the other command, stopped at a single moment, into a
        // folder for each moment so that the pictures do not mix.
        const Result drawn = gaugebench("render " + cfg + " --scenario " + scenario + " --at " + std::to_string(moments[k]) +
                                        " --night --out " + at.string());
        ASSERT_EQ(drawn.status, 0) << drawn.err;
        int windows = 0;
        for (const auto& picture : fs::directory_iterator(at)) {
            const std::string name = picture.path().filename().string();  // veska-WINDOW-LIGHT.png
            if (picture.path().extension() != ".png") continue;
            ++windows;
            // A window that looks as at the moment before shows that moment's file.
            fs::path shown;
            // Goes from the first moment up to this one and lets the last file found win. At
            // moment 3 with files for 0 and 2, the picture of 2 is the one on show. The name is
            // changed from veska-Window00-night.png to 2-Window00-night.png.
            for (std::size_t earlier = 0; earlier <= k; ++earlier) {
                const fs::path file = out / "veska" / (std::to_string(earlier) + name.substr(name.find('-')));
                if (fs::exists(file)) shown = file;
            }
            ASSERT_FALSE(shown.empty()) << name;
            // Compares the files byte for byte. EXPECT_TRUE around the comparison keeps a failure
            // from printing two whole pictures, as EXPECT_EQ would.
            EXPECT_TRUE(text_of(shown) == text_of(picture.path())) << shown << " is not render's " << name;
            seen.insert(text_of(picture.path()));
        }
        // Without this, a render that wrote nothing would leave the loop with nothing to compare
        // and pass.
        EXPECT_GT(windows, 0);
    }
    // Guards against a panel that stands still, on which the comparisons above would prove little.
    // One window that differs at all five moments in both lights gives 10 different pictures,
    // above the 8 required.
    EXPECT_GT(seen.size(), 2 * std::size_t{4}) << "the panel hardly changed between the moments";
}

TEST_F(CliTest, AnEarlierRunIsReplacedAsAWhole) {
    const std::string gauge = "gauge00=" + first_module() + "!" + first_gauge() + ", 0, 0\n";
    const std::string window00 = "[Window00]\nsize_mm=120,80\n" + gauge;
    // The earlier run's panel has a second window, which the later one lacks.
    std::string cfg = file("p.cfg", window00 + "[Window01]\nsize_mm=120,80\nident=62\n" + gauge);
    const std::string one = file("one.json", R"({"duration": 3, "snapshots": [1]})");
    const fs::path out = dir / "run";
    ASSERT_EQ(gaugebench("run " + one + " --panel " + cfg + " --video-fps 0 --out " + out.string()).status, 0);
    // Shows that the second window's picture was there to begin with; otherwise its absence later
    // would mean nothing.
    ASSERT_TRUE(fs::exists(out / "p" / "0-Window01-day.png"));
    // Same file name, so the panel is again called p and its pictures go to the same folder. Only
    // the second window has gone.
    cfg = file("p.cfg", window00);
    ASSERT_EQ(gaugebench("run " + one + " --panel " + cfg + " --video-fps 0 --out " + out.string()).status, 0);
    EXPECT_TRUE(fs::exists(out / "p" / "0-Window00-day.png"));
    EXPECT_FALSE(fs::exists(out / "p" / "0-Window01-day.png")) << "a snapshot of the earlier run is left";
    // With --force a folder of someone else's is written into, its files kept.
    fs::create_directories(dir / "theirs");
    file("theirs/keep.txt", "theirs");
    // --force lifts the refusal for a folder with files of another origin. The run must then add
    // its own files and leave keep.txt where it is.
    ASSERT_EQ(gaugebench("run " + one + " --panel " + cfg + " --video-fps 0 --force --out " + (dir / "theirs").string()).status, 0);
    EXPECT_TRUE(fs::exists(dir / "theirs" / "keep.txt"));
    EXPECT_TRUE(fs::exists(dir / "theirs" / "index.html"));
}

// An earlier output is replaced only when gaugebench wrote all of it: a
// file someone put among it (or an output whose marker lists nothing)
// makes the run refuse the folder, and the file stays.
TEST_F(CliTest, AFileGaugebenchDidNotWriteIsNeverDeleted) {
    const std::string cfg = file("p.cfg", "[Window00]\nsize_mm=120,80\ngauge00=" + first_module() + "!" +
                                              first_gauge() + ", 0, 0\n");
    const std::string one = file("one.json", R"({"duration": 2, "snapshots": [1]})");
    const fs::path out = dir / "run";
    // One command for every run of the test, so that only what lies in the folder decides between
    // replacing and refusing it.
    const std::string run = "run " + one + " --panel " + cfg + " --video-fps 0 --out " + out.string();
    auto slurp = [&](const std::string& name) { return text_of(dir / name); };
    ASSERT_EQ(gaugebench(run).status, 0);
    // One file at the top of the output and one deep inside a folder gaugebench made itself, since
    // a look at the top level alone would overlook the second.
    const struct {
        const char* planted;
        const char* says;
    } cases[] = {
        {"notes.txt", "files gaugebench did not write (notes.txt)"},
        {"p/gauges/mine.png", "files gaugebench did not write (p/gauges/mine.png)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.planted);
        file("run/" + std::string(c.planted), "mine");
        const Result r = gaugebench(run);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // The refusal is only half of it: the file must still be there with its own text.
        EXPECT_EQ(slurp("run/" + std::string(c.planted)), "mine");
        // Taking the file away again must be enough to make the folder replaceable. It also leaves
        // a whole output for the next case to start from.
        fs::remove(out / c.planted);
        ASSERT_EQ(gaugebench(run).status, 0);  // its own files alone: replaced
    }
    // An output whose marker lists no files is not taken for a whole one.
    file("run/.gaugebench-output", "written by gaugebench; the next run into this folder replaces it as a whole\n");
    // The marker was overwritten above with its opening sentence alone, so nothing says which
    // files are gaugebench's own. The run has to refuse, and the report stays.
    EXPECT_NE(gaugebench(run).err.find("did not list its files"), std::string::npos);
    EXPECT_TRUE(fs::exists(out / "index.html"));
}

// A FlightGear recording's refused lines are counted where the run
// starts, with the first one's place and reason; an engine's full rpm is
// range-checked.
TEST_F(CliTest, AFlightGearLogSaysHowManyLinesItRefused) {
    std::ifstream recorded(FLIGHTGEAR_RECORDING);
    std::string text, line;
    // Takes at most the recording's first 60 lines, which keeps the flight short, and puts two bad
    // lines among them.
    for (int i = 0; i < 60 && std::getline(recorded, line); ++i) {
        text += line + "\n";
        if (i == 20) text += "garbage\n";
        if (i == 30) text += std::string(9000, '7') + "\n";
    }
    const std::string log = file("flight.csv", text);
    const std::string cfg = file("p.cfg", "[Window00]\nsize_mm=120,80\ngauge00=" + first_module() + "!" +
                                              first_gauge() + ", 0, 0\n");
    const std::string run = "run --flightgear-log " + log + " --panel " + cfg + " --video-fps 0 --out " + (dir / "fg").string();
    const Result r = gaugebench(run);
    ASSERT_EQ(r.status, 0) << r.err;
    // Both bad lines are counted but only the first is described, with its file, line and reason.
    // The run itself goes on and succeeds with the lines that were good.
    EXPECT_NE(r.err.find(" samples, 2 lines refused (the first: " + log + ":22: field time_s is not a number: \"garbage\")"),
              std::string::npos)
        << r.err;
    // Zero, a word, a number far too large and "nan". The last matters because comparisons with it
    // are false, so a range check written the wrong way round would let it through.
    for (const char* rpm : {"0", "abc", "1e9", "nan"}) {
        const Result bad = gaugebench(run + " --flightgear-rpm " + rpm);
        EXPECT_EQ(bad.status, 2) << rpm;
        EXPECT_NE(bad.err.find("--flightgear-rpm wants"), std::string::npos) << bad.err;
    }
    // An ordinary value on the same command succeeds, so the refusals above came from the values
    // and not from the option.
    EXPECT_EQ(gaugebench(run + " --flightgear-rpm 6000").status, 0);
}

// A port another server listens on is refused, even when that server let
// others share it (SO_REUSEPORT, as a second gaugebench once did).
TEST_F(CliTest, ServeRefusesAPortAlreadyInUse) {
    // The test itself plays the other server. It stays open until the command has come back, so
    // the port is taken the whole time.
    const int taken = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(taken, 0);
    int yes = 1;
    ::setsockopt(taken, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    // The port is left at 0, which asks the system for a free one, so the test does not depend on
    // some fixed port being unused.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(taken, 4), 0);
    socklen_t length = sizeof a;
    // Reads back the address with the port the system chose. It is in network byte order, hence
    // ntohs wherever the number is printed.
    ASSERT_EQ(::getsockname(taken, reinterpret_cast<sockaddr*>(&a), &length), 0);
    const std::string cfg = file("p.cfg", "[Window00]\nsize_mm=120,80\ngauge00=" + first_module() + "!" +
                                              first_gauge() + ", 0, 0\n");
    // Bounded: a serve that took the port would run until stopped.
    const Result r = gaugebench("serve " + cfg + " --port " + std::to_string(ntohs(a.sin_port)), "", "timeout 20 ");
    ::close(taken);
    // Had serve taken the port, timeout would have ended it after 20 s with status 124, so 1 means
    // that it refused by itself.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("cannot listen on 127.0.0.1:" + std::to_string(ntohs(a.sin_port))), std::string::npos) << r.err;
}

TEST_F(CliTest, RenderDrawsOneGaugeAloneAndItsMouseAreas) {
    const std::string target = first_module() + "!" + first_gauge();
    const fs::path out = dir / "gauge";
    // The size is given as a wide, low rectangle, so a picture with width and height exchanged
    // would not pass.
    const Result plain = gaugebench("render --gauge " + target + " --set bus_volts=27 --size 64x48 --night --out " + out.string());
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::string day = (out / (first_module() + "-" + first_gauge() + "-day.png")).string();
    EXPECT_NE(plain.out.find(day), std::string::npos) << plain.out;
    EXPECT_TRUE(fs::exists(out / (first_module() + "-" + first_gauge() + "-night.png")));
    // A PNG's size is in its header: 64 x 48 as asked.
    std::ifstream png(day, std::ios::binary);
    // Width and height of a PNG are four-byte numbers, highest byte first, at offsets 16 and 20.
    // Both values here are below 256, so they show in the last bytes, 19 and 23. The array starts
    // as zeros, so a file that cannot be read fails the checks.
    unsigned char header[24] = {};
    png.read(reinterpret_cast<char*>(header), sizeof header);
    EXPECT_EQ(header[19], 64);
    EXPECT_EQ(header[23], 48);
    // The overlay adds a legend under the picture.
    const Result areas = gaugebench("render --gauge " + target + " --size 64x48 --areas --out " + out.string());
    ASSERT_EQ(areas.status, 0) << areas.err;
    std::ifstream overlay(day, std::ios::binary);
    // Reads into the same array. Should this read fail, the height would still be the earlier 48,
    // and the check below would not pass.
    overlay.read(reinterpret_cast<char*>(header), sizeof header);
    // The legend may push the height past 255, so two bytes are joined: 1 and 44 would make 300.
    EXPECT_GT(header[22] * 256 + header[23], 48);
}

// A mouse area has one number everywhere: the one a scenario clicks by is
// the one inspect prints (the gauge's child areas from 0).
TEST_F(CliTest, InspectNumbersMouseAreasAsScenariosDo) {
    // Goes through every gauge of the first module, since one gauge alone might have no mouse
    // area.
    const Result listed = gaugebench(std::string("list ") + MODULE_DIR + "/" + first_module() + ".so");
    std::istringstream in(listed.out);
    std::string line;
    std::getline(in, line);
    int with_areas = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        const std::string target = first_module() + "!" + name;
        SCOPED_TRACE(target);
        const std::string scenario = file("areas.json", R"({"duration": 10, "events": [{"at": 1, "click": ")" + target +
                                                            R"(", "area": 999}]})");
        // Asks for an area that is far out of range on purpose: the refusal states how many areas
        // the gauge has, which is the scenario side's own count.
        const Result refused = gaugebench("run " + scenario + " --video-fps 0 --out " + (dir / "areas").string());
        const auto has = refused.err.find(" has ");
        ASSERT_NE(has, std::string::npos) << refused.err;
        // " has " is five characters, so the number starts there. atoi stops at the first
        // character that is not a digit and gives 0 when a word stands there instead.
        const int count = std::atoi(refused.err.c_str() + has + 5);
        with_areas += count > 0;
        const Result shown = gaugebench("inspect " + target);
        ASSERT_EQ(shown.status, 0) << shown.err;
        for (int n = 0; n < count; ++n)
            EXPECT_NE(shown.out.find("  area " + std::to_string(n) + ": child ("), std::string::npos) << n << "\n" << shown.out;
        // With three areas, 0, 1 and 2 must be listed and 3 must not. The colon after the number
        // keeps "area 1" from matching "area 10".
        EXPECT_EQ(shown.out.find("  area " + std::to_string(count) + ":"), std::string::npos) << shown.out;
        EXPECT_NE(shown.out.find("  parent"), std::string::npos) << shown.out;
    }
    // If no gauge had an area, the loop over them would have checked nothing, so at least one is
    // required.
    EXPECT_GT(with_areas, 0) << "no gauge of " << first_module() << " has a mouse area to check";
}

// Flies four seconds at six pictures a second and checks both the page around the video and the
// video file itself.
TEST_F(CliTest, ReportPlaysAVideoOfTheFlightAndNamesNoPlayerForSilence) {
    const std::string cfg =
        file("p.cfg", "[Window00]\nsize_mm=120,80\ngauge00=" + first_module() + "!" + first_gauge() + ", 0, 0\n");
    const std::string scenario = file("s.json", R"({"duration": 4, "snapshots": [{"at": 1, "label": "one"}],
        "events": [{"at": 2, "note": "half way", "key": "0x102C1"}]})");
    const fs::path out = dir / "run";
    const Result r = gaugebench("run " + scenario + " --panel " + cfg + " --video-fps 6 --out " + out.string());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string html = text_of(out / "index.html");
    EXPECT_NE(html.find("<video controls"), std::string::npos);
    EXPECT_NE(html.find("src=\"p/flight.mp4\""), std::string::npos);
    EXPECT_NE(html.find("href=\"#p\""), std::string::npos) << "the index links the panel";
    if (!fs::exists(out / "p" / "sounds.wav")) {
        EXPECT_EQ(html.find("<audio"), std::string::npos);
        EXPECT_NE(html.find("No sounds played."), std::string::npos);
    }
    // The video lasts the flight.
    const std::string probe = "ffprobe -v error -show_entries format=duration -of csv=p=0 " + (out / "p" / "flight.mp4").string() +
                              " > " + (dir / "duration").string();
    // ffprobe prints just the length in seconds, with no key or heading, so it can be read below
    // as a plain number.
    ASSERT_EQ(std::system(probe.c_str()), 0);
    std::ifstream d(dir / "duration");
    // Stays 0 when nothing can be read, which lies outside the accepted 3.5 to 4.5 s.
    double seconds = 0;
    d >> seconds;
    EXPECT_NEAR(seconds, 4.0, 0.5);
}

TEST_F(CliTest, ReportNamesWhoSentEachKeyFoldsEveryFrameKeysAndSeeksTheVideo) {
    if (!fs::exists(fs::path(MODULE_DIR) / "powerplant.so")) GTEST_SKIP() << "needs the powerplant module, not built";
    // A fire valve cuts its engine's fuel every frame while closed; the
    // breaker clicks with a sound once the start panel has loaded them.
    const std::string cfg = file("p.cfg", "[Window00]\nsize_mm=600,400\ngauge00=powerplant!Fire_Kran1, 0, 0\n"
                                          "gauge01=powerplant!AZS_KTA-5, 200, 0\ngauge02=powerplant!Panel_Zapuska, 300, 0\n"
                                          "gauge03=powerplant!Battery_Switch, 500, 0\n");
    // The generator switch is not among the panel's gauges, and it is clicked twice, at 2.5 and
    // 3.5 s. The run must go on, and the page must fold the two into one row.
    const std::string scenario = file("s.json", R"({"duration": 4, "snapshots": [1, 2, 3],
        "events": [{"at": 1.5, "click": "powerplant!Battery_Switch", "area": 0},
                   {"at": 2, "click": "powerplant!AZS_KTA-5", "area": 0},
                   {"at": 2.5, "click": "powerplant!Gen1_Switch", "area": 0},
                   {"at": 3.5, "click": "powerplant!Gen1_Switch", "area": 0}]})");
    const fs::path out = dir / "run";
    const Result r = gaugebench("run " + scenario + " --panel " + cfg + " --video-fps 3 --out " + out.string());
    ASSERT_EQ(r.status, 0) << r.err;

    // One line for the valve's run of cut-offs, naming the valve.
    std::ifstream keys(out / "p" / "key_events.jsonl");
    std::vector<std::string> valve_lines;
    for (std::string line; std::getline(keys, line);)
        if (line.find("\"sender\": \"powerplant!Fire_Kran1\"") != std::string::npos) valve_lines.push_back(line);
    // The valve sends its key on every frame, yet the log must hold a single line for it, with the
    // repetition given as numbers.
    ASSERT_EQ(valve_lines.size(), 1u);
    EXPECT_NE(valve_lines[0].find("\"name\": \"ENGINE_1_FUEL_CUTOFF\""), std::string::npos) << valve_lines[0];
    // The comma belongs to the text searched for: without it, 1 would also match 10 or 12.
    EXPECT_NE(valve_lines[0].find("\"every\": 1,"), std::string::npos) << valve_lines[0];
    // 72 frames in 4 s are 18 a second. The first falls at 1 / 18 = 0.06 s and the last at 72 / 18
    // = 4.00 s, the two moments the page's row names below.
    EXPECT_NE(valve_lines[0].find("\"count\": 72,"), std::string::npos) << valve_lines[0];

    const std::string html = text_of(out / "index.html");
    const struct {
        const char* what;
        const char* text;
    } wanted[] = {
        {"the run as one row", "sent every frame by powerplant!Fire_Kran1 from 0.06 to 4.00 s"},
        {"the gauge by its short name, the full one on hover", "title=\"powerplant!Fire_Kran1\">Fire_<wbr>Kran1</td>"},
        {"the click's key from the switch", "TOGGLE_MASTER_BATTERY (0x102C1) = 0, from a click"},
        {"a row that seeks the video", "data-t=\"1.50\""},
        {"a gauge this panel lacks, once for both clicks", "2.5&ndash;3.5</td><td>scenario</td><td>click "
                                                          "powerplant!Gen1_Switch area 0: not on this panel <b>&times;2</b>"},
        {"a gauge that never changed, once", "the same at every moment"},
        {"the breaker's click once, by what it is", "<a class=\"clip\" href=\"p/sound-1.wav\">power plant switch click</a>"},
        {"the video", "src=\"p/flight.mp4\""},
    };
    // On failure only the description is printed, since the page is too long to be of use in a
    // message.
    for (const auto& w : wanted) EXPECT_NE(html.find(w.text), std::string::npos) << w.what;
    EXPECT_NE(html.find("<tr class=\"missing"), std::string::npos);
    EXPECT_TRUE(fs::exists(out / "p" / "sound-1.wav"));
    // Paths in the page are relative to it.
    EXPECT_EQ(html.find("src=\"/"), std::string::npos);
    // The test's folder must not appear anywhere in the page: a report that named it would break
    // as soon as it was moved.
    EXPECT_EQ(html.find(dir.string()), std::string::npos) << "a file by its absolute path";
}

TEST_F(CliTest, WithoutFfmpegAVideoFailsTheRunInOneLineSayingSoAndSoundsNeedNoFfmpeg) {
    const std::string cfg = file("p.cfg", "[Window00]\nsize_mm=120,80\ngauge00=" + first_module() + "!" +
                                              first_gauge() + ", 0, 0\n");
    const std::string quiet = file("s.json", R"({"duration": 2})");
    // needs_ffmpeg tells which way a case must go with no ffmpeg to be found: fail with one error,
    // or succeed and write its sound.
    struct Case {
        std::string args;
        bool needs_ffmpeg;
    };
    std::vector<Case> cases = {{"run " + quiet + " --panel " + cfg + " --video-fps 3", true}};
    // The second case needs a gauge that makes a sound, so it is added only where that module was
    // built. The first one runs everywhere.
    if (fs::exists(fs::path(MODULE_DIR) / "powerplant.so")) {
        // A breaker's click plays a sound once the start panel has loaded
        // them; the sound file is encoded by the bench itself.
        const std::string clicks = file("c.cfg", "[Window00]\nsize_mm=400,300\ngauge00=powerplant!AZS_KTA-5, 0, 0\n"
                                                 "gauge01=powerplant!Panel_Zapuska, 100, 0\n");
        const std::string click = file("c.json", R"({"duration": 2, "events": [{"at": 1, "click": "powerplant!AZS_KTA-5", "area": 0}]})");
        cases.push_back({"run " + click + " --panel " + clicks + " --video-fps 0", false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // The assignment in front holds for this command alone. It leaves gaugebench a search path
        // on which no ffmpeg can be found, while the test program keeps its own.
        const std::string command = "PATH=/nonexistent " + std::string(GAUGEBENCH) + " " + c.args + " --out " +
                                    (dir / "run").string() + " >/dev/null 2>" + (dir / "err").string();
        const int raw = std::system(command.c_str());
        const std::string err = text_of(dir / "err");
        // --video-fps 0 asks for no video, so this run must succeed without ffmpeg and still write
        // the click.
        if (!c.needs_ffmpeg) {
            EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << err;
            EXPECT_TRUE(fs::exists(dir / "run" / "c" / "sound-1.wav")) << err;
            continue;
        }
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1);
        // One error line among the notes.
        std::istringstream text(err);
        std::vector<std::string> errors;
        // Notes may share the stream, so only lines that begin with the command's own prefix are
        // counted as errors, and there must be exactly one.
        for (std::string line; std::getline(text, line);)
            if (line.rfind("gaugebench run: ", 0) == 0) errors.push_back(line);
        ASSERT_EQ(errors.size(), 1u) << err;
        EXPECT_NE(errors[0].find("ffmpeg is not installed"), std::string::npos) << err;
    }
}

TEST_F(CliTest, VariablesListOneRowPerNameUnderAHeader) {
    const Result r = gaugebench("run --variables");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(r.out);
    std::string line;
    std::getline(in, line);
    // The header has to stand at the very start. It is read here on its own, so that it is not
    // taken for a variable below.
    EXPECT_EQ(line.rfind("VARIABLE", 0), 0u) << line;
    std::set<std::string> names;
    while (std::getline(in, line)) {
        const std::string name = line.substr(0, line.find(' '));
        // insert reports in `second` whether the name was new, so a name listed twice fails here
        // and is named in the message.
        EXPECT_TRUE(names.insert(name).second) << name << " listed twice";
    }
    // One name known to belong in the listing. Without it, a header with no rows under it would
    // pass.
    EXPECT_TRUE(names.count("vertical_speed_ms"));
}

}  // namespace
