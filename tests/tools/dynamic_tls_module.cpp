// A module with a small thread-local block, loaded at run time by exit_leak_check_dynamic_tls: its
// block is not in the static TLS area but allocated by the loader with malloc on first use.
namespace {
thread_local char t_block[32];
} // namespace

extern "C" char* TouchDynamicTls() {
    t_block[0] = 1;
    return t_block;
}
