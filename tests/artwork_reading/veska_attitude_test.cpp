// The Veska attitude indicator ("Umjetni_Horizont_Mali"): its horizon
// picture, a sprite, moves with the pitch and turns with the bank behind a
// fixed bank scale. Composed from the generator's own bitmaps as the host
// places them (DESIGN.md, sprites), the pitch ladder must read the pitch at
// the aircraft symbol, and no marking of the horizon may show among the
// bank scale's numerals at any pitch and bank the picture can show.
// The pictures are written by the native generator into the native build
// tree; the win32 programs have none to read.
#ifndef _WIN32
#include "artwork_records.h"

namespace bench::testing {
namespace {

constexpr std::uint32_t horizon_picture = 1020;
constexpr std::uint32_t bank_scale_picture = 1010;
constexpr double pi = 3.14159265358979323846;

struct GaugePoint {
    double x, y;
};

// Where a point of the sprite's texture stands in the gauge: the texture's
// centre at the element's derived centre, turned clockwise on the screen by
// the picture turn.
GaugePoint on_gauge(const ElementState& e, const DrawnBitmap& texture, double tx, double ty) {
    const double turn = e.sprite_picture_turn_deg * pi / 180, c = std::cos(turn), s = std::sin(turn);
    const double dx = tx - texture.width / 2.0, dy = ty - texture.height / 2.0;
    return {e.sprite_centre_x + c * dx - s * dy, e.sprite_centre_y + s * dx + c * dy};
}

// The texture's colour seen at a gauge pixel, if the mask lets it show.
const std::array<std::uint8_t, 3>* seen_at(const ElementState& e, const DrawnBitmap& texture, const DrawnBitmap& mask,
                                           double px, double py) {
    const int mx = static_cast<int>(std::floor(px - e.element->position.x));
    const int my = static_cast<int>(std::floor(py - e.element->position.y));
    if (!mask.black(mx, my) || mx < 0 || my < 0 || mx >= mask.width || my >= mask.height) return nullptr;
    const double turn = e.sprite_picture_turn_deg * pi / 180, c = std::cos(turn), s = std::sin(turn);
    const double dx = px - e.sprite_centre_x, dy = py - e.sprite_centre_y;
    const int tx = static_cast<int>(std::floor(c * dx + s * dy + texture.width / 2.0));
    const int ty = static_cast<int>(std::floor(-s * dx + c * dy + texture.height / 2.0));
    if (tx < 0 || ty < 0 || tx >= texture.width || ty >= texture.height) return nullptr;
    return &texture.at(tx, ty);
}

bool white_paint(const std::array<std::uint8_t, 3>& c) { return c[0] > 190 && c[1] > 190 && c[2] > 190; }

struct Attitude : ::testing::Test {
    std::map<std::uint32_t, DrawnPicture> drawn;
    DrawnBitmap texture, mask, bank_scale;
    Host host;
    GaugeInstance* gauge = nullptr;
    const ElementState* horizon = nullptr;

    void SetUp() override {
        REQUIRE_MODULES("veska_mainpanel");
        drawn = drawn_pictures("veska_mainpanel");
        texture = drawn_bitmap("veska_mainpanel", horizon_picture);
        mask = drawn_bitmap("veska_mainpanel", horizon_picture + 1);
        bank_scale = drawn_bitmap("veska_mainpanel", bank_scale_picture);
        host.hold_time(true);
        LoadedModule& module = host.load(module_path("veska_mainpanel"));
        gauge = &host.install(module, "Umjetni_Horizont_Mali");
        horizon = &gauge->element_with_bitmap(horizon_picture);
    }
    void fly(double pitch_deg, double bank_deg) {
        host.aircraft().set(token::pitch_deg, pitch_deg);
        host.aircraft().set(token::bank_deg, bank_deg);
        host.frame();
    }
};

// Each ladder line's middle, at its pitch, lies on the point the horizon
// turns about, where the aircraft symbol's dot is painted, for climbs and
// descents alike (a ladder drawn upside down puts the climb numerals in
// the earth and fails). Wings level: the host shifts the picture straight
// up or down on the screen and turns it about its own centre, so in a bank
// the line at the symbol is the pitch times the cosine of the bank.
TEST_F(Attitude, PitchLadderReadsThePitchAtTheAircraftSymbol) {
    ASSERT_EQ(drawn.at(horizon_picture).scales.size(), 1u);
    const DrawnScale& ladder = drawn.at(horizon_picture).scales.front();
    const double symbol_x = horizon->element->offset.x, symbol_y = horizon->element->offset.y;
    int numerals = 0;
    for (const DrawnMark& mark : ladder.marks) {
        numerals += mark.label.empty() ? 0 : 1;
        fly(mark.value, 0);
        const GaugePoint at = on_gauge(*horizon, texture, mark.x, mark.y);
        EXPECT_NEAR(std::hypot(at.x - symbol_x, at.y - symbol_y), 0, 1.5)
            << "at pitch " << mark.value << "° the line \"" << mark.label << "\" stands at (" << at.x << ", " << at.y
            << "), the symbol at (" << symbol_x << ", " << symbol_y << ")";
    }
    EXPECT_GE(numerals, 2) << "a ladder needs numerals to be read";
}

// Around each bank numeral (a box beyond its tick, where it is painted),
// wherever the bank scale's picture leaves the glass clear, the horizon
// shows no white paint of its ladder or horizon line, at any pitch the
// picture covers and any bank.
TEST_F(Attitude, NoHorizonMarkingShowsAmongTheBankNumerals) {
    const auto& scales = drawn.at(bank_scale_picture).scales;
    ASSERT_FALSE(scales.empty());
    const DrawnScale& bank = scales.front();
    struct Box {
        std::string label;
        double x, y;
    };
    std::vector<Box> boxes;
    for (const DrawnMark& m : bank.marks) {
        if (m.label.empty()) continue;
        const double r = std::hypot(m.x - bank.pivot_x, m.y - bank.pivot_y);
        const double ux = (m.x - bank.pivot_x) / r, uy = (m.y - bank.pivot_y) / r;
        boxes.push_back({m.label, m.x + ux * 24, m.y + uy * 24});
    }
    ASSERT_GE(boxes.size(), 2u);
    constexpr int half_box = 12;
    // The picture is 512 pixels tall at 5 pixels a degree: beyond ±51° of
    // pitch it has nothing left to show.
    for (int pitch = -50; pitch <= 50; pitch += 2) {
        for (int bank_deg = -180; bank_deg < 180; bank_deg += 5) {
            fly(pitch, bank_deg);
            for (const Box& box : boxes) {
                int shown = 0;
                for (int y = -half_box; y <= half_box; ++y)
                    for (int x = -half_box; x <= half_box; ++x) {
                        const double px = std::floor(box.x) + x + 0.5, py = std::floor(box.y) + y + 0.5;
                        if (!bank_scale.black(static_cast<int>(px), static_cast<int>(py))) continue;
                        const auto* seen = seen_at(*horizon, texture, mask, px, py);
                        if (seen != nullptr && white_paint(*seen)) ++shown;
                    }
                EXPECT_EQ(shown, 0) << "at pitch " << pitch << "° and bank " << bank_deg
                                    << "° the horizon's paint shows among the bank numeral \"" << box.label << "\"";
                if (shown > 0) return;
            }
        }
    }
}

}  // namespace
}  // namespace bench::testing
#endif
