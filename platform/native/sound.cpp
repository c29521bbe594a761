// The native sound path: Windows' memory, window and module-name functions,
// _splitpath, the multimedia file functions over memory files, and a
// DirectSound device that plays nothing aloud but records every play.
//
// Everything here keeps the published contracts a sound player relies on
// (results, output parameters, what fails when), and never reads or writes
// outside the memory it was handed.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>

#include "platform/sound_hooks.h"

namespace {

using platform::sound_hooks::BufferRecord;
using platform::sound_hooks::DeviceRecord;
using platform::sound_hooks::PlayRecord;
using platform::sound_hooks::Step;

// readlink adds no terminating zero and returns the count, so the string is built from that count;
// one byte of the buffer stays unused. An unreadable link gives the fixed name instead.
std::string running_program_path() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "gaugebench";
    return std::string(path, static_cast<std::size_t>(n));
}

// Declared ahead because SoundState owns both kinds by pointer while their member functions call
// state().
class NativeDevice;
class NativeBuffer;

// Everything the layer keeps. Objects handed to modules live as long as
// the process, so that a module that drops a handle without releasing it
// (or a test that resets the records) never leaves a dangling object.
struct SoundState {
    // A step in this set fails on each call until fail() takes it out or reset() clears the set.
    std::set<Step> failing;
    std::string host_executable = running_program_path();
    std::map<std::string, HWND> windows;
    // Window handles are only numbers here and point at nothing: 0x10010, then 0x10020 and so on.
    // reset() does not rewind the counter, so a handle from before a reset never equals a later
    // one.
    std::uintptr_t next_window = 0x10010;
    // The classes FindWindowA was asked for, in call order, including those it did not find.
    std::vector<std::string> classes_asked;

    // Modules hold raw pointers to these objects. Each is allocated separately, so its address
    // stays the same as the deque grows, and nothing here removes an entry.
    std::deque<std::unique_ptr<NativeDevice>> devices;
    std::deque<std::unique_ptr<NativeBuffer>> buffers;
    // With three devices made before a reset this becomes 3, and the fourth device is reported as
    // number 0.
    std::size_t devices_from = 0;  // records start here since the last reset
    std::size_t buffers_from = 0;
    // The newest plays, numbered from the last reset: a host that runs for
    // hours keeps the last few thousand, not every sample it ever played.
    std::deque<PlayRecord> plays;
    // Turns a position in `plays` into a play number: plays[i] is play plays_dropped + i.
    std::size_t plays_dropped = 0;

    // Opens less closes. reset() leaves it alone, because handles opened before a reset can still
    // be open after it.
    std::size_t open_mmio = 0;
};

SoundState& state() {
    static SoundState s;
    return s;
}

constexpr std::size_t kept_plays = 4096;

// Takes the record by value and moves it in, so its samples are not copied again. The 4097th play
// pushes out play 0 and raises plays_dropped to 1, which keeps later play numbers unchanged.
void keep_play(SoundState& s, PlayRecord play) {
    s.plays.push_back(std::move(play));
    while (s.plays.size() > kept_plays) {
        s.plays.pop_front();
        ++s.plays_dropped;
    }
}

bool failing(Step step) { return state().failing.count(step) != 0; }

// Index 5 with records starting at 3 gives 2. An object older than the reset gives 0, as the
// unsigned subtraction would otherwise wrap to a huge number.
std::size_t since_reset(std::size_t index, std::size_t from) { return index >= from ? index - from : 0; }

// --- DirectSound objects ----------------------------------------------------------

