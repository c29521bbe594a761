// gaugebench's command line: every bad input gives one clear line on
// stderr and a non-zero exit; a good render writes its pictures.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "bench/module_folder.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int status;
    std::string out, err;
};

// `stdout_to` sends the output elsewhere (/dev/full).
Result gaugebench(const std::string& args, const std::string& stdout_to = "") {
    static int n = 0;
    const fs::path dir = fs::temp_directory_path() / ("gaugebench-cli-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string out = (dir / ("out" + std::to_string(n))).string();
    const std::string err = (dir / ("err" + std::to_string(n++))).string();
    std::string command = std::string(GAUGEBENCH) + " " + args + " >" + (stdout_to.empty() ? out : stdout_to) + " 2>" + err;
    const int raw = std::system(command.c_str());
    auto slurp = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128, slurp(out), slurp(err)};
}

// The first module this build made (its manifest).
std::string first_module() {
    const auto modules = bench::read_module_manifest(MODULE_MANIFEST);
    if (!modules || modules->empty()) throw std::runtime_error(std::string(MODULE_MANIFEST) + ": no module built");
    return modules->front();
}

// The first gauge of the first module, as gaugebench lists it.
std::string first_gauge() {
    const Result r = gaugebench(std::string("list ") + MODULE_DIR + "/" + first_module() + ".so");
    std::istringstream in(r.out);
    std::string header, name;
    std::getline(in, header);
    in >> name;
    return name;
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("gaugebench-cli-files-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        std::ofstream(p) << text;
        return p.string();
    }
    fs::path dir;
};

std::size_t lines(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

TEST_F(CliTest, EachBadInputGivesOneLineAndANonZeroExit) {
    const std::string bad_cfg = file("bad.cfg", "[Window00]\nsize_mm=100,100\ngauge00=nothing here\n");
    const std::string unknown_gauge =
        file("unknown.cfg", "[Window00]\nsize_mm=100,100\ngauge00=" + first_module() + "!No_Such_Gauge, 0, 0\n");
    const std::string bad_json = file("bad.json", "{\"duration\": 10, \"events\": [ {\"at\": 1,, } ]}");
    const std::string bad_scenario = file("bad-scenario.json", R"({"duration": 10, "events": [{"at": 1, "set": {"nope": 1}}]})");
    const std::string binary = file("binary.cfg", std::string("\x01\xff\xfe[\0\0\0", 8));
    const std::string gauge = first_gauge();
    const std::string late_event = file("late.json", R"({"duration": 10, "events": [{"at": 12, "key": 1}]})");
    const std::string no_such_gauge = file("no-gauge.json", R"({"duration": 10, "events": [{"at": 1, "click": ")" +
                                                                first_module() + R"(!No_Such_Gauge", "area": 0}]})");
    const std::string no_such_area = file("no-area.json", R"({"duration": 10, "events": [{"at": 1, "click": ")" +
                                                              first_module() + "!" + gauge + R"(", "area": 999}]})");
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
        {"render " + bad_cfg, 1, "bad.cfg:3: gauge00: expected module!gauge"},
        {"render " + binary, 1, "binary.cfg:1:"},
        {"render " + unknown_gauge, 1,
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
        {"run --panel " + unknown_gauge, 1, "has no gauge named"},
        {"inspect nothing", 2, "'nothing' is not MODULE!GAUGE"},
        {"inspect no_such_module!Gauge", 1, "no module 'no_such_module'"},
        {"inspect " + first_module() + "!No_Such_Gauge", 1, "has no gauge named \"No_Such_Gauge\""},
        {"list " + bad_cfg, 1, "gaugebench list:"},
        {"serve --port 70000", 2, "a port goes from 0 to 65535"},
        {"run --flightgear-log no/such.csv", 1, "no/such.csv: No such file or directory"},
        {"run --flightgear-log " + bad_cfg, 1, "no FlightGear sample"},
        {"serve " + unknown_gauge, 1, "has no gauge named"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = gaugebench(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status == 1) {
            EXPECT_EQ(lines(r.err), 1u) << r.err;
        }
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

// A module file a folder's manifest leaves out (an earlier build's) is not
// loaded by any command; without the manifest the folder offers it.
TEST_F(CliTest, AModuleTheFoldersManifestLeavesOutIsNotLoaded) {
    const fs::path folder = dir / "modules";
    fs::create_directories(folder);
    fs::copy_file(std::string(MODULE_DIR) + "/" + first_module() + ".so", folder / (first_module() + ".so"));
    const std::string target = first_module() + "!" + first_gauge();
    const std::string modules = " --modules " + folder.string();
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed ? "listed" : "left out");
        file("modules/modules.list", listed ? first_module() + "\n" : "# none\n");
        const Result list = gaugebench("list" + modules);
        const Result inspect = gaugebench("inspect " + target + modules);
        const Result render =
            gaugebench("render --gauge " + target + modules + " --out " + (dir / "r").string() + " --force");
        if (listed) {
            EXPECT_EQ(list.out.rfind(first_module() + " (", 0), 0u) << list.out;
            EXPECT_EQ(inspect.status, 0) << inspect.err;
            EXPECT_EQ(render.status, 0) << render.err;
        } else {
            EXPECT_EQ(list.out.find(first_module()), std::string::npos) << list.out;
            for (const Result& r : {inspect, render}) {
                EXPECT_EQ(r.status, 1);
                EXPECT_NE(r.err.find("leaves it out"), std::string::npos) << r.err;
            }
        }
    }
    fs::remove(folder / "modules.list");
    EXPECT_EQ(gaugebench("inspect " + target + modules).status, 0);
}

