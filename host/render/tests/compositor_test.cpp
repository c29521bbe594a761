// The compositor against tiny pictures of our own: it must draw exactly
// what the element engine derived, where the rules put it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include "bench/host.h"
#include "bench/module_folder.h"
#include "bench/render/compositor.h"
#include "bench/web/viewer.h"
#include "font_caches.h"

namespace bench::render {
namespace {

struct Rgb {
    unsigned char r, g, b;
};

// A 24-bit bottom-up bitmap as a BITMAP resource holds it.
std::vector<unsigned char> dib(int w, int h, const std::function<Rgb(int, int)>& colour) {
    const int stride = (w * 3 + 3) & ~3;
    std::vector<unsigned char> out(40 + static_cast<std::size_t>(stride) * h, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, static_cast<std::uint32_t>(w));
    put32(8, static_cast<std::uint32_t>(h));
    out[12] = 1;
    out[14] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = colour(x, y);
            unsigned char* p = &out[40 + static_cast<std::size_t>(h - 1 - y) * stride + x * 3];
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
        }
    return out;
}

constexpr Rgb grey{100, 100, 100}, white{255, 255, 255}, black{0, 0, 0}, green{0, 200, 0}, blue{0, 0, 255},
    red{255, 0, 0}, yellow{255, 255, 0};

// The modules this build made, from its manifest.
std::vector<std::string> built_modules() {
    return read_module_manifest(GAUGE_MODULE_MANIFEST).value_or(std::vector<std::string>{});
}

std::uint32_t argb(Rgb c) { return 0xFF000000u | c.r << 16 | c.g << 8 | c.b; }

// A gauge of 40 x 40 pixels: a grey background, a needle, a sprite under
// its mask, a hidden icon and a drum behind its window.
class CompositorTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::vector<std::string> modules = built_modules();
        ASSERT_FALSE(modules.empty());
        // Any module stands in as the owner; the pictures are the test's.
        module = &host.load(std::string(GAUGE_MODULE_DIR) + "/" + module_file_name(modules.front()));

        pictures[100] = dib(40, 40, [](int, int) { return grey; });
        // Needle: a white line along +x on a black (transparent) ground.
        pictures[200] = dib(10, 3, [](int, int y) { return y == 1 ? white : black; });
        pictures[300] = dib(10, 10, [](int, int) { return green; });
        // The sprite's window: pure black on the left half only.
        pictures[301] = dib(40, 40, [](int x, int) { return x < 20 ? black : white; });
        pictures[400] = dib(5, 5, [](int, int) { return blue; });
        // Drum: red above, yellow below; its window shows 10 rows.
        pictures[500] = dib(4, 20, [](int, int y) { return y < 10 ? red : yellow; });
        pictures[501] = dib(4, 10, [](int, int) { return black; });

        auto header = [&](ELEMENT_HEADER& e, std::uint32_t kind, std::uint32_t id, PIXPOINT at, std::uint32_t flags) {
            e.element_type = kind;
            e.resource_id = id;
            e.position = at;
            e.gauge_header = &gauge;
            e.image_flags = flags;
        };
        header(background.header, ELEMENT_STATIC_IMAGE, 100, {0, 0}, 0);
        background.header.next_element = children;
        header(needle.header, ELEMENT_NEEDLE, 200, {20, 20}, IMAGE_USE_TRANSPARENCY | IMAGE_USE_LUMINOUS);
        needle.header.offset = {0, 1};
        needle.source_var.id = 900;
        header(sprite.header, ELEMENT_SPRITE, 300, {0, 0}, IMAGE_USE_TRANSPARENCY);
        sprite.header.offset = {30, 10};
        sprite.x.source_var.id = 901;
        sprite.x.scale = 1.0;
        sprite.texture_scale_x = sprite.texture_scale_y = 1.0f;
        header(icon.header, ELEMENT_ICON, 400, {30, 30}, IMAGE_USE_BRIGHT);
        icon.picture_count = 1;
        header(drum.header, ELEMENT_MOVING_IMAGE, 500, {2, 28}, 0);
        drum.y.source_var.id = 902;
        drum.y.minimum = 0;
        drum.y.maximum = 1;
        children[0] = &needle.header;
        children[1] = &sprite.header;
        children[2] = &icon.header;
        children[3] = &drum.header;
        children[4] = nullptr;
        roots[0] = &background.header;
        gauge.gauge_header_version = GAUGE_HEADER_VERSION_800;
        gauge.gauge_name = "Test_Gauge";
        gauge.elements_list = roots;
        mouse[0].rect_type = MOUSE_RECT_PARENT;
        mouse[1] = {MOUSE_RECT_CHILD, 30, 30, 5, 5, CURSOR_HAND, 0, MOUSE_LEFTSINGLE, 0, {nullptr}, nullptr};
        mouse[2].rect_type = MOUSE_RECT_END_PARENT;
        mouse[3].rect_type = MOUSE_RECT_EOL;
        gauge.mouse_rect = mouse;

