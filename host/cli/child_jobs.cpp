/*
 * Runs numbered jobs in forked children, each sending its result and its standard error back
 * through two pipes. The parent's single loop starts children up to the limit, polls their pipes,
 * reaps those that ended, reports their error text in job order and ticks. A signal handler only
 * notes the signal's number; the loop looks at it on each pass and turns it into an exception,
 * which stops the children's process groups. Counters in shared memory let the parent see progress
 * before any result arrives, provided they were made before the fork.
 */
#include "child_jobs.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <iostream>
#include <new>
#include <optional>
#include <stdexcept>

namespace gaugebench {

SharedCounters::SharedCounters(std::size_t count) : count_(count) {
    // A length of zero makes mmap fail, so even an empty set maps one counter. The mapping is
    // shared and anonymous: children forked later advance the same memory, not a copy of it.
    void* memory = ::mmap(nullptr, std::max<std::size_t>(count, 1) * sizeof(std::atomic<std::uint64_t>), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::runtime_error(std::string("cannot share memory with the runs: ") + std::strerror(errno));
    counters_ = static_cast<std::atomic<std::uint64_t>*>(memory);
    for (std::size_t i = 0; i < count_; ++i) new (&counters_[i]) std::atomic<std::uint64_t>(0);
}

// The length must be worked out just as in the constructor, with the same minimum of one.
SharedCounters::~SharedCounters() { ::munmap(counters_, std::max<std::size_t>(count_, 1) * sizeof(std::atomic<std::uint64_t>)); }

// The counters are read one after another while children may be advancing them, so the total is
// good for showing progress but is not a snapshot of one moment.
std::uint64_t SharedCounters::sum() const {
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < count_; ++i) total += counters_[i].load(std::memory_order_relaxed);
    return total;
}

namespace {

// StopOnSignals keeps the old actions in an array of three, one for each entry here; the two must
// grow together.
constexpr int stopping_signals[] = {SIGINT, SIGTERM, SIGHUP};
// A handler may write little else than this type, so it only stores the number and the normal code
// acts on it later.
volatile sig_atomic_t stop_signal = 0;

}  // namespace

Interrupted::Interrupted(int s) : std::runtime_error(std::string("stopped by ") + strsignal(s)), signal(s) {}

StopOnSignals::StopOnSignals() {
    // A signal noted during an earlier object's life must not stop this run.
    stop_signal = 0;
    struct sigaction on_stop {};
    on_stop.sa_handler = [](int s) { stop_signal = s; };
    sigemptyset(&on_stop.sa_mask);
    // No SA_RESTART: the parent's wait for its children wakes at once.
    for (std::size_t i = 0; i < std::size(stopping_signals); ++i) ::sigaction(stopping_signals[i], &on_stop, &old_[i]);
}

StopOnSignals::~StopOnSignals() {
    for (std::size_t i = 0; i < std::size(stopping_signals); ++i) ::sigaction(stopping_signals[i], &old_[i], nullptr);
}

void throw_if_stopped() {
    if (stop_signal != 0) throw Interrupted(stop_signal);
}

namespace {

// A descriptor of -1 means the stream is closed. A child is running while it is started and not
// yet reaped; only then may its pid be signalled or waited for.
struct Child {
    pid_t pid = -1;
    int result = -1, errors = -1;  // read ends
    std::string result_bytes, error_bytes;
    bool started = false, reaped = false;
    int status = 0;
};

// A pipe may take only part of the bytes, so this goes on from where the last write stopped. On an
// error it gives up silently: the parent then judges the child by what arrived and by its exit
// status.
void write_all(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Reads what is there; false at the end of the stream (the end closed).
bool read_some(int fd, std::string& into) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The parent's read ends are non-blocking, so this means the pipe is empty for now. On a
        // blocking descriptor the loop would hold up the parent until the stream ended.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false;
    }
}

// Setting the caller's descriptor to -1 makes a second call harmless and keeps the stream out of
// the next poll.
void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

[[noreturn]] void be_the_child(const ChildJobs& jobs, std::size_t i, int result, int errors) {
    // The parent stops a child with SIGTERM: in the child it ends the child.
    for (int s : stopping_signals) ::signal(s, SIG_DFL);
    ::dup2(errors, 2);
    ::close(errors);
    std::string out;
    int code = 0;
    try {
        // The first byte tells the parent how to take the rest: a result "42" travels as "R42", an
        // exception "bad file" as "Ebad file". An empty result is still "R", which sets it apart
        // from a child that died without a word.
        out = "R" + jobs.work(i);
    } catch (const std::exception& e) {
        out = std::string("E") + e.what();
        code = 1;
    } catch (...) {
        out = "Ean unknown failure";
        code = 1;
    }
    std::cerr.flush();
    write_all(result, out);
    ::close(result);
    // exit, not _exit: the module copies are removed at exit.
    std::exit(code);
}

void start(const ChildJobs& jobs, std::size_t i, Child& c) {
    int result[2], errors[2];
    // Close-on-exec keeps a program the child executes from holding these ends open. The child's
    // copy of the error stream on descriptor 2 does not have the flag, so a helper can still hold
    // that one.
    if (::pipe2(result, O_CLOEXEC) != 0) throw std::runtime_error(std::string("cannot start a run: ") + std::strerror(errno));
    if (::pipe2(errors, O_CLOEXEC) != 0) {
        // The closes may change errno, so it is saved first.
        const int error = errno;
        ::close(result[0]);
        ::close(result[1]);
        throw std::runtime_error(std::string("cannot start a run: ") + std::strerror(error));
    }
    // Nothing buffered is written twice (once by each process).
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        for (int fd : {result[0], result[1], errors[0], errors[1]}) ::close(fd);
        throw std::runtime_error(std::string("cannot start a run: ") + std::strerror(error));
    }
    // Each child leads a process group of its own, which its helpers
    // (ffmpeg, a gauge runner) join: stopping the group stops them all.
    if (pid == 0) {
        ::setpgid(0, 0);
        ::close(result[0]);
        ::close(errors[0]);
        be_the_child(jobs, i, result[1], errors[1]);
    }
    ::setpgid(pid, pid);
    ::close(result[1]);
    ::close(errors[1]);
    ::fcntl(result[0], F_SETFL, O_NONBLOCK);
    ::fcntl(errors[0], F_SETFL, O_NONBLOCK);
    // The child is filled in only once the fork has succeeded, so the clean-up after a failed
    // start never signals or waits for a pid that does not exist.
    c.pid = pid;
    c.result = result[0];
    c.errors = errors[0];
    c.started = true;
}

