// gauge_runner: the shipped .gau files of one bench host run for the
// bench. Under Wine it loads each module the bench names with the system's
// own loader (as the simulator's process holds every gauge file of its
// panel), gives each a PANELS table whose every service is answered by the
// bench over the pipe (standard input and output), describes each
// module's records and resources to the bench, and then calls the
// modules' routines as the bench asks: module init and deinit, element
// update callbacks, gauge callbacks, mouse handlers and tooltip callbacks,
// or a frame's run of them across modules in the bench's order. After
// each call it tells the bench what the modules changed in the records
// the bench mirrors (image flags, the text of a string element) and which
// FSSound sounds they started.
#include <windows.h>
#include <dsound.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bench/remote_protocol.h"
#include "gauge/abi.h"

using namespace bench::remote;

namespace {

// Set at the start of main. Until load has finished, requests and replies go over these two;
// afterwards pipe_in serves just to notice that the bench has gone.
HANDLE pipe_in, pipe_out;
// Null makes read_message and send use the pipes. It is set near the end of load, so the
// description and a report of a failed load still go over the pipe.
Channel* channel = nullptr;  // after the load
// The sequence number of the slot to_runner, first read when the channel is mapped and then handed
// to take_from_slot with each read.
std::uint32_t seen_from_bench = 0;

// The Linux futex call, straight to the kernel (the 32-bit system call
// gate): the bench wakes us on the channel's sequence number.
long linux_futex(std::uint32_t* address, int operation, std::uint32_t value, const void* timeout) {
    long result;
    // The call number goes in eax and the four arguments in ebx, ecx, edx and esi, as the 32-bit
    // gate expects. The memory clobber keeps the compiler from holding shared values in registers
    // across the call, since the other process may change them meanwhile.
    __asm__ volatile("int $0x80"
                     : "=a"(result)
                     : "0"(240), "b"(address), "c"(operation), "d"(value), "S"(timeout)
                     : "memory");
    return result;
}

// Operation 1 is a wake, and the value 1 limits it to one waiter. The private flag is left out
// because waiter and waker are different processes.
void wake_bench(std::uint32_t* sequence) { linux_futex(sequence, 1, 1, nullptr); }

// Operation 0 sleeps only while the number still equals the one seen, so a message put in just
// before the sleep is not missed. True means that the time ran out; a wake, a number already
// changed or an interruption gives false.
bool wait_for_bench(std::uint32_t* sequence, std::uint32_t seen) {
    // Seconds and nanoseconds as two 32-bit words, the layout this system call reads: 0 s and
    // 100,000,000 ns.
    const std::int32_t timeout[2] = {0, 100 * 1000 * 1000};  // a tenth of a second
    // A direct system call returns the error as a negative number and does not set errno.
    constexpr long timed_out = -110;                           // -ETIMEDOUT
    return linux_futex(sequence, 0, seen, timeout) == timed_out;
}

// Runs on a thread of its own once the calls come through the channel, where the end of the bench
// would not show. The read blocks until the pipe closes; bytes that do arrive are dropped.
// ExitProcess then ends the whole program, even while the main thread sleeps or is inside a
// routine of the module.
DWORD WINAPI watch_the_bench(LPVOID) {
    char byte;
    DWORD got = 0;
    while (ReadFile(pipe_in, &byte, 1, &got, nullptr) && got != 0) {
    }
    ExitProcess(0);
}

Reader read_pipe_message() {
    auto read_exactly = [](void* to, DWORD n) {
        auto* p = static_cast<char*>(to);
        while (n > 0) {
            DWORD got = 0;
            if (!ReadFile(pipe_in, p, n, &got, nullptr) || got == 0) ExitProcess(0);  // the bench is gone
            p += got;
            n -= got;
        }
    };
    std::uint32_t length = 0;
    read_exactly(&length, 4);
    if (length > 1u << 20) ExitProcess(2);  // a load message is a few paths
    std::vector<unsigned char> data(length);
    if (length > 0) read_exactly(data.data(), length);
    return Reader(std::move(data));
}

Reader read_message() {
    if (channel == nullptr) return read_pipe_message();
    return take_from_slot(channel->to_runner, seen_from_bench, wait_for_bench, [] {});
}

void send_on_pipe(const Writer& w);

void send(const Writer& w) {
    if (channel != nullptr) {
        // The wake is passed in because the bench may be asleep on this slot's sequence number.
        put_in_slot(channel->to_bench, w.data(), wake_bench);
        return;
    }
    send_on_pipe(w);
}

// Writes the framing that read_pipe_message reads: the length first, then the content, repeated
// for as long as WriteFile takes only a part.
void send_on_pipe(const Writer& w) {
    const std::uint32_t length = static_cast<std::uint32_t>(w.data().size());
    DWORD put = 0;
    WriteFile(pipe_out, &length, 4, &put, nullptr);
    const unsigned char* p = w.data().data();
    DWORD left = length;
    while (left > 0) {
        if (!WriteFile(pipe_out, p, left, &put, nullptr)) ExitProcess(0);
        p += put;
        left -= put;
    }
}

// --- the loaded module ---------------------------------------------------------

struct Module {
    std::uint32_t number = 0;  // the bench's number for it
    HMODULE library = nullptr;
    GAUGESLINKAGE* linkage = nullptr;
    std::vector<GAUGEHDR*> gauges;
    std::vector<ELEMENT_HEADER*> elements;
    std::vector<std::uint32_t> element_gauge;
    std::map<ELEMENT_HEADER*, std::uint32_t> element_index;
    std::vector<std::uint32_t> flags_sent;
    std::vector<std::vector<char>> text_buffers;  // per element; strings only
    std::vector<std::vector<MOUSERECT*>> areas;   // per gauge
    std::uint32_t version_of_element(std::uint32_t i) const { return gauges[element_gauge[i]]->gauge_header_version; }
};

// The loaded modules by the bench's numbers for them (empty where none is).
std::vector<std::unique_ptr<Module>> modules;
// The module is given this table's address and calls through it for as long as it is loaded, so it
// must live as long as the program. main fills it before the first load.
PANELS panels{};

// The module numbered `number`; a number the bench never gave is a broken
// bench, and the runner stops.
Module& module_at(std::uint32_t number) {
    if (number >= modules.size() || modules[number] == nullptr) ExitProcess(2);
    return *modules[number];
}

// The module whose routine runs, shown to the bench in the channel should
// the runner stop answering or die in it.
std::uint32_t running_module = no_index;

void set_running_module(std::uint32_t number) {
    running_module = number;
    __atomic_store_n(&channel->running_module, number, __ATOMIC_RELAXED);
}

// FSSound: the stand-in that sits beside this program, loaded before the
// module (as the simulator's process has its own library loaded when it
// loads gauges), and its record of started sounds.
using CountHook = std::uint32_t (*)();
using NthHook = std::uint32_t (*)(std::uint32_t);
// Doubles as the switch for the whole record: while it is null, put_changes reports no FSSound
// sounds and touches neither of the other two hooks.
CountHook fssound_play_count = nullptr;
NthHook fssound_played_resource = nullptr;
NthHook fssound_played_data_bytes = nullptr;
// How many plays have already been reported, which is also the number of the next one to report.
std::uint32_t fssound_seen = 0;

void find_fssound_record() {
    HMODULE library = LoadLibraryA("FSSound.dll");
    if (library == nullptr) return;
    using any_routine = void (*)();
    // The cast goes by way of a plain routine type because compilers warn about a direct cast
    // between unlike routine types.
    fssound_play_count = reinterpret_cast<CountHook>(reinterpret_cast<any_routine>(GetProcAddress(library, "fssound_hooks_play_count")));
    fssound_played_resource = reinterpret_cast<NthHook>(reinterpret_cast<any_routine>(GetProcAddress(library, "fssound_hooks_played_resource")));
    fssound_played_data_bytes = reinterpret_cast<NthHook>(reinterpret_cast<any_routine>(GetProcAddress(library, "fssound_hooks_played_data_bytes")));
    // The three are usable only together. Clearing the count spares put_changes a check of the
    // other two before it calls them.
    if (fssound_played_resource == nullptr || fssound_played_data_bytes == nullptr) fssound_play_count = nullptr;
}

// DirectSound: Windows' own (Wine's), as the module finds it. Every Play
// on a sound buffer is recorded on its way through, with what the buffer
// holds, its format and volume, for the bench's record of sounds: the
// buffers' table of routines is shared by every secondary buffer, and its
// Play entry is pointed at a routine that records the play and then
// plays it.
struct DirectSoundPlay {
    std::uint32_t buffer;  // the buffers in the order they first played
    WAVEFORMATEX format;
    std::vector<unsigned char> samples;
    LONG volume;
    DWORD priority;
    DWORD flags;
};
std::vector<DirectSoundPlay> direct_sound_plays;  // not yet sent
// A buffer's place in this list is the number the bench sees for it. The addresses are compared
// and no reference is held.
std::vector<IDirectSoundBuffer*> direct_sound_buffers;
using PlayRoutine = HRESULT(WINAPI*)(IDirectSoundBuffer*, DWORD, DWORD, DWORD);
// The routine that stood in the table before. It is stored before the entry is replaced, so
// recording_play finds it set from its first call.
PlayRoutine direct_sound_play = nullptr;

// Stands in the table in place of Play, so it must keep that routine's exact parameters and
// calling convention. The buffer is read before the sound starts, and the caller gets the real
// routine's result.
HRESULT WINAPI recording_play(IDirectSoundBuffer* buffer, DWORD reserved, DWORD priority, DWORD flags) {
    DirectSoundPlay play{};
    auto known = std::find(direct_sound_buffers.begin(), direct_sound_buffers.end(), buffer);
    // The number is taken before the list grows, because push_back may invalidate the iterator.
    // The first buffer is not found in the empty list and gets 0, the next new one gets 1, and a
    // replay of the first gets 0 again.
    play.buffer = static_cast<std::uint32_t>(known - direct_sound_buffers.begin());
    if (known == direct_sound_buffers.end()) direct_sound_buffers.push_back(buffer);
    buffer->GetFormat(&play.format, sizeof play.format, nullptr);
    // A buffer made without volume control refuses the question. 0 is DirectSound's full volume,
    // as the scale counts attenuation downwards from it.
    if (buffer->GetVolume(&play.volume) != DS_OK) play.volume = 0;
    void* first = nullptr;
    void* second = nullptr;
    DWORD first_bytes = 0, second_bytes = 0;
    // Locking the whole buffer from its start yields one unbroken piece, so the first pointer
    // covers everything and the second need not be copied. If the lock is refused, the play is
    // still recorded, with no samples.
    if (buffer->Lock(0, 0, &first, &first_bytes, &second, &second_bytes, DSBLOCK_ENTIREBUFFER) == DS_OK) {
        const auto* bytes = static_cast<const unsigned char*>(first);
        play.samples.assign(bytes, bytes + first_bytes);
        buffer->Unlock(first, first_bytes, second, second_bytes);
    }
    play.priority = priority;
    play.flags = flags;
    // Goes through the stored pointer: buffer->Play would look in the changed table and come back
    // here without end.
    const HRESULT result = direct_sound_play(buffer, reserved, priority, flags);
    // A play that DirectSound refused made no sound and is not recorded.
    if (result == DS_OK) direct_sound_plays.push_back(std::move(play));
    return result;
}

// Finds the table through a buffer of its own, on a device opened on the
// simulator's window for the moment.
void record_direct_sound_plays(HWND window) {
    HMODULE library = LoadLibraryA("dsound.dll");
    if (library == nullptr) return;
    using CreateRoutine = HRESULT(WINAPI*)(const GUID*, IDirectSound**, IUnknown*);
    // Ordinal 1 of this library is DirectSoundCreate.
    auto create = reinterpret_cast<CreateRoutine>(reinterpret_cast<void (*)()>(GetProcAddress(library, MAKEINTRESOURCEA(1))));
    IDirectSound* device = nullptr;
    if (create == nullptr || create(nullptr, &device, nullptr) != DS_OK || device == nullptr) return;
    // Mono at 16 bits, so a frame is 1 * 16 / 8 = 2 bytes and a second 22050 * 2 = 44100 bytes.
    // CreateSoundBuffer checks that these fields agree.
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 22050;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = 44100;
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    description.dwFlags = DSBCAPS_CTRLVOLUME;
    description.dwBufferBytes = 4096;
    description.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    // DirectSound wants the cooperative level set before a buffer is made. Without a buffer there
    // is no table to find, and sounds then play unrecorded.
    if (device->SetCooperativeLevel(window, DSSCL_NORMAL) == DS_OK &&
        device->CreateSoundBuffer(&description, &buffer, nullptr) == DS_OK && buffer != nullptr) {
        // A COM object begins with the pointer to its table of routines.
        void** table = *reinterpret_cast<void***>(buffer);
        constexpr int play_entry = 12;  // IUnknown's three, then GetCaps .. Lock, then Play
        DWORD was = 0;
        // The table may lie in memory that is read-only, where writing the entry would fault. The
        // old protection is put back afterwards.
        if (VirtualProtect(&table[play_entry], sizeof(void*), PAGE_READWRITE, &was)) {
            direct_sound_play = reinterpret_cast<PlayRoutine>(table[play_entry]);
            table[play_entry] = reinterpret_cast<void*>(&recording_play);
            VirtualProtect(&table[play_entry], sizeof(void*), was, &was);
        }
        // The table belongs to the library and not to this buffer, so the changed entry outlasts
        // it. The library is not unloaded here.
        buffer->Release();
    }
    device->Release();
}

// What the call changed: image flags of any element of any module, and
// the sounds started.
void put_changes(Writer& w) {
    static std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> changed;
    changed.clear();
    for (const std::unique_ptr<Module>& m : modules) {
        if (m == nullptr) continue;
        for (std::uint32_t i = 0; i < m->elements.size(); ++i)
            if (m->elements[i]->image_flags != m->flags_sent[i]) {
                m->flags_sent[i] = m->elements[i]->image_flags;
                changed.emplace_back(m->number, i, m->flags_sent[i]);
            }
    }
    w.u32(static_cast<std::uint32_t>(changed.size()));
    for (auto [number, i, f] : changed) {
        w.u32(number);
        w.u32(i);
        w.u32(f);
    }
    const std::uint32_t count = fssound_play_count != nullptr ? fssound_play_count() : 0;
    w.u32(count > fssound_seen ? count - fssound_seen : 0);
    for (; fssound_seen < count; ++fssound_seen) {
        w.u32(fssound_played_resource(fssound_seen));
        w.u32(fssound_played_data_bytes(fssound_seen));
    }
    w.u32(static_cast<std::uint32_t>(direct_sound_plays.size()));
    for (const DirectSoundPlay& play : direct_sound_plays) {
        w.u32(play.buffer);
        w.raw(&play.format, sizeof play.format);
        w.bytes(play.samples.data(), play.samples.size());
        w.i32(play.volume);
        w.u32(play.priority);
        w.u32(play.flags);
    }
    direct_sound_plays.clear();
}

// --- PANELS: every service asked of the bench -------------------------------------

void call(Reader& r);

// Sends a service and waits for its answer. While the bench answers, it
// may call into the module again (a refresh the service asked for runs
// the elements' callbacks): such calls are run here, in turn.
Reader ask(const Writer& w) {
    send(w);
    for (;;) {
        Reader r = read_message();
        const Kind kind = r.kind();
        if (kind == Kind::service_reply) return r;
        if (kind != Kind::call) ExitProcess(2);
        call(r);
    }
}

// The variables the runner reads from the shared table (see
// SharedVariables), by id; what is not there yet is asked of the bench
// once.
std::map<std::uint32_t, std::uint32_t> token_slots;
// The key is id, units and index together, since the same variable in other units is another
// number. An entry of no_shared_slot is kept but not used for reading, so such a variable is asked
// of the bench each time.
std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::uint32_t> aircraft_slots;
// Ids by the exact text of the name. A name is asked for once and its id is then kept for the
// whole run.
std::map<std::string, std::uint32_t> units_ids;

std::uint32_t index_of(const Module& m, ELEMENT_HEADER* e) {
    auto it = m.element_index.find(e);
    return it == m.element_index.end() ? no_index : it->second;
}

// An element list's root, as the bench numbers it: its module and index.
std::int32_t element_list(std::uint32_t operation, ELEMENT_HEADER* root, std::uint32_t argument) {
    std::uint32_t number = no_index, index = no_index;
    for (const std::unique_ptr<Module>& m : modules)
        if (m != nullptr && (index = index_of(*m, root)) != no_index) {
            number = m->number;
            break;
        }
    Writer w(Kind::service);
    w.u32(static_cast<std::uint32_t>(Service::element_list));
    w.u32(operation);
    w.u32(number);
    w.u32(index);
    w.u32(argument);
    return ask(w).i32();
}

// The eight routines differ in the operation number, 0 to 7, which the bench must read the same
// way. Those without an argument send 0, so the message has one layout for all.
std::int32_t FSAPI list_query(ELEMENT_HEADER* root) { return element_list(0, root, 0); }
std::int32_t FSAPI list_install(ELEMENT_HEADER* root, std::uint32_t arg) { return element_list(1, root, arg); }
std::int32_t FSAPI list_initialize(ELEMENT_HEADER* root) { return element_list(2, root, 0); }
std::int32_t FSAPI list_update(ELEMENT_HEADER* root) { return element_list(3, root, 0); }
std::int32_t FSAPI list_generate(ELEMENT_HEADER* root, std::uint32_t arg) { return element_list(4, root, arg); }
std::int32_t FSAPI list_plot(ELEMENT_HEADER* root) { return element_list(5, root, 0); }
std::int32_t FSAPI list_erase(ELEMENT_HEADER* root) { return element_list(6, root, 0); }
std::int32_t FSAPI list_kill(ELEMENT_HEADER* root) { return element_list(7, root, 0); }

// Both values are always sent, b as 0 where the service takes one, so that the layout stays the
// same.
std::int32_t one_value_service(Service s, std::uint32_t a, std::uint32_t b = 0) {
    Writer w(Kind::service);
    w.u32(static_cast<std::uint32_t>(s));
    w.u32(a);
    w.u32(b);
    return ask(w).i32();
}

std::int32_t FSAPI window_toggle(std::uint32_t ident) { return one_value_service(Service::window_toggle, ident); }
std::int32_t FSAPI close_window(std::uint32_t ident) { return one_value_service(Service::close_window, ident); }
// The call of a run the runner is in (numbered from 1; 0 outside a run):
// a key event says whose call sent it.
std::uint32_t running_call = 0;

std::int32_t FSAPI key_event(std::uint32_t id, std::uint32_t value) {
    Writer w(Kind::service);
    w.u32(static_cast<std::uint32_t>(Service::key_event));
    w.u32(id);
    w.u32(value);
    w.u32(running_call);
    return ask(w).i32();
}

void FSAPI lookup_var(MODULE_VAR* var) {
    // The module compares the two to notice a change, so the old value must be saved before either
    // path below overwrites it.
    var->var_old = var->var_value;
    if (auto it = token_slots.find(var->id); it != token_slots.end() && it->second != no_shared_slot) {
        // No message is needed here: the value is read straight from memory the bench shares. All
        // 64 bits are copied as they are, whichever type the module reads them as.
        var->var_value.raw = channel->variables.tokens[it->second];
        return;
    }
    Writer w(Kind::service);
    w.u32(static_cast<std::uint32_t>(Service::lookup_var));
    w.u32(var->id);
    Reader r = ask(w);
    var->var_value.raw = r.u64();
    // The answer holds the value and then the slot. They are read in separate statements to keep
    // that order.
    token_slots[var->id] = r.u32();
}

std::uint32_t FSAPI units_enum(const char* name) {
    // A null name is treated as the empty text, since a string cannot be built from null.
    const std::string text = name != nullptr ? name : "";
    if (auto it = units_ids.find(text); it != units_ids.end()) return it->second;
    Writer w(Kind::service);
    w.u32(static_cast<std::uint32_t>(Service::units_enum));
    w.str(text);
    const std::uint32_t id = ask(w).u32();
    units_ids[text] = id;
    return id;
}

FLOAT64 FSAPI aircraft_var(std::uint32_t id, std::uint32_t units, std::uint32_t index) {
    if (auto it = aircraft_slots.find({id, units, index}); it != aircraft_slots.end() && it->second != no_shared_slot)
        return channel->variables.aircraft[it->second];
    Writer w(Kind::service);
    w.u32(static_cast<std::uint32_t>(Service::aircraft_var));
    w.u32(id);
    w.u32(units);
    w.u32(index);
    Reader r = ask(w);
    // The value comes before the slot in the answer, as in lookup_var. This first reading uses the
    // value sent; later ones use the slot if there is one.
    const FLOAT64 value = r.f64();
    aircraft_slots[{id, units, index}] = r.u32();
    return value;
}

// --- describing the module ---------------------------------------------------------

void collect(Module& m, ELEMENT_HEADER* e, std::uint32_t gauge) {
    if (e == nullptr || m.element_index.count(e) != 0) return;
    m.element_index[e] = static_cast<std::uint32_t>(m.elements.size());
    m.elements.push_back(e);
    m.element_gauge.push_back(gauge);
    if (e->next_element != nullptr)
        for (ELEMENT_HEADER** c = e->next_element; *c != nullptr; ++c) collect(m, *c, gauge);
}

// What the module's records point at, as the description numbers it.
struct Numbering {
    const Module& m;
    std::uint32_t element_at = 0;
    std::uint32_t index_of(ELEMENT_HEADER* e) const { return ::index_of(m, e); }
    std::uint32_t gauge_index(const GAUGEHDR*) const { return m.element_gauge[element_at]; }
};

// Every bitmap and sound the module carries, for the bench's renderer and
// sound record.
struct ResourceList {
    const char* type_name;
    std::vector<std::pair<std::uint32_t, std::vector<unsigned char>>> items;
};

// Called by EnumResourceNamesA for each resource of the type. It returns TRUE even when it skips
// one, because FALSE would stop the enumeration.
BOOL CALLBACK add_resource(HMODULE library, LPCSTR type, LPSTR name, LONG_PTR list_address) {
    // A resource named by a text has no number to list it under. For the others the name pointer
    // itself holds the number.
    if (!IS_INTRESOURCE(name)) return TRUE;
    auto* list = reinterpret_cast<ResourceList*>(list_address);
    HRSRC found = FindResourceA(library, name, type);
    HGLOBAL loaded = found != nullptr ? LoadResource(library, found) : nullptr;
    const auto* bytes = static_cast<const unsigned char*>(loaded != nullptr ? LockResource(loaded) : nullptr);
    if (bytes == nullptr) return TRUE;
    list->items.emplace_back(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(name)),
                             std::vector<unsigned char>(bytes, bytes + SizeofResource(library, found)));
    return TRUE;
}

