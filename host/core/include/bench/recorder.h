// What the modules did over a flight, as it happened: every key event, with
// the gauge whose code sent it, and every sound they started. The
// aircraft's own key log keeps only the latest events; the recorder sees
// each one once, as it is sent, and holds it until whoever keeps the
// record takes it (a run's key log and report, the viewer's page).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/host.h"
#include "bench/riff.h"

namespace bench {

struct RecordedKey {
    std::uint32_t id = 0, value = 0;
    std::uint64_t frame = 0;
    // "module!gauge" of the gauge whose code sent it, or null when no
    // gauge's code was running (a scenario's own key step). The text lives
    // as long as the recorder.
    const std::string* sender = nullptr;
    bool mouse = false;  // sent from one of that gauge's mouse handlers
};

// A sound a module started: its samples, and when and through what.
struct RecordedSound : Wave {
    double at_s = 0;
    std::string what;    // what it is, when the one who keeps the record names it
    std::string source;  // "FSSound, powerplant sound 12304" or "DirectSound buffer 2"
    std::int32_t volume = 0;  // hundredths of a decibel below full, as DirectSound sets it
};

class Recorder {
public:
    // Listens to the host's key events from now on, and clears what the
    // platform's sound devices recorded before (giving the modules' sound
    // players the simulator windows they look for).
    explicit Recorder(Host& host);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The key events since the last clear_keys(), in the order sent.
    const std::vector<RecordedKey>& keys() const { return keys_; }
    void clear_keys() { keys_.clear(); }
    std::uint64_t keys_total() const { return keys_total_; }

    // The sounds started since the last call, each once, stamped with the
    // host's frame time.
    std::vector<RecordedSound> take_sounds();

private:
    const std::string* sender_of(const GaugeInstance* gauge);

    Host& host_;
    std::vector<RecordedKey> keys_;
    std::uint64_t keys_total_ = 0;
    // Senders' names by gauge table: a gauge's table names it for as long
    // as its module is loaded, which is the host's life.
    std::unordered_map<const GAUGEHDR*, const std::string*> sender_by_header_;
    std::deque<std::string> senders_;
    std::size_t direct_sounds_seen_ = 0, fssounds_seen_ = 0;
};

// Key events folded into runs: the same key and value from the same
// sender at a steady period (a gauge that sends its switch's state every
// frame) is one run from its first event to its last.
struct KeyRun {
    RecordedKey first;
    std::uint64_t last_frame = 0;
    std::uint64_t count = 1;
    std::uint64_t every = 0;  // frames from one event to the next; 0 while the run is one event
};

class KeyRuns {
public:
    // A period is at most this many frames: events further apart are
    // events of their own.
    static constexpr std::uint64_t longest_period = 18;

    void add(const RecordedKey& key);
    // Hands over, in the order they began, the runs that cannot go on once
    // `frame` has passed without their next event (all of them with
    // `end`). The runs handed over are forgotten.
    template <typename Emit>
    void close_after(std::uint64_t frame, Emit&& emit) {
        close(frame, false, emit);
    }
    template <typename Emit>
    void close_all(Emit&& emit) {
        close(0, true, emit);
    }

private:
    template <typename Emit>
    void close(std::uint64_t frame, bool all, Emit& emit) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < open_.size(); ++i) {
            KeyRun& run = open_[i];
            const std::uint64_t next_due = run.last_frame + (run.count == 1 ? longest_period : run.every);
            if (all || next_due <= frame) emit(static_cast<const KeyRun&>(run));
            else open_[kept++] = run;
        }
        open_.resize(kept);
    }
    std::vector<KeyRun> open_;  // in the order they began
};

}  // namespace bench
