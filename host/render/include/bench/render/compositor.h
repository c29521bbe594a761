// The bench's compositor: draws a gauge instance exactly as the host's
// element engine last derived it, and panel windows from the gauges a
// panel places on them. Cairo does the drawing and writes the PNGs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "bench/host.h"
#include "bench/panel_config.h"
#include "bench/render/text.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace bench::render {

// Day: every element as painted. Night: the cockpit is dark; bright
// elements (flag 0x4) stay undimmed and luminous ones (0x4000) are lit by
// the panel lights.
enum class Lighting { day, night };

// How an element is lit: as painted, dimmed with the cockpit at night, or
// lit by the panel lights at night.
enum class Light { as_painted = 0, dimmed = 1, panel_lit = 2 };

// A module's bitmap as one element uses it: as painted, with pure black
// left out (image flag 0x1), or as a mask opaque exactly where pure black;
// lit for the hour.
enum class Look { plain = 0, transparent = 1, mask = 2 };
struct BitmapUse {
    std::uint32_t id = 0;
    Look look = Look::plain;
    Light light = Light::as_painted;
    bool operator==(const BitmapUse&) const = default;
};

// Where and how one element is painted, in its gauge's pixels: the one
// account of the drawing rules, which the compositor paints from and the
// viewer's page paints from alike. A bitmap is painted under the transform
// translate(x, y), rotate(turn_deg clockwise), scale(1 / scale_x,
// 1 / scale_y), with its pixel (pivot_x, pivot_y) at the origin, sampled
// bilinearly when smooth and from the nearest pixel otherwise; when masked,
// only where the mask (placed at mask_x, mask_y) is opaque. A string is its
// box with its text.
struct Placement {
    enum class Kind { nothing, bitmap, text };
    Kind kind = Kind::nothing;
    BitmapUse picture;
    bool smooth = false;
    double x = 0, y = 0, turn_deg = 0, pivot_x = 0, pivot_y = 0, scale_x = 1, scale_y = 1;
    bool masked = false;
    BitmapUse mask;
    int mask_x = 0, mask_y = 0;
    TextBox box;
    std::string text;  // UTF-8
};

// An owned cairo image surface.
class Image {
public:
    Image() = default;
    explicit Image(cairo_surface_t* surface) : surface_(surface) {}
    Image(int width, int height);
    ~Image();
    Image(Image&& other) noexcept : surface_(other.surface_) { other.surface_ = nullptr; }
    Image& operator=(Image&& other) noexcept;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    cairo_surface_t* surface() const { return surface_; }
    explicit operator bool() const { return surface_ != nullptr; }
    int width() const;
    int height() const;
    // Straight (not premultiplied) colour of one pixel, 0xAARRGGBB.
    std::uint32_t pixel(int x, int y) const;
    void write_png(const std::string& path) const;

private:
    cairo_surface_t* surface_ = nullptr;
};

// Two pictures of one size with the same pixels, byte for byte.
bool same_pixels(const Image& a, const Image& b);

// A rectangle of a picture, in its pixels.
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Area&) const = default;
};

// A window kept drawn between frames by Compositor::update_window: each
// update paints again only where a gauge's picture changed, and says where.
class KeptWindow {
public:
    const Image& picture() const { return picture_; }
    // Where the last update painted: the whole window at the first, nothing
    // when no gauge of the window changed. Areas may overlap.
    const std::vector<Area>& changed() const { return changed_; }

private:
    friend class Compositor;
    struct Layer {
        const void* picture = nullptr;  // the gauge's cached picture
        std::uint64_t version = 0;      // as painted
        Area area;
    };
    Image picture_;
    std::vector<Layer> layers_;
    std::vector<Area> changed_;
};

// A decoded BITMAP resource (BITMAPINFOHEADER first, 8-bit palette or
// 24-bit, bottom-up or top-down), opaque; throws std::runtime_error when
// the bytes do not hold a whole bitmap of a kind the modules use.
Image decode_bitmap(const unsigned char* data, std::size_t size);

