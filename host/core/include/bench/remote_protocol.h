// The pipe between the bench and the gauge runner, the win32 program that
// loads a shipped .gau under Wine and runs its code for the bench. Each
// message is a 32-bit length and that many bytes; a message starts with
// its kind. The bench asks the runner to call one of the module's routines;
// while the routine runs, the runner asks the bench for the PANELS services
// it calls (a service message, answered by the bench), and ends with a
// reply carrying the routine's result and what the routine changed in the
// records the bench mirrors. All numbers little-endian, doubles as their
// 64 bits.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench::remote {

enum class Kind : std::uint32_t {
    load = 1,        // bench -> runner: path of the .gau; answered by description (or failure)
    description,     // the module's records and resources
    failure,         // runner -> bench: text of what went wrong
    call,            // bench -> runner: call one routine (Routine below)
    reply,           // runner -> bench: the routine returned
    service,         // runner -> bench: a PANELS service (Service below)
    service_reply,   // bench -> runner
    quit,
};

enum class Routine : std::uint32_t {
    module_init = 1,
    module_deinit,
    element_update,   // element index, slot, source values [, text]
    gauge_callback,   // gauge index, service id, extra
    mouse,            // gauge index, area index, x, y, flags
    tooltip,          // gauge index, area index, number, id
};

// Which update callback of an element.
enum class Slot : std::uint32_t { needle, icon, sprite_x, sprite_y, sprite_rotation, moving_x, moving_y, string };

enum class Service : std::uint32_t {
    element_list = 1,  // operation (0 query .. 7 kill), element index, argument
    window_toggle,
    close_window,
    key_event,
    lookup_var,        // id -> value, the slot of the shared table that has it from now on
    units_enum,        // name -> id (the runner keeps it: an id never changes)
    aircraft_var,      // id, units, index -> value, its slot in the shared table
};

class Writer {
public:
    explicit Writer(Kind kind) {
        data_.reserve(256);
        u32(static_cast<std::uint32_t>(kind));
    }
    void u32(std::uint32_t v) { raw(&v, 4); }
    void i32(std::int32_t v) { raw(&v, 4); }
    void u64(std::uint64_t v) { raw(&v, 8); }
    void f64(double v) { raw(&v, 8); }
    void f32(float v) { raw(&v, 4); }
    void str(const std::string& s) {
        u32(static_cast<std::uint32_t>(s.size()));
        raw(s.data(), s.size());
    }
    void bytes(const void* p, std::size_t n) {
        u32(static_cast<std::uint32_t>(n));
        raw(p, n);
    }
    void raw(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        data_.insert(data_.end(), b, b + n);
    }
    const std::vector<unsigned char>& data() const { return data_; }

private:
    std::vector<unsigned char> data_;
};