std::string windows_path(std::string p) {
    // Wine shows the Linux root as drive Z, so /opt/a.gau becomes Z:\opt\a.gau. A relative path
    // just has its slashes turned.
    if (!p.empty() && p[0] == '/') p = "Z:" + p;
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

Channel* open_channel(const std::string& path) {
    HANDLE file = CreateFileA(windows_path(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
    if (mapping == nullptr) return nullptr;
    // The mapping takes the file's own size, so this fails if the bench's file is shorter than
    // channel_bytes.
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, channel_bytes);
    if (view == nullptr) return nullptr;
    auto* mapped = static_cast<Channel*>(view);
    seen_from_bench = mapped->to_runner.sequence;
    return mapped;
}

// Loads the module the bench numbers `number` and answers on the pipe
// with its description, or with what went wrong (the modules loaded
// before stay as they are). The first load names the channel, which every
// later message of the bench comes through.
void load(const std::string& path, const std::string& channel_path, std::uint32_t number) {
    const bool first = channel == nullptr;
    if (first) {
        channel = open_channel(channel_path);
        if (channel == nullptr) ExitProcess(3);
    }
    auto refuse = [](const std::string& text) {
        Writer w(Kind::failure);
        w.str(text);
        send_on_pipe(w);
    };
    struct Watch {
        bool first;
        ~Watch() {
            if (first) CreateThread(nullptr, 0, watch_the_bench, nullptr, 0, nullptr);
        }
    } watch{first};
    if (number >= most_modules || (number < modules.size() && modules[number] != nullptr))
        return refuse("the bench numbered a module " + std::to_string(number) + ", which this runner cannot take");
    auto loaded = std::make_unique<Module>();
    Module& m = *loaded;
    m.number = number;
    m.library = LoadLibraryA(windows_path(path).c_str());
    if (m.library == nullptr) return refuse("LoadLibrary failed with error " + std::to_string(GetLastError()));
    // The loader hands out a module it holds already: that one's records
    // and globals are another mirror's, and this file needs a runner of its own.
    for (const std::unique_ptr<Module>& other : modules)
        if (other != nullptr && other->library == m.library) {
            FreeLibrary(m.library);
            return refuse("the runner holds this module already");
        }
    using any = void (*)();
    auto* import = reinterpret_cast<GAUGESIMPORT*>(reinterpret_cast<any>(GetProcAddress(m.library, "ImportTable")));
    m.linkage = reinterpret_cast<GAUGESLINKAGE*>(reinterpret_cast<any>(GetProcAddress(m.library, "Linkage")));
    if (import == nullptr || m.linkage == nullptr) {
        FreeLibrary(m.library);
        return refuse("not a gauge module (no ImportTable or Linkage export)");
    }
    import->PANELSentry.fnptr = &panels;

    for (GAUGEHDR* const* g = m.linkage->gauge_table; *g != nullptr; ++g) m.gauges.push_back(*g);
    for (std::uint32_t g = 0; g < m.gauges.size(); ++g)
        if (m.gauges[g]->elements_list != nullptr) collect(m, m.gauges[g]->elements_list[0], g);
    m.flags_sent.resize(m.elements.size());
    m.text_buffers.resize(m.elements.size());
    for (std::uint32_t i = 0; i < m.elements.size(); ++i) m.flags_sent[i] = m.elements[i]->image_flags;

    Writer w(Kind::description);
    Numbering numbering{m};
    DescriptionWriter<Numbering> describe{w, numbering};
    w.u32(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(m.library)));
    w.u32(import->PANELSentry.fnID);
    bench::records::fields(*m.linkage, describe);
    w.u32(static_cast<std::uint32_t>(m.gauges.size()));
    for (GAUGEHDR* g : m.gauges) {
        bench::records::fields(*g, describe);
        std::vector<MOUSERECT*> areas;
        if (g->mouse_rect != nullptr)
            for (MOUSERECT* r = g->mouse_rect; r->rect_type != MOUSE_RECT_EOL; ++r) areas.push_back(r);
        m.areas.push_back(areas);
    }
    w.u32(static_cast<std::uint32_t>(m.elements.size()));
    for (std::uint32_t i = 0; i < m.elements.size(); ++i) {
        numbering.element_at = i;
        bench::records::fields(*m.elements[i], describe);
        bench::records::element_fields(m.elements[i], m.version_of_element(i), describe);
    }

    ResourceList lists[] = {{"BITMAP", {}}, {"WAVE", {}}, {"SOUND", {}}};
    for (ResourceList& list : lists) {
        LPCSTR type = std::string(list.type_name) == "BITMAP" ? MAKEINTRESOURCEA(2) : list.type_name;
        EnumResourceNamesA(m.library, type, add_resource, reinterpret_cast<LONG_PTR>(&list));
        w.str(list.type_name);
        w.u32(static_cast<std::uint32_t>(list.items.size()));
        for (auto& [id, bytes] : list.items) {
            w.u32(id);
            w.bytes(bytes.data(), bytes.size());
        }
    }
    if (modules.size() <= number) modules.resize(number + 1);
    modules[number] = std::move(loaded);
    send_on_pipe(w);
}

// --- calls ------------------------------------------------------------------------

// The calls of a run, read out of the message before they run, with the
// text each string refresh brings; a run the module's calls bring about
// while one runs has lists of its own.
struct CallRun {
    std::vector<std::uint32_t> calls;
    std::vector<std::vector<char>> texts;
    std::size_t text_count = 0;
    std::vector<char>& next_text() {
        if (texts.size() <= text_count) texts.emplace_back();
        return texts[text_count++];
    }
};
std::deque<CallRun> call_runs;
std::size_t call_run_depth = 0;

CallRun& call_run() {
    if (call_runs.size() <= call_run_depth) call_runs.emplace_back();
    CallRun& run = call_runs[call_run_depth++];
    run.calls.clear();
    run.text_count = 0;
    return run;
}

void call_run_done() { --call_run_depth; }

// A string record's text, in a buffer: read from the message into one,
// or the record pointed at one.
struct TextIn : bench::records::IgnoreFields {
    Reader& r;
    std::vector<char>& text;
    TextIn(Reader& reader, std::vector<char>& buffer) : r(reader), text(buffer) {}
    void buffer(char*&, std::uint32_t capacity) {
        text.assign(capacity + 1, '\0');
        r.bytes_into(text.data(), text.size());
    }
};

struct TextAt : bench::records::IgnoreFields {
    std::vector<char>& text;
    explicit TextAt(std::vector<char>& buffer) : text(buffer) {}
    void buffer(char*& p, std::uint32_t) { p = text.data(); }
};

// Calls the element's update callback for one slot.
template <typename Record>
struct CallSlot : bench::records::IgnoreFields {
    Record& record;
    Slot slot;
    FLOAT64 result = 0;
    CallSlot(Record& r, Slot s) : record(r), slot(s) {}
    template <typename F, Slot S>
    void callback(F& f, bench::records::SlotTag<S>) {
        if (S == slot && f != nullptr) result = f(&record);
    }
};

// Refreshes the record's sources as the bench's host does: from the
// aircraft as it stands (through the shared table).
struct RefreshSources : bench::records::IgnoreFields {
    void source(MODULE_VAR& v) {
        if (v.id != 0) lookup_var(&v);
    }
};


// Each update slot's value, in the order of the record's field list: what
// the callback returns, or where there is none what its source shows.
template <typename Record>
struct SlotValues : bench::records::IgnoreFields {
    Record& record;
    MODULE_VAR* sources[3] = {};
    std::uint32_t source_count = 0;
    FLOAT64 values[3] = {};
    std::uint32_t count = 0;
    explicit SlotValues(Record& r) : record(r) {}
    void source(MODULE_VAR& v) {
        if (source_count < 3) sources[source_count++] = &v;
    }
    template <typename F, Slot S>
    void callback(F& f, bench::records::SlotTag<S>) {
        FLOAT64 value = 0;
        if (f != nullptr) {
            value = f(&record);
        } else if (constexpr int k = bench::records::source_of(S); k >= 0) {
            const MODULE_VAR* v = sources[k];
            value = v != nullptr && v->id != 0 ? v->var_value.n : 0.0;
        }
        if (count < 3) values[count++] = value;
    }
};

void refresh_element(Writer& w, Module& m, std::uint32_t index) {
    ELEMENT_HEADER* e = m.elements.at(index);
    const std::uint32_t version = m.version_of_element(index);
    RefreshSources refresh;
    bench::records::element_fields(e, version, refresh);
    bench::records::visit(e, version, [&](auto& record) {
        using Record = std::remove_reference_t<decltype(record)>;
        if constexpr (std::is_same_v<Record, ELEMENT_HEADER>) {
            w.u32(0);
        } else {
            SlotValues<Record> slots(record);
            bench::records::fields(record, slots);
            w.u32(slots.count);
            for (std::uint32_t k = 0; k < slots.count; ++k) w.f64(slots.values[k]);
        }
    });
    // The host closes the text at its last character.
    if (!m.text_buffers[index].empty()) m.text_buffers[index].back() = '\0';
    PutSources sources(w);
    bench::records::element_fields(e, version, sources);
}

void gauge_service(Module& m, std::uint32_t gauge, std::int32_t service, std::uint32_t extra) {
    GAUGEHDR* g = m.gauges.at(gauge);
    // The module handle the bench passes stands for this program's.
    if (service == PANEL_SERVICE_PRE_INSTALL) extra = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(m.library));
    if (g->gauge_callback != nullptr) g->gauge_callback(g, service, extra);
}

