// gauge_runner: a shipped .gau run for the bench. Under Wine it loads the
// module with the system's own loader, gives it a PANELS table whose every
// service is answered by the bench over the pipe (standard input and
// output), describes the module's records and resources to the bench, and
// then calls the module's routines as the bench asks: module init and
// deinit, element update callbacks, gauge callbacks, mouse handlers and
// tooltip callbacks. After each call it tells the bench what the module
// changed in the records the bench mirrors (image flags, the text of a
// string element) and which FSSound sounds it started.
#include <windows.h>
#include <dsound.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "bench/remote_protocol.h"
#include "gauge/abi.h"

using namespace bench::remote;

namespace {

HANDLE pipe_in, pipe_out;
Channel* channel = nullptr;  // after the load
std::uint32_t seen_from_bench = 0;

// The Linux futex call, straight to the kernel (the 32-bit system call
// gate): the bench wakes us on the channel's sequence number.
long linux_futex(std::uint32_t* address, int operation, std::uint32_t value, const void* timeout) {
    long result;
    __asm__ volatile("int $0x80"
                     : "=a"(result)
                     : "0"(240), "b"(address), "c"(operation), "d"(value), "S"(timeout)
                     : "memory");
    return result;
}

void wake_bench(std::uint32_t* sequence) { linux_futex(sequence, 1, 1, nullptr); }

bool wait_for_bench(std::uint32_t* sequence, std::uint32_t seen) {
    const std::int32_t timeout[2] = {0, 100 * 1000 * 1000};  // a tenth of a second
    constexpr long timed_out = -110;                           // -ETIMEDOUT
    return linux_futex(sequence, 0, seen, timeout) == timed_out;
}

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
        put_in_slot(channel->to_bench, w.data(), wake_bench);
        return;
    }
    send_on_pipe(w);
}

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
    HMODULE library = nullptr;
    GAUGESLINKAGE* linkage = nullptr;
    std::vector<GAUGEHDR*> gauges;
    std::vector<ELEMENT_HEADER*> elements;
    std::vector<std::uint32_t> element_gauge;
    std::map<ELEMENT_HEADER*, std::uint32_t> element_index;
    std::vector<std::uint32_t> flags_sent;
    std::vector<std::vector<char>> text_buffers;  // per element; strings only
    std::vector<std::vector<MOUSERECT*>> areas;   // per gauge
    std::uint32_t bench_handle = 0;               // the handle the bench gives for service 2
};

Module module;
PANELS panels{};

// FSSound: the stand-in that sits beside this program, loaded before the
// module (as the simulator's process has its own library loaded when it
// loads gauges), and its record of started sounds.
using CountHook = std::uint32_t (*)();
using NthHook = std::uint32_t (*)(std::uint32_t);
CountHook fssound_play_count = nullptr;
NthHook fssound_played_resource = nullptr;
NthHook fssound_played_data_bytes = nullptr;
std::uint32_t fssound_seen = 0;