class Reader {
public:
    explicit Reader(std::vector<unsigned char> data) : data_(std::move(data)) {}
    Kind kind() { return static_cast<Kind>(u32()); }
    std::uint32_t u32() { return take<std::uint32_t>(); }
    std::int32_t i32() { return take<std::int32_t>(); }
    std::uint64_t u64() { return take<std::uint64_t>(); }
    double f64() { return take<double>(); }
    float f32() { return take<float>(); }
    std::string str() {
        const std::uint32_t n = u32();
        need(n);
        std::string s(reinterpret_cast<const char*>(data_.data() + at_), n);
        at_ += n;
        return s;
    }
    void raw(void* to, std::size_t n) {
        need(n);
        std::memcpy(to, data_.data() + at_, n);
        at_ += n;
    }
    std::vector<unsigned char> bytes() {
        const std::uint32_t n = u32();
        need(n);
        std::vector<unsigned char> b(data_.begin() + static_cast<std::ptrdiff_t>(at_),
                                     data_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return b;
    }

private:
    template <typename T>
    T take() {
        need(sizeof(T));
        T v;
        std::memcpy(&v, data_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return v;
    }
    void need(std::size_t n) const {
        if (data_.size() - at_ < n) throw std::runtime_error("gauge runner: a message ends early");
    }
    std::vector<unsigned char> data_;
    std::size_t at_ = 0;
};

}  // namespace bench::remote

namespace bench::remote {

// After the load, calls and their replies go through memory both
// processes map (a file the bench creates): one slot each way, since a
// side never sends twice before the other answered. A message is its
// bytes, then its length, then the slot's sequence number counted up; the
// other side waits for the number to move. Under Wine this is far quicker
// than a pipe, whose every blocking read goes through the Wine server.
struct alignas(64) ChannelSlot {
    std::uint32_t sequence;
    std::uint32_t length;
    // Set while the reader sleeps on the sequence number (or is about to):
    // only then does the writer pay for a wake-up.
    std::uint32_t sleeping;
    unsigned char pad[52];
    unsigned char data[(1u << 20) - 64];
};

// The variables the module reads through lookup_var and aircraft_varget,
// as the bench's aircraft has them at the moment the runner reads them:
// the bench writes every value the runner has asked for once into this
// table before each message it sends (a call, or the answer to a
// service), so that the runner answers those services itself, without a
// round trip. The runner only reads it, and only while the bench waits.
inline constexpr std::uint32_t shared_token_slots = 1024;
inline constexpr std::uint32_t shared_aircraft_slots = 256;
inline constexpr std::uint32_t no_shared_slot = 0xFFFFFFFFu;

struct SharedVariables {
    std::uint64_t tokens[shared_token_slots];       // a VAR_VALUE's 64 bits
    double aircraft[shared_aircraft_slots];
};

struct Channel {
    ChannelSlot to_runner;
    ChannelSlot to_bench;
    SharedVariables variables;
};

inline constexpr std::size_t channel_bytes = sizeof(Channel);

// How a side waits for the other, in time-stamp counter ticks: first a
// plain spin (the other side answers a service or runs a callback in a
// few microseconds), then a spin that offers the processor to whatever
// else is ready to run (on a machine with fewer free cores than busy
// processes, the other side may need this one), and only then a sleep in
// the kernel, whose wake-up costs far more than the spin: the other side
// is woken only when this one sleeps.
inline constexpr std::uint64_t spin_ticks = 4000;
inline constexpr std::uint64_t yield_ticks = 1000000;

inline std::uint64_t time_stamp() { return __builtin_ia32_rdtsc(); }

// Puts a message into the slot and wakes the reader if it sleeps. The
// sequence store and the `sleeping` load are both sequentially
// consistent, as are the reader's `sleeping` store and sequence load:
// either the writer sees the reader asleep and wakes it, or the reader
// sees the new number and does not sleep.
template <typename Wake>
void put_in_slot(ChannelSlot& slot, const unsigned char* message, std::size_t size, Wake wake) {
    if (size > sizeof slot.data) throw std::runtime_error("gauge runner: a message too large for the channel");
    std::memcpy(slot.data, message, size);
    slot.length = static_cast<std::uint32_t>(size);
    __atomic_store_n(&slot.sequence, slot.sequence + 1, __ATOMIC_SEQ_CST);
    if (__atomic_load_n(&slot.sleeping, __ATOMIC_SEQ_CST) != 0) wake(&slot.sequence);
}

template <typename Wake>
void put_in_slot(ChannelSlot& slot, const std::vector<unsigned char>& message, Wake wake) {
    put_in_slot(slot, message.data(), message.size(), wake);
}

// Waits for the slot's next message: the spins, then sleeping on the
// sequence number a while at a time. `yield` offers the processor once;
// `wait` sleeps and returns true when its sleep ran out; `idle` is then
// called (to see whether the other side is still there).
template <typename Yield, typename Wait, typename Idle>
std::vector<unsigned char> take_from_slot(ChannelSlot& slot, std::uint32_t& seen, Yield yield, Wait wait, Idle idle) {
    auto arrived = [&] { return __atomic_load_n(&slot.sequence, __ATOMIC_ACQUIRE) != seen; };
    if (!arrived()) {
        const std::uint64_t start = time_stamp();
        while (!arrived() && time_stamp() - start < spin_ticks) __builtin_ia32_pause();
        while (!arrived() && time_stamp() - start < yield_ticks) yield();
        while (!arrived()) {
            __atomic_store_n(&slot.sleeping, 1u, __ATOMIC_SEQ_CST);
            if (__atomic_load_n(&slot.sequence, __ATOMIC_SEQ_CST) != seen) {
                __atomic_store_n(&slot.sleeping, 0u, __ATOMIC_RELAXED);
                break;
            }
            const bool ran_out = wait(&slot.sequence, seen);
            __atomic_store_n(&slot.sleeping, 0u, __ATOMIC_RELAXED);
            if (ran_out && !arrived()) idle();
        }
    }
    seen = slot.sequence;
    return std::vector<unsigned char>(slot.data, slot.data + slot.length);
}

}  // namespace bench::remote