        host.hold_time(true);
        host.aircraft().set(900, 90);   // needle straight down
        host.aircraft().set(901, 10);   // the window 10 pixels right: the picture 10 pixels left
        host.aircraft().set(902, 1);    // drum at its maximum
    }

    // The test's pictures as the bitmaps of the module.
    BitmapCache::Source source() {
        return [this](const LoadedModule&, std::uint32_t id) {
            auto it = pictures.find(id);
            if (it == pictures.end()) return LoadedModule::Resource{};
            return LoadedModule::Resource{it->second.data(), static_cast<std::uint32_t>(it->second.size())};
        };
    }

    Image draw(Lighting light = Lighting::day) {
        GaugeInstance instance(*module, &gauge, 0);
        host.refresh(instance);
        Compositor compositor(source());
        return compositor.draw_gauge(instance, light);
    }

    // Three of the test's gauge on a window of 120 x 70: one under the
    // others (in the window's base), one enlarged, one across both.
    struct ThreeGauges {
        ThreeGauges(LoadedModule& module, GAUGEHDR* gauge)
            : under(module, gauge, 0), enlarged(module, gauge, 0), over(module, gauge, 0) {
            config.windows.resize(1);
            config.windows[0].width = 120;
            config.windows[0].height = 70;
            under_at.x = 2;
            under_at.y = 3;
            enlarged_at.x = 50;
            enlarged_at.y = 5;
            enlarged_at.width = 60;
            over_at.x = 31;
            over_at.y = 21;
            panel.gauges.push_back({&config.windows[0], &under_at, &under});
            panel.gauges.push_back({&config.windows[0], &enlarged_at, &enlarged});
            panel.gauges.push_back({&config.windows[0], &over_at, &over});
        }
        const PanelWindow& window() const { return config.windows[0]; }
        GaugeInstance under, enlarged, over;
        PanelConfig config;
        PanelGauge under_at, enlarged_at, over_at;
        InstalledPanel panel;
    };

    Host host;
    LoadedModule* module = nullptr;
    std::map<std::uint32_t, std::vector<unsigned char>> pictures;
    GAUGEHDR gauge{};
    ELEMENT_STATIC_IMAGE_RECORD background{};
    ELEMENT_NEEDLE_RECORD needle{};
    ELEMENT_SPRITE_RECORD sprite{};
    ELEMENT_ICON_RECORD icon{};
    ELEMENT_MOVING_IMAGE_RECORD drum{};
    MOUSERECT mouse[4] = {};
    ELEMENT_HEADER* children[5] = {};
    ELEMENT_HEADER* roots[2] = {};
};

TEST_F(CompositorTest, NeedleTurnsClockwiseAboutItsPivotAndLeavesBlackUndrawn) {
    const Image image = draw();
    ASSERT_EQ(image.width(), 40);
    ASSERT_EQ(image.height(), 40);
    for (int y = 21; y <= 28; ++y) EXPECT_EQ(image.pixel(20, y), argb(white)) << "y " << y;
    EXPECT_EQ(image.pixel(25, 20), argb(grey));  // where the unturned needle would lie
    EXPECT_EQ(image.pixel(22, 25), argb(grey));  // its black ground is transparent
}

