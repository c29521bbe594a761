// The click player: finds the simulator's main window, opens DirectSound on
// it, reads a WAVE resource of the module as a RIFF file in memory, copies
// its samples into a sound buffer, and sets the volume of, plays and
// releases that buffer.
#include "sound_player.h"

#include <cstring>

namespace fuelsystem {

std::int32_t sound_enabled = 1;

namespace {

// The main window classes of the two simulator generations.
constexpr char newer_host_window_class[] = "MSCFSMAIN";
constexpr char older_host_window_class[] = "FS98MAIN";

constexpr char wave_resource_type[] = "WAVE";
// The standard wave format record, including its extra-size word.
constexpr LONG wave_format_bytes = 18;
constexpr DWORD memory_file_open_flags = MMIO_READWRITE | MMIO_ALLOCBUF;
constexpr DWORD click_buffer_flags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;
#if defined(_WIN32) && !defined(_WIN64)
// The buffer description as DirectSound reads it: 36 bytes, the 3-D
// algorithm's identifier included and left zero.
static_assert(sizeof(DSBUFFERDESC) == 36);
static_assert(sizeof(WAVEFORMATEX) == wave_format_bytes);
#endif

// DirectSoundCreate is ordinal 1 of dsound.dll; looked up once, when the
// first device is opened.
using DirectSoundCreateRoutine = decltype(&DirectSoundCreate);
constexpr WORD direct_sound_create_ordinal = 1;
DirectSoundCreateRoutine direct_sound_create = nullptr;

DirectSoundCreateRoutine find_direct_sound_create() {
    if (direct_sound_create == nullptr) {
        if (HMODULE dsound = LoadLibraryA("dsound.dll")) {
            FARPROC routine = GetProcAddress(dsound, MAKEINTRESOURCEA(direct_sound_create_ordinal));
            direct_sound_create = reinterpret_cast<DirectSoundCreateRoutine>(reinterpret_cast<void (*)()>(routine));
        }
    }
    return direct_sound_create;
}

// Sound goes off for good, and the slot is emptied. The object in it is
// released first: dropping it unreleased would leave it behind for the
// life of the process.
template <typename Object>
void switch_sound_off(Object** slot) {
    sound_enabled = 0;
    if (*slot != nullptr) {
        (*slot)->Release();
        *slot = nullptr;
    }
}

// A chunk lies inside the resource's bytes, so that nothing is ever read
// past the resource's end.
bool inside(const MMCKINFO& chunk, DWORD resource_bytes) {
    return chunk.dwDataOffset <= resource_bytes && chunk.cksize <= resource_bytes - chunk.dwDataOffset;
}

// The samples of a WAVE resource in a block of global memory.
struct WaveSamples {
    WAVEFORMATEX format{};
    HGLOBAL block = nullptr;
    void* bytes = nullptr;
    DWORD count = 0;
};

void free_samples(WaveSamples& samples) {
    if (samples.block == nullptr) return;
    GlobalUnlock(samples.block);
    GlobalFree(samples.block);
    samples.block = nullptr;
    samples.bytes = nullptr;
}

// Reads the format and the samples of a RIFF 'WAVE' file in memory. Any
// chunk that runs past the end of the bytes, or a read that comes back
// short, fails the load.
bool read_wave_file(HMMIO file, DWORD file_bytes, WaveSamples& samples) {
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR || !inside(riff, file_bytes)) return false;

    MMCKINFO format_chunk{};
    format_chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (mmioDescend(file, &format_chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR || !inside(format_chunk, file_bytes))
        return false;
    if (mmioRead(file, reinterpret_cast<HPSTR>(&samples.format), wave_format_bytes) != wave_format_bytes) return false;
    if (mmioAscend(file, &format_chunk, 0) != MMSYSERR_NOERROR) return false;

    MMCKINFO data_chunk{};
    data_chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(file, &data_chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR || !inside(data_chunk, file_bytes))
        return false;

    samples.count = data_chunk.cksize;
    samples.block = GlobalAlloc(GMEM_MOVEABLE, samples.count);
    if (samples.block == nullptr) return false;
    samples.bytes = GlobalLock(samples.block);
    if (samples.bytes == nullptr) return false;
    const LONG wanted = static_cast<LONG>(samples.count);
    return mmioRead(file, static_cast<HPSTR>(samples.bytes), wanted) == wanted;
}

// Finds the resource and reads it as a memory file.
bool read_wave_resource(HMODULE module, WORD resource_id, WaveSamples& samples) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(resource_id), wave_resource_type);
    if (found == nullptr) return false;
    HGLOBAL loaded = LoadResource(module, found);
    if (loaded == nullptr) return false;
    void* bytes = LockResource(loaded);
    const DWORD size = SizeofResource(module, found);
    if (bytes == nullptr || size == 0 || size > 0x7FFFFFFF) return false;

