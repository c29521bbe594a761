// Reads a module's VERSIONINFO resource straight from its PE file: the
// resource directory (type 16, its first name and language), then the
// VS_VERSIONINFO block, its fixed part and its string table. Every offset
// comes from the file and is checked against it.
#include "module_version.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

namespace gaugebench {

namespace {

constexpr std::uint32_t rt_version = 16;
constexpr std::uint32_t fixed_info_signature = 0xFEEF04BD;

class Bytes {
public:
    explicit Bytes(std::vector<unsigned char> data) : data_(std::move(data)) {}
    bool has(std::uint64_t at, std::uint64_t n) const { return at <= data_.size() && n <= data_.size() - at; }
    std::uint32_t u16(std::uint64_t at) const {
        if (!has(at, 2)) throw std::out_of_range("version resource");
        return data_[at] | data_[at + 1] << 8;
    }
    std::uint32_t u32(std::uint64_t at) const { return u16(at) | u16(at + 2) << 16; }
    // A NUL-terminated UTF-16 string from at (Latin-1 only, which these
    // resources are), and where its terminator ends.
    std::pair<std::string, std::uint64_t> utf16(std::uint64_t at, std::uint64_t end) const {
        std::string s;
        for (; at + 2 <= end; at += 2) {
            const std::uint32_t c = u16(at);
            if (c == 0) return {s, at + 2};
            s += c < 0x100 ? static_cast<char>(c) : '?';
        }
        throw std::out_of_range("version resource");
    }

private:
    std::vector<unsigned char> data_;
};

std::uint64_t align4(std::uint64_t at) { return (at + 3) & ~std::uint64_t{3}; }

std::string dotted(std::uint32_t ms, std::uint32_t ls) {
    return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." + std::to_string(ls >> 16) + "." +
           std::to_string(ls & 0xFFFF);
}

// A version block: length, value length, type (1: text, in characters),
// key, value, children; each part 32-bit aligned.
void read_block(const Bytes& b, std::uint64_t at, std::uint64_t end, int depth, ModuleVersion& out) {
    const std::uint64_t length = b.u16(at);
    if (length < 6 || !b.has(at, length) || at + length > end || depth > 3) throw std::out_of_range("version resource");
    const std::uint64_t block_end = at + length;
    const std::uint32_t value_length = b.u16(at + 2);
    const bool text = b.u16(at + 4) == 1;
    const auto [key, after_key] = b.utf16(at + 6, block_end);
    const std::uint64_t value = align4(after_key);
    const std::uint64_t value_bytes = text ? value_length * 2 : value_length;
    if (depth == 0) {
        if (key != "VS_VERSION_INFO" || value_bytes < 52 || b.u32(value) != fixed_info_signature)
            throw std::out_of_range("version resource");
        out.file_version = dotted(b.u32(value + 8), b.u32(value + 12));
        out.product_version = dotted(b.u32(value + 16), b.u32(value + 20));
    } else if (depth == 3 && text && value_length > 0) {
        out.strings[key] = b.utf16(value, block_end).first;
    }
    // Below the root only the string tables are read (StringFileInfo,
    // its tables, their strings); VarFileInfo holds numbers.
    if (depth == 1 && key != "StringFileInfo") return;
    for (std::uint64_t child = align4(value + value_bytes); child + 6 <= block_end;) {
        const std::uint64_t child_length = b.u16(child);
        if (child_length == 0) break;
        read_block(b, child, block_end, depth + 1, out);
        child = align4(child + child_length);
    }
}

}  // namespace

std::optional<ModuleVersion> read_module_version(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const Bytes b(std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}));
    try {
        const std::uint64_t pe = b.u32(0x3C);
        if (b.u16(0) != 0x5A4D || b.u32(pe) != 0x00004550) return std::nullopt;  // "MZ", "PE\0\0"
        const std::uint64_t coff = pe + 4;
        const std::uint32_t sections = b.u16(coff + 2);
        const std::uint64_t optional = coff + 20;
        const std::uint64_t optional_size = b.u16(coff + 16);
        if (b.u16(optional) != 0x10B || optional_size < 96 + 3 * 8) return std::nullopt;  // PE32, with a resource entry
        const std::uint32_t resources = b.u32(optional + 96 + 2 * 8);
        if (resources == 0) return std::nullopt;
        // Addresses in the image to places in the file, by the section table.
        const std::uint64_t table = optional + optional_size;
        auto file_offset = [&](std::uint32_t rva) -> std::uint64_t {
            for (std::uint32_t i = 0; i < sections; ++i) {
                const std::uint64_t s = table + i * 40ULL;
                const std::uint32_t address = b.u32(s + 12), size = std::max(b.u32(s + 8), b.u32(s + 16));
                if (rva >= address && rva - address < size) return b.u32(s + 20) + std::uint64_t{rva - address};
            }
            throw std::out_of_range("version resource");
        };
        const std::uint64_t root = file_offset(resources);
        // The entry of one directory level: the one with the given id, or
        // the first when any will do.
        auto entry = [&](std::uint64_t directory, std::optional<std::uint32_t> id) -> std::optional<std::uint32_t> {
            const std::uint32_t count = b.u16(directory + 12) + b.u16(directory + 14);
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::uint64_t e = directory + 16 + i * 8ULL;
                if (!id || b.u32(e) == *id) return b.u32(e + 4);
            }
            return std::nullopt;
        };
        std::optional<std::uint32_t> at = entry(root, rt_version);
        for (int level = 0; level < 2 && at; ++level) {
            if ((*at & 0x80000000U) == 0) return std::nullopt;  // a directory was due
            at = entry(root + (*at & 0x7FFFFFFFU), std::nullopt);
        }
        if (!at || (*at & 0x80000000U) != 0) return std::nullopt;
        const std::uint64_t data = root + *at;
        const std::uint64_t start = file_offset(b.u32(data)), size = b.u32(data + 4);
        if (!b.has(start, size)) return std::nullopt;
        ModuleVersion version;
        read_block(b, start, start + size, 0, version);
        return version;
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

std::string module_version_text(const std::optional<ModuleVersion>& version) {
    if (!version) return "no version resource";
    auto text = [&](const char* key) {
        const auto it = version->strings.find(key);
        return it != version->strings.end() ? it->second : std::string();
    };
    std::string line = "version " + (text("ProductVersion").empty() ? version->product_version : text("ProductVersion")) +
                       " (file " + version->file_version + ")";
    if (!text("FileDescription").empty()) line += ", \"" + text("FileDescription") + "\"";
    if (!text("LegalCopyright").empty()) line += ", " + text("LegalCopyright");
    return line;
}

}  // namespace gaugebench