// A turned needle is painted as its placement says and as cairo paints
// that placement: at the quarter turns and at odd angles, about pivots
// inside, on and beyond its bitmap's edges, from places where it reaches
// past the gauge's edges or lies wholly outside them. Every pixel is
// cairo's, but where the centre of the pixel falls within a hair of an
// edge between two of the needle's pixels (or of its own edge): there
// 16.16 fixed point, in which both sample, may round either way.
TEST_F(CompositorTest, ATurnedNeedleIsPaintedAsCairoPaintsItsPlacement) {
    children[1] = nullptr;  // the background and the needle only
    auto source = [this](const LoadedModule&, std::uint32_t id) {
        auto it = pictures.find(id);
        if (it == pictures.end()) return LoadedModule::Resource{};
        return LoadedModule::Resource{it->second.data(), static_cast<std::uint32_t>(it->second.size())};
    };
    constexpr double radians_per_degree = 3.14159265358979323846 / 180.0;
    // The cairo drawing of the background and the needle, as placed.
    auto painted_by_cairo = [&](Compositor& compositor, const GaugeInstance& instance) {
        Image out(40, 40);
        cairo_t* cr = cairo_create(out.surface());
        for (const ElementState& s : instance.elements()) {
            const Placement p = compositor.placement_of(*module, s, Lighting::day);
            cairo_save(cr);
            cairo_translate(cr, p.x, p.y);
            if (p.turn_deg != 0) cairo_rotate(cr, p.turn_deg * radians_per_degree);
            cairo_set_source_surface(cr, compositor.bitmap(*module, p.picture), -p.pivot_x, -p.pivot_y);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(out.surface());
        return out;
    };
    auto premultiplied = [](const Image& image, int x, int y) {
        cairo_surface_flush(image.surface());
        return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image.surface()) +
                                                      y * cairo_image_surface_get_stride(image.surface()))[x];
    };
    // Whether the centre of pixel (x, y) lies within a hair of an edge of
    // the needle's pixels, as placed.
    auto on_an_edge = [&](const Placement& p, int x, int y) {
        const double a = -p.turn_deg * radians_per_degree;
        const double dx = x + 0.5 - p.x, dy = y + 0.5 - p.y;
        const double u = std::cos(a) * dx - std::sin(a) * dy + p.pivot_x, v = std::sin(a) * dx + std::cos(a) * dy + p.pivot_y;
        constexpr double hair = 1.0 / 2048;
        return std::fabs(u - std::round(u)) < hair || std::fabs(v - std::round(v)) < hair;
    };
    const struct {
        int width, height;
    } needles[] = {{10, 3}, {23, 7}, {37, 12}};
    const struct {
        PIXPOINT at;
        const char* what;
    } places[] = {{{20, 20}, "in the middle"}, {{0, 0}, "at the top left corner"}, {{39, 39}, "at the bottom right corner"},
                  {{38, 3}, "at the right edge"}, {{-8, 20}, "beyond the left edge"}, {{80, -60}, "far outside"}};
    const double angles[] = {0, 90, 180, 270, -90, 1, 45, 33.3, 179.99, 359.5, 0.001, 12345.678, -721, 1e9 + 0.25};
    for (const auto& n : needles) {
        // Colours that tell every pixel from its neighbours, and black
        // (transparent) pixels among them.
        pictures[200] = dib(n.width, n.height, [&](int x, int y) {
            if ((x + 2 * y) % 5 == 3) return black;
            return Rgb{static_cast<unsigned char>(40 + x * 5), static_cast<unsigned char>(30 + y * 17),
                       static_cast<unsigned char>(200 - x * 3 - y)};
        });
        const PIXPOINT pivots[] = {{0, 0}, {n.width / 2, n.height / 2}, {n.width - 1, n.height - 1},
                                   {n.width, n.height}, {-3, n.height + 2}};
        for (const PIXPOINT pivot : pivots)
            for (const auto& place : places)
                for (const double angle : angles) {
                    SCOPED_TRACE(::testing::Message() << n.width << " x " << n.height << " needle " << place.what
                                                      << ", pivot " << pivot.x << "," << pivot.y << ", at " << angle);
                    needle.header.position = place.at;
                    needle.header.offset = pivot;
                    host.aircraft().set(900, angle);
                    GaugeInstance instance(*module, &gauge, 0);
                    host.refresh(instance);
                    Compositor compositor(source);  // the needle's bitmap decoded afresh
                    const Image drawn = compositor.draw_gauge(instance, Lighting::day);
                    const Image reference = painted_by_cairo(compositor, instance);
                    const Placement p = compositor.placement_of(*module, instance.elements()[1], Lighting::day);
                    ASSERT_EQ(drawn.width(), 40);
                    ASSERT_EQ(drawn.height(), 40);
                    for (int y = 0; y < 40; ++y)
                        for (int x = 0; x < 40; ++x)
                            if (premultiplied(drawn, x, y) != premultiplied(reference, x, y)) {
                                ASSERT_TRUE(on_an_edge(p, x, y)) << "pixel " << x << "," << y;
                            }
                }
    }
}

TEST_F(CompositorTest, SpriteShowsOnlyUnderTheBlackOfItsMask) {
    const Image image = draw();
    // Texture centre at (30 - 10, 10): it covers x 15..24, y 5..14.
    EXPECT_EQ(image.pixel(17, 10), argb(green));
    EXPECT_EQ(image.pixel(22, 10), argb(grey));  // under the mask's white
    EXPECT_EQ(image.pixel(12, 10), argb(grey));  // outside the texture
}

TEST_F(CompositorTest, HiddenElementsAreNotDrawnAndShownOnesAre) {
    EXPECT_EQ(draw().pixel(32, 32), argb(blue));
    icon.header.image_flags |= IMAGE_HIDDEN;
    EXPECT_EQ(draw().pixel(32, 32), argb(grey));
}

TEST_F(CompositorTest, DrumSlidesFromItsStartAtTheMinimumToItsEndAtTheMaximum) {
    EXPECT_EQ(draw().pixel(3, 30), argb(yellow));
    host.aircraft().set(902, 0);
    EXPECT_EQ(draw().pixel(3, 30), argb(red));
}