    MMIOINFO memory_file{};
    memory_file.fccIOProc = FOURCC_MEM;
    memory_file.pchBuffer = static_cast<HPSTR>(bytes);
    memory_file.cchBuffer = static_cast<LONG>(size);
    HMMIO file = mmioOpenA(nullptr, &memory_file, memory_file_open_flags);
    if (file == nullptr) return false;
    const bool read = read_wave_file(file, size, samples);
    mmioClose(file, 0);
    FreeResource(loaded);
    return read;
}

// Copies the samples into a new buffer on the device and rewinds it.
bool fill_sound_buffer(LPDIRECTSOUND device, LPDIRECTSOUNDBUFFER* buffer_slot, WaveSamples& samples) {
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    description.dwFlags = click_buffer_flags;
    description.dwBufferBytes = samples.count;
    description.lpwfxFormat = &samples.format;
    if (device == nullptr || device->CreateSoundBuffer(&description, buffer_slot, nullptr) != DS_OK ||
        *buffer_slot == nullptr)
        return false;

    LPDIRECTSOUNDBUFFER buffer = *buffer_slot;
    LPVOID region1 = nullptr;
    LPVOID region2 = nullptr;
    DWORD region1_bytes = 0;
    DWORD region2_bytes = 0;
    if (buffer->Lock(0, samples.count, &region1, &region1_bytes, &region2, &region2_bytes, 0) != DS_OK) return false;
    // The whole buffer from its start comes back as one region; copy no
    // more than each region holds all the same.
    const auto* from = static_cast<const unsigned char*>(samples.bytes);
    const DWORD first = samples.count < region1_bytes ? samples.count : region1_bytes;
    std::memcpy(region1, from, first);
    if (region2 != nullptr) {
        const DWORD rest = samples.count - first;
        std::memcpy(region2, from + first, rest < region2_bytes ? rest : region2_bytes);
    }
    if (buffer->Unlock(region1, region1_bytes, region2, region2_bytes) != DS_OK) return false;
    return buffer->SetCurrentPosition(0) == DS_OK;
}

}  // namespace

std::int32_t host_kind() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    path[MAX_PATH - 1] = '\0';
    // As large as the whole path, so that no name can overrun it.
    char name[MAX_PATH] = {};
    _splitpath(path, nullptr, nullptr, name, nullptr);
    const std::size_t length = std::strlen(name);
    if (length > 3 && name[3] == '2') return 4;
    if (length > 0 && name[0] == 'C') return 2;
    if (length > 2 && name[2] == '2') return 3;
    return 1;
}

HWND find_host_window() {
    const std::int32_t kind = host_kind();
    const char* window_class = kind == 2 || kind == 4 ? newer_host_window_class : older_host_window_class;
    return FindWindowA(window_class, nullptr);
}

std::int32_t sound_open(HWND window, LPDIRECTSOUND* device_slot) {
    *device_slot = nullptr;
    DirectSoundCreateRoutine create = find_direct_sound_create();
    if (create == nullptr || create(nullptr, device_slot, nullptr) != DS_OK || *device_slot == nullptr) {
        *device_slot = nullptr;
        sound_enabled = 0;
        return 0;
    }
    if ((*device_slot)->SetCooperativeLevel(window, DSSCL_NORMAL) != DS_OK) {
        switch_sound_off(device_slot);
        return 0;
    }
    return 1;
}

std::uint32_t sound_load_wave(LPDIRECTSOUND* device_slot, LPDIRECTSOUNDBUFFER* buffer_slot, WORD resource_id,
                              HMODULE module) {
    if (sound_enabled == 0) return 0;
    *buffer_slot = nullptr;
    WaveSamples samples;
    if (!read_wave_resource(module, resource_id, samples)) {
        free_samples(samples);
        sound_enabled = 0;
        return 0;
    }
    const bool filled = fill_sound_buffer(*device_slot, buffer_slot, samples);
    // The buffer holds its own copy of the samples now.
    free_samples(samples);
    if (!filled) {
        switch_sound_off(buffer_slot);
        return 0;
    }
    return samples.count;
}

std::int32_t sound_set_volume(LPDIRECTSOUNDBUFFER* buffer_slot, LONG volume) {
    if (sound_enabled == 0 || *buffer_slot == nullptr) return 0;
    if ((*buffer_slot)->SetVolume(volume) != DS_OK) {
        switch_sound_off(buffer_slot);
        return 0;
    }
    return 1;
}

std::int32_t sound_play(LPDIRECTSOUNDBUFFER* buffer_slot, DWORD play_flags) {
    if (sound_enabled == 0 || *buffer_slot == nullptr) return 0;
    if ((*buffer_slot)->Play(0, 0, play_flags) != DS_OK) {
        switch_sound_off(buffer_slot);
        return 0;
    }
    return 1;
}

void sound_release(LPDIRECTSOUNDBUFFER* buffer_slot) {
    if (sound_enabled == 1 && *buffer_slot != nullptr) {
        (*buffer_slot)->Release();
        *buffer_slot = nullptr;
    }
}

void sound_release(LPDIRECTSOUND* device_slot) {
    if (sound_enabled == 1 && *device_slot != nullptr) {
        (*device_slot)->Release();
        *device_slot = nullptr;
    }
}

}  // namespace fuelsystem