void find_fssound_record() {
    HMODULE library = LoadLibraryA("FSSound.dll");
    if (library == nullptr) return;
    using any_routine = void (*)();
    fssound_play_count = reinterpret_cast<CountHook>(reinterpret_cast<any_routine>(GetProcAddress(library, "fssound_hooks_play_count")));
    fssound_played_resource = reinterpret_cast<NthHook>(reinterpret_cast<any_routine>(GetProcAddress(library, "fssound_hooks_played_resource")));
    fssound_played_data_bytes = reinterpret_cast<NthHook>(reinterpret_cast<any_routine>(GetProcAddress(library, "fssound_hooks_played_data_bytes")));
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
std::vector<IDirectSoundBuffer*> direct_sound_buffers;
using PlayRoutine = HRESULT(WINAPI*)(IDirectSoundBuffer*, DWORD, DWORD, DWORD);
PlayRoutine direct_sound_play = nullptr;

HRESULT WINAPI recording_play(IDirectSoundBuffer* buffer, DWORD reserved, DWORD priority, DWORD flags) {
    DirectSoundPlay play{};
    auto known = std::find(direct_sound_buffers.begin(), direct_sound_buffers.end(), buffer);
    play.buffer = static_cast<std::uint32_t>(known - direct_sound_buffers.begin());
    if (known == direct_sound_buffers.end()) direct_sound_buffers.push_back(buffer);
    buffer->GetFormat(&play.format, sizeof play.format, nullptr);
    if (buffer->GetVolume(&play.volume) != DS_OK) play.volume = 0;
    void* first = nullptr;
    void* second = nullptr;
    DWORD first_bytes = 0, second_bytes = 0;
    if (buffer->Lock(0, 0, &first, &first_bytes, &second, &second_bytes, DSBLOCK_ENTIREBUFFER) == DS_OK) {
        const auto* bytes = static_cast<const unsigned char*>(first);
        play.samples.assign(bytes, bytes + first_bytes);
        buffer->Unlock(first, first_bytes, second, second_bytes);
    }
    play.priority = priority;
    play.flags = flags;
    const HRESULT result = direct_sound_play(buffer, reserved, priority, flags);
    if (result == DS_OK) direct_sound_plays.push_back(std::move(play));
    return result;
}

// Finds the table through a buffer of its own, on a device opened on the
// simulator's window for the moment.
void record_direct_sound_plays(HWND window) {
    HMODULE library = LoadLibraryA("dsound.dll");
    if (library == nullptr) return;
    using CreateRoutine = HRESULT(WINAPI*)(const GUID*, IDirectSound**, IUnknown*);
    auto create = reinterpret_cast<CreateRoutine>(reinterpret_cast<void (*)()>(GetProcAddress(library, MAKEINTRESOURCEA(1))));
    IDirectSound* device = nullptr;
    if (create == nullptr || create(nullptr, &device, nullptr) != DS_OK || device == nullptr) return;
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
    if (device->SetCooperativeLevel(window, DSSCL_NORMAL) == DS_OK &&
        device->CreateSoundBuffer(&description, &buffer, nullptr) == DS_OK && buffer != nullptr) {
        void** table = *reinterpret_cast<void***>(buffer);
        constexpr int play_entry = 12;  // IUnknown's three, then GetCaps .. Lock, then Play
        DWORD was = 0;
        if (VirtualProtect(&table[play_entry], sizeof(void*), PAGE_READWRITE, &was)) {
            direct_sound_play = reinterpret_cast<PlayRoutine>(table[play_entry]);
            table[play_entry] = reinterpret_cast<void*>(&recording_play);
            VirtualProtect(&table[play_entry], sizeof(void*), was, &was);
        }
        buffer->Release();
    }
    device->Release();
}

// What the call changed: image flags of any element, and the sounds started.
void put_changes(Writer& w) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> changed;
    for (std::uint32_t i = 0; i < module.elements.size(); ++i)
        if (module.elements[i]->image_flags != module.flags_sent[i]) {
            module.flags_sent[i] = module.elements[i]->image_flags;
            changed.emplace_back(i, module.flags_sent[i]);
        }
    w.u32(static_cast<std::uint32_t>(changed.size()));
    for (auto [i, f] : changed) {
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
std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::uint32_t> aircraft_slots;
std::map<std::string, std::uint32_t> units_ids;

std::uint32_t index_of(ELEMENT_HEADER* e) {
    auto it = module.element_index.find(e);
    return it == module.element_index.end() ? 0xFFFFFFFFu : it->second;
}

std::int32_t element_list(std::uint32_t operation, ELEMENT_HEADER* root, std::uint32_t argument) {
    Writer w(Kind::service);
    w.u32(static_cast<std::uint32_t>(Service::element_list));
    w.u32(operation);
    w.u32(index_of(root));
    w.u32(argument);
    return ask(w).i32();
}

std::int32_t FSAPI list_query(ELEMENT_HEADER* root) { return element_list(0, root, 0); }
std::int32_t FSAPI list_install(ELEMENT_HEADER* root, std::uint32_t arg) { return element_list(1, root, arg); }
std::int32_t FSAPI list_initialize(ELEMENT_HEADER* root) { return element_list(2, root, 0); }
std::int32_t FSAPI list_update(ELEMENT_HEADER* root) { return element_list(3, root, 0); }
std::int32_t FSAPI list_generate(ELEMENT_HEADER* root, std::uint32_t arg) { return element_list(4, root, arg); }
std::int32_t FSAPI list_plot(ELEMENT_HEADER* root) { return element_list(5, root, 0); }
std::int32_t FSAPI list_erase(ELEMENT_HEADER* root) { return element_list(6, root, 0); }
std::int32_t FSAPI list_kill(ELEMENT_HEADER* root) { return element_list(7, root, 0); }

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
    var->var_old = var->var_value;
    if (auto it = token_slots.find(var->id); it != token_slots.end() && it->second != no_shared_slot) {
        var->var_value.raw = channel->variables.tokens[it->second];
        return;
    }
    Writer w(Kind::service);
    w.u32(static_cast<std::uint32_t>(Service::lookup_var));
    w.u32(var->id);
    Reader r = ask(w);
    var->var_value.raw = r.u64();
    token_slots[var->id] = r.u32();
}

std::uint32_t FSAPI units_enum(const char* name) {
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
    const FLOAT64 value = r.f64();
    aircraft_slots[{id, units, index}] = r.u32();
    return value;
}

// --- describing the module ---------------------------------------------------------

void collect(ELEMENT_HEADER* e, std::uint32_t gauge) {
    if (e == nullptr || module.element_index.count(e) != 0) return;
    module.element_index[e] = static_cast<std::uint32_t>(module.elements.size());
    module.elements.push_back(e);
    module.element_gauge.push_back(gauge);
    if (e->next_element != nullptr)
        for (ELEMENT_HEADER** c = e->next_element; *c != nullptr; ++c) collect(*c, gauge);
}

std::uint32_t version_of_element(std::uint32_t i) { return module.gauges[module.element_gauge[i]]->gauge_header_version; }

// What the module's records point at, as the description numbers it.
struct Numbering {
    std::uint32_t element_at = 0;
    std::uint32_t index_of(ELEMENT_HEADER* e) const { return ::index_of(e); }
    std::uint32_t gauge_index(const GAUGEHDR*) const { return module.element_gauge[element_at]; }
};

// Every bitmap and sound the module carries, for the bench's renderer and
// sound record.
struct ResourceList {
    const char* type_name;
    std::vector<std::pair<std::uint32_t, std::vector<unsigned char>>> items;
};

BOOL CALLBACK add_resource(HMODULE library, LPCSTR type, LPSTR name, LONG_PTR list_address) {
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
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, channel_bytes);
    if (view == nullptr) return nullptr;
    auto* mapped = static_cast<Channel*>(view);
    seen_from_bench = mapped->to_runner.sequence;
    return mapped;
}

