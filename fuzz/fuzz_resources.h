// A module handle for the fuzz input: the platform layer's resource lookup
// finds the input as one resource of a given type and id.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/resource_blob.h"
#include "platform/winapi.h"

namespace fuzz {

// The blob is laid out as header, one entry, then the input bytes. blob_ is sized once and the
// object can't be copied, so the address given to register_module stays the same until the
// destructor.
class OneResource {
public:
    OneResource(const char* type, std::uint32_t id, const std::uint8_t* data, std::size_t size)
        : blob_(sizeof(platform::ResourceBlobHeader) + sizeof(platform::ResourceBlobEntry) + size) {
        platform::ResourceBlobHeader header{};
        std::memcpy(header.magic, platform::resource_blob_magic, 4);
        header.count = 1;
        platform::ResourceBlobEntry entry{};
        std::strncpy(entry.type, type, sizeof entry.type);
        entry.id = id;
        // Counted from the start of the blob, so the input lies directly behind the entry.
        entry.offset = static_cast<std::uint32_t>(sizeof header + sizeof entry);
        entry.size = static_cast<std::uint32_t>(size);
        std::memcpy(blob_.data(), &header, sizeof header);
        std::memcpy(blob_.data() + sizeof header, &entry, sizeof entry);
        // An empty input may come with a null pointer, which memcpy must not be given even for
        // zero bytes.
        if (size != 0) std::memcpy(blob_.data() + entry.offset, data, size);
        handle_ = platform::register_module(blob_.data());
    }
    // Runs before the members are destroyed, so blob_ still exists while its handle is
    // unregistered.
    ~OneResource() { platform::unregister_module(handle_); }
    OneResource(const OneResource&) = delete;
    OneResource& operator=(const OneResource&) = delete;

    HMODULE module() const { return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(handle_)); }

private:
    std::vector<unsigned char> blob_;
    std::uint32_t handle_;
};

}  // namespace fuzz
