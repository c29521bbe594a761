// The C library's sine, power, arctangent and minimum, and its number
// formatting, run on the x87 unit on this target, and the x87's precision
// and exception masks are the host's: a Direct3D host leaves it at 24
// bits, and a host may unmask exceptions. The linker routes the modules'
// calls of these routines here (--wrap); each call runs at the x87's full
// precision with every exception masked and gives the caller its control
// word, its SSE control register and a clean x87 status back, so that a
// result does not depend on the host's mode and nothing traps in the
// host's code after we return.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace {

// Full (64-bit) precision, round to nearest, every exception masked.
constexpr std::uint16_t x87_full_precision_masked = 0x037F;
constexpr std::uint32_t sse_all_masked = 0x1F80;

class PinnedFpuMode {
public:
    PinnedFpuMode() {
        __asm__ volatile("fnstcw %0" : "=m"(x87_control_));
        __asm__ volatile("stmxcsr %0" : "=m"(sse_control_));
        const std::uint16_t x87 = x87_full_precision_masked;
        const std::uint32_t sse = sse_all_masked;
        __asm__ volatile("fldcw %0" : : "m"(x87));
        __asm__ volatile("ldmxcsr %0" : : "m"(sse));
    }
    ~PinnedFpuMode() {
        // Flags raised inside would trap at the caller's next x87
        // instruction under its unmasked control word: clear them first.
        __asm__ volatile("fnclex");
        __asm__ volatile("fldcw %0" : : "m"(x87_control_));
        __asm__ volatile("ldmxcsr %0" : : "m"(sse_control_));
    }
    PinnedFpuMode(const PinnedFpuMode&) = delete;
    PinnedFpuMode& operator=(const PinnedFpuMode&) = delete;

private:
    std::uint16_t x87_control_;
    std::uint32_t sse_control_;
};

}  // namespace

extern "C" {

double __real_sin(double);
double __real_pow(double, double);
double __real_atan2(double, double);
double __real_fmin(double, double);
int __real___mingw_vsnprintf(char*, std::size_t, const char*, va_list);

double __wrap_sin(double x) {
    PinnedFpuMode pinned;
    return __real_sin(x);
}

double __wrap_pow(double x, double y) {
    PinnedFpuMode pinned;
    return __real_pow(x, y);
}

double __wrap_atan2(double y, double x) {
    PinnedFpuMode pinned;
    return __real_atan2(y, x);
}

double __wrap_fmin(double x, double y) {
    PinnedFpuMode pinned;
    return __real_fmin(x, y);
}

int __wrap___mingw_vsnprintf(char* buffer, std::size_t size, const char* format, va_list arguments) {
    PinnedFpuMode pinned;
    return __real___mingw_vsnprintf(buffer, size, format, arguments);
}

}  // extern "C"
