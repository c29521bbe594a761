// gauge_art: writes every bitmap and sound a module's resource list names,
// at its id, size and format (failing when the module's drawing table
// states any of them otherwise), plus the two containers the builds embed — a
// .rc script for windres (win32) and a resource blob (native) — the
// module's <module>_resources.h of named ids, and a contact sheet of the
// module's pictures for review.
//
//   gauge_art MODULE RESOURCE_LIST OUT_DIR
//   gauge_art --describe FILE.resblob     lists every resource: id, type, size, format
//   gauge_art --list MODULE               the pictures the module's table draws, as resource list lines
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "contact_sheet.h"
#include "pictures.h"
#include "platform/resource_blob.h"
#include "resource_list.h"
#include "resource_report.h"
#include "sounds.h"

namespace fs = std::filesystem;

namespace {

void write_file(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error(path.string() + ": cannot write");
}

std::vector<unsigned char> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path.string() + ": cannot open");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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

int describe(const fs::path& blob_path) {
    const std::vector<art::ResourceEntry> entries = art::read_resource_blob(read_file(blob_path));
    std::printf("%-7s %6s %8s  %s\n", "type", "id", "bytes", "format");
    for (const auto& e : entries) std::printf("%-7s %6u %8u  %s\n", e.type.c_str(), e.id, e.bytes, e.format.c_str());
    std::printf("%zu resources\n", entries.size());
    return 0;
}

int list(const std::string& module) {
    std::printf("# Pictures of %s: id, width, height, bits per pixel\n", module.c_str());
    for (const art::Picture& p : art::pictures_of(module))
        std::printf("bitmap %u %d %d %d\n", p.id, p.width, p.height, p.bits);
    return 0;
}

// What the module's tables draw and synthesise, in the list's terms.
art::ResourceList made_by_tables(const std::string& module) {
    art::ResourceList made;
    for (const art::Picture& p : art::pictures_of(module)) made.bitmaps.push_back({p.id, p.width, p.height, p.bits});
    return made;
}

int generate(const std::string& module, const std::string& list_path, const fs::path& out) {
    const art::ResourceList list = art::read_resource_list(list_path);
    // The list is the source of every id and size; a table that disagrees
    // with it fails the build before anything is written.
    const std::vector<std::string> disagreements = art::mismatches(list, made_by_tables(module));
    for (const std::string& d : disagreements)
        std::cerr << list_path << ": " << module << " " << d << "\n";
    if (!disagreements.empty()) {
        std::cerr << "gauge_art: " << module << ": the drawing tables disagree with the resource list\n";
        return 1;
    }
    fs::create_directories(out);

    std::vector<BlobItem> blob_items;
    std::vector<art::SheetItem> sheet;
    std::ofstream rc(out / (module + ".rc.tmp"));
    rc << "// Resources of " << module << ", written by gauge_art.\n";
    for (const auto& b : list.bitmaps) {
        art::DrawnBitmap drawn = art::draw_bitmap(module, b);
        if (!drawn.from_table)
            std::cerr << "gauge_art: " << module << " bitmap " << b.id << " has no drawing; a plain picture\n";
        const std::string name = std::to_string(b.id) + ".bmp";
        write_file(out / name, drawn.file);
        rc << b.id << " BITMAP \"" << name << "\"\n";
        // A BITMAP resource carries no file header.
        blob_items.push_back({"BITMAP", b.id, std::vector<unsigned char>(drawn.file.begin() + 14, drawn.file.end())});
        sheet.push_back({b.id, b.bits, std::move(drawn.shown)});
    }
    for (const auto& s : list.sounds) {
        const std::vector<unsigned char> wav = art::make_sound(s);
        const std::string name = s.type + "_" + std::to_string(s.id) + ".wav";
        write_file(out / name, wav);
        rc << s.id << " " << s.type << " \"" << name << "\"\n";
        blob_items.push_back({s.type, s.id, wav});
    }
    rc.close();
    const std::string header = art::resource_header(module, list);
    write_file(out / (module + "_resources.h"), std::vector<unsigned char>(header.begin(), header.end()));
    write_file(out / (module + ".resblob"), make_blob(blob_items));
    art::write_contact_sheet(module, sheet, art::previews_of(module), (out / (module + "_contact_sheet.png")).string());
    fs::rename(out / (module + ".rc.tmp"), out / (module + ".rc"));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Cairo's font caches live for the whole run; hand them back at the end
    // so that leak checkers see a clean exit.
    std::atexit([] {
        cairo_debug_reset_static_data();
        FcFini();
    });
    try {
        if (argc == 3 && std::strcmp(argv[1], "--describe") == 0) return describe(argv[2]);
        if (argc == 3 && std::strcmp(argv[1], "--list") == 0) return list(argv[2]);
        if (argc == 4 && argv[1][0] != '-') return generate(argv[1], argv[2], argv[3]);
    } catch (const std::exception& e) {
        std::cerr << "gauge_art: " << e.what() << "\n";
        return 1;
    }
    std::cerr << "usage: gauge_art MODULE RESOURCE_LIST OUT_DIR\n"
                 "       gauge_art --describe FILE.resblob\n"
                 "       gauge_art --list MODULE\n";
    return 2;
}
