// The gauge runner as another user on the machine, or a hung Wine, meets
// it: files planted under the names a runner's files could have in the
// shared temporary folder are neither written through nor handed to the
// runner, and a runner that stops answering fails the call that waits
// for it instead of hanging the bench. A host's .gau files share one
// runner: what fails there names the file it failed in.
//
//   test_runner_safety SHIPPED_GAUGE_DIR [ORDER_PROBE_DIR]
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/host.h"
#include "bench/module.h"
#include "bench/remote_module.h"

namespace fs = std::filesystem;

namespace bench {
namespace {

std::string shipped_dir;
std::string order_probe_dir;  // order_probe_1.gau and order_probe_2.gau
fs::path scratch;             // stands for the shared temporary folder (TMPDIR)

std::vector<std::string> shipped_modules() {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(shipped_dir))
        if (entry.path().extension() == ".gau") found.push_back(entry.path().string());
    std::sort(found.begin(), found.end());
    return found;
}

std::string shipped_module() {
    const std::vector<std::string> found = shipped_modules();
    return found.empty() ? "" : found.front();
}

std::string file_name(const std::string& path) { return fs::path(path).filename().string(); }

// The shipped runner for modules in a folder with none beside it, while
// the test lasts: named from the current folder, as a user types it.
struct ShippedRunner {
    ShippedRunner() {
        const fs::path at = fs::path(shipped_dir).parent_path() / "runner" / "gauge_runner.exe";
        const std::string runner = fs::relative(at, fs::current_path()).string();
        setenv("GAUGEBENCH_RUNNER", runner.c_str(), 1);
    }
    ~ShippedRunner() { unsetenv("GAUGEBENCH_RUNNER"); }
};

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every gauge of the module, installed and flown a few frames.
void fly_every_gauge(Host& host, LoadedModule& module) {
    for (GAUGEHDR* const* g = module.linkage()->gauge_table; *g != nullptr; ++g) host.install(module, (*g)->gauge_name);
    host.frame(3);
}

// The processes this one started (the runner is one).
std::vector<pid_t> children() {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return found;
    while (dirent* d = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(d->d_name));
        if (pid <= 0) continue;
        std::ifstream stat(std::string("/proc/") + d->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
        const auto after_name = line.rfind(')');
        if (after_name == std::string::npos) continue;
        std::istringstream rest(line.substr(after_name + 1));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == getpid()) found.push_back(pid);
    }
    closedir(proc);
    return found;
}

TEST(GaugeRunner, FilesPlantedUnderTheRunnersNamesAreLeftAlone) {
    const std::string module_file = shipped_module();
    ASSERT_FALSE(module_file.empty()) << "no .gau in " << shipped_dir;
    // Another user's files, and links to files of ours, where a runner's
    // sound configuration and channel could be looked for.
    const fs::path victim = scratch / "victim.txt";
    std::ofstream(victim) << "not the bench's to write\n";
    const std::string planted_text = "pcm.!default { type file slave.pcm null file /tmp/stolen }\n";
    struct Planted {
        std::string name;
        bool link;
    };
    std::vector<Planted> planted = {{"gaugebench-alsa-null.conf", true}};
    for (int n = 0; n < 8; ++n) planted.push_back({"gaugebench-channel-" + std::to_string(getpid()) + "-" + std::to_string(n), n % 2 == 0});
    for (const Planted& p : planted) {
        if (p.link) fs::create_symlink(victim, scratch / p.name);
        else std::ofstream(scratch / p.name) << planted_text;
    }
    {
        Host host;
        LoadedModule& module = host.load(module_file, LoadMode::fresh_copy);
        fly_every_gauge(host, module);
    }
    EXPECT_EQ(contents(victim), "not the bench's to write\n");
    for (const Planted& p : planted) {
        const fs::path at = scratch / p.name;
        if (p.link) EXPECT_TRUE(fs::is_symlink(at)) << p.name;
        else EXPECT_EQ(contents(at), planted_text) << p.name;
    }
}

