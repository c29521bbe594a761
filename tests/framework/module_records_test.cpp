// What the simulator relies on in every module: the two exports, the
// linkage, and gauge records that decode to the shapes it walks.
#include <cstring>
#include <set>

#include "bench_test.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace bench::testing {
namespace {

// Runs one set of structural checks against each built module, and a final check on the host by
// itself. A parameterised test takes its module's name from GetParam(), loads that module through
// the fixture's host and reads the exported records in place. The checks go from the outside in:
// exports, linkage and import table, then each gauge's mouse list and element tree, then the
// bitmaps those elements need. Pointers are asserted before they are followed, while plain values
// are only expected, so one run can report several mismatches.
class EveryModule : public ::testing::TestWithParam<std::string> {
protected:
    Host host;
};

#if defined(_WIN32)
// The names in the module's PE export directory.
std::set<std::string> exported_names(const LoadedModule& module) {
    // A Windows module handle is the address where the image is loaded, so every RVA below becomes
    // a pointer by adding it to this base.
    auto* base = reinterpret_cast<const unsigned char*>(static_cast<std::uintptr_t>(module.handle()));
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    // The 32-bit header layout is assumed: in a 64-bit image the data directories sit at another
    // offset.
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    std::set<std::string> names;
    // An RVA of zero means there is no export directory. The empty set then fails the caller's
    // comparison, and the image base is not read as a directory.
    if (dir.VirtualAddress == 0) return names;
    auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    auto* name_rvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) names.insert(reinterpret_cast<const char*>(base + name_rvas[i]));
    // The set of names cannot show an export that has only an ordinal. Three functions with two
    // names would give the expected set, yet fail here.
    EXPECT_EQ(exports->NumberOfFunctions, exports->NumberOfNames) << "exports by ordinal only";
    return names;
}

TEST_P(EveryModule, ExportsExactlyImportTableAndLinkage) {
    LoadedModule& module = host.load(module_path(GetParam()));
    EXPECT_EQ(exported_names(module), (std::set<std::string>{"ImportTable", "Linkage"}));
}
#endif

TEST_P(EveryModule, LinkageAndImportTableAreWhatTheSimulatorReads) {
    LoadedModule& module = host.load(module_path(GetParam()));
    EXPECT_EQ(module.linkage()->ModuleID, 0x13u);
    EXPECT_EQ(module.linkage()->flags, 0u);
    EXPECT_EQ(module.linkage()->module_status, 0u);
    EXPECT_EQ(module.import_table()->PANELSentry.fnID, 0x0Fu);
    // Compares addresses: the entry must hold the host's own table, not a copy of it.
    EXPECT_EQ(module.import_table()->PANELSentry.fnptr, host.panels());
    EXPECT_EQ(module.import_table()->nullentry.fnID, 0u);
    EXPECT_EQ(module.import_table()->nullentry.fnptr, nullptr);
    ASSERT_NE(module.linkage()->module_init, nullptr);
    ASSERT_NE(module.linkage()->module_deinit, nullptr);
    // Module init and deinit do nothing, however often they are called.
    for (int i = 0; i < 3; ++i) {
        module.linkage()->module_init();
        module.linkage()->module_deinit();
    }
    std::set<std::string> names;
    for (GAUGEHDR* g : module.gauges()) {
        ASSERT_NE(g->gauge_name, nullptr);
        // insert() reports false in second when the name is already in the set, which is how a
        // duplicate shows.
        EXPECT_TRUE(names.insert(g->gauge_name).second) << "two gauges named " << g->gauge_name;
    }
    // Without this, a module with no gauges would pass, since the loop above would check nothing.
    EXPECT_FALSE(names.empty());
}

// Parent, at most one tooltip, children, end of parent, end of list.
TEST_P(EveryModule, MouseListsHaveTheHostsShape) {
    LoadedModule& module = host.load(module_path(GetParam()));
    for (GAUGEHDR* g : module.gauges()) {
        SCOPED_TRACE(g->gauge_name);
        ASSERT_NE(g->mouse_rect, nullptr);
        const MOUSERECT* m = g->mouse_rect;
        std::size_t i = 0;
        EXPECT_EQ(m[i].rect_type, MOUSE_RECT_PARENT);
        // The OR is zero only when all four fields are zero, so one comparison covers them.
        EXPECT_EQ(m[i].x | m[i].y | m[i].width | m[i].height, 0);
        ++i;
        // The tooltip is optional, and i moves on only if it is there. With a tooltip and two
        // children, i goes 1, 2, 4, so the end records are expected at 4 and 5.
        if (m[i].rect_type == MOUSE_RECT_USER) {
            EXPECT_EQ(m[i].event_id, 1u);
            EXPECT_NE(m[i].handler.tooltip_text, nullptr);
            ASSERT_NE(m[i].tooltip_args, nullptr);
            ++i;
        }
        // Stops at the first record of another kind, so a second tooltip or a stray record fails
        // the end-of-parent check below.
        for (; m[i].rect_type == MOUSE_RECT_CHILD; ++i) {
            EXPECT_NE(m[i].handler.handler, nullptr) << "child area " << i;
            EXPECT_NE(m[i].mouse_flags, 0u) << "child area " << i;
        }
        EXPECT_EQ(m[i].rect_type, MOUSE_RECT_END_PARENT) << "record " << i;
        EXPECT_EQ(m[i + 1].rect_type, MOUSE_RECT_EOL) << "record " << i + 1;
    }
}