TEST_F(CompositorTest, NightDimsPlainElementsLightsLuminousOnesAndKeepsBrightOnes) {
    const Image night = draw(Lighting::night);
    const std::uint32_t dimmed = night.pixel(5, 5);
    EXPECT_LT((dimmed >> 16) & 0xFF, 40u);
    const std::uint32_t lit = night.pixel(20, 25);
    EXPECT_GT((lit >> 16) & 0xFF, 200u);  // the luminous needle, warmly lit
    EXPECT_EQ(night.pixel(32, 32), argb(blue));  // bright: undimmed
}

TEST(HugeValues, TheVeskaHorizonAtAPitchOfABillionIsDrawnAsFarAsItGoes) {
    const std::vector<std::string> built = built_modules();
    if (std::find(built.begin(), built.end(), "veska_mainpanel") == built.end())
        GTEST_SKIP() << "needs veska_mainpanel, not built";
    Host host;
    host.hold_time(true);
    LoadedModule& module = host.load(std::string(GAUGE_MODULE_DIR) + "/" + module_file_name("veska_mainpanel"));
    GaugeInstance& horizon = host.install(module, "Umjetni_Horizont_Mali");
    Compositor compositor;
    const Image level = compositor.draw_gauge(horizon, Lighting::day);
    for (const double pitch : {1e9, -1e9, 1e300}) {
        SCOPED_TRACE(pitch);
        for (std::uint32_t token : {78u, 80u}) host.aircraft().set(token, pitch);  // pitch and bank
        host.refresh(horizon);
        Image image;
        ASSERT_NO_THROW(image = compositor.draw_gauge(horizon, Lighting::day));
        EXPECT_EQ(image.width(), level.width());
        // The face's rim stays where it was drawn.
        EXPECT_EQ(image.pixel(1, level.height() / 2), level.pixel(1, level.height() / 2));
    }
}

// Run under LeakSanitizer: every failed drawing hands back all it made.
TEST_F(CompositorTest, AnElementThatCannotBeDrawnIsLeftOutWithANoteAndLeaksNothing) {
    pictures[400].resize(30);  // the icon's bitmap, cut inside its header
    GaugeInstance instance(*module, &gauge, 0);
    host.refresh(instance);
    for (int i = 0; i < 100; ++i) {
        std::vector<std::string> notes;
        Compositor compositor([this](const LoadedModule&, std::uint32_t id) {
            const auto& p = pictures.at(id);
            return LoadedModule::Resource{p.data(), static_cast<std::uint32_t>(p.size())};
        });
        compositor.set_note_sink([&](const std::string& n) { notes.push_back(n); });
        Image image;
        ASSERT_NO_THROW(image = compositor.draw_gauge(instance, Lighting::day));
        EXPECT_EQ(image.pixel(32, 32), argb(grey));  // the icon is left out
        EXPECT_EQ(image.pixel(20, 25), argb(white));  // the needle is drawn
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0].find("BITMAP 400"), std::string::npos) << notes[0];
        compositor.draw_gauge(instance, Lighting::day);
        EXPECT_EQ(compositor.notes().size(), 1u) << "a note is given once";
    }
}

// Compositors drawing side by side on threads of their own, sharing their
// bitmaps: each bitmap is read from its module once, and each compositor
// draws what it would draw alone, and gives its own notes.
TEST_F(CompositorTest, CompositorsSharingBitmapsReadEachOnceAndDrawAsAlone) {
    pictures[400].resize(30);  // the icon's bitmap, cut inside its header
    GaugeInstance instance(*module, &gauge, 0);
    host.refresh(instance);
    std::map<std::uint32_t, std::atomic<int>> reads;
    for (const auto& [id, bytes] : pictures) reads[id] = 0;
    auto bitmaps = std::make_shared<BitmapCache>([&](const LoadedModule&, std::uint32_t id) {
        ++reads.at(id);
        const auto& p = pictures.at(id);
        return LoadedModule::Resource{p.data(), static_cast<std::uint32_t>(p.size())};
    });
    const Image alone[] = {draw(Lighting::day), draw(Lighting::night)};
    constexpr int threads = 8;
    std::vector<Image> drawn(2 * threads);
    std::vector<std::vector<std::string>> notes(threads);
    {
        std::vector<std::thread> drawing;
        for (int t = 0; t < threads; ++t)
            drawing.emplace_back([&, t] {
                Compositor compositor(bitmaps);
                compositor.set_note_sink([](const std::string&) {});
                // Half begin at night, so that both lights are derived at once.
                const Lighting first = t % 2 == 0 ? Lighting::day : Lighting::night;
                const Lighting second = t % 2 == 0 ? Lighting::night : Lighting::day;
                drawn[2 * t + (first == Lighting::night)] = compositor.draw_gauge(instance, first);
                drawn[2 * t + (second == Lighting::night)] = compositor.draw_gauge(instance, second);
                notes[t] = compositor.notes();
            });
        for (std::thread& t : drawing) t.join();
    }
    for (int t = 0; t < threads; ++t) {
        SCOPED_TRACE("thread " + std::to_string(t));
        EXPECT_TRUE(same_pixels(drawn[2 * t], alone[0]));
        EXPECT_TRUE(same_pixels(drawn[2 * t + 1], alone[1]));
        ASSERT_EQ(notes[t].size(), 1u);
        EXPECT_NE(notes[t][0].find("BITMAP 400"), std::string::npos) << notes[t][0];
    }
    for (const auto& [id, count] : reads) EXPECT_EQ(count.load(), 1) << "BITMAP " << id;
}

