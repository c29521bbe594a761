// The container in which a native module library carries its resources:
// the same bytes a PE resource section would hold (a BITMAP starts at its
// BITMAPINFOHEADER; "WAVE" and "SOUND" resources are whole RIFF files).
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace platform {

inline constexpr char resource_blob_magic[4] = {'G', 'R', 'S', '1'};

struct ResourceBlobHeader {
    char magic[4];
    std::uint32_t count;
};

struct ResourceBlobEntry {
    char type[8];          // upper case, zero padded: "BITMAP", "WAVE", "SOUND"
    std::uint32_t id;
    std::uint32_t offset;  // from the start of the blob
    std::uint32_t size;
};

struct ResourceBytes {
    const unsigned char* data = nullptr;
    std::uint32_t size = 0;
    explicit operator bool() const { return data != nullptr; }
};

// Finds a resource by type and id; type names compare case-insensitively,
// as resource type names do.
inline ResourceBytes find_in_blob(const void* blob, std::string_view type, std::uint32_t id) {
    if (blob == nullptr) return {};
    auto* base = static_cast<const unsigned char*>(blob);
    ResourceBlobHeader header;
    std::memcpy(&header, base, sizeof header);
    if (std::memcmp(header.magic, resource_blob_magic, 4) != 0) return {};
    for (std::uint32_t i = 0; i < header.count; ++i) {
        ResourceBlobEntry entry;
        std::memcpy(&entry, base + sizeof header + i * sizeof entry, sizeof entry);
        if (entry.id != id) continue;
        std::size_t n = 0;
        bool same = true;
        for (; n < sizeof entry.type && entry.type[n] != '\0'; ++n) {
            char a = entry.type[n];
            char b = n < type.size() ? type[n] : '\0';
            if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
            if (a != b) { same = false; break; }
        }
        if (same && n == type.size()) return {base + entry.offset, entry.size};
    }
    return {};
}

}  // namespace platform