class NativeBuffer final : public IDirectSoundBuffer {
public:
    // Reads through lpwfxFormat without a check: CreateSoundBuffer must have refused a null or
    // unplayable format first. `index` is the place in the state's list of all buffers, not
    // counted from the last reset.
    NativeBuffer(std::size_t device, const DSBUFFERDESC& description, std::size_t index) : index_(index) {
        record.device = device;
        record.flags = description.dwFlags;
        record.format = *description.lpwfxFormat;
        // 8-bit PCM is unsigned, so its silent level is the midpoint 0x80; 16-bit PCM is signed
        // and silent at zero.
        const unsigned char silence = record.format.wBitsPerSample == 8 ? 0x80 : 0x00;
        record.samples.assign(description.dwBufferBytes, silence);
    }

    // Hands out pointers straight into record.samples, so what the module writes is the sound at
    // once and Unlock has nothing to copy. This relies on the sample vector keeping its size after
    // construction.
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* region1, LPDWORD region1_bytes, LPVOID* region2,
                 LPDWORD region2_bytes, DWORD) override {
        if (failing(Step::buffer_lock)) return DSERR_INVALIDPARAM;
        const DWORD size = static_cast<DWORD>(record.samples.size());
        if (record.released || locked_ || region1 == nullptr || region1_bytes == nullptr) return DSERR_INVALIDPARAM;
        if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
        // In a 1000-byte buffer, 300 bytes from offset 900 give a first region of 100 bytes and a
        // second of 200.
        const DWORD first = std::min(bytes, size - offset);
        const DWORD second = bytes - first;  // wraps round to the buffer's start
        // A range that wraps needs somewhere to report its second part. The refusal comes before
        // any output is written, so a failed Lock changes neither the caller's variables nor the
        // lock state.
        if (second != 0 && (region2 == nullptr || region2_bytes == nullptr)) return DSERR_INVALIDPARAM;
        *region1 = record.samples.data() + offset;
        *region1_bytes = first;
        if (region2 != nullptr) *region2 = second != 0 ? record.samples.data() : nullptr;
        if (region2_bytes != nullptr) *region2_bytes = second;
        // One lock at a time: another Lock fails until Unlock succeeds.
        locked_ = true;
        lock_ = {*region1, first, second != 0 ? record.samples.data() : nullptr, second};
        return DS_OK;
    }

    // Takes back exactly the pointers Lock gave. The byte counts may be smaller than the locked
    // ones, since a caller may have written less, but not larger.
    HRESULT Unlock(LPVOID region1, DWORD region1_bytes, LPVOID region2, DWORD region2_bytes) override {
        if (failing(Step::buffer_unlock)) return DSERR_INVALIDPARAM;
        if (!locked_ || region1 != lock_.region1 || region1_bytes > lock_.bytes1) return DSERR_INVALIDPARAM;
        // The second region may be left out as null even after a wrapped lock. If the lock did not
        // wrap, lock_.region2 is null and any other pointer is refused.
        if (region2 != nullptr && (region2 != lock_.region2 || region2_bytes > lock_.bytes2)) return DSERR_INVALIDPARAM;
        locked_ = false;
        return DS_OK;
    }

    HRESULT SetCurrentPosition(DWORD position) override {
        if (failing(Step::set_position)) return DSERR_INVALIDPARAM;
        if (record.released || position >= record.samples.size()) return DSERR_INVALIDPARAM;
        // Only noted in the record: Play takes the whole buffer whatever the position.
        record.position = position;
        return DS_OK;
    }

    HRESULT SetVolume(LONG volume) override {
        if (failing(Step::set_volume)) return DSERR_INVALIDPARAM;
        if (record.released) return DSERR_INVALIDCALL;
        // Volume can be set only on a buffer created with DSBCAPS_CTRLVOLUME. This is tested
        // before the range, so such a buffer reports the missing control even for a bad volume.
        if ((record.flags & DSBCAPS_CTRLVOLUME) == 0) return DSERR_CONTROLUNAVAIL;
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        record.volume = volume;
        return DS_OK;
    }

    // Records a snapshot: format, samples and volume are copied, so later writes to the buffer do
    // not alter a play already recorded.
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override {
        if (failing(Step::play)) return DSERR_INVALIDPARAM;
        if (record.released || reserved != 0) return DSERR_INVALIDPARAM;
        SoundState& s = state();
        PlayRecord play;
        // Numbered to match the list buffers() returns, so a test can look up the buffer behind a
        // play.
        play.buffer = since_reset(index_, s.buffers_from);
        play.format = record.format;
        play.samples = record.samples;
        play.volume = record.volume;
        play.priority = priority;
        play.flags = flags;
        keep_play(s, std::move(play));
        return DS_OK;
    }

    // Ends the buffer without freeing it. The pointer still leads to a live object, and later
    // Lock, SetCurrentPosition, SetVolume and Play calls see the flag and fail.
    ULONG Release() override {
        record.released = true;
        return 0;
    }

    BufferRecord record;