// The module bitmaps and window backgrounds of a run, decoded and lit
// once and shared by its compositors (one per window and light, drawing on
// threads of their own): each picture is made by whichever compositor
// first asks for it, while the others asking for the same one wait, and is
// never changed after. Safe to use from several threads at once; each
// compositor paints through surfaces of its own over the shared pixels.
class BitmapCache {
public:
    // Where the bitmaps come from: the module's own BITMAP resources, or
    // pictures a test makes.
    using Source = std::function<LoadedModule::Resource(const LoadedModule&, std::uint32_t id)>;
    explicit BitmapCache(Source source = {}) : source_(std::move(source)) {}
    BitmapCache(const BitmapCache&) = delete;
    BitmapCache& operator=(const BitmapCache&) = delete;

    // A picture, or none and why (empty when simply absent).
    struct Picture {
        Image image;
        std::string failure;
    };
    // The bitmap a use names, decoded and lit.
    const Picture& bitmap(const LoadedModule& module, const BitmapUse& use);
    // A window's background file, decoded by `decode` (which may throw:
    // then nothing is kept and the next ask decodes again).
    const Image& background(const std::string& file, const std::function<Image()>& decode);

private:
    struct Entry {
        std::once_flag made;
        Picture picture;
    };
    // The entry of a key, made empty at the first ask.
    template <class Key>
    Entry& entry(std::map<Key, std::unique_ptr<Entry>>& entries, const Key& key);
    // The bitmap as decoded, before any use derives from it.
    const Picture& decoded(const LoadedModule& module, std::uint32_t id);

    Source source_;
    std::mutex lock_;  // over the maps, not their entries
    std::map<std::tuple<const LoadedModule*, std::uint32_t, int, int>, std::unique_ptr<Entry>> bitmaps_;
    std::map<std::string, std::unique_ptr<Entry>> backgrounds_;
};

class Compositor {
public:
    using BitmapSource = BitmapCache::Source;
    // Where a note about something that could not be drawn goes (each
    // distinct note once); by default one line on standard error.
    using NoteSink = std::function<void(const std::string&)>;
    Compositor() : cache_(std::make_shared<BitmapCache>()) {}
    explicit Compositor(BitmapSource source) : cache_(std::make_shared<BitmapCache>(std::move(source))) {}
    // Sharing the bitmaps of `cache` with the other compositors that use it.
    explicit Compositor(std::shared_ptr<BitmapCache> cache) : cache_(std::move(cache)) {}
    void set_note_sink(NoteSink sink) { note_sink_ = std::move(sink); }
    // Every distinct note so far, in order.
    const std::vector<std::string>& notes() const { return notes_; }

    // The size of a gauge as drawn: its background's (the root element's
    // bitmap), or the extent of its elements when the root has none.
    std::pair<int, int> gauge_size(const GaugeInstance& instance);

    // The gauge at its background's size. An element that cannot be drawn
    // (a bitmap that does not decode, a drawing cairo refuses) is left out
    // with a note; the rest of the gauge is drawn.
    Image draw_gauge(const GaugeInstance& instance, Lighting lighting);

    // Where and how an element is painted as the engine last derived it;
    // nothing for a hidden element or one whose bitmaps are absent.
    Placement placement_of(const LoadedModule& module, const ElementState& s, Lighting lighting);
    // Decodes and lights the bitmaps the gauge shows now, so that drawing
    // it (here or in a compositor sharing the bitmaps) finds them ready.
    void prepare(const GaugeInstance& instance, Lighting lighting);
    // The bitmap a placement names, decoded and lit; null when absent.
    cairo_surface_t* bitmap(const LoadedModule& module, const BitmapUse& use);

    // One panel window: its background file (if any), then each gauge in
    // panel order, scaled to its place.
    Image draw_window(const InstalledPanel& panel, const PanelWindow& window, Lighting lighting);

    // The window brought up to date in `kept` (drawn whole at the first
    // call): the picture draw_window draws, painted again only where a
    // gauge's picture changed since the last update (see
    // KeptWindow::changed). Uses the caches whether caching is on or not.
    void update_window(const InstalledPanel& panel, const PanelWindow& window, Lighting lighting, KeptWindow& kept);

