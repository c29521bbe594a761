/*
 * Parses a module's resource list into a ResourceList, writes such a list out as a C++ header, and
 * compares it with what the generator's tables make. read_resource_list works line by line and
 * throws at the first bad entry, so a caller gets a whole list or an exception. resource_header
 * leans on the checks made there: names of the right form and without repeats, and descriptions
 * that can stand inside a string literal. mismatches works on two lists already in memory and
 * reports each disagreement as text instead of throwing.
 */
#include "resource_list.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace art {

ResourceList read_resource_list(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot open");
    ResourceList list;
    // Keyed by type as well as id, so WAVE 12304 and SOUND 12304 may stand in one list while a
    // second WAVE 12304 is refused.
    std::set<std::pair<std::string, std::uint32_t>> seen;
    // Shared by bitmaps and sounds, because their constants land in the same namespace of the
    // generated header.
    std::set<std::string> names;
    std::string line;
    int number = 0;
    // Captures the line counter by reference, so the message carries the line being read when it
    // is called. It throws, so the code after a failed check does not run.
    auto fail = [&](const std::string& what) {
        throw std::runtime_error(path + ":" + std::to_string(number) + ": " + what);
    };
    while (std::getline(in, line)) {
        ++number;
        // The cut is made before any quotes are looked at, so a '#' inside a sound's description
        // also starts a comment: "click #2" loses its closing quote and is refused below.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind)) continue;
        // name=IDENT, a C++ name, once per list.
        auto take_name = [&](const std::string& option, std::string& name) {
            name = option.substr(5);
            // The casts matter: the <cctype> functions are undefined for a negative char, which a
            // non-ASCII byte can be.
            const bool ident = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) &&
                               std::all_of(name.begin(), name.end(), [](char c) {
                                   return std::islower(static_cast<unsigned char>(c)) ||
                                          std::isdigit(static_cast<unsigned char>(c)) || c == '_';
                               });
            if (!ident) fail("name '" + name + "' is not a lower-case C++ name");
            if (!names.insert(name).second) fail("duplicate name " + name);
        };
        if (kind == "bitmap") {
            BitmapResource b{};
            if (!(words >> b.id >> b.width >> b.height >> b.bits)) fail("expected: bitmap ID WIDTH HEIGHT BITS");
            for (std::string option; words >> option;) {
                if (option.rfind("name=", 0) == 0)
                    take_name(option, b.name);
                else
                    fail("unknown bitmap option '" + option + "'");
            }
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
                if (option == "fact") {
                    s.fact_chunk = true;
                } else if (option == "fmt18") {
                    s.fmt18 = true;
                } else if (option.rfind("kind=", 0) == 0) {
                    s.kind = option.substr(5);
                } else if (option.rfind("name=", 0) == 0) {
                    take_name(option, s.name);
                } else if (option[0] == '"') {
                    // "WHAT", to the closing quote; nothing may follow it.
                    std::string rest;
                    // The extraction above stopped at the first space, so rest begins with that
                    // space and the description keeps its spacing. This also uses up the line and
                    // ends the option loop, which is why flags, kind= and name= must come before
                    // the description.
                    std::getline(words, rest);
                    const std::string text = option + rest;
                    // Searching from 1 skips the opening quote. For "click" the closing one is at
                    // 6, and substr(1, 5) below gives click.
                    const auto close = text.find('"', 1);
                    if (close == std::string::npos) fail("the sound's \"what\" has no closing quote");
                    if (text.find_first_not_of(" \t", close + 1) != std::string::npos)
                        fail("text after the sound's \"what\"");
                    s.what = text.substr(1, close - 1);
                    // The description is copied unescaped into a string literal and a // comment
                    // of the header, where a backslash would start an escape or, at the line's
                    // end, join the next line to the comment. A double quote cannot get in, since
                    // the text ends at the first one.
                    if (s.what.find('\\') != std::string::npos) fail("the sound's \"what\" holds a backslash");
                } else {
                    fail("unknown sound option '" + option + "'");
                }
            }
            // Checks just that a kind is given; whether it is a known one is settled by
            // sound_kind, and the sound's format and sizes by make_sound.
            if (s.kind.empty()) fail("a sound needs kind=KIND (what the generator makes of it)");
            if (!seen.insert({s.type, s.id}).second) fail("duplicate sound id " + std::to_string(s.id));
            list.sounds.push_back(s);
        } else {
            fail("unknown entry '" + kind + "'");
        }
    }
    return list;
}