private:
    // What the last Lock handed out, kept for Unlock to compare with.
    struct LockedRegions {
        LPVOID region1;
        DWORD bytes1;
        LPVOID region2;
        DWORD bytes2;
    };
    std::size_t index_;
    bool locked_ = false;
    LockedRegions lock_{};
};

bool playable_format(const WAVEFORMATEX& f) {
    if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
    if (f.nChannels != 1 && f.nChannels != 2) return false;
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
    if (f.nSamplesPerSec < 100 || f.nSamplesPerSec > 200000) return false;
    // The block must be one sample for every channel: 16-bit stereo needs 2 * 16 / 8 = 4 bytes.
    return f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

class NativeDevice final : public IDirectSound {
public:
    explicit NativeDevice(std::size_t index) : index_(index) {}

    HRESULT SetCooperativeLevel(HWND window, DWORD level) override {
        if (failing(Step::cooperative_level)) return DSERR_INVALIDPARAM;
        // The cooperative levels are consecutive numbers, so one range check covers them all.
        if (record.released || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
        // CreateSoundBuffer does not depend on this; the flag lets a test see whether the player
        // made the call.
        record.cooperative_level_set = true;
        record.window = window;
        record.level = level;
        return DS_OK;
    }

    // The output is cleared before the other checks, so each later failure leaves the caller a
    // null pointer rather than an old one.
    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC description, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) override {
        if (buffer == nullptr) return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        if (failing(Step::create_buffer)) return DSERR_OUTOFMEMORY;
        if (record.released || outer != nullptr || description == nullptr) return DSERR_INVALIDPARAM;
        if (description->dwSize != sizeof(DSBUFFERDESC)) return DSERR_INVALIDPARAM;
        // Only secondary buffers, which own their samples, are made here.
        if ((description->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0) return DSERR_INVALIDPARAM;
        if (description->dwBufferBytes < DSBSIZE_MIN || description->dwBufferBytes > DSBSIZE_MAX)
            return DSERR_INVALIDPARAM;
        if (description->lpwfxFormat == nullptr) return DSERR_INVALIDPARAM;
        // Must stay after the null check above and before the constructor, which copies the
        // format.
        if (!playable_format(*description->lpwfxFormat)) return DSERR_BADFORMAT;
        SoundState& s = state();
        // The size is read before the new entry is added, so it is the index the buffer will have.
        s.buffers.push_back(std::make_unique<NativeBuffer>(since_reset(index_, s.devices_from), *description,
                                                           s.buffers.size()));
        *buffer = s.buffers.back().get();
        return DS_OK;
    }

    ULONG Release() override {
        // Marks this device alone; each of its buffers has a released flag of its own.
        record.released = true;
        return 0;
    }

    DeviceRecord record;

private:
    std::size_t index_;
};

// --- memory files ---------------------------------------------------------------

constexpr FOURCC fourcc_riff = FOURCC_RIFF;
constexpr FOURCC fourcc_list = FOURCC_LIST;

// Reads byte by byte, so the address needs no alignment. Each byte is widened before its shift, as
// a top byte of 0x80 or more would overflow a signed int.
DWORD read_le32(const unsigned char* p) {
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
           static_cast<DWORD>(p[3]) << 24;
}

// --- global memory --------------------------------------------------------------

struct GlobalBlock {
    std::unique_ptr<unsigned char[]> bytes;
    // The size asked for. For zero bytes this is 0 although one byte is really allocated, and
    // GlobalLock tells such a block by it.
    std::size_t size = 0;
};

// Keyed by the handle given to the caller, whether that is the memory itself or a separate token.
std::map<HGLOBAL, GlobalBlock>& global_blocks() {
    static std::map<HGLOBAL, GlobalBlock> blocks;
    return blocks;
}

HRESULT WINAPI direct_sound_create_by_ordinal(LPCGUID device, LPDIRECTSOUND* direct_sound, LPUNKNOWN outer) {
    return DirectSoundCreate(device, direct_sound, outer);
}

// The stand-in for dsound.dll: DirectSoundCreate is its ordinal 1.
struct DsoundLibrary {
    // Runs during static initialisation. The table is static so that it outlives the constructor.
    DsoundLibrary() {
        static const platform::NativeExport exports[] = {
            {1, "DirectSoundCreate", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&direct_sound_create_by_ordinal))},
        };
        platform::register_native_library("dsound.dll", exports, 1);
    }
} dsound_library;

}  // namespace