    // With caching on (the default) a window keeps what does not change
    // between draws: its background at the window's size with the gauges
    // that do not move, and each gauge at its placed size, drawn again only
    // when what it shows changed. Off, every layer is drawn anew (the
    // reference the cached pictures must match).
    void set_caching(bool on) { caching_ = on; }
    // How many gauges were drawn (not reused) since the compositor was made.
    std::uint64_t gauges_drawn() const { return gauges_drawn_; }

private:
    using Variant = Look;
    // The bitmap of a module, decoded and lit; null when absent.
    cairo_surface_t* bitmap(const LoadedModule& module, std::uint32_t id, Variant variant, Lighting lighting,
                            std::uint32_t image_flags);
    cairo_surface_t* window_background(const InstalledPanel& panel, const PanelWindow& window);
    void draw_element(cairo_t* cr, const LoadedModule& module, const Placement& p);
    // The gauge as draw_gauge draws it, into `canvas` (kept when of the
    // gauge's size, else made).
    void paint_gauge(const GaugeInstance& instance, Lighting lighting, Image& canvas);
    void note(const std::string& what);

    // --- caches of draw_window ---
    // What a gauge shows, as far as drawing goes: equal appearances draw
    // equal pictures.
    struct Appearance {
        std::vector<double> values;
        std::string text;
        bool operator==(const Appearance&) const = default;
    };
    struct PlacedPicture {
        const GAUGEHDR* header = nullptr;
        Appearance shown;
        Image picture;  // at its placed size, transparent around it
        Image previous;    // the version before, drawn over at the next change
        Image canvas;      // the gauge at its own size, when placed at another
        int x = 0, y = 0;  // where it lands on its window
        std::uint64_t version = 0;
        bool previous_in_place = false;  // `previous` is the version before, of this size at this place
        bool valid = false;
    };
    struct WindowBase {
        Image picture;  // the window's fill and background, then its first gauge while unchanged
        std::vector<std::uint64_t> versions;  // of the gauges drawn into it
    };
    static void appearance_of(const GaugeInstance& instance, Appearance& out);
    const PlacedPicture& placed_picture(const PlacedGauge& placed, Lighting lighting);
    void paint_window_background(cairo_t* cr, const InstalledPanel& panel, const PanelWindow& window, Lighting lighting);
    // The window's gauges as pictures at their places (into layers_), each
    // drawn again where it changed, and the base under them.
    const WindowBase& window_layers(const InstalledPanel& panel, const PanelWindow& window, Lighting lighting);
    // The base with the later layers over it, into `out` of its size.
    void compose_window(const PanelWindow& window, const WindowBase& base, const Image& out);
    Image draw_window_cached(const InstalledPanel& panel, const PanelWindow& window, Lighting lighting);

    bool caching_ = true;
    std::uint64_t gauges_drawn_ = 0;
    std::map<std::pair<const GaugeInstance*, int>, PlacedPicture> placed_;
    std::map<std::pair<const PanelWindow*, int>, WindowBase> bases_;
    Appearance scratch_;
    std::vector<const PlacedPicture*> layers_;
    std::map<std::pair<const PanelWindow*, int>, KeptWindow> kept_;  // of draw_window_cached
    std::array<Image, 4> handed_out_;  // windows handed out, drawn into again once let go (see draw_window_cached)
    std::size_t next_handed_out_ = 0;

    // The shared pictures, and this compositor's own surfaces over them
    // (a cairo surface is painted from by one thread at a time).
    std::shared_ptr<BitmapCache> cache_;
    std::map<std::tuple<const LoadedModule*, std::uint32_t, int, int>, Image> bitmaps_;
    std::map<std::string, Image> backgrounds_;
    NoteSink note_sink_ = [](const std::string& what) { std::cerr << "gaugebench: note: " << what << "\n"; };
    std::vector<std::string> notes_;
    std::set<std::string> noted_;
};

}  // namespace bench::render
