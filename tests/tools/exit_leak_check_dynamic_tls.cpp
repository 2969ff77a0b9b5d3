// Must end cleanly: the leak check at exit with a dynamic thread-local block (one of a module
// loaded at run time, as the GL driver's are) placed 16 bytes past a page boundary. The sanitizer
// runtime of GCC 12 and LLVM 14 takes such a block for an old C library's block with a header in
// front, records the two words before it as the block's place and size, and its stop-the-world
// tracer then dies scanning that range ("Tracer caught signal 11"), failing a suite that passed.
// The suites' sanitizer settings turn that interception off (intercept_tls_get_addr=0; the block
// is still scanned, being reachable from the thread's TLS vector). Run with
// GLIBC_TUNABLES=glibc.rtld.optional_static_tls=0 so the loader cannot put the block in the static
// TLS area's spare room.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    void* module = dlopen(argv[1], RTLD_NOW);
    if (!module) {
        std::printf("cannot load %s: %s\n", argv[1], dlerror());
        return 2;
    }
    auto touch = reinterpret_cast<char* (*)()>(dlsym(module, "TouchDynamicTls"));
    if (!touch) return 2;
    // Blocks of the TLS block's size class come one after the other: stop when the next one starts
    // 16 bytes past a page boundary. The blocks are kept, so none of them is a leak.
    static void* held[4096];
    constexpr size_t kBlock = 32;
    constexpr uintptr_t kSpan = 48; // the size class of a 32-byte block under the sanitizer
    int n = 0;
    while (n < 4096) {
        held[n] = std::malloc(kBlock);
        if ((reinterpret_cast<uintptr_t>(held[n++]) + kSpan) % 4096 == 16) break;
    }
    const auto at = reinterpret_cast<uintptr_t>(touch()) % 4096;
    std::printf("dynamic TLS block at page offset %lu after %d blocks\n", static_cast<unsigned long>(at), n);
    // Any other offset means the block was not placed where the runtime misreads it.
    return at == 16 ? 0 : 3;
}