TEST_F(CompositorTest, AWindowWhoseBackgroundCannotBeReadFailsAndLeaksNothing) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "unreadable-XXXXXX").string();
    const fs::path folder = mkdtemp(pattern.data());
    std::ofstream(folder / "bad.bmp") << "not a bitmap";
    GaugeInstance instance(*module, &gauge, 0);
    host.refresh(instance);
    InstalledPanel panel;
    panel.config = std::make_unique<PanelConfig>();
    panel.config->path = (folder / "panel.cfg").string();
    panel.config->windows.resize(1);
    PanelWindow& window = panel.config->windows[0];
    window.section = "Window00";
    window.width = 400;
    window.height = 300;
    window.line = 3;
    window.background_file = "bad.bmp";
    window.background_line = 5;
    PanelGauge place;
    panel.gauges.push_back({&window, &place, &instance});
    Compositor compositor([this](const LoadedModule&, std::uint32_t id) {
        const auto& p = pictures.at(id);
        return LoadedModule::Resource{p.data(), static_cast<std::uint32_t>(p.size())};
    });
    for (int i = 0; i < 100; ++i) {
        try {
            compositor.draw_window(panel, window, Lighting::night);
            ADD_FAILURE() << "drawn";
        } catch (const PanelConfigError& e) {
            EXPECT_EQ(e.line(), 5) << "the file= line, not the section's";
        }
    }
    // A bitmap that is not there at all leaves the window in its colour.
    window.background_file = "missing.bmp";
    window.background_color = 0x336699;
    place.x = 1000;  // the gauge off the window, the fill alone to see
    const Image drawn = compositor.draw_window(panel, window, Lighting::day);
    EXPECT_EQ(drawn.pixel(399, 299), 0xFF336699u);
    fs::remove_all(folder);
}

