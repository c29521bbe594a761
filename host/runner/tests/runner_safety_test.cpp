// The gauge runner as another user on the machine, or a hung Wine, meets
// it: files planted under the names a runner's files could have in the
// shared temporary folder are neither written through nor handed to the
// runner, and a runner that stops answering fails the call that waits
// for it instead of hanging the bench.
//
//   test_runner_safety SHIPPED_GAUGE_DIR
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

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
fs::path scratch;  // stands for the shared temporary folder (TMPDIR)

std::string shipped_module() {
    for (const auto& entry : fs::directory_iterator(shipped_dir))
        if (entry.path().extension() == ".gau") return entry.path().string();
    return "";
}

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

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SHIPPED_GAUGE_DIR\n", argv[0]);
        return 2;
    }
    bench::shipped_dir = argv[1];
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