void load(const std::string& path, const std::string& channel_path) {
    Channel* mapped_channel = open_channel(channel_path);
    if (mapped_channel == nullptr) ExitProcess(3);
    module.library = LoadLibraryA(windows_path(path).c_str());
    if (module.library == nullptr) {
        Writer w(Kind::failure);
        w.str("LoadLibrary failed with error " + std::to_string(GetLastError()));
        send(w);
        return;
    }
    using any = void (*)();
    auto* import = reinterpret_cast<GAUGESIMPORT*>(reinterpret_cast<any>(GetProcAddress(module.library, "ImportTable")));
    module.linkage = reinterpret_cast<GAUGESLINKAGE*>(reinterpret_cast<any>(GetProcAddress(module.library, "Linkage")));
    if (import == nullptr || module.linkage == nullptr) {
        Writer w(Kind::failure);
        w.str("not a gauge module (no ImportTable or Linkage export)");
        send(w);
        return;
    }
    import->PANELSentry.fnptr = &panels;

    for (GAUGEHDR* const* g = module.linkage->gauge_table; *g != nullptr; ++g) module.gauges.push_back(*g);
    for (std::uint32_t g = 0; g < module.gauges.size(); ++g)
        if (module.gauges[g]->elements_list != nullptr) collect(module.gauges[g]->elements_list[0], g);
    module.flags_sent.resize(module.elements.size());
    module.text_buffers.resize(module.elements.size());
    for (std::uint32_t i = 0; i < module.elements.size(); ++i) module.flags_sent[i] = module.elements[i]->image_flags;

    Writer w(Kind::description);
    Numbering numbering;
    DescriptionWriter<Numbering> describe{w, numbering};
    w.u32(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(module.library)));
    w.u32(import->PANELSentry.fnID);
    bench::records::fields(*module.linkage, describe);
    w.u32(static_cast<std::uint32_t>(module.gauges.size()));
    for (GAUGEHDR* g : module.gauges) {
        bench::records::fields(*g, describe);
        std::vector<MOUSERECT*> areas;
        if (g->mouse_rect != nullptr)
            for (MOUSERECT* r = g->mouse_rect; r->rect_type != MOUSE_RECT_EOL; ++r) areas.push_back(r);
        module.areas.push_back(areas);
    }
    w.u32(static_cast<std::uint32_t>(module.elements.size()));
    for (std::uint32_t i = 0; i < module.elements.size(); ++i) {
        numbering.element_at = i;
        bench::records::fields(*module.elements[i], describe);
        bench::records::element_fields(module.elements[i], version_of_element(i), describe);
    }

    ResourceList lists[] = {{"BITMAP", {}}, {"WAVE", {}}, {"SOUND", {}}};
    for (ResourceList& list : lists) {
        LPCSTR type = std::string(list.type_name) == "BITMAP" ? MAKEINTRESOURCEA(2) : list.type_name;
        EnumResourceNamesA(module.library, type, add_resource, reinterpret_cast<LONG_PTR>(&list));
        w.str(list.type_name);
        w.u32(static_cast<std::uint32_t>(list.items.size()));
        for (auto& [id, bytes] : list.items) {
            w.u32(id);
            w.bytes(bytes.data(), bytes.size());
        }
    }
    send(w);
    // From here on the calls come through the shared channel.
    channel = mapped_channel;
    CreateThread(nullptr, 0, watch_the_bench, nullptr, 0, nullptr);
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

