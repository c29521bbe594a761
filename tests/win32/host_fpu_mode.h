// The FPU mode of a simulator whose Direct3D device was created without
// asking to keep the FPU state: the x87 at single (24-bit) precision. On
// top of it the invalid, divide-by-zero and overflow exceptions unmasked,
// on the x87 and in SSE, as a host with floating-point traps on has them.
#pragma once

#include <cstdint>
#include <string>

namespace bench::testing {

struct FpuMode {
    std::uint16_t x87_control;
    std::uint32_t sse_control;
};

// Single precision, round to nearest; invalid, zero-divide and overflow
// unmasked (denormal, underflow and inexact stay masked).
inline constexpr FpuMode host_single_precision_trapping = {0x0072, 0x1900};

inline FpuMode current_fpu_mode() {
    FpuMode mode{};
    __asm__ volatile("fnstcw %0" : "=m"(mode.x87_control));
    __asm__ volatile("stmxcsr %0" : "=m"(mode.sse_control));
    mode.sse_control &= 0xFFC0;  // the control bits, not the status flags
    return mode;
}

inline void set_fpu_mode(const FpuMode& mode) {
    const std::uint32_t sse = mode.sse_control & 0xFFC0;
    __asm__ volatile("fnclex");
    __asm__ volatile("fldcw %0" : : "m"(mode.x87_control));
    __asm__ volatile("ldmxcsr %0" : : "m"(sse));
}

inline bool operator==(const FpuMode& a, const FpuMode& b) {
    return a.x87_control == b.x87_control && a.sse_control == b.sse_control;
}

inline std::string describe(const FpuMode& mode) {
    char text[64];
    __builtin_snprintf(text, sizeof text, "x87 control 0x%04X, MXCSR 0x%04X", mode.x87_control,
                       static_cast<unsigned>(mode.sse_control));
    return text;
}

}  // namespace bench::testing
