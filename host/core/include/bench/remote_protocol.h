// The pipe between the bench and the gauge runner, the win32 program that
// loads the shipped .gau files of a bench host under Wine and runs their
// code for the bench. Each message is a 32-bit length and that many bytes;
// a message starts with its kind. The bench numbers the modules it has the
// runner load (load), and asks the runner to call one of a module's
// routines (or a run of them, a frame's calls across the modules in their
// order); while a routine runs, the runner asks the bench for the PANELS
// services it calls (a service message, answered by the bench), and ends
// with a reply carrying the routine's result and what the routines changed
// in the records the bench mirrors. All numbers little-endian, doubles as
// their 64 bits.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "bench/records.h"

namespace bench::remote {

enum class Kind : std::uint32_t {
    load = 1,        // bench -> runner: path of the .gau, the channel's path (the first
                     // load's; empty after), the module's number; answered on the
                     // pipe by description (or failure)
    description,     // the module's records and resources
    failure,         // runner -> bench: text of what went wrong
    call,            // bench -> runner: call one routine (Routine below), then the
                     // module's number but for a run
    reply,           // runner -> bench: the routine returned
    service,         // runner -> bench: a PANELS service (Service below)
    service_reply,   // bench -> runner
    quit,
};

enum class Routine : std::uint32_t {
    module_init = 1,
    module_deinit,
    element_update,   // element index, slot, the record's sources and text
    gauge_callback,   // gauge index, service id, extra
    mouse,            // gauge index, area index, x, y, flags
    tooltip,          // gauge index, area index, number, id, the tooltip's sources
    calls,            // a run of calls in their order (Call below); the reply
                      // carries each refresh's values, sources and text
    unload,           // the module is let go (FreeLibrary): its number is free
};

// One call of a run, each after its kind and its module's number.
enum class Call : std::uint32_t {
    gauge_service,    // gauge index, service id, extra
    refresh,          // element index: its sources refreshed from the shared
                      // table, then each of its update callbacks
};

using records::Slot;

enum class Service : std::uint32_t {
    element_list = 1,  // operation (0 query .. 7 kill), module number, element index, argument
    window_toggle,
    close_window,
    key_event,
    lookup_var,        // id -> value, the slot of the shared table that has it from now on
    units_enum,        // name -> id (the runner keeps it: an id never changes)
    aircraft_var,      // id, units, index -> value, its slot in the shared table
};

// A message being written. Its bytes live in a buffer taken from a pool
// the thread keeps and given back when the message is done with, so that
// messages of a steady frame allocate nothing.
class Writer {
public:
    explicit Writer(Kind kind) : data_(take_buffer()) { u32(static_cast<std::uint32_t>(kind)); }
    ~Writer() {
        // A module's description, bitmaps and all, is not kept for later.
        if (data_.capacity() <= kept_capacity) pool().push_back(std::move(data_));
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void u32(std::uint32_t v) { raw(&v, 4); }
    void i32(std::int32_t v) { raw(&v, 4); }
    void u64(std::uint64_t v) { raw(&v, 8); }
    void f64(double v) { raw(&v, 8); }
    void f32(float v) { raw(&v, 4); }
    template <typename T>
    void put(T v) requires std::is_arithmetic_v<T> || std::is_enum_v<T> {
        raw(&v, sizeof v);
    }
    void str(const std::string& s) { bytes(s.data(), s.size()); }
    void bytes(const void* p, std::size_t n) {
        u32(static_cast<std::uint32_t>(n));
        raw(p, n);
    }
    void raw(const void* p, std::size_t n) {
        if (n == 0) return;
        const std::size_t at = data_.size();
        data_.resize(at + n);
        std::memcpy(data_.data() + at, p, n);
    }
    const std::vector<unsigned char>& data() const { return data_; }

private:
    static constexpr std::size_t kept_capacity = 1u << 20;
    static std::vector<std::vector<unsigned char>>& pool() {
        static thread_local std::vector<std::vector<unsigned char>> buffers;
        return buffers;
    }
    static std::vector<unsigned char> take_buffer() {
        std::vector<std::vector<unsigned char>>& buffers = pool();
        if (buffers.empty()) {
            std::vector<unsigned char> fresh;
            fresh.reserve(256);
            return fresh;
        }
        std::vector<unsigned char> b = std::move(buffers.back());
        buffers.pop_back();
        b.clear();
        return b;
    }
    std::vector<unsigned char> data_;
};

// A message being read: over bytes it owns, or over bytes that stay put
// while it is read (a slot of the channel, which the other side writes
// again only after this side has answered).
class Reader {
public:
    explicit Reader(std::vector<unsigned char> data) : owned_(std::move(data)), data_(owned_.data()), size_(owned_.size()) {}
    Reader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    Reader(Reader&& other) noexcept
        : owned_(std::move(other.owned_)), data_(owned_.empty() ? other.data_ : owned_.data()), size_(other.size_), at_(other.at_) {}
    Reader(const Reader&) = delete;
    Kind kind() { return static_cast<Kind>(u32()); }
    std::uint32_t u32() { return take<std::uint32_t>(); }
    std::int32_t i32() { return take<std::int32_t>(); }
    std::uint64_t u64() { return take<std::uint64_t>(); }
    double f64() { return take<double>(); }
    float f32() { return take<float>(); }
    template <typename T>
    void get(T& v) requires std::is_arithmetic_v<T> || std::is_enum_v<T> {
        v = take<T>();
    }
    std::string str() {
        const std::uint32_t n = u32();
        need(n);
        std::string s(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return s;
    }
    void raw(void* to, std::size_t n) {
        need(n);
        std::memcpy(to, data_ + at_, n);
        at_ += n;
    }
    // A counted run of bytes, copied into `to` (at most `room` of them,
    // the rest passed over).
    std::size_t bytes_into(void* to, std::size_t room) {
        const std::uint32_t n = u32();
        need(n);
        const std::size_t copied = std::min<std::size_t>(n, room);
        if (copied > 0) std::memcpy(to, data_ + at_, copied);
        at_ += n;
        return copied;
    }
    void skip_bytes() {
        const std::uint32_t n = u32();
        need(n);
        at_ += n;
    }
    std::vector<unsigned char> bytes() {
        const std::uint32_t n = u32();
        need(n);
        std::vector<unsigned char> b(data_ + at_, data_ + at_ + n);
        at_ += n;
        return b;
    }
    // A count of items that follow, each at least `each` bytes: one the
    // rest of the message cannot hold is refused before room is made.
    std::uint32_t count_of(std::size_t each) {
        const std::uint32_t n = u32();
        if (each > 0 && n > (size_ - at_) / each) throw std::runtime_error("gauge runner: a count runs past its message");
        return n;
    }

private:
    template <typename T>
    T take() {
        need(sizeof(T));
        T v;
        std::memcpy(&v, data_ + at_, sizeof(T));
        at_ += sizeof(T);
        return v;
    }
    void need(std::size_t n) const {
        if (size_ - at_ < n) throw std::runtime_error("gauge runner: a message ends early");
    }
    std::vector<unsigned char> owned_;
    const unsigned char* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

inline constexpr std::uint32_t no_index = 0xFFFFFFFFu;

// The most modules one runner holds (a panel loads a few).
inline constexpr std::uint32_t most_modules = 64;

// --- records on the wire --------------------------------------------------------
//
// Every record crosses as its field list (bench/records.h) has it, each
// sort of field in one form. The description carries each record whole;
// a call carries the sources and text of the record it calls for, and its
// reply the text.

// How a handler field crosses: none, a routine of the module, a text.
enum class HandlerKind : std::uint32_t { none, routine, text };

// Writes records as the description carries them. `Side` numbers what the
// records point at: index_of(const ELEMENT_HEADER*) and gauge_index(const
// GAUGEHDR*).
template <typename Side>
struct DescriptionWriter {
    Writer& w;
    Side& side;

    template <typename T>
    void value(const T& v) {
        w.put(v);
    }
    void text(const char* p) { w.str(p != nullptr ? p : ""); }
    template <std::size_t N>
    void font(const char (&name)[N]) {
        w.bytes(name, strnlen(name, N));
    }
    void source(const MODULE_VAR& v) { w.u32(v.id); }
    void calibration(const NONLINEARITY* table, std::uint32_t entries) {
        const std::uint32_t n = table != nullptr ? entries : 0;
        w.u32(n);
        for (std::uint32_t k = 0; k < n; ++k) {
            w.i32(table[k].point.x);
            w.i32(table[k].point.y);
            w.f64(table[k].value);
        }
    }
    void buffer(const char*, std::uint32_t) {}  // each call carries the text
    template <typename F, typename Tag>
    void callback(F f, Tag) {
        w.u32(f != nullptr);
    }
    void gauge(const GAUGEHDR* g) { w.u32(side.gauge_index(g)); }
    void failures(const FAILURE_RECORD* f) {
        std::uint32_t n = 0;
        for (const FAILURE_RECORD* p = f; p != nullptr && p->key != 0; ++p) ++n;
        w.u32(n);
        for (std::uint32_t k = 0; k < n; ++k) {
            w.u32(f[k].key);
            w.u32(f[k].action);
        }
    }
    void children(ELEMENT_HEADER* const* c) {
        std::uint32_t n = 0;
        for (ELEMENT_HEADER* const* p = c; p != nullptr && *p != nullptr; ++p) ++n;
        w.u32(n);
        for (std::uint32_t k = 0; k < n; ++k) w.u32(side.index_of(c[k]));
    }
    void elements(ELEMENT_HEADER* const* list) { w.u32(list != nullptr ? side.index_of(list[0]) : no_index); }
    void areas(const MOUSERECT* a) {
        std::uint32_t n = 0;
        for (const MOUSERECT* p = a; p != nullptr && p->rect_type != MOUSE_RECT_EOL; ++p) ++n;
        w.u32(n);
        for (std::uint32_t k = 0; k < n; ++k) records::fields(a[k], *this);
    }
    void handler(const MOUSE_HANDLER_FIELD& h, std::uint32_t rect_type) {
        if (rect_type == MOUSE_RECT_USER) {
            w.u32(static_cast<std::uint32_t>(HandlerKind::text));
            text(h.tooltip_text);
        } else {
            w.u32(static_cast<std::uint32_t>(h.handler != nullptr ? HandlerKind::routine : HandlerKind::none));
        }
    }
    void tooltip(const MOUSE_TOOLTIP_ARGS* t) {
        w.u32(t != nullptr);
        if (t != nullptr) records::fields(*t, *this);
    }
};

// What a description's records point at, kept for as long as the records:
// texts, dial tables, failure lists (n + 1, the last zeroed) and a gauge's
// mouse areas (n + 1, closed by an empty one). A DescriptionReader's side
// hands these out.
struct RecordStore {
    std::deque<std::string> texts;
    std::deque<std::vector<NONLINEARITY>> tables;
    std::deque<std::vector<FAILURE_RECORD>> failures;
    std::deque<std::vector<MOUSERECT>> areas;
    const char* keep_text(std::string text) { return texts.emplace_back(std::move(text)).c_str(); }
    NONLINEARITY* table(std::uint32_t n) { return tables.emplace_back(n).data(); }
    FAILURE_RECORD* failure_list(std::uint32_t n) { return failures.emplace_back(n + 1).data(); }
    MOUSERECT* area_list(std::uint32_t n) { return areas.emplace_back(n + 1).data(); }
};

// Reads records from the description into the mirror's own. `Side` keeps
// what they point at (a RecordStore gives the storage) and stands for the
// module's routines:
// keep_text(std::string) -> const char*, table(n) -> NONLINEARITY*,
// failure_list(n) -> FAILURE_RECORD* (n + 1, zeroed), gauge(index) ->
// GAUGEHDR*, child_indices(std::vector<std::uint32_t>), root(index),
// area_list(n) -> MOUSERECT* (n + 1, zeroed), at_area(k), mouse_routine()
// -> MOUSE_FUNCTION, tooltip_args() -> MOUSE_TOOLTIP_ARGS* (zeroed), and
// routine(f, tag) -> the routine of f's type that the mirror calls for it.
template <typename Side>
struct DescriptionReader {
    Reader& r;
    Side& side;

    template <typename T>
    void value(T& v) {
        r.get(v);
    }
    void text(const char*& p) { p = side.keep_text(r.str()); }
    template <std::size_t N>
    void font(char (&name)[N]) {
        std::memset(name, 0, N);
        r.bytes_into(name, N - 1);
    }
    void source(MODULE_VAR& v) { v.id = r.u32(); }
    void calibration(NONLINEARITY*& table, std::uint32_t& entries) {
        entries = r.count_of(2 * sizeof(std::int32_t) + sizeof(double));
        table = entries > 0 ? side.table(entries) : nullptr;
        for (std::uint32_t k = 0; k < entries; ++k) {
            table[k].point.x = r.i32();
            table[k].point.y = r.i32();
            table[k].value = r.f64();
        }
    }
    void buffer(char*&, std::uint32_t) {}
    template <typename F, typename Tag>
    void callback(F& f, Tag tag) {
        f = r.u32() != 0 ? side.routine(f, tag) : nullptr;
    }
    void gauge(GAUGEHDR*& g) { g = side.gauge(r.u32()); }
    void failures(FAILURE_RECORD*& f) {
        const std::uint32_t n = r.count_of(2 * sizeof(std::uint32_t));
        f = n > 0 ? side.failure_list(n) : nullptr;
        for (std::uint32_t k = 0; k < n; ++k) {
            f[k].key = r.u32();
            f[k].action = r.u32();
        }
    }
    void children(ELEMENT_HEADER**& c) {
        const std::uint32_t n = r.count_of(sizeof(std::uint32_t));
        std::vector<std::uint32_t> indices(n);
        for (std::uint32_t& k : indices) k = r.u32();
        side.child_indices(std::move(indices));
        c = nullptr;  // linked once every element is there
    }
    void elements(ELEMENT_HEADER**& list) {
        side.root(r.u32());
        list = nullptr;  // linked once every element is there
    }
    void areas(MOUSERECT*& a) {
        // An area's fields are a few words at the least.
        const std::uint32_t n = r.count_of(4 * sizeof(std::uint32_t));
        a = side.area_list(n);
        for (std::uint32_t k = 0; k < n; ++k) {
            side.at_area(k);
            records::fields(a[k], *this);
        }
    }
    void handler(MOUSE_HANDLER_FIELD& h, std::uint32_t) {
        switch (static_cast<HandlerKind>(r.u32())) {
        case HandlerKind::routine: h.handler = side.mouse_routine(); break;
        case HandlerKind::text: text(h.tooltip_text); break;
        default: h.handler = nullptr; break;
        }
    }
    void tooltip(MOUSE_TOOLTIP_ARGS*& t) {
        t = r.u32() != 0 ? side.tooltip_args() : nullptr;
        if (t != nullptr) records::fields(*t, *this);
    }
};

// A call's sources and text, bench to runner.
struct PutSources : records::IgnoreFields {
    Writer& w;
    explicit PutSources(Writer& writer) : w(writer) {}
    void source(const MODULE_VAR& v) {
        w.u64(v.var_value.raw);
        w.u64(v.var_old.raw);
    }
    void buffer(const char* p, std::uint32_t capacity) { w.bytes(p, p != nullptr ? capacity + 1 : 0); }
};

// The same, read by the runner into the module's record; the text goes
// into `text`, the runner's buffer for the element, which the record is
// then pointed at.
struct GetSources : records::IgnoreFields {
    Reader& r;
    std::vector<char>* text;
    GetSources(Reader& reader, std::vector<char>* buffer) : r(reader), text(buffer) {}
    void source(MODULE_VAR& v) {
        v.var_value.raw = r.u64();
        v.var_old.raw = r.u64();
    }
    void buffer(char*& p, std::uint32_t capacity) {
        text->assign(capacity + 1, '\0');
        r.bytes_into(text->data(), text->size());
        p = text->data();
    }
};

// A refresh's sources and text as the runner left them, read into the
// mirror's record (the text into the buffer the record points at).
struct TakeSources : records::IgnoreFields {
    Reader& r;
    explicit TakeSources(Reader& reader) : r(reader) {}
    void source(MODULE_VAR& v) {
        v.var_value.raw = r.u64();
        v.var_old.raw = r.u64();
    }
    void buffer(char* p, std::uint32_t capacity) {
        if (p != nullptr) r.bytes_into(p, capacity + 1);
        else r.skip_bytes();
    }
};

// Points a string record's text at a buffer.
struct PointText : records::IgnoreFields {
    char* text;
    explicit PointText(char* buffer) : text(buffer) {}
    void buffer(char*& p, std::uint32_t) { p = text; }
};

// The text a call left, runner to bench.
struct PutText : records::IgnoreFields {
    Writer& w;
    explicit PutText(Writer& writer) : w(writer) {}
    void buffer(const char* p, std::uint32_t capacity) { w.bytes(p, p != nullptr ? capacity + 1 : 0); }
};

struct GetText : records::IgnoreFields {
    Reader& r;
    explicit GetText(Reader& reader) : r(reader) {}
    void buffer(char* p, std::uint32_t capacity) {
        if (p != nullptr) r.bytes_into(p, capacity + 1);
        else r.skip_bytes();
    }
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
    // The number of the module whose routine runs: the bench sets it to the
    // module it calls, the runner to each call's module in a run (and back
    // after a call made while it answered a service). A runner that dies
    // or stops answering is reported with that module's file.
    alignas(64) std::uint32_t running_module;
};

inline constexpr std::size_t channel_bytes = sizeof(Channel);

// The largest description a runner may send (a module's records and
// every bitmap and sound it carries).
inline constexpr std::uint32_t largest_description = 512u << 20;

// How a side waits for the other: a short spin first, in time-stamp
// counter ticks (the other side answers a service or runs a callback in a
// few microseconds), then a sleep in the kernel on the slot's sequence
// number, so that a side waiting for longer (the runner between frames)
// takes no processor. The other side is woken only when this one sleeps.
inline constexpr std::uint64_t spin_ticks = 100000;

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

// Waits for the slot's next message: the spin, then sleeping on the
// sequence number a while at a time. `wait` sleeps and returns true when
// its sleep ran out; `idle` is then called (to see whether the other side
// is still there). The message is read where it lies: the other side
// writes the slot again only after this side has sent its answer.
template <typename Wait, typename Idle>
Reader take_from_slot(ChannelSlot& slot, std::uint32_t& seen, Wait wait, Idle idle) {
    auto arrived = [&] { return __atomic_load_n(&slot.sequence, __ATOMIC_ACQUIRE) != seen; };
    if (!arrived()) {
        const std::uint64_t start = time_stamp();
        while (!arrived() && time_stamp() - start < spin_ticks) __builtin_ia32_pause();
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
    if (slot.length > sizeof slot.data) throw std::runtime_error("gauge runner: a message longer than the channel");
    return Reader(slot.data, slot.length);
}

}  // namespace bench::remote