struct native_mmio_handle {
    // Borrowed from the caller of mmioOpenA: the memory must stay in place until mmioClose.
    const unsigned char* data;
    std::uint64_t size;
    std::uint64_t position;
};

// ---------------------------------------------------------------------------------

namespace platform::sound_hooks {

// Moves the starting points past existing devices and buffers instead of destroying them, since
// modules may still hold pointers. Global blocks and open memory files are not touched, so their
// counts carry over.
void reset() {
    SoundState& s = state();
    s.failing.clear();
    s.host_executable = running_program_path();
    s.windows.clear();
    s.classes_asked.clear();
    s.devices_from = s.devices.size();
    s.buffers_from = s.buffers.size();
    s.plays.clear();
    s.plays_dropped = 0;
    platform::set_native_library_present("dsound.dll", true);
}

void fail(Step step, bool is_failing) {
    if (is_failing) state().failing.insert(step);
    else state().failing.erase(step);
}

void set_host_executable(const std::string& path) { state().host_executable = path; }

HWND add_window(const std::string& class_name) {
    SoundState& s = state();
    HWND window = reinterpret_cast<HWND>(s.next_window);
    s.next_window += 0x10;
    // Adding a class again replaces its handle, and FindWindowA then finds the newer one.
    s.windows[class_name] = window;
    return window;
}

std::vector<std::string> window_classes_asked() { return state().classes_asked; }

void remove_module_resources(std::uint32_t module_handle) { platform::unregister_module(module_handle); }

std::size_t global_blocks_in_use() { return global_blocks().size(); }

std::size_t open_mmio_files() { return state().open_mmio; }

// Returns copies, so a test's list does not follow what the devices do afterwards.
std::vector<DeviceRecord> devices() {
    std::vector<DeviceRecord> out;
    const SoundState& s = state();
    for (std::size_t i = s.devices_from; i < s.devices.size(); ++i) out.push_back(s.devices[i]->record);
    return out;
}

std::vector<BufferRecord> buffers() {
    std::vector<BufferRecord> out;
    const SoundState& s = state();
    for (std::size_t i = s.buffers_from; i < s.buffers.size(); ++i) out.push_back(s.buffers[i]->record);
    return out;
}

std::vector<PlayRecord> plays() { return {state().plays.begin(), state().plays.end()}; }
// Counts dropped plays too: after 5000 plays, 4096 are kept, 904 are dropped and the count is
// still 5000.
std::size_t play_count() { return state().plays_dropped + state().plays.size(); }
std::size_t first_kept_play() { return state().plays_dropped; }
// Takes a number counted from the last reset, so after those 5000 plays play(904) is the oldest
// available. The reference holds until that play is dropped or reset() clears the list. A number
// past the end throws as well.
const PlayRecord& play(std::size_t index) {
    const SoundState& s = state();
    if (index < s.plays_dropped) throw std::out_of_range("that play is no longer kept");
    return s.plays.at(index - s.plays_dropped);
}
void record_play(PlayRecord play) { keep_play(state(), std::move(play)); }

}  // namespace platform::sound_hooks