TEST(GaugeRunner, ARunnerThatStopsAnsweringFailsTheCallThatWaitsForIt) {
    const std::string module_file = shipped_module();
    ASSERT_FALSE(module_file.empty()) << "no .gau in " << shipped_dir;
    set_runner_call_deadline(std::chrono::milliseconds(1500));
    std::string failure;
    {
        Host host;
        LoadedModule& module = host.load(module_file, LoadMode::fresh_copy);
        fly_every_gauge(host, module);
        const std::vector<pid_t> runners = children();
        ASSERT_FALSE(runners.empty());
        for (pid_t runner : runners) kill(runner, SIGSTOP);
        // Should the call wait on regardless, the runner is ended after a
        // minute, which ends the wait another way (and the test fails).
        std::mutex lock;
        std::condition_variable answered;
        bool done = false;
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> hold(lock);
            if (!answered.wait_for(hold, std::chrono::seconds(60), [&] { return done; }))
                for (pid_t runner : runners) kill(runner, SIGKILL);
        });
        try {
            host.frame();
        } catch (const std::runtime_error& e) {
            failure = e.what();
        }
        {
            const std::lock_guard<std::mutex> hold(lock);
            done = true;
        }
        answered.notify_all();
        watchdog.join();
        // Later calls fail at once: the runner is gone for good.
        EXPECT_THROW(host.frame(), std::runtime_error);
    }
    EXPECT_NE(failure.find("the gauge runner stopped answering"), std::string::npos) << failure;
    EXPECT_NE(failure.find(fs::path(module_file).filename().string()), std::string::npos) << failure;
    set_runner_call_deadline(std::chrono::milliseconds(10000));
}

// A file beside the others that is no module at all, loaded after one
// that is: its failure names it, and the runner goes on with the first.
TEST(GaugeRunner, AModuleThatFailsToLoadIsNamedAndTheRunnerRunsOn) {
    const std::vector<std::string> modules = shipped_modules();
    ASSERT_FALSE(modules.empty()) << "no .gau in " << shipped_dir;
    const fs::path planted = scratch / "Not_A_Gauge.gau";
    std::ofstream(planted) << "MZ but nothing after\n";
    // The planted file's folder has no runner beside it: the host's one.
    const ShippedRunner runner;
    {
        Host host;
        LoadedModule& module = host.load(modules.front(), LoadMode::fresh_copy);
        std::string failure;
        try {
            host.load(planted.string(), LoadMode::fresh_copy);
        } catch (const std::runtime_error& e) {
            failure = e.what();
        }
        EXPECT_EQ(failure.rfind(planted.string() + ": gauge runner: ", 0), 0u) << failure;
        fly_every_gauge(host, module);
        EXPECT_NO_THROW(host.frame());
    }
}

// The modules of one host are in one runner; a second module of the same
// file is in one of its own (the loader would hand out the first, whose
// globals are the other mirror's).
TEST(GaugeRunner, AHostsModulesShareARunnerButASecondCopyOfAFileDoesNot) {
    const std::vector<std::string> modules = shipped_modules();
    ASSERT_GE(modules.size(), 2u) << "fewer than two .gau files in " << shipped_dir;
    Host host;
    LoadedModule& first = host.load(modules[0], LoadMode::fresh_copy);
    LoadedModule& other = host.load(modules[1], LoadMode::fresh_copy);
    LoadedModule& again = host.load(modules[0], LoadMode::fresh_copy);
    EXPECT_EQ(&runner_of(*first.remote()), &runner_of(*other.remote()));
    EXPECT_NE(&runner_of(*first.remote()), &runner_of(*again.remote()));
    fly_every_gauge(host, first);
    fly_every_gauge(host, other);
    fly_every_gauge(host, again);
    EXPECT_NO_THROW(host.frame(3));
}

