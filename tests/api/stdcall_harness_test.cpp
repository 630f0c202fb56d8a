// The stdcall contract of every export, checked on the real DLL: each function is called
// with exactly the argument words its declared signature has, and the stack pointer must
// come back where it was. A function that removes more or fewer bytes than it is declared
// with (a wrong @N in the export table, a wrong prototype) moves it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "tests/support/shared_library.h"
#include "velpra.h"

// Pushes `words` arguments (last first), calls `function`, and reports how far the stack
// pointer moved across the call: 0 when the callee removed exactly those words.
extern "C" int velpra_call_measured(void* function, const uint32_t* args, int words, int* stackDelta);
asm(R"(
    .text
    .globl _velpra_call_measured
_velpra_call_measured:
    pushl %ebp
    movl %esp, %ebp
    pushl %esi
    pushl %edi
    pushl %ebx
    movl 12(%ebp), %esi
    movl 16(%ebp), %ecx
    movl %esp, %ebx
1:  testl %ecx, %ecx
    jz 2f
    decl %ecx
    pushl (%esi,%ecx,4)
    jmp 1b
2:  call *8(%ebp)
    movl %esp, %edx
    subl %ebx, %edx
    movl %ebx, %esp
    movl 20(%ebp), %ecx
    movl %edx, (%ecx)
    popl %ebx
    popl %edi
    popl %esi
    popl %ebp
    ret
)");

namespace velpra::testing {
namespace {

// A zeroed, writable block passed for every pointer argument: an empty text, and room
// for the five status bytes.
char gScratch[64];

template <typename T>
uint32_t SampleArgument() {
  if constexpr (std::is_pointer_v<T>) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(gScratch));
  } else {
    return 0;
  }
}

template <typename R, typename... Params>
int DeclaredWords(R(__stdcall*)(Params...)) {
  return static_cast<int>(sizeof...(Params));
}

template <typename R, typename... Params>
void FillArguments(R(__stdcall*)(Params...), uint32_t* args) {
  int i = 0;
  ((args[i++] = SampleArgument<Params>()), ...);
  (void)args;
  (void)i;
}

struct Measured {
  int words;
  int delta;
};

template <typename Function>
Measured CallThroughDeclaredSignature(void* address, int extraWords = 0) {
  uint32_t args[16] = {};
  auto typed = reinterpret_cast<Function*>(address);
  FillArguments(typed, args);
  const int words = DeclaredWords(typed) + extraWords;
  int delta = 1;
  velpra_call_measured(address, args, words, &delta);
  return {words, delta};
}

TEST(StdcallHarness, EveryExportRemovesExactlyItsDeclaredArguments) {
  SharedLibrary library{BuiltLibraryPath()};
  ASSERT_TRUE(library.loaded());
  std::memset(gScratch, 0, sizeof gScratch);
#define VELPRA_EXPORT(name, argumentBytes)                                                  \
  for (const std::string exported : {std::string(#name), "_" + std::string(#name)}) {       \
    void* address = library.find(exported.c_str());                                         \
    ASSERT_NE(address, nullptr) << exported;                                                \
    const Measured m = CallThroughDeclaredSignature<decltype(name)>(address);               \
    EXPECT_EQ(m.delta, 0) << exported << " with " << m.words << " argument words";          \
    EXPECT_EQ(m.words * 4, argumentBytes) << exported << ": header and export list differ"; \
  }
#include "velpra/api/export_list.h"
#undef VELPRA_EXPORT
}

// The harness itself sees a mismatch: one word too many is left on the stack.
TEST(StdcallHarness, ANonMatchingArgumentCountIsSeen) {
  SharedLibrary library{BuiltLibraryPath()};
  ASSERT_TRUE(library.loaded());
  const Measured m = CallThroughDeclaredSignature<decltype(IoControl)>(library.find("IoControl"), 1);
  EXPECT_EQ(m.delta, -4);
}

}  // namespace
}  // namespace velpra::testing
