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

// What the caller had. Plain calls rather than a guard object: nothing
// here may bring the C++ unwinder into a module, whose static mutex would
// outlive every unload of the module by a handle or two.
struct CallerFpuMode {
    std::uint16_t x87_control;
    std::uint32_t sse_control;
};

inline CallerFpuMode pin_fpu_mode() {
    CallerFpuMode caller;
    __asm__ volatile("fnstcw %0" : "=m"(caller.x87_control));
    __asm__ volatile("stmxcsr %0" : "=m"(caller.sse_control));
    const std::uint16_t x87 = x87_full_precision_masked;
    const std::uint32_t sse = sse_all_masked;
    __asm__ volatile("fldcw %0" : : "m"(x87));
    __asm__ volatile("ldmxcsr %0" : : "m"(sse));
    return caller;
}

// Flags raised inside would trap at the caller's next x87 instruction
// under its unmasked control word: they are cleared first.
inline void give_back_fpu_mode(const CallerFpuMode& caller) {
    __asm__ volatile("fnclex");
    __asm__ volatile("fldcw %0" : : "m"(caller.x87_control));
    __asm__ volatile("ldmxcsr %0" : : "m"(caller.sse_control));
}

}  // namespace

extern "C" {

double __real_sin(double);
double __real_pow(double, double);
double __real_atan2(double, double);
double __real_fmin(double, double);
int __real___mingw_vsnprintf(char*, std::size_t, const char*, va_list);

double __wrap_sin(double x) {
    const CallerFpuMode caller = pin_fpu_mode();
    const double result = __real_sin(x);
    give_back_fpu_mode(caller);
    return result;
}

double __wrap_pow(double x, double y) {
    const CallerFpuMode caller = pin_fpu_mode();
    const double result = __real_pow(x, y);
    give_back_fpu_mode(caller);
    return result;
}

double __wrap_atan2(double y, double x) {
    const CallerFpuMode caller = pin_fpu_mode();
    const double result = __real_atan2(y, x);
    give_back_fpu_mode(caller);
    return result;
}

double __wrap_fmin(double x, double y) {
    const CallerFpuMode caller = pin_fpu_mode();
    const double result = __real_fmin(x, y);
    give_back_fpu_mode(caller);
    return result;
}

int __wrap___mingw_vsnprintf(char* buffer, std::size_t size, const char* format, va_list arguments) {
    const CallerFpuMode caller = pin_fpu_mode();
    const int written = __real___mingw_vsnprintf(buffer, size, format, arguments);
    give_back_fpu_mode(caller);
    return written;
}

}  // extern "C"