// One root per gauge; every element belongs to its gauge and is of a kind
// the host knows; a tooltip placeholder has an argument callback.
TEST_P(EveryModule, ElementTreesBelongToTheirGauges) {
    LoadedModule& module = host.load(module_path(GetParam()));
    const std::set<std::uint32_t> kinds = {ELEMENT_STATIC_IMAGE, ELEMENT_NEEDLE, ELEMENT_STRING,
                                           ELEMENT_ICON, ELEMENT_MOVING_IMAGE, ELEMENT_SPRITE};
    for (GAUGEHDR* g : module.gauges()) {
        SCOPED_TRACE(g->gauge_name);
        ASSERT_NE(g->elements_list, nullptr);
        ASSERT_NE(g->elements_list[0], nullptr);
        // The list is null-terminated: one root, then the terminator.
        EXPECT_EQ(g->elements_list[1], nullptr);
        EXPECT_TRUE(g->gauge_header_version == 0x320 || g->gauge_header_version == 0x2bc);
        GaugeInstance instance(module, g, 0);
        for (const ElementState& s : instance.elements()) {
            EXPECT_EQ(s.element->gauge_header, g) << "bitmap " << s.bitmap();
            EXPECT_EQ(kinds.count(s.kind()), 1u) << "bitmap " << s.bitmap();
            EXPECT_EQ(s.element->image_flags & IMAGE_HIDDEN, 0u) << "bitmap " << s.bitmap();
            EXPECT_EQ(s.element->special_instrumentation_flags, 0u);
        }
        if (const MOUSERECT* t = instance.tooltip_record()) {
            // The equality works both ways: a placeholder needs a callback, and text without one
            // must not have a callback.
            const bool placeholder = std::strstr(t->handler.tooltip_text, "%1!d!") != nullptr;
            EXPECT_EQ(placeholder, t->tooltip_args->callback != nullptr) << t->handler.tooltip_text;
        }
    }
}

// Every bitmap an element draws is carried by the module, with the frames
// of its icons and the masks of its sprites and moving images.
TEST_P(EveryModule, EveryBitmapDrawnIsCarried) {
    LoadedModule& module = host.load(module_path(GetParam()));
    for (GAUGEHDR* g : module.gauges()) {
        SCOPED_TRACE(g->gauge_name);
        GaugeInstance instance(module, g, 0);
        for (const ElementState& s : instance.elements()) {
            std::vector<std::uint32_t> ids;
            switch (s.kind()) {
            case ELEMENT_STRING: break;
            case ELEMENT_ICON:
                // Frames have consecutive ids: an icon at 4148 with 6 frames needs 4148 to 4153.
                for (std::uint32_t n = 0; n < reinterpret_cast<ELEMENT_ICON_RECORD*>(s.element)->picture_count; ++n)
                    ids.push_back(s.bitmap() + n);
                break;
            case ELEMENT_SPRITE:
            // The mask is the id right after the picture's own.
            case ELEMENT_MOVING_IMAGE: ids = {s.bitmap(), s.bitmap() + 1}; break;
            default: ids = {s.bitmap()};
            }
            for (std::uint32_t id : ids) EXPECT_TRUE(module.resource("BITMAP", id)) << "bitmap " << id;
        }
    }
}

TEST_P(EveryModule, FreshCopiesDoNotShareState) {
    // Two private copies of one module are two modules: the first copy's
    // records are not the second's.
    LoadedModule& a = host.load(module_path(GetParam()));
    LoadedModule& b = host.load(module_path(GetParam()));
    EXPECT_NE(a.linkage(), b.linkage());
    EXPECT_NE(a.import_table(), b.import_table());
}

// The module's name becomes the test's suffix, so it must be unique and made of characters
// GoogleTest accepts in test names.
INSTANTIATE_TEST_SUITE_P(Built, EveryModule, ::testing::ValuesIn(built_modules()),
                         [](const auto& info) { return info.param; });

TEST(BenchHost, RefusesFilesThatAreNotGaugeModules) {
    Host host;
    // The path follows the pattern of a real module's file, so only the absent file can cause the
    // throw.
    EXPECT_THROW(host.load(std::string(GAUGE_MODULE_DIR) + "/" + module_file_name("no_such_module")),
                 std::runtime_error);
}

}  // namespace
}  // namespace bench::testing