// The child's own message comes first, as it says more than the exit status of 1 that goes with
// it.
std::string how_it_ended(const Child& c) {
    if (!c.result_bytes.empty() && c.result_bytes[0] == 'E') return c.result_bytes.substr(1);
    if (WIFSIGNALED(c.status))
        return std::string("the run ended by signal ") + std::to_string(WTERMSIG(c.status)) + " (" + strsignal(WTERMSIG(c.status)) + ")";
    return "the run ended with status " + std::to_string(WEXITSTATUS(c.status)) + " and no result";
}

// The exit status counts as well as the tag: a child that sent its result but then crashed while
// exiting has failed.
bool succeeded(const Child& c) {
    return WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0 && !c.result_bytes.empty() && c.result_bytes[0] == 'R';
}

}  // namespace

std::vector<std::string> run_child_jobs(const ChildJobs& jobs) {
    std::vector<Child> children(jobs.count);
    // Jobs below `next` have been started; those below `reported` have had their error text handed
    // on.
    std::size_t next = 0, running = 0, reported = 0;
    // The first failure noticed, which need not be the one with the lowest number.
    std::optional<std::size_t> failed;
    const std::size_t parallel = std::max<std::size_t>(jobs.parallel, 1);
    auto stop_all = [&] {
        // A negative pid signals the whole process group, so the child's helpers get it too.
        for (Child& c : children)
            if (c.started && !c.reaped) ::kill(-c.pid, SIGTERM);
    };
    try {
        for (;;) {
            throw_if_stopped();
            while (!failed && running < parallel && next < jobs.count) {
                start(jobs, next, children[next]);
                ++next;
                ++running;
            }
            // Nothing runs and nothing more may start: all jobs are done, or one failed and the
            // stopped ones are reaped.
            if (running == 0) break;
            std::vector<pollfd> fds;
            std::vector<std::pair<Child*, bool>> owners;  // the child, and whether it is its result stream
            for (Child& c : children) {
                if (!c.started || c.reaped) continue;
                if (c.result >= 0) {
                    fds.push_back({c.result, POLLIN, 0});
                    owners.emplace_back(&c, true);
                }
                if (c.errors >= 0) {
                    fds.push_back({c.errors, POLLIN, 0});
                    owners.emplace_back(&c, false);
                }
            }
            // The timeout keeps the ticks coming when the children are quiet. If a signal
            // interrupts the poll, revents stay at the zero they were given and nothing is read.
            if (!fds.empty()) ::poll(fds.data(), fds.size(), 100);
            else ::usleep(10000);
            for (std::size_t k = 0; k < fds.size(); ++k) {
                if (fds[k].revents == 0) continue;
                Child& c = *owners[k].first;
                int& fd = owners[k].second ? c.result : c.errors;
                if (!read_some(fd, owners[k].second ? c.result_bytes : c.error_bytes)) close_fd(fd);
            }
            for (std::size_t i = 0; i < children.size(); ++i) {
                Child& c = children[i];
                if (!c.started || c.reaped) continue;
                // Ended when its streams are closed; a helper of its own
                // holding one open does not keep it from being seen so.
                const bool closed = c.result < 0 && c.errors < 0;
                // With both streams closed the child is about to end, so waiting for it is short;
                // otherwise the call only looks.
                const pid_t got = ::waitpid(c.pid, &c.status, closed ? 0 : WNOHANG);
                if (got != c.pid) continue;
                // The child may have written between the read above and its end, so what is left
                // in the pipes is taken before they are closed.
                if (c.result >= 0) read_some(c.result, c.result_bytes);
                if (c.errors >= 0) read_some(c.errors, c.error_bytes);
                close_fd(c.result);
                close_fd(c.errors);
                c.reaped = true;
                --running;
                // Children ended by stop_all also count as not succeeded; keeping the first
                // failure stops them from hiding the real cause.
                if (!failed && !succeeded(c)) {
                    failed = i;
                    stop_all();
                }
            }
            // If job 1 ends before job 0, its text waits until job 0 is reaped.
            while (!failed && reported < jobs.count && children[reported].reaped) {
                if (jobs.errors_of) jobs.errors_of(reported, children[reported].error_bytes);
                ++reported;
            }
            if (jobs.tick) jobs.tick();
        }
    } catch (...) {
        // Reached by a stop signal, a failed start or an exception from a callback. The children
        // are stopped and waited for before the exception goes on, so the caller's clean-up does
        // not race with them.
        stop_all();
        for (Child& c : children)
            if (c.started && !c.reaped) ::waitpid(c.pid, &c.status, 0);
        for (Child& c : children) {
            close_fd(c.result);
            close_fd(c.errors);
        }
        throw;
    }
    if (failed) {
        // With jobs 0 and 1 reported and job 4 failed, this hands on the text of 2, 3 and 4,
        // though 2 and 3 may have been stopped midway. Later jobs are left out.
        for (std::size_t i = reported; i <= *failed; ++i)
            if (jobs.errors_of && children[i].started) jobs.errors_of(i, children[i].error_bytes);
        throw std::runtime_error(how_it_ended(children[*failed]));
    }
    std::vector<std::string> results;
    // Every child succeeded here, so each result has its "R" to strip.
    for (Child& c : children) results.push_back(c.result_bytes.substr(1));
    return results;
}

}  // namespace gaugebench