extern "C" {

// --- Windows --------------------------------------------------------------------

// Only the host executable's own name is known (no module: the program).
// Too small a buffer gets the name cut and terminated, and the size back.
DWORD GetModuleFileNameA(HMODULE module, LPSTR file_name, DWORD size) {
    if (module != nullptr || file_name == nullptr || size == 0) return 0;
    const std::string& path = state().host_executable;
    // Size 0 was refused above, so size - 1 cannot wrap.
    const std::size_t n = std::min<std::size_t>(path.size(), size - 1);
    std::memcpy(file_name, path.data(), n);
    file_name[n] = '\0';
    // A 20-character path in a 20-byte buffer is cut to 19 characters and returns 20, the buffer
    // size. With 21 bytes it fits and also returns 20, now less than the size, which is how a
    // caller tells the two apart.
    return n < path.size() ? size : static_cast<DWORD>(n);
}

HWND FindWindowA(LPCSTR class_name, LPCSTR) {
    // A class may be given as a small integer in place of a pointer, which must not be read as
    // text.
    if (class_name == nullptr || IS_INTRESOURCE(class_name)) return nullptr;
    SoundState& s = state();
    s.classes_asked.emplace_back(class_name);
    auto it = s.windows.find(class_name);
    return it == s.windows.end() ? nullptr : it->second;
}

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes) {
    if (failing(Step::global_alloc)) return nullptr;
    GlobalBlock block;
    block.size = bytes;
    // Memory that cannot be had is a null result, as Windows gives it.
    block.bytes.reset(new (std::nothrow) unsigned char[bytes == 0 ? 1 : bytes]);
    if (block.bytes == nullptr) return nullptr;
    if ((flags & GMEM_ZEROINIT) != 0) std::memset(block.bytes.get(), 0, bytes);
    // A fixed block's handle is its memory; a movable one's is a handle
    // that GlobalLock turns into the memory.
    HGLOBAL handle = (flags & GMEM_MOVEABLE) != 0 ? static_cast<HGLOBAL>(new char) : block.bytes.get();
    // Moving the block moves only ownership: the bytes keep their address, so a fixed handle stays
    // right.
    global_blocks().emplace(handle, std::move(block));
    return handle;
}

LPVOID GlobalLock(HGLOBAL memory) {
    if (failing(Step::global_lock)) return nullptr;
    auto it = global_blocks().find(memory);
    if (it == global_blocks().end() || it->second.size == 0) return nullptr;
    return it->second.bytes.get();
}

// No lock count is kept. The result only says whether the handle is known.
BOOL GlobalUnlock(HGLOBAL memory) { return global_blocks().count(memory) != 0 ? TRUE : FALSE; }

// Null means success; an unknown handle comes back unchanged as the sign of failure.
HGLOBAL GlobalFree(HGLOBAL memory) {
    auto it = global_blocks().find(memory);
    if (it == global_blocks().end()) return memory;
    // Must be worked out before the erase, which frees the bytes. A movable handle is a one-byte
    // allocation of its own, used only as a unique address, and is deleted separately.
    const bool movable = memory != static_cast<HGLOBAL>(it->second.bytes.get());
    global_blocks().erase(it);
    if (movable) delete static_cast<char*>(memory);
    return nullptr;
}

// --- runtime library ------------------------------------------------------------

