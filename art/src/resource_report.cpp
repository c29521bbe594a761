/*
 * Reads back a resource blob and puts the format of each entry into words. The blob's header and
 * entry table are checked against its length first, then each payload goes to the bitmap or the
 * wave describer according to its type. A damaged blob throws, whereas a payload that is not
 * recognised only gets a phrase saying so.
 */
#include "resource_report.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "platform/resource_blob.h"

namespace art {
namespace {

// Builds the value byte by byte, so alignment and host byte order do not matter. The top byte is
// made unsigned before the shift, since 128 or more shifted by 24 would run into the sign bit of
// an int.
std::uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

std::string describe_bitmap(const unsigned char* info, unsigned size) {
    // The size is tested first, so the header length is read only when 40 bytes are there. Longer
    // headers pass too, as they begin with the same fields.
    if (size < 40 || le32(info) < 40) return "not a bitmap";
    const std::int32_t width = static_cast<std::int32_t>(le32(info + 4));
    const std::int32_t height = static_cast<std::int32_t>(le32(info + 8));
    const unsigned bits = le16(info + 14);
    // In 64 bits: a top-down height of -2^31 has no 32-bit opposite.
    const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    return std::to_string(width) + " x " + std::to_string(rows) + ", " +
           (bits == 8 ? std::string("8-bit palette") : std::to_string(bits) + "-bit");
}

std::string describe_wave(const unsigned char* p, unsigned size) {
    if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return "not a RIFF WAVE file";
    std::string format = "PCM";
    std::string extra;
    unsigned data = 0;
    // Starts after the 12 bytes of RIFF tag, size and WAVE tag, and goes on while a whole chunk
    // header fits.
    for (unsigned at = 12; at + 8 <= size;) {
        const std::uint32_t chunk = le32(p + at + 4);
        if (std::memcmp(p + at, "fmt ", 4) == 0 && at + 8 + 16 <= size) {
            const unsigned char* f = p + at + 8;
            format = (le16(f) == 1 ? std::string("PCM ") : "format " + std::to_string(le16(f)) + " ") +
                     std::to_string(le16(f + 14)) + "-bit " + (le16(f + 2) == 1 ? "mono" : le16(f + 2) == 2 ? "stereo" : std::to_string(le16(f + 2)) + " channels") +
                     " " + std::to_string(le32(f + 4)) + " Hz";
            extra += ", fmt " + std::to_string(chunk) + " bytes";
        } else if (std::memcmp(p + at, "fact", 4) == 0) {
            extra += ", fact";
        } else if (std::memcmp(p + at, "data", 4) == 0) {
            // This is the size the chunk declares, noted before the check that the chunk ends
            // inside the buffer.
            data = chunk;
        }
        // In 64 bits: a chunk size near 4 GiB must not wrap round to an
        // earlier place.
        const std::uint64_t next = std::uint64_t{at} + 8 + chunk + (chunk & 1);
        // Odd chunks are followed by a padding byte: one of 5 bytes at offset 12 puts the next at
        // 12 + 8 + 5 + 1 = 26.
        if (next > size) break;
        at = static_cast<unsigned>(next);
    }
    return format + ", " + std::to_string(data) + " data bytes" + extra;
}

std::vector<ResourceEntry> read_resource_blob(const std::vector<unsigned char>& blob) {
    platform::ResourceBlobHeader header;
    if (blob.size() < sizeof header) throw std::runtime_error("too short for a resource blob");
    std::memcpy(&header, blob.data(), sizeof header);
    if (std::memcmp(header.magic, platform::resource_blob_magic, 4) != 0) throw std::runtime_error("not a resource blob");
    if (sizeof header + static_cast<std::size_t>(header.count) * sizeof(platform::ResourceBlobEntry) > blob.size())
        throw std::runtime_error("resource blob truncated");
    std::vector<ResourceEntry> out;
    for (std::uint32_t i = 0; i < header.count; ++i) {
        platform::ResourceBlobEntry e;
        std::memcpy(&e, blob.data() + sizeof header + i * sizeof e, sizeof e);
        if (static_cast<std::size_t>(e.offset) + e.size > blob.size()) throw std::runtime_error("resource blob truncated");
        ResourceEntry r;
        // The type may fill its field without a terminating zero, so the length is bounded by the
        // field.
        r.type.assign(e.type, strnlen(e.type, sizeof e.type));
        r.id = e.id;
        r.bytes = e.size;
        const unsigned char* bytes = blob.data() + e.offset;
        r.format = r.type == "BITMAP" ? describe_bitmap(bytes, e.size) : describe_wave(bytes, e.size);
        out.push_back(r);
    }
    return out;
}

}  // namespace art
