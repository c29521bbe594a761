#include "bench/remote_module.h"

#if defined(_WIN32)

#include <filesystem>

namespace bench {
class RemoteModule {};
class RemoteRunner {};
void RemoteModuleDeleter::operator()(RemoteModule* remote) const { delete remote; }
RemoteRunner& runner_of(const RemoteModule&) {
    static RemoteRunner none;
    return none;
}
RemoteModulePtr attach_remote_module(LoadedModule&, const std::string&, PANELS*) { return nullptr; }
bool is_shipped_module_file(const std::string&) { return false; }
void set_runner_call_deadline(std::chrono::milliseconds) {}
void run_remote_calls(RemoteRunner&, RemoteCalls&) {}
std::string module_file_in_folder(const std::string& folder, const std::string& module) {
    return (std::filesystem::path(folder) / module_file_name(module)).string();
}
}  // namespace bench

#else

#include <fcntl.h>
#include <linux/futex.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/records.h"
#include "bench/remote_protocol.h"
#include "platform/fssound_hooks.h"
#include "platform/resource_blob.h"
#include "platform/sound_hooks.h"
#include "platform/winapi.h"

namespace fs = std::filesystem;

namespace bench {

using remote::Kind;
using remote::Reader;
using remote::Routine;
using remote::Service;
using remote::Slot;
using remote::Writer;

namespace {

struct Owner {
    RemoteModule* module;
    std::uint32_t index;   // element or gauge
    std::uint32_t area;    // mouse areas and tooltips
    MOUSE_TOOLTIP_ARGS* tooltip = nullptr;
};

// Keyed by the address the callback receives, so a mirrored record must not move once it is
// entered here. Being a static inside a function, the map is built at its first use.
std::map<const void*, Owner>& owners() {
    static std::map<const void*, Owner> map;
    return map;
}

// How long the runner may take over a message: a routine of the module
// answers in microseconds, a start under Wine in seconds (more on a busy
// machine). Past that it has hung (or been stopped): waiting on would hang
// the bench with it.
std::chrono::milliseconds runner_call_deadline{10000};
constexpr std::chrono::milliseconds runner_start_deadline{120000};

// Mouse handlers receive only the point and the flags: each mirrored area
// gets a routine of its own from this pool.
constexpr std::size_t mouse_slot_count = 2048;
// Shared by the modules of the whole process. A slot is taken in describe() and given back in the
// destructor.
std::array<Owner, mouse_slot_count> mouse_slot_owner{};
std::array<bool, mouse_slot_count> mouse_slot_used{};

}  // namespace

// One gauge runner: the process under Wine that holds the .gau files of
// one bench host (as the simulator's process holds every gauge file of its
// panel), each loaded by the Windows loader and numbered by the bench, so
// that a frame's calls across them go in one round trip in their order.
// What fails in it is reported with the file of the module whose routine
// it was in.
class RemoteRunner {
public:
    RemoteRunner(const std::string& program, const std::string& first_module, PANELS* panels);
    ~RemoteRunner();
    RemoteRunner(const RemoteRunner&) = delete;
    RemoteRunner& operator=(const RemoteRunner&) = delete;

    const std::string& program() const { return program_; }
    PANELS* panels() const { return panels_; }
    bool stopped() const { return stopped_; }
    // Whether a module of this file could load here: the runner is up, has
    // room, and holds no module of its name (the loader would hand out
    // that one again, globals and all).
    bool can_take(const std::string& path) const;

    // Numbers the module and has the runner load it; the answer is read by
    // take_description().
    std::uint32_t load(RemoteModule& module);
    Reader take_description(const RemoteModule& module);
    // Forgets the module (once the runner has let it go, or never had it).
    void remove(std::uint32_t number);

    // Sends a call of `module`'s and answers the services its routine
    // asks for until it returns; the reader stands after the reply's kind.
    Reader exchange(const Writer& w, const RemoteModule& module);
    void run_calls(RemoteCalls& calls);
    void apply_changes(Reader& r);
    // Stops the runner for good, naming the file of `module`, or of the
    // module whose routine runs.
    [[noreturn]] void fail(const RemoteModule& module, const std::string& what);
    [[noreturn]] void fail_running(const std::string& what);

private:
    void start(const std::string& first_module);
    void send(const Writer& w);
    void send_on_pipe(const Writer& w, const std::string& path);
    Reader receive_on_pipe(std::chrono::milliseconds deadline, const std::string& path);
    Reader receive(std::chrono::milliseconds deadline);
    void answer_service(Reader& r);
    void refresh_shared_variables();
    const std::string& running_path() const;
    [[noreturn]] void stop(const std::string& message);

    std::string program_;
    PANELS* panels_;
    std::vector<RemoteModule*> modules_;  // by number; null where free
    std::string channel_path_;
    remote::Channel* mapped_channel_ = nullptr;
    // The run of calls under way, whose calls may send key events.
    const RemoteCalls* running_calls_ = nullptr;
    pid_t child_ = -1;
    int to_child_ = -1, from_child_ = -1;
    remote::Channel* channel_ = nullptr;  // once the first load is answered
    std::uint32_t seen_from_runner_ = 0;
    // Set once the runner has stopped answering: it is stopped for good.
    bool stopped_ = false;
    // What the runner reads from the shared table, slot by slot.
    std::vector<std::uint32_t> shared_tokens_;
    // Holds the slot of each token asked for so far, or no_shared_slot if the table was full.
    std::map<std::uint32_t, std::uint32_t> token_slots_;
    struct AircraftVar {
        std::uint32_t id, units, index;
    };
    std::vector<AircraftVar> shared_aircraft_;
    // The id, the units and the index together make the key, so one variable read in two units
    // takes two slots.
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::uint32_t> aircraft_slots_;
};

class RemoteModule {
public:
    RemoteModule(const std::string& path, std::shared_ptr<RemoteRunner> runner);
    ~RemoteModule();