void _splitpath(const char* path, char* drive, char* dir, char* file_name, char* ext) {
    // Each part is optional. The capacity includes the terminating zero, so a part that is too
    // long is cut to capacity - 1 characters.
    auto put = [](char* out, std::size_t capacity, const char* from, std::size_t n) {
        if (out == nullptr) return;
        n = std::min(n, capacity - 1);
        std::memcpy(out, from, n);
        out[n] = '\0';
    };
    if (path == nullptr) path = "";
    const std::size_t length = std::strlen(path);
    std::size_t at = 0;
    if (length >= 2 && path[1] == ':') {
        put(drive, _MAX_DRIVE, path, 2);
        at = 2;
    } else {
        put(drive, _MAX_DRIVE, path, 0);
    }
    // Ends up just after the last separator of either kind. "C:\gauges\alt.gau" splits into "C:",
    // "\gauges\", "alt" and ".gau"; without a separator the directory is empty.
    std::size_t name_start = at;
    for (std::size_t i = at; i < length; ++i)
        if (path[i] == '\\' || path[i] == '/') name_start = i + 1;
    put(dir, _MAX_DIR, path + at, name_start - at);
    // Searching backwards, and no further than the name's start, takes the last dot of the name
    // and ignores dots in directories. "x.tar.gz" gives "x.tar" and ".gz"; with no dot the
    // extension is empty.
    std::size_t dot = length;
    for (std::size_t i = length; i > name_start; --i)
        if (path[i - 1] == '.') {
            dot = i - 1;
            break;
        }
    put(file_name, _MAX_FNAME, path + name_start, dot - name_start);
    put(ext, _MAX_EXT, path + dot, length - dot);
}

// --- multimedia files -----------------------------------------------------------

HMMIO mmioOpenA(LPSTR file_name, LPMMIOINFO info, DWORD) {
    if (info != nullptr) info->wErrorRet = MMSYSERR_NOERROR;
    // Opens memory only: a file name, another kind of I/O procedure, a null buffer or a negative
    // size is refused.
    if (failing(Step::mmio_open) || file_name != nullptr || info == nullptr || info->fccIOProc != FOURCC_MEM ||
        info->pchBuffer == nullptr || info->cchBuffer < 0) {
        if (info != nullptr) info->wErrorRet = MMSYSERR_INVALPARAM;
        return nullptr;
    }
    auto* file = new native_mmio_handle{reinterpret_cast<const unsigned char*>(info->pchBuffer),
                                        static_cast<std::uint64_t>(info->cchBuffer), 0};
    ++state().open_mmio;
    info->hmmio = file;
    return file;
}

// Finds the chunk asked for from the current position, within the parent
// chunk (or the file); a chunk that does not match is skipped whole.
MMRESULT mmioDescend(HMMIO file, LPMMCKINFO chunk, const MMCKINFO* parent, UINT flags) {
    if (file == nullptr || chunk == nullptr) return MMSYSERR_INVALPARAM;
    if (failing(Step::mmio_descend)) return MMIOERR_CHUNKNOTFOUND;
    // Offsets are added in 64 bits, so a chunk size near the 32-bit limit cannot wrap round and
    // pass the bounds checks. A parent claiming more than the file holds is cut to the file.
    std::uint64_t end = file->size;
    if (parent != nullptr)
        end = std::min<std::uint64_t>(end, std::uint64_t{parent->dwDataOffset} + parent->cksize);
    std::uint64_t at = file->position;
    // Searching for RIFF or LIST overrides the caller's ckid, and fccType then says which form is
    // wanted.
    const FOURCC wanted_id = (flags & MMIO_FINDRIFF) != 0   ? fourcc_riff
                             : (flags & MMIO_FINDLIST) != 0 ? fourcc_list
                                                            : chunk->ckid;
    const bool by_type = (flags & (MMIO_FINDRIFF | MMIO_FINDLIST)) != 0;
    // With no search flag, the next chunk is taken whatever its id.
    const bool any = (flags & (MMIO_FINDRIFF | MMIO_FINDLIST | MMIO_FINDCHUNK)) == 0;
    while (at + 8 <= end) {
        const FOURCC id = read_le32(file->data + at);
        const DWORD size = read_le32(file->data + at + 4);
        const std::uint64_t data = at + 8;
        // RIFF and LIST chunks hold a four-byte type at the start of their data.
        const bool has_type = id == fourcc_riff || id == fourcc_list;
        FOURCC type = 0;
        if (has_type && data + 4 <= end) type = read_le32(file->data + data);
        if (any || (id == wanted_id && (!by_type || (has_type && data + 4 <= end && type == chunk->fccType)))) {
            chunk->ckid = id;
            chunk->cksize = size;
            chunk->fccType = has_type ? type : 0;
            chunk->dwDataOffset = static_cast<DWORD>(data);
            chunk->dwFlags = 0;
            // For a RIFF chunk at 0 the data begins at 8 and the position becomes 12, the first
            // inner chunk's header. The position changes only on a match, so a failed search can
            // be retried from the same place.
            file->position = has_type ? std::min<std::uint64_t>(data + 4, file->size) : data;
            return MMSYSERR_NOERROR;
        }
        // Chunks start on even offsets: data at 20 with size 5 ends at 25, and the next header is
        // at 26.
        at = data + size + (size & 1u);
    }
    return MMIOERR_CHUNKNOTFOUND;
}