TEST_F(CompositorTest, ABackgroundIsReadOnlyFromARegularFileOfABoundedSize) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "backgrounds-XXXXXX").string();
    const fs::path folder = mkdtemp(pattern.data());
    ASSERT_EQ(mkfifo((folder / "fifo.bmp").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", folder / "zero.bmp");
    {
        std::ofstream big(folder / "big.bmp", std::ios::binary);
        big << "BM";
        big.seekp((64ll << 20) + 1);
        big << '\0';
    }
    GaugeInstance instance(*module, &gauge, 0);
    host.refresh(instance);
    InstalledPanel panel;
    panel.config = std::make_unique<PanelConfig>();
    panel.config->path = (folder / "panel.cfg").string();
    panel.config->windows.resize(1);
    PanelWindow& window = panel.config->windows[0];
    window.section = "Window00";
    window.width = 40;
    window.height = 40;
    window.line = 2;
    for (const auto& [file, complaint] : {std::pair<const char*, const char*>{"fifo.bmp", "not a regular file"},
                                          {"zero.bmp", "not a regular file"},
                                          {"big.bmp", "larger than the 67108864"}}) {
        SCOPED_TRACE(file);
        window.background_file = file;
        try {
            Compositor().draw_window(panel, window, Lighting::day);
            ADD_FAILURE() << "drawn";
        } catch (const PanelConfigError& e) {
            EXPECT_EQ(e.line(), 2);
            EXPECT_NE(std::string(e.what()).find(complaint), std::string::npos) << e.what();
        }
    }
    fs::remove_all(folder);
}

TEST_F(CompositorTest, AtNightALuminousPictureGlowsInItsMarkingsAndNotOnItsSurface) {
    // The gauge's face itself luminous, as a panel's plate or a dial's
    // face is: its grey paint stays as dark as the unlit cockpit, while
    // the white needle glows.
    background.header.image_flags = IMAGE_USE_LUMINOUS;
    const Image night = draw(Lighting::night);
    EXPECT_LT((night.pixel(5, 5) >> 16) & 0xFF, 40u);
    EXPECT_GT((night.pixel(20, 25) >> 16) & 0xFF, 200u);
    EXPECT_EQ(draw(Lighting::day).pixel(5, 5), argb(grey));
}

TEST_F(CompositorTest, TheViewerFindsTheGaugeUnderAPointOfItsWindow) {
    GaugeInstance instance(*module, &gauge, 0);
    PanelConfig config;
    config.windows.resize(1);
    PanelGauge place;
    place.x = 100;
    place.y = 100;
    place.width = 80;  // twice the background's size
    InstalledPanel panel;
    panel.gauges.push_back({&config.windows[0], &place, &instance});
    Compositor compositor([this](const LoadedModule&, std::uint32_t id) {
        const auto& p = pictures.at(id);
        return LoadedModule::Resource{p.data(), static_cast<std::uint32_t>(p.size())};
    });
    const web::GaugePoint on_area = web::gauge_at(panel, config.windows[0], 100 + 2 * 31, 100 + 2 * 32, compositor);
    ASSERT_NE(on_area.gauge, nullptr);
    EXPECT_EQ(on_area.x, 31);
    EXPECT_EQ(on_area.y, 32);
    // Inside the gauge but on no area: nothing takes a click there.
    EXPECT_EQ(web::gauge_at(panel, config.windows[0], 105, 105, compositor).gauge, nullptr);
    EXPECT_EQ(web::gauge_at(panel, config.windows[0], 99, 170, compositor).gauge, nullptr);
}

FLOAT64 FSAPI write_88(ELEMENT_STRING_RECORD* s) {
    std::strcpy(s->string, "88");
    return 88;
}

// The first and last columns of an image with nearly white pixels (the
// text's, smoothed at its edges).
std::pair<int, int> text_columns(const Image& image) {
    int first = image.width(), last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const std::uint32_t p = image.pixel(x, y); ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST(StringDrawing, FillsTheBoxAndAlignsTheTextByItsFlags) {
    const std::vector<std::string> modules = built_modules();
    ASSERT_FALSE(modules.empty());
    Host host;
    LoadedModule& module = host.load(std::string(GAUGE_MODULE_DIR) + "/" + module_file_name(modules.front()));
    GAUGEHDR gauge{};
    ELEMENT_STRING_RECORD text{};
    ELEMENT_HEADER* roots[2] = {&text.header, nullptr};
    gauge.gauge_name = "Text";
    gauge.elements_list = roots;
    text.header.element_type = ELEMENT_STRING;
    text.header.resource_id = 0xFFFFFFFF;
    text.header.gauge_header = &gauge;
    text.header.image_flags = IMAGE_USE_TRANSPARENCY | IMAGE_USE_BRIGHT;
    text.box_width = 60;
    text.box_height = 20;
    text.fg_color = 0x00FFFFFF;
    text.bg_color = 0x00FF0000;  // blue, as a Windows colour reference
    std::strcpy(text.font_name, "Courier New");
    text.font_weight = 400;
    text.max_string_length = 6;
    text.update_cb = write_88;
    for (std::uint32_t flags : {0x25u, 0x24u}) {
        SCOPED_TRACE(flags);
        text.draw_text_flags = flags;
        GaugeInstance instance(module, &gauge, 0);
        host.refresh(instance);
        const Image image = Compositor().draw_gauge(instance, Lighting::night);
        ASSERT_EQ(image.width(), 60);
        EXPECT_EQ(image.pixel(1, 1), 0xFF0000FFu);  // the background colour fills the box
        const auto [first, last] = text_columns(image);
        ASSERT_LE(first, last) << "no text drawn";
        if (flags == 0x25) {
            EXPECT_NEAR((first + last) / 2.0, 30, 3);  // centred
        } else {
            EXPECT_LT(first, 5);  // from the left edge
        }
        EXPECT_LT(last - first, 30);  // two of six characters
    }
}

TEST(BitmapDecoding, RefusesBytesThatDoNotHoldAWholeBitmap) {
    auto picture = dib(4, 4, [](int, int) { return white; });
    EXPECT_NO_THROW(decode_bitmap(picture.data(), picture.size()));
    EXPECT_THROW(decode_bitmap(picture.data(), picture.size() - 1), std::runtime_error);
    EXPECT_THROW(decode_bitmap(picture.data(), 20), std::runtime_error);
    auto huge = picture;
    huge[4] = 0xFF;
    huge[5] = 0xFF;
    huge[6] = 0xFF;
    huge[7] = 0x7F;  // width 2^31 - 1
    EXPECT_THROW(decode_bitmap(huge.data(), huge.size()), std::runtime_error);
    auto rle = picture;
    rle[16] = 1;  // compressed
    EXPECT_THROW(decode_bitmap(rle.data(), rle.size()), std::runtime_error);
}

TEST(BitmapDecoding, PaletteIndexesBeyondThePaletteDrawBlack) {
    // 8-bit, 2 x 1, a palette of one colour; the second pixel names colour 7.
    std::vector<unsigned char> b(40 + 4 + 4, 0);
    b[0] = 40;
    b[4] = 2;
    b[8] = 1;
    b[12] = 1;
    b[14] = 8;
    b[32] = 1;  // one palette entry
    b[40] = 0x10;  // blue
    b[41] = 0x20;  // green
    b[42] = 0x30;  // red
    b[44] = 0;
    b[45] = 7;
    const Image image = decode_bitmap(b.data(), b.size());
    EXPECT_EQ(image.pixel(0, 0), 0xFF302010u);
    EXPECT_EQ(image.pixel(1, 0), 0xFF000000u);
}

// The cached window (each gauge kept at its placed size, redrawn only when
// what it shows changed) draws what drawing every layer anew draws, and
// follows a change of a gauge's value at once.
TEST_F(CompositorTest, CachedWindowMatchesTheUncachedOneAndFollowsEveryChange) {
    GaugeInstance native_size(*module, &gauge, 0), scaled(*module, &gauge, 0);
    PanelConfig config;
    config.windows.resize(1);
    config.windows[0].width = 120;
    config.windows[0].height = 70;
    PanelGauge at_own_size, enlarged;
    at_own_size.x = 2;
    at_own_size.y = 3;
    enlarged.x = 50;
    enlarged.y = 5;
    enlarged.width = 60;  // one and a half times the background
    InstalledPanel panel;
    panel.gauges.push_back({&config.windows[0], &at_own_size, &native_size});
    panel.gauges.push_back({&config.windows[0], &enlarged, &scaled});
    auto source = [this](const LoadedModule&, std::uint32_t id) {
        auto it = pictures.find(id);
        if (it == pictures.end()) return LoadedModule::Resource{};
        return LoadedModule::Resource{it->second.data(), static_cast<std::uint32_t>(it->second.size())};
    };
    Compositor cached(source), uncached(source);
    uncached.set_caching(false);
    auto expect_same = [&](const Image& a, const Image& b) {
        ASSERT_EQ(a.width(), b.width());
        ASSERT_EQ(a.height(), b.height());
        // Enlarging in one go, the filter bleeds a faint halo into the
        // ring of pixels just outside the gauge; the cached picture ends
        // at the gauge's edge.
        auto on_ring = [](int x, int y) {
            const bool across = x >= 49 && x <= 110, down = y >= 4 && y <= 65;
            return ((x == 49 || x == 110) && down) || ((y == 4 || y == 65) && across);
        };
        int worst = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                for (int shift : {0, 8, 16, 24})
                    if (!on_ring(x, y))
                        worst = std::max(worst, std::abs(static_cast<int>((a.pixel(x, y) >> shift) & 0xFF) -
                                                     static_cast<int>((b.pixel(x, y) >> shift) & 0xFF)));
        EXPECT_LE(worst, 2);
    };
    host.refresh(native_size);
    host.refresh(scaled);
    for (Lighting light : {Lighting::day, Lighting::night, Lighting::day}) {
        SCOPED_TRACE(light == Lighting::day ? "day" : "night");
        expect_same(cached.draw_window(panel, config.windows[0], light), uncached.draw_window(panel, config.windows[0], light));
    }
    EXPECT_EQ(cached.gauges_drawn(), 4u) << "unchanged gauges are drawn once per lighting";
    EXPECT_EQ(cached.draw_window(panel, config.windows[0], Lighting::day).pixel(2 + 20, 3 + 25), argb(white));

    host.aircraft().set(900, 0);  // the needle turns to point right
    host.refresh(native_size);
    host.refresh(scaled);
    const Image after = cached.draw_window(panel, config.windows[0], Lighting::day);
    expect_same(after, uncached.draw_window(panel, config.windows[0], Lighting::day));
    EXPECT_EQ(after.pixel(2 + 20, 3 + 25), argb(grey));
    EXPECT_EQ(after.pixel(2 + 25, 3 + 20), argb(white));
    EXPECT_EQ(cached.gauges_drawn(), 6u);
}

// Drawn again and again, a window is the picture a new compositor draws of
// the moment, byte for byte; a picture handed out keeps its pixels while
// its holder keeps it, however often the window is drawn again after, and
// one let go is drawn over anew.
TEST_F(CompositorTest, AWindowDrawnAgainIsTheFreshPictureAndOneHeldKeepsItsPixels) {
    ThreeGauges three(*module, &gauge);
    auto& [under, enlarged, over, config, under_at, enlarged_at, over_at, panel] = three;
    const auto source = this->source();
    auto bytes_of = [](const Image& image) {
        cairo_surface_flush(image.surface());
        const unsigned char* data = cairo_image_surface_get_data(image.surface());
        return std::vector<unsigned char>(data, data + cairo_image_surface_get_stride(image.surface()) * image.height());
    };
    const struct {
        double angle;
        GaugeInstance* turned;
        bool hold;  // the picture is kept until the end
    } moments[] = {{90, &over, true},    {100, &over, false},   {33.3, &enlarged, false}, {200, &under, true},
                   {200.5, &over, false}, {-45, &enlarged, true}, {12, &under, false},    {12, &under, false}};
    Compositor compositor(source);
    std::vector<std::pair<Image, std::vector<unsigned char>>> held;
    for (const auto& m : moments) {
        SCOPED_TRACE(::testing::Message() << "needle at " << m.angle);
        host.aircraft().set(900, m.angle);
        host.refresh(*m.turned);
        for (Lighting light : {Lighting::day, Lighting::night}) {
            Image drawn = compositor.draw_window(panel, config.windows[0], light);
            const std::vector<unsigned char> fresh = bytes_of(Compositor(source).draw_window(panel, config.windows[0], light));
            ASSERT_TRUE(bytes_of(drawn) == fresh);
            if (m.hold) held.emplace_back(std::move(drawn), fresh);
        }
    }
    for (const auto& [picture, bytes] : held) EXPECT_TRUE(bytes_of(picture) == bytes);
}

// A kept window is the window draw_window draws, pixel for pixel, painted
// again after each change only where a gauge's picture changed: a gauge
// over the others, one under them (in the window's base), one enlarged,
// and none at all.
TEST_F(CompositorTest, AKeptWindowIsPaintedAgainOnlyWhereAGaugeChanged) {
    ThreeGauges three(*module, &gauge);
    auto& [under, enlarged, over, config, under_at, enlarged_at, over_at, panel] = three;
    const auto source = this->source();
    for (GaugeInstance* g : {&under, &enlarged, &over}) host.refresh(*g);
    Compositor compositor(source);
    KeptWindow kept;
    compositor.update_window(panel, config.windows[0], Lighting::day, kept);
    EXPECT_EQ(kept.changed(), (std::vector<Area>{{0, 0, 120, 70}}));
    EXPECT_TRUE(same_pixels(kept.picture(), Compositor(source).draw_window(panel, config.windows[0], Lighting::day)));

    compositor.update_window(panel, config.windows[0], Lighting::day, kept);
    EXPECT_TRUE(kept.changed().empty()) << "nothing changed";

    const struct {
        const char* what;
        GaugeInstance* changed;
        Area at;
    } cases[] = {
        {"the gauge over the others", &over, {31, 21, 40, 40}},
        {"the gauge under the others, in the window's base", &under, {2, 3, 40, 40}},
        {"the enlarged gauge", &enlarged, {50, 5, 60, 60}},
    };
    double angle = 90;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        angle += 90;
        const Image before = Compositor(source).draw_window(panel, config.windows[0], Lighting::day);
        host.aircraft().set(900, angle);
        host.refresh(*c.changed);
        compositor.update_window(panel, config.windows[0], Lighting::day, kept);
        EXPECT_TRUE(same_pixels(kept.picture(), compositor.draw_window(panel, config.windows[0], Lighting::day)));
        EXPECT_TRUE(
            same_pixels(kept.picture(), Compositor(source).draw_window(panel, config.windows[0], Lighting::day)));
        // Painted again within the gauge's place, around the needle's two
        // positions only, and every pixel that changed among what was.
        ASSERT_EQ(kept.changed().size(), 1u);
        const Area a = kept.changed()[0];
        EXPECT_TRUE(a.x >= c.at.x && a.y >= c.at.y && a.x + a.width <= c.at.x + c.at.width &&
                    a.y + a.height <= c.at.y + c.at.height);
        EXPECT_LT(a.width * a.height, c.at.width * c.at.height / 2);
        int outside = 0, inside = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                if (before.pixel(x, y) != kept.picture().pixel(x, y))
                    ++(x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height ? inside : outside);
        EXPECT_GT(inside, 0) << "the needle turned";
        EXPECT_EQ(outside, 0);
    }
    // A gauge drawn again twice between updates (a picture of another use
    // in between) is painted again where either change was.
    host.aircraft().set(900, 0);
    host.refresh(over);
    compositor.draw_window(panel, config.windows[0], Lighting::day);
    host.aircraft().set(900, 45);
    host.refresh(over);
    compositor.update_window(panel, config.windows[0], Lighting::day, kept);
    EXPECT_EQ(kept.changed(), std::vector<Area>{cases[0].at});
    EXPECT_TRUE(same_pixels(kept.picture(), Compositor(source).draw_window(panel, config.windows[0], Lighting::day)));
}

}  // namespace
}  // namespace bench::render