TEST_F(CliTest, EveryCommandHasHelp) {
    for (const char* command : {"--help", "list --help", "inspect --help", "render --help", "run --help", "serve --help"}) {
        SCOPED_TRACE(command);
        const Result r = gaugebench(command);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("usage: gaugebench"), std::string::npos);
    }
    // The general help lists every command, each under its own name.
    const Result r = gaugebench("--help");
    for (const char* command : {"inspect", "list", "render", "run", "serve"})
        EXPECT_NE(r.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
}

TEST_F(CliTest, RenderWritesOnePictureAWindowAndLightingAtTheGivenMoment) {
    const std::string cfg = file("p.cfg", "[Window00]\nsize_mm=120,80\ngauge00=" + first_module() + "!" +
                                              first_gauge() + ", 10, 10, 100\n[Window01]\nsize_mm=30,30\nident=62\n");
    const Result r = gaugebench("render " + cfg + " --at 5 --night --out " + (dir / "pictures").string());
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* name : {"p-Window00-day.png", "p-Window00-night.png", "p-Window01-day.png", "p-Window01-night.png"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::exists(dir / "pictures" / name));
        EXPECT_NE(r.out.find(name), std::string::npos);
    }
}

TEST_F(CliTest, RunWritesSnapshotsKeyEventsSoundsAndTheReport) {
    const std::string cfg =
        file("p.cfg", "[Window00]\nsize_mm=120,80\ngauge00=" + first_module() + "!" + first_gauge() + ", 0, 0\n");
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
    while (scenario_key.empty() && std::getline(keys, line))
        if (line.find("\"id\": \"0x102C1\"") != std::string::npos) scenario_key = line;
    ASSERT_FALSE(scenario_key.empty());
    EXPECT_NE(scenario_key.find("\"t\": 0.5"), std::string::npos) << scenario_key;
}

TEST_F(CliTest, PanelsFlownSideBySideReportInTheirOrderAndOneFailureFailsTheRun) {
    const std::string gauge = first_module() + "!" + first_gauge();
    const std::string scenario = file("s.json", R"({"duration": 2, "snapshots": [{"at": 1, "label": "one"}]})");
    // Given in the order b, a (not sorted): the page and the files keep it.
    const std::string b = file("b.cfg", "[Window00]\nsize_mm=120,80\ngauge00=" + gauge + ", 0, 0, 120, 80\n");
    const std::string a = file("a.cfg", "[Window00]\nsize_mm=60,40\ngauge00=" + gauge + ", 0, 0, 60, 40\n");
    const fs::path out = dir / "run";
    const Result r = gaugebench("run " + scenario + " --panel " + b + " --panel " + a + " --video-fps 6 --out " + out.string());
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(out / "index.html");
    std::stringstream html;
    html << in.rdbuf();
    const std::size_t at_b = html.str().find("id=\"b\""), at_a = html.str().find("id=\"a\"");
    ASSERT_NE(at_b, std::string::npos);
    ASSERT_NE(at_a, std::string::npos);
    EXPECT_LT(at_b, at_a);
    for (const char* panel : {"a", "b"}) {
        SCOPED_TRACE(panel);
        EXPECT_TRUE(fs::exists(out / panel / "0-Window00-day.png"));
        EXPECT_TRUE(fs::exists(out / panel / "flight.mp4"));
        EXPECT_NE(html.str().find(std::string("src=\"") + panel + "/0-Window00-night.png\""), std::string::npos);
    }

    // A panel that cannot be installed fails the whole run with its reason,
    // once, and leaves the earlier output as it was.
    const std::string broken =
        file("broken.cfg", "[Window00]\nsize_mm=60,40\ngauge00=" + first_module() + "!No_Such_Gauge, 0, 0\n");
    const Result failed = gaugebench("run " + scenario + " --panel " + b + " --panel " + broken + " --panel " + a +
                                     " --video-fps 6 --out " + out.string());
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(lines(failed.err), 1u) << failed.err;
    EXPECT_NE(failed.err.find("has no gauge named \"No_Such_Gauge\""), std::string::npos) << failed.err;
    EXPECT_EQ(failed.out, "");
    EXPECT_TRUE(fs::exists(out / "a" / "0-Window00-day.png")) << "the earlier run is left whole";
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".run"), std::string::npos) << "left behind: " << entry.path();
}