// Reads what the file holds from the current position, at most `bytes`.
LONG mmioRead(HMMIO file, HPSTR into, LONG bytes) {
    if (file == nullptr || into == nullptr || bytes < 0 || failing(Step::mmio_read)) return -1;
    // At the end of the file the read succeeds with 0 bytes; -1 is kept for errors. The limit is
    // the file, not the current chunk, so the caller must ask for no more than the chunk's size.
    const std::uint64_t left = file->position < file->size ? file->size - file->position : 0;
    const auto n = static_cast<LONG>(std::min<std::uint64_t>(left, static_cast<std::uint64_t>(bytes)));
    std::memcpy(into, file->data + file->position, static_cast<std::size_t>(n));
    file->position += static_cast<std::uint64_t>(n);
    return n;
}

// Moves past the end of a chunk descended into (and its pad byte).
MMRESULT mmioAscend(HMMIO file, LPMMCKINFO chunk, UINT) {
    if (file == nullptr || chunk == nullptr) return MMSYSERR_INVALPARAM;
    if (failing(Step::mmio_ascend)) return MMIOERR_CANNOTSEEK;
    // Relies on the offset and size mmioDescend stored in `chunk`, not on how much was read since.
    // An end outside the file is refused and the position stays.
    const std::uint64_t end = std::uint64_t{chunk->dwDataOffset} + chunk->cksize + (chunk->cksize & 1u);
    if (end > file->size) return MMIOERR_CANNOTSEEK;
    file->position = end;
    return MMSYSERR_NOERROR;
}

MMRESULT mmioClose(HMMIO file, UINT) {
    if (file == nullptr) return MMSYSERR_INVALHANDLE;
    // Frees only the handle; the memory behind it still belongs to the caller.
    delete file;
    --state().open_mmio;
    return MMSYSERR_NOERROR;
}

// --- DirectSound ----------------------------------------------------------------

HRESULT DirectSoundCreate(LPCGUID, LPDIRECTSOUND* direct_sound, LPUNKNOWN outer) {
    if (direct_sound == nullptr || outer != nullptr) return DSERR_INVALIDPARAM;
    *direct_sound = nullptr;
    if (failing(Step::direct_sound_create)) return DSERR_NODRIVER;
    SoundState& s = state();
    // As with buffers, the size before the insertion is the new device's index. The state keeps
    // ownership and the caller gets a plain pointer.
    s.devices.push_back(std::make_unique<NativeDevice>(s.devices.size()));
    *direct_sound = s.devices.back().get();
    return DS_OK;
}

}  // extern "C"