void call(Reader& r) {
    const Routine routine = static_cast<Routine>(r.u32());
    // A run names the module of each of its calls; every other routine
    // is one module's.
    Module* m = routine == Routine::calls ? nullptr : &module_at(r.u32());
    // A call the bench makes while answering a service of this one leaves
    // the running module as it found it.
    const std::uint32_t outer_module = running_module;
    if (m != nullptr) set_running_module(m->number);
    Writer w(Kind::reply);
    switch (routine) {
    case Routine::module_init:
        if (m->linkage->module_init != nullptr) m->linkage->module_init();
        break;
    case Routine::module_deinit:
        if (m->linkage->module_deinit != nullptr) m->linkage->module_deinit();
        break;
    case Routine::unload:
        FreeLibrary(m->library);
        modules[m->number].reset();
        break;
    case Routine::element_update: {
        const std::uint32_t index = r.u32();
        const Slot slot = static_cast<Slot>(r.u32());
        ELEMENT_HEADER* e = m->elements.at(index);
        const std::uint32_t version = m->version_of_element(index);
        GetSources sources(r, &m->text_buffers[index]);
        bench::records::element_fields(e, version, sources);
        FLOAT64 result = 0;
        bench::records::visit(e, version, [&](auto& record) {
            using Record = std::remove_reference_t<decltype(record)>;
            if constexpr (!std::is_same_v<Record, ELEMENT_HEADER>) {
                CallSlot<Record> call_slot(record, slot);
                bench::records::fields(record, call_slot);
                result = call_slot.result;
            }
        });
        w.f64(result);
        PutText text(w);
        bench::records::element_fields(e, version, text);
        break;
    }
    case Routine::gauge_callback: {
        const std::uint32_t gauge = r.u32();
        const std::int32_t service = r.i32();
        const std::uint32_t extra = r.u32();
        gauge_service(*m, gauge, service, extra);
        break;
    }
    case Routine::calls: {
        // Every call is read before the first runs: a call the module
        // makes of the bench may bring the next message into the slot.
        CallRun& run = call_run();
        const std::uint32_t count = r.u32();
        for (std::uint32_t n = 0; n < count; ++n) {
            const auto kind = static_cast<bench::remote::Call>(r.u32());
            run.calls.push_back(static_cast<std::uint32_t>(kind));
            Module& of = module_at(r.u32());
            run.calls.push_back(of.number);
            const std::uint32_t index = r.u32();
            run.calls.push_back(index);
            if (kind == bench::remote::Call::refresh) {
                // The text the element showed last, for its callback.
                const std::uint32_t text = static_cast<std::uint32_t>(run.text_count);
                TextIn text_in(r, run.next_text());
                bench::records::element_fields(of.elements.at(index), of.version_of_element(index), text_in);
                run.calls.push_back(text);
            } else {
                run.calls.push_back(static_cast<std::uint32_t>(r.i32()));
                run.calls.push_back(r.u32());
            }
        }
        const std::uint32_t outer_call = running_call;
        running_call = 0;
        for (std::size_t at = 0; at < run.calls.size();) {
            ++running_call;
            const std::uint32_t* c = &run.calls[at];
            Module& of = module_at(c[1]);
            set_running_module(of.number);
            if (static_cast<bench::remote::Call>(c[0]) == bench::remote::Call::refresh) {
                std::vector<char>& text = of.text_buffers[c[2]];
                text = run.texts[c[3]];
                TextAt point(text);
                bench::records::element_fields(of.elements.at(c[2]), of.version_of_element(c[2]), point);
                refresh_element(w, of, c[2]);
                at += 4;
            } else {
                gauge_service(of, c[2], static_cast<std::int32_t>(c[3]), c[4]);
                at += 5;
            }
        }
        running_call = outer_call;
        call_run_done();
        break;
    }
    case Routine::mouse: {
        const std::uint32_t gauge = r.u32();
        MOUSERECT* area = m->areas.at(gauge).at(r.u32());
        PIXPOINT point;
        point.x = r.i32();
        point.y = r.i32();
        const std::uint32_t flags = r.u32();
        w.i32(area->handler.handler(&point, flags));
        break;
    }
    case Routine::tooltip: {
        const std::uint32_t gauge = r.u32();
        MOUSERECT* area = m->areas.at(gauge).at(r.u32());
        const FLOAT64 number = r.f64();
        const std::uint32_t id = r.u32();
        MOUSE_TOOLTIP_ARGS* args = area->tooltip_args;
        GetSources sources(r, nullptr);
        bench::records::fields(*args, sources);
        w.f64(args->callback(number, id, area->handler.tooltip_text, &args->source_var, m->gauges[gauge]));
        break;
    }
    }
    set_running_module(outer_module);
    put_changes(w);
    send(w);
}

}  // namespace

