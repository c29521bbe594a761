// The module loader against hostile surroundings: a shared temporary
// folder someone else prepared, a library file cut short, modules broken
// in one way each, and a process that ends by a signal.
#include "bench_test.h"
#include "bench/panel_config.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <exception>
#include <stdexcept>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

namespace bench::testing {
namespace {

namespace fs = std::filesystem;

// Throws rather than calling front() on an empty list, which would be undefined. Inside in_child
// the exception becomes a failed child with this message.
std::string first_module_path() {
    if (built_modules().empty()) throw std::runtime_error("no module is built");
    return module_path(built_modules().front());
}

std::string fake_module(const std::string& kind) { return std::string(FAKE_MODULE_DIR) + "/fake_" + kind + ".so"; }

// A check inside a child process: a failure is one line and exit code 1.
void require(bool ok, const std::string& what) {
    // Returns only when the check holds. Otherwise _Exit skips exit handlers and destructors, so a
    // failed child never runs on into the test runner that fork copied.
    if (ok) return;
    std::cerr << "child: " << what << std::endl;
    std::_Exit(1);
}

// Runs the body in a child process that then exits normally (so that its
// exit handlers run); the child's wait status.
int in_child(const std::function<void()>& body) {
    // Text still buffered here would be copied into the child by fork and printed a second time
    // when the child's std::exit flushes it.
    std::cout.flush();
    const pid_t pid = fork();
    if (pid == 0) {
        try {
            body();
        } catch (const std::exception& e) {
            // Without the catch, the exception would travel up into the child's copy of the test
            // framework instead of ending the child with code 1.
            require(false, std::string("threw: ") + e.what());
        }
        // Objects local to the body are gone by now, but std::exit does not unwind the callers'
        // frames. A TempFolder in the test is therefore removed by the parent alone.
        std::exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// The exit code has a meaning only if the child exited, so that is asked first; a child killed by
// a signal counts as a failure.
bool exited_cleanly(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// A fresh folder for one test, removed after it.
struct TempFolder {
    fs::path path;
    TempFolder() {
        // mkdtemp replaces the six X's in place and creates the folder under that name, so the
        // pattern has to be a writable string.
        std::string pattern = (fs::temp_directory_path() / "module-loading-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

TEST(ModuleCopies, GoToAFolderOfTheirOwnThatNoOneElseCanPrepare) {
    TempFolder tmp;
    const fs::path victim = tmp.path / "victim";
    std::ofstream(victim) << "precious";
    const int status = in_child([&] {
        // Set in the child only, so the test runner's own environment stays as it was.
        setenv("TMPDIR", tmp.path.c_str(), 1);
        // Another user made the shared folder first, open to all, and
        // planted links where this process's copies would go.
        const fs::path shared = tmp.path / "gaugebench";
        fs::create_directory(shared);
        // The mode create_directory gives is narrowed by the umask; chmod is not, so the folder
        // really is open to all.
        chmod(shared.c_str(), 0777);
        if (getuid() == 0) require(chown(shared.c_str(), 65534, 65534) == 0, "cannot give the folder away");
        const std::string stem = fs::path(first_module_path()).stem().string();
        // getpid() is the child's own id here, the one a copy's name would carry. With stem "x"
        // and id 41 the links are x-41-0.so to x-41-7.so.
        for (int n = 0; n < 8; ++n)
            fs::create_symlink(victim, shared / (stem + "-" + std::to_string(getpid()) + "-" + std::to_string(n) + ".so"));
        // And a link where a guessed private folder would be.
        fs::create_symlink(shared, tmp.path / "gaugebench-000000");

        Host host;
        LoadedModule& m = host.load(first_module_path(), LoadMode::fresh_copy);
        require(m.gauges().size() > 0, "the copy has no gauges");
        const fs::path folder = module_copy_folder();
        require(folder.parent_path() == tmp.path, "copies not under TMPDIR: " + folder.string());
        // rfind with position 0 is a "starts with" test. The hyphen rules out the shared folder,
        // but the planted gaugebench-000000 would still pass, so the next check is needed too.
        require(folder.filename().string().rfind("gaugebench-", 0) == 0, "odd folder " + folder.string());
        struct stat st {};
        // lstat looks at the entry itself. stat would follow a planted link and report the folder
        // behind it.
        require(lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode), "the folder is not a folder of its own");
        require(st.st_uid == getuid(), "the folder is not the user's");
        // The mask keeps the set-id and sticky bits as well as the permissions, so the mode must
        // be exactly 0700.
        require((st.st_mode & 07777) == 0700, "the folder is open to others");
        std::ifstream in(victim);
        std::string text;
        in >> text;
        require(text == "precious", "a planted link was written through");
        // The eight planted links may be left or gone as a whole; a ninth entry fails the check.
        require(fs::is_empty(shared) || std::distance(fs::directory_iterator(shared), fs::directory_iterator()) == 8,
                "something was written in the shared folder");
    });
    EXPECT_TRUE(exited_cleanly(status)) << "status " << status;
    // Read again in the parent, because the child's exit handlers have run since its own check.
    std::ifstream in(victim);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "precious");
}

TEST(ModuleCopies, TheirFolderIsRemovedOnEveryWayTheProcessEnds) {
    struct Case {
        const char* name;
        int signal;     // sent to the process; 0: it ends by itself
        int exit_code;  // its exit code then, or -1: it throws and no one catches
    };
    for (const Case& c : {Case{"normal exit", 0, 0}, Case{"exit after an error", 0, 2},
                          Case{"an uncaught exception", 0, -1}, Case{"SIGINT", SIGINT, 0}, Case{"SIGTERM", SIGTERM, 0},
                          Case{"SIGHUP", SIGHUP, 0}}) {
        SCOPED_TRACE(c.name);
        TempFolder tmp;
        int pipe_fds[2];
        // The child picks its copy folder after the fork, so the parent can learn the name only
        // through this pipe.
        ASSERT_EQ(pipe(pipe_fds), 0);
        std::cout.flush();
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipe_fds[0]);
            setenv("TMPDIR", tmp.path.c_str(), 1);
            // A host still holding its modules when the process ends (kept
            // reachable, never destroyed).
            static Host* host = new Host;
            host->load(first_module_path(), LoadMode::fresh_copy);
            host->load(first_module_path(), LoadMode::fresh_copy);
            const std::string folder = module_copy_folder() + "\n";
            // Written after both loads, so once the parent has the line the copies exist and a
            // signal may be sent. The newline ends the parent's read loop.
            require(write(pipe_fds[1], folder.data(), folder.size()) == static_cast<ssize_t>(folder.size()), "pipe");
            close(pipe_fds[1]);
            // Thrown where nothing may throw: straight to std::terminate.
            if (c.exit_code < 0) {
                // The volatile pointer hides the throw from the compiler. The exception then meets
                // the noexcept lambda around the call, which leads to std::terminate.
                void (*volatile thrower)() = [] { throw std::runtime_error("no one catches this"); };
                [thrower]() noexcept { thrower(); }();
            }
            if (c.signal == 0) std::exit(c.exit_code);
            // pause returns after a handled signal, so the loop keeps the child waiting until a
            // signal really ends it.
            for (;;) pause();
        }
        // While the parent held this end open, its read would never see end of file if the child
        // died before writing.
        close(pipe_fds[1]);
        std::string folder;
        char ch;
        while (read(pipe_fds[0], &ch, 1) == 1 && ch != '\n') folder += ch;
        close(pipe_fds[0]);
        ASSERT_FALSE(folder.empty());
        if (c.signal != 0) {
            // Checked only in the signal cases, where the child is still waiting; in the others it
            // may already have ended and cleaned up.
            EXPECT_TRUE(fs::exists(folder));
            kill(pid, c.signal);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (c.signal != 0 || c.exit_code < 0) {
            // std::terminate aborts, hence SIGABRT. For a sent signal the process must die of that
            // same signal, so cleaning up and then exiting with a code would fail.
            const int ended_by = c.signal != 0 ? c.signal : SIGABRT;
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ended_by) << "status " << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exit_code) << "status " << status;
        }
        EXPECT_FALSE(fs::exists(folder)) << folder;
        // Nothing else may be left under TMPDIR either, not just the folder the child named.
        EXPECT_TRUE(fs::is_empty(tmp.path));
    }
}

TEST(ModuleFiles, ACutShortLibraryIsAClearErrorNotASignal) {
    TempFolder tmp;
    const fs::path cut = tmp.path / "cut.so";
    fs::copy_file(first_module_path(), cut);
    // The first half stays intact, so the file still begins like a library but lacks what its
    // headers place further on.
    fs::resize_file(cut, fs::file_size(cut) / 2);
    for (LoadMode mode : {LoadMode::shared, LoadMode::fresh_copy}) {
        const int status = in_child([&] {
            Host host;
            try {
                host.load(cut.string(), mode);
            } catch (const std::runtime_error& e) {
                // Another message, or another kind of exception, also ends the child with code 1;
                // only this error lets the body return and exit with 0.
                require(std::string(e.what()).find("truncated") != std::string::npos, e.what());
                return;
            }
            require(false, "a cut library loaded");
        });
        EXPECT_TRUE(exited_cleanly(status)) << "status " << status;
    }
}

TEST(ModuleFiles, ABareFileNameIsTheFileInTheCurrentFolder) {
    const int status = in_child([&] {
        // The working folder belongs to the whole process, so it is changed in a child.
        require(chdir(fs::path(first_module_path()).parent_path().c_str()) == 0, "chdir");
        Host host;
        // dlopen searches the library path for a name without a slash, not the current folder, so
        // a bare name passed straight on would not be found here.
        LoadedModule& m = host.load(fs::path(first_module_path()).filename().string(), LoadMode::shared);
        require(!m.gauges().empty(), "no gauges");
    });
    EXPECT_TRUE(exited_cleanly(status)) << "status " << status;
}

class BrokenModules : public ::testing::Test {
protected:
    void SetUp() override { setenv("FAKE_MODULE_LOG", log.path.c_str(), 1); }
    void TearDown() override { unsetenv("FAKE_MODULE_LOG"); }
    // Joins the log's lines, each followed by a space: "init" and "deinit" give "init deinit ". A
    // log file that was never created gives "", meaning that no routine ran.
    std::string routines_run() const {
        std::ifstream in(log.path);
        std::string all, line;
        while (std::getline(in, line)) all += line + " ";
        return all;
    }
    // folder must stay declared before path, whose initializer uses it.
    struct LogFile {
        TempFolder folder;
        fs::path path = folder.path / "log";
    } log;
};

TEST_F(BrokenModules, DeinitRunsOnlyAfterInitDid) {
    {
        Host host;
        // The Host is destroyed at the end of this block, before the log is read, so a deinit run
        // by its destructor would show up too.
        EXPECT_THROW(host.load(fake_module("bad_import"), LoadMode::shared), std::runtime_error);
    }
    EXPECT_EQ(routines_run(), "");
    {
        Host host;
        LoadedModule& m = host.load(fake_module("good"), LoadMode::shared);
        EXPECT_EQ(m.gauges().size(), 2u);
    }
    EXPECT_EQ(routines_run(), "init deinit ");
}

TEST_F(BrokenModules, AGaugeWithoutANameIsAnError) {
    Host host;
    try {
        host.load(fake_module("null_name"), LoadMode::shared);
        FAIL() << "a module with a nameless gauge loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("gauge 0 of the Linkage has no name"), std::string::npos) << e.what();
    }
    // The host is still alive here, so the empty log shows that the module was refused before its
    // init ran.
    EXPECT_EQ(routines_run(), "");
}

// A panel file names its modules; it may not name a library elsewhere on
// the machine: such a name is refused before the library is opened, and
// its gauges become placeholders. The simulator's sub-folder form, inside
// the modules folder, loads.
TEST_F(BrokenModules, APanelFileLoadsModulesOnlyFromTheModulesFolder) {
    TempFolder modules;
    fs::create_directories(modules.path / "Avionics");
    // Stored in mixed case and with its extension, while the last block asks for
    // avionics\fake_good. That load therefore also covers letter case, the backslash and the added
    // ".so".
    fs::copy_file(fake_module("good"), modules.path / "Avionics" / "Fake_Good.so");
    const fs::path elsewhere = fs::path(fake_module("good")).replace_extension();
    const std::string up = (fs::relative(elsewhere, modules.path)).string();
    // If the relative path did not climb out of the modules folder, the names built from it below
    // would test nothing.
    ASSERT_EQ(up.rfind("..", 0), 0u) << up;
    // An absolute path, a climb, a climb by way of a real sub-folder, a drive prefix and a leading
    // "./". The last one climbs nowhere and is refused for its form alone.
    for (const std::string& name : std::vector<std::string>{elsewhere.string(), up, "Avionics/../" + up, "C:" + elsewhere.string(), "./fake_good"}) {
        SCOPED_TRACE(name);
        Host host;
        PanelLoader loader(host, modules.path.string());
        const PanelConfig config = parse_panel_config("[Window00]\nsize_mm=10,10\ngauge00=" + name + "!First, 0, 0\n", "p.cfg");
        const InstalledPanel panel = loader.install_available(config);
        EXPECT_TRUE(panel.gauges.empty());
        ASSERT_EQ(panel.placeholders.size(), 1u);
        ASSERT_EQ(panel.warnings.size(), 1u);
        EXPECT_NE(panel.warnings[0].find("is not a module name"), std::string::npos) << panel.warnings[0];
        // The log is never cleared within this test, so an init from any earlier name would show
        // here as well.
        EXPECT_EQ(routines_run(), "") << "the library was loaded";
    }
    {
        Host host;
        PanelLoader loader(host, modules.path.string());
        const InstalledPanel panel = loader.install_available(
            parse_panel_config("[Window00]\nsize_mm=10,10\ngauge00=avionics\\fake_good!First, 0, 0\n", "p.cfg"));
        ASSERT_EQ(panel.gauges.size(), 1u);
        EXPECT_TRUE(panel.warnings.empty()) << panel.warnings.front();
    }
    // One init and one deinit for the whole test: the accepted name's, with deinit logged once its
    // Host is gone.
    EXPECT_EQ(routines_run(), "init deinit ");
}

}  // namespace
}  // namespace bench::testing
#endif