// A runner that dies under a frame of two modules: the failure names the
// file of the module whose call it was in (the frame's first call's), not
// another it held.
TEST(GaugeRunner, ARunnerThatDiesNamesTheModuleWhoseCallItWasIn) {
    const std::vector<std::string> modules = shipped_modules();
    ASSERT_GE(modules.size(), 2u) << "fewer than two .gau files in " << shipped_dir;
    std::string failure, called, not_called;
    {
        Host host;
        LoadedModule& loaded_first = host.load(modules[0], LoadMode::fresh_copy);
        LoadedModule& installed_first = host.load(modules[1], LoadMode::fresh_copy);
        fly_every_gauge(host, installed_first);
        fly_every_gauge(host, loaded_first);
        // The frame's first call: the first gauge's service, where a gauge
        // has a callback, else the first gauge's refresh.
        const GaugeInstance* first = host.instances().front().get();
        for (const auto& inst : host.instances())
            if (inst->header()->gauge_callback != nullptr) {
                first = inst.get();
                break;
            }
        called = file_name(first->module().path());
        not_called = file_name(&first->module() == &loaded_first ? installed_first.path() : loaded_first.path());
        const std::vector<pid_t> runners = children();
        ASSERT_FALSE(runners.empty());
        for (pid_t runner : runners) kill(runner, SIGKILL);
        try {
            host.frame();
        } catch (const std::runtime_error& e) {
            failure = e.what();
        }
    }
    EXPECT_NE(failure.find("the runner stopped"), std::string::npos) << failure;
    EXPECT_NE(failure.find(called), std::string::npos) << failure;
    EXPECT_EQ(failure.find(not_called), std::string::npos) << failure;
}

// Gauges of two modules taking turns in the host's order: in one frame
// every gauge's pre-update service in that order, then each gauge's
// post-update services in turn, across the modules as the host calls
// them (not each module's calls together).
TEST(GaugeRunner, GaugesOfTwoModulesInTurnAreCalledInTheHostsOrder) {
    if (order_probe_dir.empty()) GTEST_SKIP() << "no folder of order probes given";
    const ShippedRunner runner;
    Host host;
    LoadedModule& first = host.load(order_probe_dir + "/order_probe_1.gau", LoadMode::fresh_copy);
    LoadedModule& second = host.load(order_probe_dir + "/order_probe_2.gau", LoadMode::fresh_copy);
    ASSERT_EQ(&runner_of(*first.remote()), &runner_of(*second.remote()));
    // The value each probe sends: module, gauge, service.
    std::vector<std::uint32_t> gauges;
    for (std::uint32_t g = 0; g < 3; ++g)
        for (std::uint32_t m : {1u, 2u}) {
            host.install(m == 1 ? first : second, "Probe_" + std::to_string(g));
            gauges.push_back(m * 1000 + g * 100);
        }
    host.frame();
    const std::size_t before = host.key_events().size();
    host.frame();
    std::vector<std::uint32_t> expected;
    for (std::uint32_t g : gauges) expected.push_back(g + PANEL_SERVICE_PRE_UPDATE);
    for (std::uint32_t g : gauges)
        for (std::int32_t s = PANEL_SERVICE_POST_UPDATE; s <= PANEL_SERVICE_POST_DRAW; ++s)
            expected.push_back(g + static_cast<std::uint32_t>(s));
    std::vector<std::uint32_t> sent;
    for (std::size_t k = before; k < host.key_events().size(); ++k) sent.push_back(host.key_events()[k].value);
    EXPECT_EQ(sent, expected);
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s SHIPPED_GAUGE_DIR [ORDER_PROBE_DIR]\n", argv[0]);
        return 2;
    }
    bench::shipped_dir = fs::absolute(argv[1]).string();
    if (argc == 3) bench::order_probe_dir = fs::absolute(argv[2]).string();
    // A temporary folder of this run's own stands for the machine's shared
    // one, and the runner's sound configuration is the bench's to make.
    std::string pattern = (fs::temp_directory_path() / "runner-safety-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 2;
    bench::scratch = pattern;
    // The bench's private folder is made there, once; the runners then
    // get the TMPDIR they came with: Wine finds its server for the prefix
    // under TMPDIR, and under another one would start a second server of
    // that prefix (with its own helper services, which outlive the test).
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string given_tmpdir = tmpdir != nullptr ? tmpdir : "";
    setenv("TMPDIR", pattern.c_str(), 1);
    bench::private_folder();
    if (tmpdir != nullptr)
        setenv("TMPDIR", given_tmpdir.c_str(), 1);
    else
        unsetenv("TMPDIR");
    unsetenv("ALSA_CONFIG_PATH");
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    fs::remove_all(bench::scratch, ignored);
    return result;
}
