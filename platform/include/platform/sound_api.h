// What a module's own sound player calls: Windows memory, window lookup and
// module file name, the runtime's path splitting, the multimedia file
// functions over a RIFF file in memory, and DirectSound.
//
// On win32 these are Windows' own. On the native bench build they are our
// own layer with the same names and contracts: DirectSound is a recording
// device that keeps every sound played for tests and the bench (see
// sound_hooks.h), the multimedia functions read memory files only, and the
// host executable's name and its windows are what the bench or a test says.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>
#include <stdlib.h>
#else

#include <cstddef>
#include <cstdint>

#include "platform/winapi.h"

using BYTE = std::uint8_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using HRESULT = std::int32_t;
using MMRESULT = UINT;
using FOURCC = DWORD;
using LPSTR = char*;
using HPSTR = char*;
using LPDWORD = DWORD*;
using HWND = struct native_window_handle*;
using HMMIO = struct native_mmio_handle*;
using LPARAM = std::intptr_t;

#ifndef WINAPI
#define WINAPI
#endif

#define MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

// --- memory ---------------------------------------------------------------
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040

// --- multimedia files -----------------------------------------------------
#define mmioFOURCC(a, b, c, d)                                                                          \
    (static_cast<FOURCC>(static_cast<BYTE>(a)) | (static_cast<FOURCC>(static_cast<BYTE>(b)) << 8) |   \
     (static_cast<FOURCC>(static_cast<BYTE>(c)) << 16) | (static_cast<FOURCC>(static_cast<BYTE>(d)) << 24))
#define FOURCC_RIFF mmioFOURCC('R', 'I', 'F', 'F')
#define FOURCC_LIST mmioFOURCC('L', 'I', 'S', 'T')
#define FOURCC_MEM mmioFOURCC('M', 'E', 'M', ' ')

#define MMIO_READ 0x00000000
#define MMIO_WRITE 0x00000001
#define MMIO_READWRITE 0x00000002
#define MMIO_ALLOCBUF 0x00010000
#define MMIO_FINDCHUNK 0x0010
#define MMIO_FINDRIFF 0x0020
#define MMIO_FINDLIST 0x0040

#define MMSYSERR_NOERROR 0
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_INVALPARAM 11
#define MMIOERR_CHUNKNOTFOUND 265
#define MMIOERR_CANNOTSEEK 266

using LPMMIOPROC = LONG (*)(LPSTR, UINT, LPARAM, LPARAM);

struct MMIOINFO {
    DWORD dwFlags;
    FOURCC fccIOProc;
    LPMMIOPROC pIOProc;
    UINT wErrorRet;
    void* htask;
    LONG cchBuffer;
    HPSTR pchBuffer;
    HPSTR pchNext;
    HPSTR pchEndRead;
    HPSTR pchEndWrite;
    LONG lBufOffset;
    LONG lDiskOffset;
    DWORD adwInfo[3];
    DWORD dwReserved1;
    DWORD dwReserved2;
    HMMIO hmmio;
};
using LPMMIOINFO = MMIOINFO*;

struct MMCKINFO {
    FOURCC ckid;
    DWORD cksize;
    FOURCC fccType;
    DWORD dwDataOffset;
    DWORD dwFlags;
};
using LPMMCKINFO = MMCKINFO*;

// --- wave format ----------------------------------------------------------
#define WAVE_FORMAT_PCM 1

#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
using LPWAVEFORMATEX = WAVEFORMATEX*;

// --- DirectSound ------------------------------------------------------------
struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using LPGUID = GUID*;
using LPCGUID = const GUID*;
struct IUnknown;
using LPUNKNOWN = IUnknown*;

#define DS_OK 0
#define DSERR_GENERIC static_cast<HRESULT>(0x80004005u)
#define DSERR_INVALIDPARAM static_cast<HRESULT>(0x80070057u)
#define DSERR_OUTOFMEMORY static_cast<HRESULT>(0x8007000Eu)
#define DSERR_NODRIVER static_cast<HRESULT>(0x88780078u)
#define DSERR_CONTROLUNAVAIL static_cast<HRESULT>(0x8878001Eu)
#define DSERR_INVALIDCALL static_cast<HRESULT>(0x88780032u)
#define DSERR_BADFORMAT static_cast<HRESULT>(0x88780064u)

#define DSSCL_NORMAL 1
#define DSSCL_PRIORITY 2
#define DSSCL_EXCLUSIVE 3
#define DSSCL_WRITEPRIMARY 4

#define DSBCAPS_PRIMARYBUFFER 0x00000001
#define DSBCAPS_STATIC 0x00000002
#define DSBCAPS_CTRLFREQUENCY 0x00000020
#define DSBCAPS_CTRLPAN 0x00000040
#define DSBCAPS_CTRLVOLUME 0x00000080
#define DSBCAPS_GLOBALFOCUS 0x00008000

#define DSBPLAY_LOOPING 0x00000001
#define DSBVOLUME_MIN (-10000)
#define DSBVOLUME_MAX 0
#define DSBSIZE_MIN 4
#define DSBSIZE_MAX 0x0FFFFFFF

struct DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    LPWAVEFORMATEX lpwfxFormat;
    GUID guid3DAlgorithm;
};
using LPDSBUFFERDESC = DSBUFFERDESC*;
using LPCDSBUFFERDESC = const DSBUFFERDESC*;

// The device and buffer objects: the methods a sound player calls, by the
// names and with the arguments DirectSound gives them. Objects are the
// layer's own; Release gives one up.
struct IDirectSoundBuffer {
    virtual HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* region1, LPDWORD region1_bytes, LPVOID* region2,
                         LPDWORD region2_bytes, DWORD flags) = 0;
    virtual HRESULT Unlock(LPVOID region1, DWORD region1_bytes, LPVOID region2, DWORD region2_bytes) = 0;
    virtual HRESULT SetCurrentPosition(DWORD position) = 0;
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual ULONG Release() = 0;

protected:
    ~IDirectSoundBuffer() = default;
};
using LPDIRECTSOUNDBUFFER = IDirectSoundBuffer*;

struct IDirectSound {
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
    virtual HRESULT CreateSoundBuffer(LPCDSBUFFERDESC description, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) = 0;
    virtual ULONG Release() = 0;

protected:
    ~IDirectSound() = default;
};
using LPDIRECTSOUND = IDirectSound*;

extern "C" {
// Windows
DWORD GetModuleFileNameA(HMODULE module, LPSTR file_name, DWORD size);
HWND FindWindowA(LPCSTR class_name, LPCSTR window_name);
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
LPVOID GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
HGLOBAL GlobalFree(HGLOBAL memory);

// Runtime library: splits a path at its drive, directory, name and
// extension; each part that is not null receives at most its _MAX_ size.
void _splitpath(const char* path, char* drive, char* dir, char* file_name, char* ext);

// Multimedia files: memory files only ('MEM ' with the caller's buffer).
HMMIO mmioOpenA(LPSTR file_name, LPMMIOINFO info, DWORD open_flags);
MMRESULT mmioDescend(HMMIO file, LPMMCKINFO chunk, const MMCKINFO* parent, UINT flags);
LONG mmioRead(HMMIO file, HPSTR into, LONG bytes);
MMRESULT mmioAscend(HMMIO file, LPMMCKINFO chunk, UINT flags);
MMRESULT mmioClose(HMMIO file, UINT flags);

// DirectSound. Also exported by ordinal 1 of the "dsound.dll" stand-in
// that LoadLibraryA finds.
HRESULT DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* direct_sound, LPUNKNOWN outer);
}

#endif
