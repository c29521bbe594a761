#include "resource_list.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace art {

ResourceList read_resource_list(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot open");
    ResourceList list;
    std::set<std::pair<std::string, std::uint32_t>> seen;
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& what) {
        throw std::runtime_error(path + ":" + std::to_string(number) + ": " + what);
    };
    while (std::getline(in, line)) {
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind)) continue;
        if (kind == "bitmap") {
            BitmapResource b{};
            if (!(words >> b.id >> b.width >> b.height >> b.bits)) fail("expected: bitmap ID WIDTH HEIGHT BITS");
            if (b.bits != 8 && b.bits != 24) fail("bitmap bits must be 8 or 24");
            if (b.width <= 0 || b.height <= 0) fail("bitmap size must be positive");
            if (!seen.insert({"BITMAP", b.id}).second) fail("duplicate bitmap id " + std::to_string(b.id));
            list.bitmaps.push_back(b);
        } else if (kind == "sound") {
            SoundResource s{};
            if (!(words >> s.type >> s.id >> s.bits >> s.channels >> s.rate >> s.data_bytes >> s.file_bytes))
                fail("expected: sound TYPE ID BITS CHANNELS RATE DATA_BYTES FILE_BYTES [fact] [fmt18]");
            std::string option;
            while (words >> option) {
                if (option == "fact") s.fact_chunk = true;
                else if (option == "fmt18") s.fmt18 = true;
                else fail("unknown sound option '" + option + "'");
            }
            if (!seen.insert({s.type, s.id}).second) fail("duplicate sound id " + std::to_string(s.id));
            list.sounds.push_back(s);
        } else {
            fail("unknown entry '" + kind + "'");
        }
    }
    return list;
}

}  // namespace art
