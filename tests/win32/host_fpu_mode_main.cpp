// Runs a module's own test suite in the FPU mode a Direct3D host leaves:
// the x87 at single precision, and the invalid, divide-by-zero and overflow
// exceptions unmasked. Every expectation of the suite must hold as it does
// in the default mode. The mode is set before each test; a test that ends
// in another mode (a module changed the host's FPU state) fails, and a
// floating-point exception raised in a module stops the program naming the
// test and the code that raised it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "host_fpu_mode.h"

namespace {

using bench::testing::FpuMode;

const char* running_test = "(between tests)";

const char* floating_point_exception_name(DWORD code) {
    switch (code) {
    case EXCEPTION_FLT_INVALID_OPERATION: return "invalid operation";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO: return "divide by zero";
    case EXCEPTION_FLT_OVERFLOW: return "overflow";
    case EXCEPTION_FLT_UNDERFLOW: return "underflow";
    case EXCEPTION_FLT_INEXACT_RESULT: return "inexact result";
    case EXCEPTION_FLT_DENORMAL_OPERAND: return "denormal operand";
    case EXCEPTION_FLT_STACK_CHECK: return "x87 stack fault";
    case 0xC00002B4: return "SSE fault";
    case 0xC00002B5: return "SSE trap";
    default: return nullptr;
    }
}

// The bench host in this program stands in for the simulator and is not
// what is under test: a trap in its own code (it interpolates a NaN
// reading, say) is let through once, masked for that one instruction, and
// the trapping mode comes back right after it.
bool in_a_module(HMODULE module) {
    char file[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(module, file, MAX_PATH);
    return length > 4 && lstrcmpiA(file + length - 4, ".gau") == 0;
}

constexpr DWORD trace_flag = 0x100;
bool stepping_host_instruction = false;

void set_context_fpu_mode(CONTEXT& context, const FpuMode& mode) {
    context.FloatSave.ControlWord = (context.FloatSave.ControlWord & 0xFFFF0000u) | mode.x87_control;
    context.FloatSave.StatusWord &= ~0xFFu;  // exception flags and summary
    auto* fxsave = reinterpret_cast<unsigned char*>(context.ExtendedRegisters);
    *reinterpret_cast<WORD*>(fxsave + 0) = mode.x87_control;
    *reinterpret_cast<WORD*>(fxsave + 2) &= 0xFF00;
    *reinterpret_cast<DWORD*>(fxsave + 24) = mode.sse_control & 0xFFC0;
}

LONG CALLBACK report_floating_point_exception(EXCEPTION_POINTERS* info) {
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    if (code == EXCEPTION_SINGLE_STEP && stepping_host_instruction) {
        stepping_host_instruction = false;
        set_context_fpu_mode(*info->ContextRecord, bench::testing::host_single_precision_trapping);
        info->ContextRecord->EFlags &= ~trace_flag;
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    const char* name = floating_point_exception_name(code);
    if (name == nullptr) return EXCEPTION_CONTINUE_SEARCH;
    void* at = info->ExceptionRecord->ExceptionAddress;
    char file[MAX_PATH] = "?";
    HMODULE module = nullptr;
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCSTR>(at), &module))
        GetModuleFileNameA(module, file, MAX_PATH);
    if (module != nullptr && !in_a_module(module)) {
        constexpr FpuMode masked = {0x007F, 0x1F80};
        set_context_fpu_mode(*info->ContextRecord, masked);
        info->ContextRecord->EFlags |= trace_flag;
        stepping_host_instruction = true;
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    std::fprintf(stderr, "floating-point exception (%s, 0x%08lX) in %s at %p (%s+0x%lx)\n", name,
                 static_cast<unsigned long>(code), running_test, at, file,
                 static_cast<unsigned long>(static_cast<char*>(at) - reinterpret_cast<char*>(module)));
    std::fflush(stderr);
    ExitProcess(3);
}

class HostFpuMode : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override {
        name_ = std::string(test.test_suite_name()) + "." + test.name();
        running_test = name_.c_str();
        bench::testing::set_fpu_mode(bench::testing::host_single_precision_trapping);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        const FpuMode now = bench::testing::current_fpu_mode();
        bench::testing::set_fpu_mode(default_mode_);
        if (!(now == bench::testing::host_single_precision_trapping)) {
            std::fprintf(stderr, "%s left the FPU in another mode: %s instead of %s\n", running_test,
                         bench::testing::describe(now).c_str(),
                         bench::testing::describe(bench::testing::host_single_precision_trapping).c_str());
            changed_mode_ = true;
        }
        running_test = "(between tests)";
    }
    bool changed_mode() const { return changed_mode_; }

private:
    FpuMode default_mode_ = bench::testing::current_fpu_mode();
    std::string name_;
    bool changed_mode_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    AddVectoredExceptionHandler(1, report_floating_point_exception);
    auto* mode = new HostFpuMode;
    ::testing::UnitTest::GetInstance()->listeners().Append(mode);
    const int result = RUN_ALL_TESTS();
    return result != 0 ? result : (mode->changed_mode() ? 1 : 0);
}