TEST_F(CliTest, OutputThatCannotBeWrittenIsAnErrorAndLeavesNoHalfFile) {
    // stdout on a full device.
    for (const char* args : {"list", "run --variables", "run --keys", "--help", "inspect --help"}) {
        SCOPED_TRACE(args);
        const Result r = gaugebench(args, "/dev/full");
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    }
}

TEST_F(CliTest, AFullDiskFailsTheRunAndLeavesTheEarlierOneWhole) {
    // A small tmpfs of our own, in a mount namespace of our own, filled
    // to a few kilobytes after a first run. The gauge fills its window, so
    // that the one line on the error stream is the write error.
    if (std::system("unshare -rm true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespaces here";
    const std::string cfg = file(
        "p.cfg", "[Window00]\nsize_mm=120,80\ngauge00=" + first_module() + "!" + first_gauge() + ", 0, 0, 120, 80\n");
    const std::string scenario = file("s.json", R"({"duration": 2, "snapshots": [{"at": 1, "label": "one"}]})");
    const fs::path disk = dir / "disk";
    fs::create_directories(disk);
    const std::string run = std::string(GAUGEBENCH) + " run " + scenario + " --panel " + cfg + " --out " + (disk / "run").string();
    const std::string script =
        "mount -t tmpfs -o size=8m tmpfs " + disk.string() + " || exit 99\n" + run + " --video-fps 0 >/dev/null 2>&1 || exit 98\n" +
        "wc -c < " + (disk / "run" / "index.html").string() + " > " + (dir / "before").string() + "\n" +
        "dd if=/dev/zero of=" + (disk / "filler").string() + " bs=4k 2>/dev/null\n" + "truncate -s -8k " + (disk / "filler").string() + "\n" +
        run + " > " + (dir / "out").string() + " 2> " + (dir / "err").string() + "; echo $? > " + (dir / "status").string() + "\n" +
        "wc -c < " + (disk / "run" / "index.html").string() + " > " + (dir / "after").string() + "\n" + "find " + disk.string() +
        " -name '*.partial-*' > " + (dir / "partial").string() + "\n";
    std::ofstream(dir / "script.sh") << script;
    ASSERT_EQ(std::system(("unshare -rm sh " + (dir / "script.sh").string()).c_str()), 0);
    auto slurp = [&](const char* name) {
        std::ifstream in(dir / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    EXPECT_EQ(slurp("status"), "1\n");
    EXPECT_EQ(lines(slurp("err")), 1u) << slurp("err");
    EXPECT_NE(slurp("err").find("No space left on device"), std::string::npos) << slurp("err");
    EXPECT_EQ(slurp("out"), "") << "reported as written";
    EXPECT_EQ(slurp("before"), slurp("after"));
    EXPECT_EQ(slurp("partial"), "");
}

TEST_F(CliTest, AnEarlierRunIsReplacedAsAWhole) {
    const std::string cfg =
        file("p.cfg", "[Window00]\nsize_mm=120,80\ngauge00=" + first_module() + "!" + first_gauge() + ", 0, 0\n");
    const std::string two = file("two.json", R"({"duration": 3, "snapshots": [1, 2]})");
    const std::string one = file("one.json", R"({"duration": 3, "snapshots": [1]})");
    const fs::path out = dir / "run";
    ASSERT_EQ(gaugebench("run " + two + " --panel " + cfg + " --video-fps 0 --out " + out.string()).status, 0);
    ASSERT_TRUE(fs::exists(out / "p" / "1-Window00-day.png"));
    ASSERT_EQ(gaugebench("run " + one + " --panel " + cfg + " --video-fps 0 --out " + out.string()).status, 0);
    EXPECT_TRUE(fs::exists(out / "p" / "0-Window00-day.png"));
    EXPECT_FALSE(fs::exists(out / "p" / "1-Window00-day.png")) << "a snapshot of the earlier run is left";
    // With --force a folder of someone else's is written into, its files kept.
    fs::create_directories(dir / "theirs");
    file("theirs/keep.txt", "theirs");
    ASSERT_EQ(gaugebench("run " + one + " --panel " + cfg + " --video-fps 0 --force --out " + (dir / "theirs").string()).status, 0);
    EXPECT_TRUE(fs::exists(dir / "theirs" / "keep.txt"));
    EXPECT_TRUE(fs::exists(dir / "theirs" / "index.html"));
}

TEST_F(CliTest, RenderDrawsOneGaugeAloneAndItsMouseAreas) {
    const std::string target = first_module() + "!" + first_gauge();
    const fs::path out = dir / "gauge";
    const Result plain = gaugebench("render --gauge " + target + " --set bus_volts=27 --size 64x48 --night --out " + out.string());
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::string day = (out / (first_module() + "-" + first_gauge() + "-day.png")).string();
    EXPECT_NE(plain.out.find(day), std::string::npos) << plain.out;
    EXPECT_TRUE(fs::exists(out / (first_module() + "-" + first_gauge() + "-night.png")));
    // A PNG's size is in its header: 64 x 48 as asked.
    std::ifstream png(day, std::ios::binary);
    unsigned char header[24] = {};
    png.read(reinterpret_cast<char*>(header), sizeof header);
    EXPECT_EQ(header[19], 64);
    EXPECT_EQ(header[23], 48);
    // The overlay adds a legend under the picture.
    const Result areas = gaugebench("render --gauge " + target + " --size 64x48 --areas --out " + out.string());
    ASSERT_EQ(areas.status, 0) << areas.err;
    std::ifstream overlay(day, std::ios::binary);
    overlay.read(reinterpret_cast<char*>(header), sizeof header);
    EXPECT_GT(header[22] * 256 + header[23], 48);
}

TEST_F(CliTest, ReportPlaysAVideoOfTheFlightAndNamesNoPlayerForSilence) {
    const std::string cfg =
        file("p.cfg", "[Window00]\nsize_mm=120,80\ngauge00=" + first_module() + "!" + first_gauge() + ", 0, 0\n");
    const std::string scenario = file("s.json", R"({"duration": 4, "snapshots": [{"at": 1, "label": "one"}],
        "events": [{"at": 2, "note": "half way", "key": "0x102C1"}]})");
    const fs::path out = dir / "run";
    const Result r = gaugebench("run " + scenario + " --panel " + cfg + " --video-fps 6 --out " + out.string());
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(out / "index.html");
    std::stringstream html;
    html << in.rdbuf();
    EXPECT_NE(html.str().find("<video controls"), std::string::npos);
    EXPECT_NE(html.str().find("src=\"p/flight.mp4\""), std::string::npos);
    EXPECT_NE(html.str().find("href=\"#p\""), std::string::npos) << "the index links the panel";
    if (!fs::exists(out / "p" / "sounds.wav")) {
        EXPECT_EQ(html.str().find("<audio"), std::string::npos);
        EXPECT_NE(html.str().find("No sounds played."), std::string::npos);
    }
    // The video lasts the flight.
    const std::string probe = "ffprobe -v error -show_entries format=duration -of csv=p=0 " + (out / "p" / "flight.mp4").string() +
                              " > " + (dir / "duration").string();
    ASSERT_EQ(std::system(probe.c_str()), 0);
    std::ifstream d(dir / "duration");
    double seconds = 0;
    d >> seconds;
    EXPECT_NEAR(seconds, 4.0, 0.5);
}

TEST_F(CliTest, VariablesListOneRowPerNameUnderAHeader) {
    const Result r = gaugebench("run --variables");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(r.out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line.rfind("VARIABLE", 0), 0u) << line;
    std::set<std::string> names;
    while (std::getline(in, line)) {
        const std::string name = line.substr(0, line.find(' '));
        EXPECT_TRUE(names.insert(name).second) << name << " listed twice";
    }
    EXPECT_TRUE(names.count("vertical_speed_ms"));
}

}  // namespace
