// The resource container a native module carries, as the art tool reads
// it back: every entry listed and described, or the blob refused. Each
// WAVE and SOUND entry goes through the tool's RIFF reader.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "resource_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<unsigned char> blob(data, data + size);
    try {
        for (const art::ResourceEntry& e : art::read_resource_blob(blob)) (void)e.format.size();
    } catch (const std::runtime_error&) {
    }
    // The RIFF reader on its own, over the whole input.
    (void)art::describe_wave(blob.data(), static_cast<unsigned>(blob.size()));
    return 0;
}
