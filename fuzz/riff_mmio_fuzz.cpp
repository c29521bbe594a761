// The native multimedia-file layer over a memory file: descents of every
// kind (any chunk, a RIFF or LIST of a type, a chunk by id, within a
// parent or not), reads and ascents in the order the input chooses. No
// call may read outside the memory it was handed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sound_api.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first bytes steer the calls; the rest is the file.
    const std::size_t steer_bytes = data[0] % 16;
    if (size < 1 + steer_bytes) return 0;
    const std::uint8_t* steer = data + 1;
    std::vector<char> file(data + 1 + steer_bytes, data + size);
    if (file.empty()) return 0;
    MMIOINFO info{};
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = file.data();
    info.cchBuffer = static_cast<LONG>(file.size());
    HMMIO h = mmioOpenA(nullptr, &info, MMIO_READWRITE | MMIO_ALLOCBUF);
    if (h == nullptr) return 0;
    MMCKINFO chunks[4]{};
    int depth = 0;
    char into[64];
    for (std::size_t i = 0; i < steer_bytes; ++i) {
        const std::uint8_t s = steer[i];
        switch (s & 3) {
        case 0: {
            if (depth == 4) break;
            MMCKINFO& c = chunks[depth];
            c = MMCKINFO{};
            static const FOURCC ids[] = {mmioFOURCC('f', 'm', 't', ' '), mmioFOURCC('d', 'a', 't', 'a'),
                                         mmioFOURCC('W', 'A', 'V', 'E'), mmioFOURCC('f', 'a', 'c', 't')};
            c.ckid = ids[(s >> 2) & 3];
            c.fccType = mmioFOURCC('W', 'A', 'V', 'E');
            static const UINT flags[] = {0, MMIO_FINDCHUNK, MMIO_FINDRIFF, MMIO_FINDLIST};
            const MMCKINFO* parent = depth > 0 && (s & 0x40) != 0 ? &chunks[depth - 1] : nullptr;
            if (mmioDescend(h, &c, parent, flags[(s >> 4) & 3]) == MMSYSERR_NOERROR) ++depth;
            break;
        }
        case 1:
            (void)mmioRead(h, into, static_cast<LONG>((s >> 2) % sizeof into));
            break;
        case 2:
            if (depth > 0) (void)mmioAscend(h, &chunks[--depth], 0);
            break;
        default:
            (void)mmioRead(h, into, static_cast<LONG>(sizeof into));
            break;
        }
    }
    mmioClose(h, 0);
    return 0;
}
