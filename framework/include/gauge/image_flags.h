// The drawing-flag combinations the gauges give their elements, each named
// once for what the host does with the picture.
#pragma once

#include <cstdint>

#include "gauge/abi.h"

namespace gauge::image {

// Drawn with its transparent colour see-through, over what lies beneath.
inline constexpr std::uint32_t transparent = IMAGE_USE_TRANSPARENCY;
// Transparent, and erased before each redraw: backgrounds, covers, switch
// pictures.
inline constexpr std::uint32_t erased = IMAGE_USE_TRANSPARENCY | IMAGE_USE_ERASE;
// Erased and turned smoothly: pointers that are not lit.
inline constexpr std::uint32_t erased_smooth = erased | IMAGE_BILINEAR_COLOR;
// Erased and bright, never dimmed with the cockpit light: lamps and
// displays that shine by themselves.
inline constexpr std::uint32_t bright = erased | IMAGE_USE_BRIGHT;
// Erased and lit by the panel lights at night: faces, dials, drums.
inline constexpr std::uint32_t luminous = erased | IMAGE_USE_LUMINOUS;
// Luminous and turned smoothly: needles, cards and hands.
inline constexpr std::uint32_t luminous_smooth = luminous | IMAGE_BILINEAR_COLOR;
// Lit at night but not erased before redraw: a face drawn over by nothing
// that moves off it.
inline constexpr std::uint32_t luminous_unerased = IMAGE_USE_TRANSPARENCY | IMAGE_USE_LUMINOUS;

// What a lamp's icon callback returns: its one picture when lit, nothing
// when dark.
inline constexpr std::int32_t lamp_lit = 0;
inline constexpr std::int32_t lamp_dark = -1;
constexpr FLOAT64 lamp(bool lit) { return lit ? lamp_lit : lamp_dark; }

static_assert(transparent == 0x1 && erased == 0x3 && erased_smooth == 0x83 && bright == 0x7 &&
              luminous == 0x4003 && luminous_smooth == 0x4083 && luminous_unerased == 0x4001);

}  // namespace gauge::image