int main() {
    pipe_in = GetStdHandle(STD_INPUT_HANDLE);
    pipe_out = GetStdHandle(STD_OUTPUT_HANDLE);
    find_fssound_record();
    panels.element_list_query = list_query;
    panels.element_list_install = list_install;
    panels.element_list_initialize = list_initialize;
    panels.element_list_update = list_update;
    panels.element_list_generate = list_generate;
    panels.element_list_plot = list_plot;
    panels.element_list_erase = list_erase;
    panels.element_list_kill = list_kill;
    panels.panel_window_toggle = window_toggle;
    panels.close_panel_window = close_window;
    panels.trigger_key_event = key_event;
    panels.lookup_var = lookup_var;
    panels.get_units_enum = units_enum;
    panels.aircraft_varget = aircraft_var;

    // The windows the sound player looks for, as the simulator has them.
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = DefWindowProcA;
    window_class.hInstance = GetModuleHandleA(nullptr);
    HWND main_window = nullptr;
    for (const char* name : {"FS98MAIN", "MSCFSMAIN"}) {
        window_class.lpszClassName = name;
        RegisterClassA(&window_class);
        main_window = CreateWindowA(name, "", 0, 0, 0, 1, 1, nullptr, nullptr, window_class.hInstance, nullptr);
    }
    record_direct_sound_plays(main_window);

    for (;;) {
        Reader r = read_message();
        switch (r.kind()) {
        case Kind::load: {
            const std::string path = r.str();
            const std::string channel_path = r.str();
            load(path, channel_path, r.u32());
            break;
        }
        case Kind::call:
            call(r);
            break;
        case Kind::quit:
            for (const std::unique_ptr<Module>& m : modules)
                if (m != nullptr) FreeLibrary(m->library);
            return 0;
        default:
            return 2;
        }
    }
}
