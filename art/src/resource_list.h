// A module's resource list: every bitmap and sound it carries, by id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct BitmapResource {
    std::uint32_t id;
    int width;
    int height;
    int bits;  // 8 (palette) or 24
    std::string name = {};  // name=IDENT: its constant in <module>_resources.h
};

struct SoundResource {
    std::string type;          // "WAVE" or "SOUND"
    std::uint32_t id;
    int bits;                  // 8 or 16
    int channels;
    int rate;
    std::uint32_t data_bytes;  // bytes of samples
    std::uint32_t file_bytes;  // whole RIFF file
    bool fact_chunk;           // carries a 'fact' chunk
    bool fmt18;                // 18-byte 'fmt ' chunk (with the extra-size word)
    std::string kind = {};     // kind=KIND: what the generator synthesises (sounds.h)
    std::string name = {};     // name=IDENT: its constant in <module>_resources.h
    std::string what = {};     // "WHAT": what a listener hears, as the report names it
};

struct ResourceList {
    std::vector<BitmapResource> bitmaps;
    std::vector<SoundResource> sounds;
};

// Reads "bitmap ID W H BITS [name=IDENT]" and "sound TYPE ID BITS CHANNELS
// RATE DATA FILE [fact] [fmt18] kind=KIND [name=IDENT] ["WHAT"]" lines;
// '#' starts a comment. Throws std::runtime_error naming the file and line
// of a bad entry.
ResourceList read_resource_list(const std::string& path);

// <module>_resources.h: a constant for each named bitmap and sound, and the
// module's sounds with what each is, for the gauges and the bench.
std::string resource_header(const std::string& module, const ResourceList& list);

// A module's resource list is the one source of its resources' ids, sizes
// and formats; the generator's tables (the pictures each module draws, the
// sounds it synthesises) state them again only to be checked against it.
// Returns one line per disagreement, empty when they agree:
//   - a resource both name, stated differently;
//   - a resource the tables make that the list does not name;
//   - an id the tables make twice.
// A listed bitmap or sound the tables lack is no disagreement: it gets a
// plain picture or the switch click, of the listed size.
std::vector<std::string> mismatches(const ResourceList& listed, const ResourceList& made);

}  // namespace art
