// gauge_art: writes every bitmap and sound a module's resource list names,
// at its id, size and format, plus the two containers the builds embed:
// a .rc script for windres (win32) and a resource blob (native).
//
//   gauge_art MODULE RESOURCE_LIST OUT_DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "platform/resource_blob.h"
#include "pictures.h"
#include "resource_list.h"
#include "sounds.h"

namespace fs = std::filesystem;

namespace {

void write_file(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error(path.string() + ": cannot write");
}

struct BlobItem {
    std::string type;
    std::uint32_t id;
    std::vector<unsigned char> bytes;
};

std::vector<unsigned char> make_blob(const std::vector<BlobItem>& items) {
    platform::ResourceBlobHeader header{};
    std::memcpy(header.magic, platform::resource_blob_magic, 4);
    header.count = static_cast<std::uint32_t>(items.size());
    std::vector<unsigned char> blob(sizeof header + items.size() * sizeof(platform::ResourceBlobEntry));
    std::memcpy(blob.data(), &header, sizeof header);
    for (std::size_t i = 0; i < items.size(); ++i) {
        while (blob.size() % 8 != 0) blob.push_back(0);
        platform::ResourceBlobEntry entry{};
        std::memcpy(entry.type, items[i].type.data(), std::min(items[i].type.size(), sizeof entry.type - 1));
        entry.id = items[i].id;
        entry.offset = static_cast<std::uint32_t>(blob.size());
        entry.size = static_cast<std::uint32_t>(items[i].bytes.size());
        std::memcpy(blob.data() + sizeof header + i * sizeof entry, &entry, sizeof entry);
        blob.insert(blob.end(), items[i].bytes.begin(), items[i].bytes.end());
    }
    return blob;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: gauge_art MODULE RESOURCE_LIST OUT_DIR\n";
        return 2;
    }
    const std::string module = argv[1];
    try {
        const art::ResourceList list = art::read_resource_list(argv[2]);
        const fs::path out = argv[3];
        fs::create_directories(out);

        std::vector<BlobItem> blob_items;
        std::ofstream rc(out / (module + ".rc.tmp"));
        rc << "// Resources of " << module << ", written by gauge_art.\n";
        for (const auto& b : list.bitmaps) {
            const std::vector<unsigned char> bmp = art::draw_bitmap(module, b);
            const std::string name = std::to_string(b.id) + ".bmp";
            write_file(out / name, bmp);
            rc << b.id << " BITMAP \"" << name << "\"\n";
            // A BITMAP resource carries no file header.
            blob_items.push_back({"BITMAP", b.id, std::vector<unsigned char>(bmp.begin() + 14, bmp.end())});
        }
        for (const auto& s : list.sounds) {
            const std::vector<unsigned char> wav = art::make_sound(module, s);
            const std::string name = s.type + "_" + std::to_string(s.id) + ".wav";
            write_file(out / name, wav);
            rc << s.id << " " << s.type << " \"" << name << "\"\n";
            blob_items.push_back({s.type, s.id, wav});
        }
        rc.close();
        write_file(out / (module + ".resblob"), make_blob(blob_items));
        fs::rename(out / (module + ".rc.tmp"), out / (module + ".rc"));
    } catch (const std::exception& e) {
        std::cerr << "gauge_art: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