    void describe(LoadedModule& module);
    void call_module_init();

    const std::string& path() const { return path_; }
    std::uint32_t number() const { return number_; }
    RemoteRunner& runner() const { return *runner_; }
    // The mirror's element numbered `index`, or null.
    ELEMENT_HEADER* element(std::uint32_t index) const { return index < elements_.size() ? &elements_[index]->header : nullptr; }

    // What the trampolines do.
    FLOAT64 element_update(std::uint32_t index, Slot slot, ELEMENT_HEADER* e);
    void gauge_callback(std::uint32_t gauge, std::int32_t service, std::uint32_t extra);
    std::int32_t mouse(std::uint32_t gauge, std::uint32_t area, PIXPOINT* point, std::uint32_t flags);
    FLOAT64 tooltip(std::uint32_t gauge, std::uint32_t area, FLOAT64 number, std::uint32_t id, MOUSE_TOOLTIP_ARGS* args);

private:
    struct DescriptionSide;

    // Starts a call of one of the module's routines.
    void begin_call(Writer& w, Routine routine) const;
    Reader exchange(const Writer& w) { return runner_->exchange(w, *this); }
    [[noreturn]] void fail(const std::string& what) { runner_->fail(*this, what); }

    std::string path_;
    std::shared_ptr<RemoteRunner> runner_;
    std::uint32_t number_ = remote::no_index;
    bool loaded_ = false;  // the runner holds it (its description came)
    bool has_deinit_ = false;

