// gaugebench inspect: one gauge's elements, mouse areas and tooltip.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench/format.h"
#include "bench/host.h"
#include "bench/module.h"
#include "bench/records.h"
#include "bench/remote_module.h"
#include "bench/render/compositor.h"
#include "commands.h"
#include "common.h"
#include "help.h"
#include "module_version.h"
#include "options.h"

namespace fs = std::filesystem;
using namespace bench;

namespace gaugebench {

namespace {

// Picks the name by the record type that visit hands over. The constrained lambda takes whichever
// types is_icon accepts, and it asks about the const type, since only the reference is stripped.
// The plain header is the fallback for a kind without a record type of its own. The lambdas return
// literals of different lengths, which decay to const char*, so their return types agree.
const char* kind_name(const ELEMENT_HEADER* e) {
    return records::visit(e, records::Overloaded{
        [](const ELEMENT_STATIC_IMAGE_RECORD&) { return "static image"; },
        [](const ELEMENT_NEEDLE_RECORD&) { return "needle"; },
        [](const ELEMENT_STRING_RECORD&) { return "string"; },
        [](const auto& icon) requires records::is_icon<std::remove_reference_t<decltype(icon)>> { return "icon"; },
        [](const ELEMENT_MOVING_IMAGE_RECORD&) { return "moving image"; },
        [](const ELEMENT_SPRITE_RECORD&) { return "sprite"; },
        [](const ELEMENT_HEADER&) { return "unknown kind"; },
    });
}

// An id of 0 means that no variable is bound and prints as a dash; an id of 12 prints as "token
// 12".
std::string var_text(const MODULE_VAR& v) { return v.id == 0 ? "-" : "token " + std::to_string(v.id); }

}  // namespace

int inspect_command(const std::vector<std::string>& args) {
    const Options o = parse_options(args, {"--modules"}, {});
    if (o.positional.size() != 1) throw UsageError("inspect takes one MODULE!GAUGE");
    const auto [module_name, gauge_name] = split_gauge(o.positional[0]);
    Host host;
    const fs::path file = offered_module_file(module_dir(o), module_name);
    LoadedModule& module = host.load(file.string(), LoadMode::fresh_copy);
    // Tested before the install, which hands back a reference and so leaves no null to test for
    // afterwards; the message can then name both the module and the gauge.
    if (module.gauge(gauge_name) == nullptr)
        throw std::runtime_error("module '" + module_name + "' has no gauge named \"" + gauge_name + "\"");
    GaugeInstance& g = host.install(module, gauge_name);
    // The frame has to run before anything is printed: the "now" values of the elements and the
    // tooltip below are read as the state after it.
    host.hold_time(true);
    host.frame();
    render::Compositor compositor;
    const auto [w, h] = compositor.gauge_size(g);
    GAUGEHDR* hdr = g.header();
    std::cout << file.filename().string() << ": " << module_version_text(read_module_version(file.string())) << "\n";
    // std::hex stays set on the stream until std::dec undoes it; without that, a width of 200
    // would print as c8, and so would later numbers be in hexadecimal.
    std::cout << module_name << "!" << gauge_name << ": header 0x" << std::hex << hdr->gauge_header_version << std::dec
              << ", default width " << hdr->size_x_mm << " mm, background " << w << " x " << h << " px"
              << (hdr->gauge_callback ? ", gauge callback" : "") << "\n";
    std::cout << "elements, in drawing order:\n";
    for (const ElementState& s : g.elements()) {
        const ELEMENT_HEADER* e = s.element;
        // Two spaces for each level of depth show the tree, so an element at depth 2 stands four
        // spaces further in than one at depth 0.
        std::cout << "  " << std::string(static_cast<std::size_t>(s.depth) * 2, ' ') << kind_name(e);
        // A string element draws text, so its line carries no bitmap number.
        if (s.kind() != ELEMENT_STRING) std::cout << " " << e->resource_id;
        std::cout << " at (" << e->position.x << ", " << e->position.y << ")";
        if (e->offset.x != 0 || e->offset.y != 0) std::cout << " offset (" << e->offset.x << ", " << e->offset.y << ")";
        std::cout << " flags " << hex(e->image_flags);
        // Adds what is particular to the kind. An icon fits both generic lambdas, and the
        // constrained one wins because it is the more specialised; the empty one at the end takes
        // the kinds that have nothing to add, such as a static image.
        records::visit(e, records::Overloaded{
            [&](const ELEMENT_NEEDLE_RECORD& n) {
                std::cout << " source " << var_text(n.source_var) << (n.update_cb ? ", callback" : "") << ", "
                          << n.nonlinearity_entries << " calibration points, max travel " << n.max_degrees_per_tick
                          << "; now " << fixed_text(s.value, 2) << " -> " << fixed_text(s.needle_angle, 1) << " deg";
            },
            [&](const auto& i) requires records::is_icon<std::remove_reference_t<decltype(i)>> {
                std::cout << " source " << var_text(i.source_var) << ", " << i.picture_count << " images; now image "
                          << s.icon_image;
            },
            [&](const ELEMENT_SPRITE_RECORD& sp) {
                // The mask is the bitmap numbered one above the picture: a sprite with resource
                // 100 prints mask 101. Moving images below count the same way.
                std::cout << " mask " << e->resource_id + 1 << ", x " << var_text(sp.x.source_var) << " x" << sp.x.scale
                          << ", y " << var_text(sp.y.source_var) << " x" << sp.y.scale << ", rotation "
                          << var_text(sp.rotation.source_var) << " x" << sp.rotation.scale << ", texture scale "
                          << sp.texture_scale_x << " " << sp.texture_scale_y << "; now shift (" << fixed_text(s.sprite_shift_x, 1)
                          << ", " << fixed_text(s.sprite_shift_y, 1) << ") turn " << fixed_text(s.sprite_rotation_deg, 1);
            },
            [&](const ELEMENT_MOVING_IMAGE_RECORD& m) {
                std::cout << " mask " << e->resource_id + 1 << ", x " << m.x.minimum << ".." << m.x.maximum << ", y "
                          << m.y.minimum << ".." << m.y.maximum << "; now (" << fixed_text(s.moving_x, 2) << ", "
                          << fixed_text(s.moving_y, 2) << ")";
            },
            [&](const ELEMENT_STRING_RECORD& st) {
                std::cout << " box " << st.box_width << " x " << st.box_height << ", \"" << st.font_name << "\", "
                          << st.max_string_length << " characters, text flags " << hex(st.draw_text_flags) << "; now \""
                          << s.text << "\"";
            },
            [](const auto&) {},
        });
        // The list ends at a record whose key is 0, and a null pointer means there is no list.
        // Comparing with the first record chooses the separator, so two records print as ";
        // failures (3, 1), (5, 2)".
        for (const FAILURE_RECORD* f = e->failure_records; f != nullptr && f->key != 0; ++f)
            std::cout << (f == e->failure_records ? "; failures " : ", ") << "(" << f->key << ", " << f->action << ")";
        std::cout << "\n";
    }
    // The child areas are numbered from 0, as scenarios, render --areas and
    // the viewer's overlay name them; the other records carry no number.
    std::cout << "mouse areas:\n";
    int child = 0;
    for (const MouseArea& a : g.mouse_areas()) {
        const MOUSERECT& r = *a.record;
        // Indexed by rect_type, so the order of the names has to match the numeric values of the
        // types. The 4 in the test below is the last index, and a name added here has to raise it
        // too.
        static const char* const types[] = {"end of list", "parent", "child", "end of parent", "tooltip"};
        std::cout << "  ";
        // The counter moves on only at a child, so a parent, two children and an end of parent
        // give area 0 and area 1.
        if (r.rect_type == MOUSE_RECT_CHILD) std::cout << "area " << child++ << ": ";
        std::cout << (r.rect_type <= 4 ? types[r.rect_type] : "unknown");
        if (r.rect_type == MOUSE_RECT_CHILD)
            std::cout << " (" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ") cursor " << r.cursor
                      << " events " << hex(r.mouse_flags);
        if (r.rect_type == MOUSE_RECT_PARENT && r.help_id != 0) std::cout << " help id " << hex(r.help_id);
        std::cout << "\n";
    }
    // Quotes go around a real tooltip only, so one whose text is the word none can be told from no
    // tooltip.
    const auto tip = host.tooltip(g);
    std::cout << "tooltip: " << (tip ? "\"" + *tip + "\"" : "none") << "\n";
    return 0;
}

// Built during program start-up, before main runs, so the command needs no call from elsewhere in
// this file.
const RegisterCommand registration{
    {"inspect", "one gauge's element tree, mouse areas and tooltip", help::inspect, inspect_command}};

}  // namespace gaugebench