void refresh_element(Writer& w, std::uint32_t index) {
    ELEMENT_HEADER* e = module.elements.at(index);
    const std::uint32_t version = version_of_element(index);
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
    if (!module.text_buffers[index].empty()) module.text_buffers[index].back() = '\0';
    PutSources sources(w);
    bench::records::element_fields(e, version, sources);
}

void gauge_service(std::uint32_t gauge, std::int32_t service, std::uint32_t extra) {
    GAUGEHDR* g = module.gauges.at(gauge);
    // The module handle the bench passes stands for this program's.
    if (service == PANEL_SERVICE_PRE_INSTALL) extra = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(module.library));
    if (g->gauge_callback != nullptr) g->gauge_callback(g, service, extra);
}

void call(Reader& r) {
    const Routine routine = static_cast<Routine>(r.u32());
    Writer w(Kind::reply);
    switch (routine) {
    case Routine::module_init:
        if (module.linkage->module_init != nullptr) module.linkage->module_init();
        break;
    case Routine::module_deinit:
        if (module.linkage->module_deinit != nullptr) module.linkage->module_deinit();
        break;
    case Routine::element_update: {
        const std::uint32_t index = r.u32();
        const Slot slot = static_cast<Slot>(r.u32());
        ELEMENT_HEADER* e = module.elements.at(index);
        const std::uint32_t version = version_of_element(index);
        GetSources sources(r, &module.text_buffers[index]);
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
        gauge_service(gauge, service, extra);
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
            const std::uint32_t index = r.u32();
            run.calls.push_back(index);
            if (kind == bench::remote::Call::refresh) {
                // The text the element showed last, for its callback.
                const std::uint32_t text = static_cast<std::uint32_t>(run.text_count);
                TextIn text_in(r, run.next_text());
                bench::records::element_fields(module.elements.at(index), version_of_element(index), text_in);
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
            if (static_cast<bench::remote::Call>(c[0]) == bench::remote::Call::refresh) {
                std::vector<char>& text = module.text_buffers[c[1]];
                text = run.texts[c[2]];
                TextAt point(text);
                bench::records::element_fields(module.elements.at(c[1]), version_of_element(c[1]), point);
                refresh_element(w, c[1]);
                at += 3;
            } else {
                gauge_service(c[1], static_cast<std::int32_t>(c[2]), c[3]);
                at += 4;
            }
        }
        running_call = outer_call;
        call_run_done();
        break;
    }
    case Routine::mouse: {
        const std::uint32_t gauge = r.u32();
        MOUSERECT* area = module.areas.at(gauge).at(r.u32());
        PIXPOINT point;
        point.x = r.i32();
        point.y = r.i32();
        const std::uint32_t flags = r.u32();
        w.i32(area->handler.handler(&point, flags));
        break;
    }
    case Routine::tooltip: {
        const std::uint32_t gauge = r.u32();
        MOUSERECT* area = module.areas.at(gauge).at(r.u32());
        const FLOAT64 number = r.f64();
        const std::uint32_t id = r.u32();
        MOUSE_TOOLTIP_ARGS* args = area->tooltip_args;
        GetSources sources(r, nullptr);
        bench::records::fields(*args, sources);
        w.f64(args->callback(number, id, area->handler.tooltip_text, &args->source_var, module.gauges[gauge]));
        break;
    }
    }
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
            load(path, r.str());
            break;
        }
        case Kind::call:
            call(r);
            break;
        case Kind::quit:
            if (module.library != nullptr) FreeLibrary(module.library);
            return 0;
        default:
            return 2;
        }
    }
}
