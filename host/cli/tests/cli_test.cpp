// gaugebench's command line: every bad input gives one clear line on
// stderr and a non-zero exit; a good render writes its pictures.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Result {
    int status;
    std::string out, err;
};

Result gaugebench(const std::string& args) {
    static int n = 0;
    const fs::path dir = fs::temp_directory_path() / ("gaugebench-cli-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string out = (dir / ("out" + std::to_string(n))).string();
    const std::string err = (dir / ("err" + std::to_string(n++))).string();
    const std::string command = std::string(GAUGEBENCH) + " " + args + " >" + out + " 2>" + err;
    const int raw = std::system(command.c_str());
    auto slurp = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128, slurp(out), slurp(err)};
}

// The first gauge of the first module, as gaugebench lists it.
std::string first_gauge() {
    const Result r = gaugebench(std::string("list ") + MODULE_DIR + "/" + FIRST_MODULE + ".so");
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
        file("unknown.cfg", "[Window00]\nsize_mm=100,100\ngauge00=" + std::string(FIRST_MODULE) + "!No_Such_Gauge, 0, 0\n");
    const std::string bad_json = file("bad.json", "{\"duration\": 10, \"events\": [ {\"at\": 1,, } ]}");
    const std::string bad_scenario = file("bad-scenario.json", R"({"duration": 10, "events": [{"at": 1, "set": {"nope": 1}}]})");
    const std::string binary = file("binary.cfg", std::string("\x01\xff\xfe[\0\0\0", 8));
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
        {"render " + unknown_gauge, 1, "unknown.cfg:3: gauge00: module '" + std::string(FIRST_MODULE) + "' has no gauge named \"No_Such_Gauge\""},
        {"run " + bad_json, 1, "bad.json:1:"},
        {"run " + bad_scenario, 1, "events[0]: unknown variable \"nope\""},
        {"run " + (dir / "missing.json").string(), 1, "cannot open the scenario file"},
        {"run --panel " + unknown_gauge, 1, "has no gauge named"},
        {"inspect nothing", 2, "'nothing' is not MODULE!GAUGE"},
        {"inspect no_such_module!Gauge", 1, "no module 'no_such_module'"},
        {"inspect " + std::string(FIRST_MODULE) + "!No_Such_Gauge", 1, "has no gauge named \"No_Such_Gauge\""},
        {"list " + bad_cfg, 1, "gaugebench list:"},
        {"serve --port 0", 2, "--port wants 1 to 65535"},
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

TEST_F(CliTest, EveryCommandHasHelp) {
    for (const char* command : {"--help", "list --help", "inspect --help", "render --help", "run --help", "serve --help"}) {
        SCOPED_TRACE(command);
        const Result r = gaugebench(command);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("usage: gaugebench"), std::string::npos);
    }
}

TEST_F(CliTest, RenderWritesOnePictureAWindowAndLightingAtTheGivenMoment) {
    const std::string cfg = file("p.cfg", "[Window00]\nsize_mm=120,80\ngauge00=" + std::string(FIRST_MODULE) + "!" +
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
    const std::string cfg = file("p.cfg", "[Window00]\nsize_mm=120,80\ngauge00=" + std::string(FIRST_MODULE) + "!" +
                                              first_gauge() + ", 0, 0\n");
    const std::string scenario = file("s.json", R"({"name": "short", "duration": 3, "snapshots": [{"at": 1, "label": "one"}],
        "events": [{"at": 0.5, "key": "0x102C1", "note": "battery"}]})");
    const fs::path out = dir / "run";
    const Result r = gaugebench("run " + scenario + " --panel " + cfg + " --out " + out.string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("index.html"), std::string::npos);
    EXPECT_TRUE(fs::exists(out / "index.html"));
    EXPECT_TRUE(fs::exists(out / "p" / "0-Window00-day.png"));
    EXPECT_TRUE(fs::exists(out / "p" / "0-Window00-night.png"));
    EXPECT_TRUE(fs::exists(out / "p" / "sounds.wav"));
    // The scenario's key, among whatever the first module's gauge sends itself.
    std::ifstream keys(out / "p" / "key_events.jsonl");
    std::string line, scenario_key;
    while (scenario_key.empty() && std::getline(keys, line))
        if (line.find("\"id\": \"0x102C1\"") != std::string::npos) scenario_key = line;
    ASSERT_FALSE(scenario_key.empty());
    EXPECT_NE(scenario_key.find("\"t\": 0.5"), std::string::npos) << scenario_key;
}

}  // namespace