namespace {

std::string size_of(const BitmapResource& b) {
    return std::to_string(b.width) + "x" + std::to_string(b.height) + "x" + std::to_string(b.bits);
}

// Doubles as the comparison key in mismatches, so a field left out here is not compared: kind,
// name and what are absent. An 8-bit mono sound may give "8 1 22050 1322 1380 fact fmt18".
std::string format_of(const SoundResource& s) {
    std::string out = std::to_string(s.bits) + " " + std::to_string(s.channels) + " " + std::to_string(s.rate) + " " +
                      std::to_string(s.data_bytes) + " " + std::to_string(s.file_bytes);
    if (s.fact_chunk) out += " fact";
    if (s.fmt18) out += " fmt18";
    return out;
}

}  // namespace

// Named resources become constants, while the sounds array takes every sound, named or not, so its
// stated size is the length of the whole list. The module's name becomes part of a namespace name
// and must be fit for that.
std::string resource_header(const std::string& module, const ResourceList& list) {
    std::ostringstream h;
    h << "// The named resources of " << module << ", written by gauge_art from its\n"
      << "// resources.list, the one place they are stated.\n"
      << "#pragma once\n\n#include <array>\n#include <cstdint>\n\nnamespace " << module << "_resources {\n\n";
    for (const BitmapResource& b : list.bitmaps)
        if (!b.name.empty())
            h << "inline constexpr std::uint32_t " << b.name << " = " << b.id << ";  // bitmap, " << size_of(b) << "\n";
    for (const SoundResource& s : list.sounds)
        if (!s.name.empty())
            h << "inline constexpr std::uint32_t " << s.name << " = " << s.id << ";  // " << s.type << " sound"
              << (s.what.empty() ? "" : ": " + s.what) << "\n";
    h << "\n// Every sound, with what a listener hears.\n"
      << "struct Sound {\n    const char* type;\n    std::uint32_t id;\n    const char* what;\n};\n"
      << "inline constexpr std::array<Sound, " << list.sounds.size() << "> sounds{{\n";
    for (const SoundResource& s : list.sounds)
        h << "    {\"" << s.type << "\", " << s.id << ", \"" << s.what << "\"},\n";
    h << "}};\n\n}  // namespace " << module << "_resources\n";
    return h.str();
}

// Walks what was made and looks each item up in the list, so a listed resource that was not made
// passes without a word. A repeated id is reported and then skipped, which leaves its first
// occurrence as the one compared.
std::vector<std::string> mismatches(const ResourceList& listed, const ResourceList& made) {
    std::vector<std::string> out;
    std::set<std::uint32_t> bitmaps_made;
    for (const BitmapResource& m : made.bitmaps) {
        const std::string name = "bitmap " + std::to_string(m.id);
        if (!bitmaps_made.insert(m.id).second) {
            out.push_back(name + " is drawn twice");
            continue;
        }
        const BitmapResource* l = nullptr;
        // Runs on after a match, so the last entry with the id would win; in a list from
        // read_resource_list there is at most one. The pointer stays valid because listed is not
        // changed here.
        for (const BitmapResource& b : listed.bitmaps)
            if (b.id == m.id) l = &b;
        if (l == nullptr)
            out.push_back(name + " is drawn (" + size_of(m) + ") but not listed");
        else if (l->width != m.width || l->height != m.height || l->bits != m.bits)
            out.push_back(name + " is listed as " + size_of(*l) + " but drawn for " + size_of(m));
    }
    std::set<std::pair<std::string, std::uint32_t>> sounds_made;
    for (const SoundResource& m : made.sounds) {
        const std::string name = "sound " + m.type + " " + std::to_string(m.id);
        if (!sounds_made.insert({m.type, m.id}).second) {
            out.push_back(name + " is made twice");
            continue;
        }
        const SoundResource* l = nullptr;
        for (const SoundResource& s : listed.sounds)
            if (s.type == m.type && s.id == m.id) l = &s;
        if (l == nullptr)
            out.push_back(name + " is made (" + format_of(m) + ") but not listed");
        else if (format_of(*l) != format_of(m))
            out.push_back(name + " is listed as " + format_of(*l) + " but made as " + format_of(m));
    }
    return out;
}

}  // namespace art