    // The mirror.
    GAUGESIMPORT import_{};
    std::vector<unsigned char> linkage_bytes_;
    std::deque<GAUGEHDR> gauges_;
    std::deque<std::array<ELEMENT_HEADER*, 2>> element_lists_;
    std::vector<std::unique_ptr<records::AnyRecord>> elements_;
    std::deque<std::vector<ELEMENT_HEADER*>> children_;
    remote::RecordStore pointed_at_;  // what the records point at
    std::deque<MOUSE_TOOLTIP_ARGS> tooltip_args_;
    // The pool slots this module has taken, for the destructor to give back.
    std::vector<std::size_t> mouse_slots_;
    std::vector<unsigned char> resource_blob_;
};

namespace {

std::int32_t mouse_in_slot(std::size_t slot, PIXPOINT* point, std::uint32_t flags) {
    const Owner& o = mouse_slot_owner[slot];
    return o.module->mouse(o.index, o.area, point, flags);
}

// The slot number is part of the function itself, so each N is a separate function with its own
// address. That address is what tells one mouse area from another.
template <std::size_t N>
std::int32_t FSAPI mouse_slot(PIXPOINT* point, std::uint32_t flags) {
    return mouse_in_slot(N, point, flags);
}

template <std::size_t... N>
constexpr std::array<MOUSE_FUNCTION, sizeof...(N)> make_mouse_slots(std::index_sequence<N...>) {
    return {&mouse_slot<N>...};
}

// Entry N calls through mouse_slot_owner[N], so the number of a free slot gives both the function
// to hand out and the owner to fill in.
const std::array<MOUSE_FUNCTION, mouse_slot_count> mouse_slots = make_mouse_slots(std::make_index_sequence<mouse_slot_count>{});

const Owner& owner_of(const void* record) {
    auto it = owners().find(record);
    // A record unknown here has no counterpart in the runner, so the call stops with an exception
    // and does not go on with a made-up number.
    if (it == owners().end()) throw std::logic_error("gauge runner: a call for a record it did not describe");
    return it->second;
}

template <typename Record, Slot slot>
FLOAT64 FSAPI update_trampoline(Record* record) {
    const Owner& o = owner_of(&record->header);
    return o.module->element_update(o.index, slot, &record->header);
}

void FSAPI gauge_trampoline(GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra) {
    const Owner& o = owner_of(gauge);
    o.module->gauge_callback(o.index, service, extra);
}

FLOAT64 FSAPI tooltip_trampoline(FLOAT64 number, std::uint32_t id, const char*, MODULE_VAR* source_var, GAUGEHDR*) {
    const Owner& o = owner_of(source_var);  // the first field of its tooltip record
    return o.module->tooltip(o.index, o.area, number, id, o.tooltip);
}

}  // namespace

// --- the runner process ----------------------------------------------------------

namespace {

std::string runner_for(const std::string& module_path) {
    // Absolute: the runner starts in its own folder.
    if (const char* env = std::getenv("GAUGEBENCH_RUNNER"); env != nullptr && *env != '\0') return fs::absolute(env).string();
    const fs::path dir = fs::absolute(module_path).parent_path();
    return (dir.parent_path() / "runner" / "gauge_runner.exe").string();
}

// ALSA's configuration of a null sound card, written once a process into
// its private folder; a failed write is an error (the runner would read
// whatever is there).
std::string null_sound_configuration(const std::string& module_path) {
    static std::mutex lock;
    static std::string made;
    static pid_t made_by = 0;  // a forked child has a private folder of its own
    const std::lock_guard<std::mutex> hold(lock);
    if (!made.empty() && made_by == getpid()) return made;
    const std::string path = private_folder() + "/runner-alsa-null.conf";
    const char text[] = "pcm.!default { type null }\nctl.!default { type hw card 0 }\n";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    std::size_t done = 0;
    while (ok && done < sizeof text - 1) {
        const ssize_t n = write(fd, text + done, sizeof text - 1 - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    const std::string why = std::strerror(errno);
    if (fd >= 0 && close(fd) != 0) ok = false;
    if (!ok) {
        if (fd >= 0) unlink(path.c_str());
        throw std::runtime_error(module_path + ": cannot write the gauge runner's sound configuration " + path + ": " + why);
    }
    made = path;
    made_by = getpid();
    return made;
}

}  // namespace

RemoteRunner::RemoteRunner(const std::string& program, const std::string& first_module, PANELS* panels)
    : program_(program), panels_(panels) {
    start(first_module);
}

// Starts the runner for the module at `first_module` (whose file the
// messages of a failed start name).
void RemoteRunner::start(const std::string& first_module) {
    const std::string& runner = program_;
    if (!fs::exists(runner))
        throw std::runtime_error(first_module + ": no gauge runner at " + runner + " to run it (make win32 builds it)");
    // A null sound card for the runner, unless one is given: DirectSound
    // under Wine then works, silently and without ALSA's complaints. Its
    // file, like the channel's below, is made new in this process's
    // private folder: no one else can have put one there first.
    std::string alsa_config;
    if (std::getenv("ALSA_CONFIG_PATH") == nullptr) alsa_config = null_sound_configuration(first_module);
    // Everything the child needs is made before the fork: a process with
    // threads may only call what is safe after a fork until it execs (an
    // allocation there can wait forever on a lock another thread held).
    std::string wine = "wine";
    if (const char* path = std::getenv("PATH")) {
        std::string dirs = path;
        for (std::size_t at = 0; at <= dirs.size();) {
            const std::size_t colon = std::min(dirs.find(':', at), dirs.size());
            const fs::path candidate = fs::path(dirs.substr(at, colon - at)) / "wine";
            if (colon > at && access(candidate.c_str(), X_OK) == 0) {
                wine = candidate.string();
                break;
            }
            at = colon + 1;
        }
    }
    std::map<std::string, std::string> environment;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string entry = *e;
        const auto eq = entry.find('=');
        if (eq != std::string::npos) environment[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    environment.try_emplace("WINEDEBUG", "-all");
    environment.try_emplace("WINEARCH", "win32");
    environment.try_emplace("WINEDLLOVERRIDES", "mscoree,mshtml=;winedbg.exe=d");
    if (!alsa_config.empty()) environment["ALSA_CONFIG_PATH"] = alsa_config;
    std::vector<std::string> env_text;
    for (const auto& [name, value] : environment) env_text.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string runner_arg = runner;
    std::string wine_arg = "wine";
    char* argv[] = {wine_arg.data(), runner_arg.data(), nullptr};
    // The runner finds the FSSound stand-in beside it.
    const std::string dir = fs::path(runner).parent_path().string();

    // The channel: a file both map, made new in the private folder. It is
    // unlinked once the runner has it mapped (when the description arrives).
    static std::atomic<unsigned> counter{0};
    channel_path_ = private_folder() + "/runner-channel-" + std::to_string(counter++);
    const int fd = open(channel_path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const std::string why = std::strerror(errno);
        channel_path_.clear();
        throw std::runtime_error(first_module + ": cannot make the channel to the gauge runner: " + why);
    }
    void* view = ftruncate(fd, static_cast<off_t>(remote::channel_bytes)) == 0
                     ? mmap(nullptr, remote::channel_bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                     : MAP_FAILED;
    const std::string why = std::strerror(errno);
    close(fd);
    if (view == MAP_FAILED) {
        unlink(channel_path_.c_str());
        channel_path_.clear();
        throw std::runtime_error(first_module + ": cannot make the channel to the gauge runner: " + why);
    }
    mapped_channel_ = static_cast<remote::Channel*>(view);

    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) throw std::runtime_error(first_module + ": cannot open a pipe to the gauge runner");
    child_ = fork();
    if (child_ < 0) throw std::runtime_error(first_module + ": cannot start the gauge runner");
    if (child_ == 0) {
        dup2(down[0], 0);
        dup2(up[1], 1);
        close(down[0]);
        close(down[1]);
        close(up[0]);
        close(up[1]);
        if (chdir(dir.c_str()) != 0) _exit(126);
        execve(wine.c_str(), argv, envp.data());
        _exit(127);
    }
    close(down[0]);
    close(up[1]);
    to_child_ = down[1];
    from_child_ = up[0];
    signal(SIGPIPE, SIG_IGN);
}

RemoteRunner::~RemoteRunner() {
    try {
        if (!stopped_) {
            if (channel_ != nullptr) send(Writer(Kind::quit));
            else send_on_pipe(Writer(Kind::quit), program_);
        }
    } catch (const std::exception&) {
        // The runner is gone already; nothing is left to stop.
    }
    if (to_child_ >= 0) close(to_child_);
    if (from_child_ >= 0) close(from_child_);
    if (child_ > 0) {
        // A Wine process can hang on its way out (its server gone, a
        // library's detach waiting on a thread already stopped): it gets
        // a few seconds, then is stopped.
        int status = 0;
        bool ended = false;
        for (int tries = 0; tries < 500 && !ended; ++tries) {
            ended = waitpid(child_, &status, WNOHANG) == child_;
            if (!ended) usleep(10 * 1000);
        }
        if (!ended) {
            kill(child_, SIGKILL);
            waitpid(child_, &status, 0);
        }
    }
    if (mapped_channel_ != nullptr) munmap(mapped_channel_, remote::channel_bytes);
    if (!channel_path_.empty()) unlink(channel_path_.c_str());
}

RemoteModule::RemoteModule(const std::string& path, std::shared_ptr<RemoteRunner> runner)
    : path_(path), runner_(std::move(runner)) {
    number_ = runner_->load(*this);
}

RemoteModule::~RemoteModule() {
    try {
        if (loaded_ && !runner_->stopped()) {
            for (const Routine routine : {Routine::module_deinit, Routine::unload}) {
                if (routine == Routine::module_deinit && !has_deinit_) continue;
                Writer w(Kind::call);
                begin_call(w, routine);
                Reader r = exchange(w);
                runner_->apply_changes(r);
            }
        }
    } catch (const std::exception&) {
        // The runner is gone already; nothing is left to stop.
    }
    runner_->remove(number_);
    for (std::size_t slot : mouse_slots_) mouse_slot_used[slot] = false;
    for (auto it = owners().begin(); it != owners().end();) {
        if (it->second.module == this) it = owners().erase(it);
        else ++it;
    }
}

namespace {

// The state letter of a process's first thread, from /proc: 'Z' once it
// has ended, even while the process's other threads still run.
bool runner_is_ending(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE* f = std::fopen(path, "r");
    // No such file means that nothing can be said, which counts as not ending; receive() asks
    // waitpid as well.
    if (f == nullptr) return false;
    char text[512];
    const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = '\0';
    // The last ')' is the end of the name. For "42 (a (b)) Z 1" it is followed by a space and the
    // letter Z, so the answer is true.
    const char* after_name = std::strrchr(text, ')');  // the name may hold spaces and brackets
    return after_name != nullptr && after_name[1] == ' ' && after_name[2] == 'Z';
}

}  // namespace

// A runner that fails is stopped at once and for good: a Wine process
// left behind would hold the bench's output open after the bench is gone.
// Every module it held fails from then on.
void RemoteRunner::stop(const std::string& message) {
    stopped_ = true;
    if (child_ > 0) {
        kill(child_, SIGKILL);
        int status = 0;
        waitpid(child_, &status, 0);
        child_ = -1;
    }
    throw std::runtime_error(message);
}

void RemoteRunner::fail(const RemoteModule& module, const std::string& what) {
    stop(module.path() + ": gauge runner: " + what);
}

void RemoteRunner::fail_running(const std::string& what) { stop(running_path() + ": gauge runner: " + what); }

// The file of the module whose routine runs, as the channel has it.
const std::string& RemoteRunner::running_path() const {
    const std::uint32_t number = channel_ != nullptr ? __atomic_load_n(&channel_->running_module, __ATOMIC_RELAXED) : remote::no_index;
    if (number < modules_.size() && modules_[number] != nullptr) return modules_[number]->path();
    for (const RemoteModule* m : modules_)
        if (m != nullptr) return m->path();
    return program_;
}

bool RemoteRunner::can_take(const std::string& path) const {
    if (stopped_ || child_ <= 0) return false;
    const std::string name = fs::path(path).filename().string();
    auto same_name = [&](const std::string& other) {
        return other.size() == name.size() && std::equal(other.begin(), other.end(), name.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
    };
    std::size_t held = 0;
    for (const RemoteModule* m : modules_) {
        if (m == nullptr) continue;
        ++held;
        if (same_name(fs::path(m->path()).filename().string())) return false;
    }
    return held < remote::most_modules;
}

std::uint32_t RemoteRunner::load(RemoteModule& module) {
    std::uint32_t number = 0;
    while (number < modules_.size() && modules_[number] != nullptr) ++number;
    if (number >= remote::most_modules) throw std::logic_error("gauge runner: more modules than a runner holds");
    if (number == modules_.size()) modules_.push_back(nullptr);
    modules_[number] = &module;
    Writer w(Kind::load);
    w.str(fs::absolute(module.path()).string());
    w.str(channel_ == nullptr ? channel_path_ : std::string());
    w.u32(number);
    // The first load goes down the pipe; the runner reads the channel after.
    if (channel_ == nullptr) send_on_pipe(w, module.path());
    else send(w);
    return number;
}

// The answer to a load comes on the pipe (a description may be far
// larger than the channel).
Reader RemoteRunner::take_description(const RemoteModule& module) {
    Reader r = receive_on_pipe(runner_start_deadline, module.path());
    if (channel_ == nullptr) {
        // The runner has the channel mapped: calls go through it from now on.
        unlink(channel_path_.c_str());
        channel_path_.clear();
        channel_ = mapped_channel_;
        channel_->running_module = remote::no_index;
    }
    return r;
}

void RemoteRunner::remove(std::uint32_t number) {
    if (number < modules_.size()) modules_[number] = nullptr;
}

// The values the runner reads itself, as the aircraft has them now.
void RemoteRunner::refresh_shared_variables() {
    remote::SharedVariables& shared = channel_->variables;
    for (std::size_t k = 0; k < shared_tokens_.size(); ++k) {
        MODULE_VAR v{};
        v.id = shared_tokens_[k];
        panels_->lookup_var(&v);
        shared.tokens[k] = v.var_value.raw;
    }
    for (std::size_t k = 0; k < shared_aircraft_.size(); ++k) {
        const AircraftVar& a = shared_aircraft_[k];
        shared.aircraft[k] = panels_->aircraft_varget(a.id, a.units, a.index);
    }
}

void RemoteRunner::send(const Writer& w) {
    // Whatever the bench did since the runner last ran (a tick, a key
    // event's effect) shows in the table before the runner reads it.
    refresh_shared_variables();
    remote::put_in_slot(channel_->to_runner, w.data(), [](std::uint32_t* sequence) {
        syscall(SYS_futex, sequence, FUTEX_WAKE, 1, nullptr, nullptr, 0);
    });
}

void RemoteRunner::send_on_pipe(const Writer& w, const std::string& path) {
    const std::uint32_t length = static_cast<std::uint32_t>(w.data().size());
    std::vector<unsigned char> frame(4 + length);
    std::memcpy(frame.data(), &length, 4);
    std::memcpy(frame.data() + 4, w.data().data(), length);
    std::size_t at = 0;
    while (at < frame.size()) {
        const ssize_t n = write(to_child_, frame.data() + at, frame.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) stop(path + ": gauge runner: the runner stopped");
        at += static_cast<std::size_t>(n);
    }
}

namespace {

std::string waited_for(std::chrono::milliseconds deadline) {
    char waited[64];
    std::snprintf(waited, sizeof waited, " (no answer in %.1f s)", static_cast<double>(deadline.count()) / 1000);
    return waited;
}

}  // namespace

// Waits for the runner's next message on the pipe, for at most `deadline`:
// a runner that has not answered by then is stopped, and so is the load.
Reader RemoteRunner::receive_on_pipe(std::chrono::milliseconds deadline, const std::string& path) {
    const auto give_up_at = std::chrono::steady_clock::now() + deadline;
    auto read_exactly = [&](void* to, std::size_t n) {
        auto* p = static_cast<unsigned char*>(to);
        while (n > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up_at - std::chrono::steady_clock::now());
            if (left.count() <= 0) stop(path + ": the gauge runner stopped answering" + waited_for(deadline));
            pollfd wait_for{from_child_, POLLIN, 0};
            const int ready = poll(&wait_for, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
            if (ready < 0 && errno != EINTR) stop(path + ": gauge runner: the runner stopped");
            if (ready <= 0) continue;
            const ssize_t got = read(from_child_, p, n);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) stop(path + ": gauge runner: the runner stopped");
            p += got;
            n -= static_cast<std::size_t>(got);
        }
    };
    std::uint32_t length = 0;
    read_exactly(&length, 4);
    if (length > remote::largest_description) stop(path + ": gauge runner: a description too large to take");
    std::vector<unsigned char> data(length);
    if (length > 0) read_exactly(data.data(), length);
    return Reader(std::move(data));
}

// Waits for the runner's next message on the channel, for at most
// `deadline`: a runner that has not answered by then is stopped, and so is
// the call.
Reader RemoteRunner::receive(std::chrono::milliseconds deadline) {
    const auto give_up_at = std::chrono::steady_clock::now() + deadline;
    return remote::take_from_slot(
        channel_->to_bench, seen_from_runner_,
        [](std::uint32_t* sequence, std::uint32_t seen) {
            const timespec tenth_of_a_second = {0, 100 * 1000 * 1000};
            return syscall(SYS_futex, sequence, FUTEX_WAIT, seen, &tenth_of_a_second, nullptr, 0) != 0 &&
                   errno == ETIMEDOUT;
        },
        [&] {
            int status = 0;
            if (child_ <= 0) fail_running("the runner stopped");
            if (waitpid(child_, &status, WNOHANG) == child_) {
                child_ = -1;
                fail_running("the runner stopped");
            }
            // Its first thread gone while others hang on: the runner
            // is ending (and may never finish), it will not answer.
            if (runner_is_ending(child_)) fail_running("the runner stopped");
            if (std::chrono::steady_clock::now() >= give_up_at)
                stop(running_path() + ": the gauge runner stopped answering" + waited_for(deadline));
        });
}

Reader RemoteRunner::exchange(const Writer& w, const RemoteModule& module) {
    if (stopped_) fail(module, "the runner stopped");
    // The runner names the module of each call of a run as it comes to it.
    __atomic_store_n(&channel_->running_module, module.number(), __ATOMIC_RELAXED);
    send(w);
    for (;;) {
        Reader r = receive(runner_call_deadline);
        const Kind kind = r.kind();
        if (kind == Kind::reply) return r;
        if (kind == Kind::service) {
            answer_service(r);
            continue;
        }
        if (kind == Kind::failure) fail_running(r.str());
        fail_running("an unexpected message");
    }
}

void RemoteRunner::answer_service(Reader& r) {
    const Service service = static_cast<Service>(r.u32());
    Writer w(Kind::service_reply);
    switch (service) {
    case Service::element_list: {
        const std::uint32_t operation = r.u32();
        const std::uint32_t number = r.u32();
        const std::uint32_t index = r.u32();
        const std::uint32_t argument = r.u32();
        ELEMENT_HEADER* root = number < modules_.size() && modules_[number] != nullptr ? modules_[number]->element(index) : nullptr;
        std::int32_t result = 0;
        switch (operation) {
        case 0: result = panels_->element_list_query(root); break;
        case 1: result = panels_->element_list_install(root, argument); break;
        case 2: result = panels_->element_list_initialize(root); break;
        case 3: result = panels_->element_list_update(root); break;
        case 4: result = panels_->element_list_generate(root, argument); break;
        case 5: result = panels_->element_list_plot(root); break;
        case 6: result = panels_->element_list_erase(root); break;
        default: result = panels_->element_list_kill(root); break;
        }
        w.i32(result);
        break;
    }
    case Service::window_toggle: {
        const std::uint32_t ident = r.u32();
        w.i32(panels_->panel_window_toggle(ident));
        break;
    }
    case Service::close_window: {
        const std::uint32_t ident = r.u32();
        w.i32(panels_->close_panel_window(ident));
        break;
    }
    case Service::key_event: {
        const std::uint32_t id = r.u32();
        const std::uint32_t value = r.u32();
        // Sent from within a run of calls: whose call sends it.
        const std::uint32_t call = r.u32();
        if (running_calls_ != nullptr) running_calls_->running(call);
        w.i32(panels_->trigger_key_event(id, value));
        break;
    }
    case Service::lookup_var: {
        MODULE_VAR var{};
        var.id = r.u32();
        panels_->lookup_var(&var);
        w.u64(var.var_value.raw);
        // From now on the runner reads this variable from the shared table.
        auto [at, added] = token_slots_.try_emplace(var.id, remote::no_shared_slot);
        if (added && shared_tokens_.size() < remote::shared_token_slots) {
            at->second = static_cast<std::uint32_t>(shared_tokens_.size());
            shared_tokens_.push_back(var.id);
        }
        w.u32(at->second);
        break;
    }
    case Service::units_enum: {
        const std::string name = r.str();
        w.u32(panels_->get_units_enum(name.c_str()));
        break;
    }
    case Service::aircraft_var: {
        const std::uint32_t id = r.u32();
        const std::uint32_t units = r.u32();
        const std::uint32_t index = r.u32();
        w.f64(panels_->aircraft_varget(id, units, index));
        auto [at, added] = aircraft_slots_.try_emplace({id, units, index}, remote::no_shared_slot);
        if (added && shared_aircraft_.size() < remote::shared_aircraft_slots) {
            at->second = static_cast<std::uint32_t>(shared_aircraft_.size());
            shared_aircraft_.push_back({id, units, index});
        }
        w.u32(at->second);
        break;
    }
    default:
        fail_running("an unknown service");
    }
    send(w);
}

void RemoteRunner::apply_changes(Reader& r) {
    const std::uint32_t flags = r.u32();
    for (std::uint32_t n = 0; n < flags; ++n) {
        const std::uint32_t number = r.u32();
        const std::uint32_t index = r.u32();
        const std::uint32_t value = r.u32();
        ELEMENT_HEADER* e = number < modules_.size() && modules_[number] != nullptr ? modules_[number]->element(index) : nullptr;
        if (e != nullptr) e->image_flags = value;
    }
    const std::uint32_t sounds = r.u32();
    for (std::uint32_t n = 0; n < sounds; ++n) {
        const std::uint32_t resource = r.u32();
        const std::uint32_t bytes = r.u32();
        fssound_hooks_record_play(resource, bytes);
    }
    const std::uint32_t plays = r.u32();
    for (std::uint32_t n = 0; n < plays; ++n) {
        platform::sound_hooks::PlayRecord play;
        play.buffer = r.u32();
        static_assert(sizeof play.format == 18, "the format record as Windows lays it out");
        r.raw(&play.format, sizeof play.format);
        play.samples = r.bytes();
        play.volume = r.i32();
        play.priority = r.u32();
        play.flags = r.u32();
        platform::sound_hooks::record_play(std::move(play));
    }
}

// --- the calls -------------------------------------------------------------------

void RemoteModule::begin_call(Writer& w, Routine routine) const {
    w.u32(static_cast<std::uint32_t>(routine));
    w.u32(number_);
}

void RemoteModule::call_module_init() {
    Writer w(Kind::call);
    begin_call(w, Routine::module_init);
    Reader r = exchange(w);
    runner_->apply_changes(r);
}

FLOAT64 RemoteModule::element_update(std::uint32_t index, Slot slot, ELEMENT_HEADER* e) {
    Writer w(Kind::call);
    begin_call(w, Routine::element_update);
    w.u32(index);
    w.u32(static_cast<std::uint32_t>(slot));
    remote::PutSources sources(w);
    records::element_fields(e, records::header_version_of(e), sources);
    Reader r = exchange(w);
    const FLOAT64 result = r.f64();
    remote::GetText text(r);
    records::element_fields(e, records::header_version_of(e), text);
    runner_->apply_changes(r);
    return result;
}

namespace {

struct CountSlots : records::IgnoreFields {
    std::uint32_t slots = 0;
    template <typename F, Slot S>
    void callback(F&, records::SlotTag<S>) {
        ++slots;
    }
};

}  // namespace

// The calls go in their order, whichever of the runner's modules each is
// of; the reply has each refresh's values in the same order.
void RemoteRunner::run_calls(RemoteCalls& calls) {
    calls.values_.clear();
    if (calls.calls_.empty()) return;
    auto module_of = [&](const void* record) -> const Owner& {
        const Owner& o = owner_of(record);
        if (&o.module->runner() != this) throw std::logic_error("gauge runner: a run with a call for another runner's module");
        return o;
    };
    Writer w(Kind::call);
    w.u32(static_cast<std::uint32_t>(Routine::calls));
    w.u32(static_cast<std::uint32_t>(calls.calls_.size()));
    for (const RemoteCalls::Call& c : calls.calls_) {
        if (c.element != nullptr) {
            const Owner& o = module_of(c.element);
            w.u32(static_cast<std::uint32_t>(remote::Call::refresh));
            w.u32(o.module->number());
            w.u32(o.index);
            remote::PointText point(c.text);
            records::element_fields(c.element, records::header_version_of(c.element), point);
            remote::PutText text(w);
            records::element_fields(c.element, records::header_version_of(c.element), text);
        } else {
            const Owner& o = module_of(c.gauge);
            w.u32(static_cast<std::uint32_t>(remote::Call::gauge_service));
            w.u32(o.module->number());
            w.u32(o.index);
            w.i32(c.service);
            w.u32(c.extra);
        }
    }
    // A run may come about while another waits (a refresh a service asked
    // for): that one's key events are its own again after.
    struct Running {
        const RemoteCalls*& at;
        const RemoteCalls* outer;
        ~Running() { at = outer; }
    } running{running_calls_, running_calls_};
    running_calls_ = &calls;
    const RemoteCalls::Call& first = calls.calls_.front();
    Reader r = exchange(w, *module_of(first.element != nullptr ? static_cast<const void*>(first.element) : first.gauge).module);
    for (const RemoteCalls::Call& c : calls.calls_) {
        if (c.element == nullptr) continue;
        // As many values as the record has update slots: the host takes
        // one for each.
        CountSlots count;
        records::element_fields(c.element, records::header_version_of(c.element), count);
        const std::uint32_t n = r.u32();
        if (n != count.slots) fail(*owner_of(c.element).module, "a refresh answered with values for other update callbacks");
        for (std::uint32_t k = 0; k < n; ++k) calls.values_.push_back(r.f64());
        remote::PointText point(c.text);
        records::element_fields(c.element, records::header_version_of(c.element), point);
        remote::TakeSources sources(r);
        records::element_fields(c.element, records::header_version_of(c.element), sources);
    }
    apply_changes(r);
}

void RemoteModule::gauge_callback(std::uint32_t gauge, std::int32_t service, std::uint32_t extra) {
    Writer w(Kind::call);
    begin_call(w, Routine::gauge_callback);
    w.u32(gauge);
    w.i32(service);
    w.u32(extra);
    Reader r = exchange(w);
    runner_->apply_changes(r);
}

std::int32_t RemoteModule::mouse(std::uint32_t gauge, std::uint32_t area, PIXPOINT* point, std::uint32_t flags) {
    Writer w(Kind::call);
    begin_call(w, Routine::mouse);
    w.u32(gauge);
    w.u32(area);
    w.i32(point != nullptr ? point->x : 0);
    w.i32(point != nullptr ? point->y : 0);
    w.u32(flags);
    Reader r = exchange(w);
    const std::int32_t result = r.i32();
    runner_->apply_changes(r);
    return result;
}

FLOAT64 RemoteModule::tooltip(std::uint32_t gauge, std::uint32_t area, FLOAT64 number, std::uint32_t id, MOUSE_TOOLTIP_ARGS* args) {
    Writer w(Kind::call);
    begin_call(w, Routine::tooltip);
    w.u32(gauge);
    w.u32(area);
    w.f64(number);
    w.u32(id);
    remote::PutSources sources(w);
    records::fields(*args, sources);
    Reader r = exchange(w);
    const FLOAT64 result = r.f64();
    runner_->apply_changes(r);
    return result;
}

// --- the mirror ------------------------------------------------------------------

// What the description's records point at, kept in the mirror, and the
// mirror's routines that stand for the module's.
struct RemoteModule::DescriptionSide {
    explicit DescriptionSide(RemoteModule& module) : m(module) {}
    RemoteModule& m;
    std::uint32_t gauge_at = 0, area_at = 0, element_at = 0;
    std::vector<std::uint32_t> roots;
    std::vector<std::vector<std::uint32_t>> children;
    bool has_init = false;

    const char* keep_text(std::string text) { return m.pointed_at_.keep_text(std::move(text)); }
    NONLINEARITY* table(std::uint32_t n) { return m.pointed_at_.table(n); }
    FAILURE_RECORD* failure_list(std::uint32_t n) { return m.pointed_at_.failure_list(n); }
    GAUGEHDR* gauge(std::uint32_t index) { return index < m.gauges_.size() ? &m.gauges_[index] : nullptr; }
    void child_indices(std::vector<std::uint32_t> indices) { children[element_at] = std::move(indices); }
    void root(std::uint32_t index) { roots[gauge_at] = index; }
    MOUSERECT* area_list(std::uint32_t n) { return m.pointed_at_.area_list(n); }
    void at_area(std::uint32_t k) { area_at = k; }
    MOUSE_FUNCTION mouse_routine() {
        std::size_t slot = 0;
        while (slot < mouse_slot_count && mouse_slot_used[slot]) ++slot;
        if (slot == mouse_slot_count) m.fail("more mouse areas than the bench can mirror");
        mouse_slot_used[slot] = true;
        mouse_slot_owner[slot] = {&m, gauge_at, area_at};
        m.mouse_slots_.push_back(slot);
        return mouse_slots[slot];
    }
    MOUSE_TOOLTIP_ARGS* tooltip_args() {
        MOUSE_TOOLTIP_ARGS& t = m.tooltip_args_.emplace_back();
        std::memset(&t, 0, sizeof t);
        owners()[&t] = {&m, gauge_at, area_at, &t};
        return &t;
    }
    template <typename Record, Slot S>
    auto routine(FLOAT64(FSAPI*)(Record*), records::SlotTag<S>) {
        return &update_trampoline<Record, S>;
    }
    GAUGE_CALLBACK routine(GAUGE_CALLBACK, records::GaugeCallback) { return gauge_trampoline; }
    MOUSE_TOOLTIP_CALLBACK routine(MOUSE_TOOLTIP_CALLBACK, records::TooltipCallback) { return tooltip_trampoline; }
    // The lifecycle routines are called by the mirror itself.
    MODULE_ROUTINE routine(MODULE_ROUTINE, records::ModuleInit) {
        has_init = true;
        return nullptr;
    }
    MODULE_ROUTINE routine(MODULE_ROUTINE, records::ModuleDeinit) {
        m.has_deinit_ = true;
        return nullptr;
    }
};

void RemoteModule::describe(LoadedModule& module) {
    Reader r = runner_->take_description(*this);
    const Kind kind = r.kind();
    // A file that does not load leaves the runner to the modules it holds.
    if (kind == Kind::failure) throw std::runtime_error(path_ + ": gauge runner: " + r.str());
    if (kind != Kind::description) fail("no description of the module");
    loaded_ = true;

    DescriptionSide side(*this);
    remote::DescriptionReader<DescriptionSide> read{r, side};
    r.u32();  // the runner's own handle of the module
    import_.PANELSentry.fnID = r.u32();
    GAUGESLINKAGE fixed{};
    records::fields(fixed, read);
    const std::uint32_t gauge_count = r.u32();
    if (gauge_count > 4096) fail("more gauges than a module holds");

    side.roots.assign(gauge_count, remote::no_index);
    for (std::uint32_t g = 0; g < gauge_count; ++g) {
        GAUGEHDR& h = gauges_.emplace_back();
        std::memset(&h, 0, sizeof h);
        owners()[&h] = {this, g, 0};
        side.gauge_at = g;
        records::fields(h, read);
    }

    const std::uint32_t element_count = r.u32();
    if (element_count > (1u << 20)) fail("more elements than a module holds");
    side.children.resize(element_count);
    for (std::uint32_t i = 0; i < element_count; ++i) {
        auto record = std::make_unique<records::AnyRecord>();
        std::memset(record.get(), 0, sizeof(records::AnyRecord));
        ELEMENT_HEADER& e = record->header;
        side.element_at = i;
        records::fields(e, read);
        records::element_fields(&e, records::header_version_of(&e), read);
        owners()[&e] = {this, i, 0};
        elements_.push_back(std::move(record));
    }
    for (std::uint32_t i = 0; i < element_count; ++i) {
        if (side.children[i].empty()) continue;
        std::vector<ELEMENT_HEADER*>& c = children_.emplace_back();
        for (std::uint32_t k : side.children[i])
            if (k < elements_.size()) c.push_back(&elements_[k]->header);
        c.push_back(nullptr);
        elements_[i]->header.next_element = c.data();
    }
    for (std::uint32_t g = 0; g < gauge_count; ++g) {
        std::array<ELEMENT_HEADER*, 2>& list = element_lists_.emplace_back();
        list = {side.roots[g] < elements_.size() ? &elements_[side.roots[g]]->header : nullptr, nullptr};
        gauges_[g].elements_list = list.data();
    }

    // Linkage: the fixed fields, then the headers closed by a null pointer.
    linkage_bytes_.assign(sizeof(GAUGESLINKAGE) + gauge_count * sizeof(GAUGEHDR*), 0);
    auto* linkage = new (linkage_bytes_.data()) GAUGESLINKAGE(fixed);
    for (std::uint32_t g = 0; g < gauge_count; ++g) linkage->gauge_table[g] = &gauges_[g];
    linkage->gauge_table[gauge_count] = nullptr;
    const bool has_init = side.has_init;

    // The resources, in the container the native platform layer reads.
    struct Item {
        std::string type;
        std::uint32_t id;
        std::vector<unsigned char> bytes;
    };
    std::vector<Item> items;
    for (int list = 0; list < 3; ++list) {
        const std::string type = r.str();
        const std::uint32_t count = r.u32();
        for (std::uint32_t n = 0; n < count; ++n) {
            const std::uint32_t id = r.u32();
            items.push_back({type, id, r.bytes()});
        }
    }
    std::size_t offset = sizeof(platform::ResourceBlobHeader) + items.size() * sizeof(platform::ResourceBlobEntry);
    std::size_t total = offset;
    for (const Item& item : items) total += (item.bytes.size() + 15) & ~std::size_t{15};
    resource_blob_.assign(total, 0);
    platform::ResourceBlobHeader header{};
    std::memcpy(header.magic, platform::resource_blob_magic, 4);
    header.count = static_cast<std::uint32_t>(items.size());
    std::memcpy(resource_blob_.data(), &header, sizeof header);
    for (std::size_t n = 0; n < items.size(); ++n) {
        platform::ResourceBlobEntry entry{};
        std::memcpy(entry.type, items[n].type.c_str(), std::min(items[n].type.size(), sizeof entry.type));
        entry.id = items[n].id;
        entry.offset = static_cast<std::uint32_t>(offset);
        entry.size = static_cast<std::uint32_t>(items[n].bytes.size());
        std::memcpy(resource_blob_.data() + sizeof header + n * sizeof entry, &entry, sizeof entry);
        if (!items[n].bytes.empty()) std::memcpy(resource_blob_.data() + offset, items[n].bytes.data(), items[n].bytes.size());
        offset += (items[n].bytes.size() + 15) & ~std::size_t{15};
    }

    module.import_ = &import_;
    module.linkage_ = linkage;
    module.resource_blob_ = resource_blob_.data();
    module.handle_ = platform::register_module(module.resource_blob_);
    import_.PANELSentry.fnptr = runner_->panels();
    if (has_init) call_module_init();
}

void RemoteModuleDeleter::operator()(RemoteModule* remote) const { delete remote; }

void run_remote_calls(RemoteRunner& runner, RemoteCalls& calls) { runner.run_calls(calls); }

RemoteRunner& runner_of(const RemoteModule& remote) { return remote.runner(); }

namespace {

// Each host's runner, by the PANELS table its modules are given: the
// next .gau file the host loads joins it.
std::map<PANELS*, std::weak_ptr<RemoteRunner>>& host_runners() {
    static std::map<PANELS*, std::weak_ptr<RemoteRunner>> map;
    return map;
}

std::shared_ptr<RemoteRunner> runner_to_load(const std::string& path, PANELS* panels) {
    std::map<PANELS*, std::weak_ptr<RemoteRunner>>& runners = host_runners();
    for (auto it = runners.begin(); it != runners.end();) {
        if (it->second.expired()) it = runners.erase(it);
        else ++it;
    }
    const std::string program = runner_for(path);
    if (auto it = runners.find(panels); it != runners.end())
        if (std::shared_ptr<RemoteRunner> runner = it->second.lock(); runner->program() == program && runner->can_take(path))
            return runner;
    auto runner = std::make_shared<RemoteRunner>(program, path, panels);
    runners[panels] = runner;
    return runner;
}

}  // namespace

RemoteModulePtr attach_remote_module(LoadedModule& module, const std::string& path, PANELS* panels) {
    RemoteModulePtr remote(new RemoteModule(path, runner_to_load(path, panels)));
    remote->describe(module);
    return remote;
}

// The ending is compared exactly, so ".GAU" does not count.
bool is_shipped_module_file(const std::string& path) { return fs::path(path).extension() == ".gau"; }

void set_runner_call_deadline(std::chrono::milliseconds deadline) { runner_call_deadline = deadline; }

std::string module_file_in_folder(const std::string& folder, const std::string& module) {
    const fs::path native = fs::path(folder) / module_file_name(module);
    const fs::path shipped = fs::path(folder) / (module + ".gau");
    // A native module wins when both files exist. When neither does, the native path is returned,
    // and the caller finds that there is no such file.
    return (!fs::exists(native) && fs::exists(shipped) ? shipped : native).string();
}

}  // namespace bench

#endif
