/*
 * Records the process's processor set once, into file-level globals every function reads. Pinning
 * picks one processor from that set, and restoring writes the whole set back onto the calling
 * thread. Masks report only processors 0..63, while pin and restore work on the full set.
 */
#include "platform/win/threads.h"

#include <bit>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace plat {
namespace {

// call_once makes the first recording happen exactly once when several threads call at the same
// time.
std::once_flag g_recordOnce;
cpu_set_t g_processSet;
bool g_haveProcessSet = false;

void RecordNow() {
    CPU_ZERO(&g_processSet);
    g_haveProcessSet = sched_getaffinity(0, sizeof(g_processSet), &g_processSet) == 0;
}

uint64_t MaskOf(const cpu_set_t& set) {
    uint64_t mask = 0;
    for (int cpu = 0; cpu < 64; ++cpu) {
        if (CPU_ISSET(cpu, &set)) mask |= uint64_t{1} << cpu;
    }
    return mask;
}

} // namespace

void RecordProcessAffinity() {
    std::call_once(g_recordOnce, RecordNow);
}

uint64_t GetProcessAffinityMask() {
    RecordProcessAffinity();
    return g_haveProcessSet ? MaskOf(g_processSet) : 0;
}

int LowestCpuInMask(uint64_t mask) {
    if (mask == 0) return -1;
    const uint64_t lowest = mask & (~mask + 1);
    return std::countr_zero(lowest);
}

int PinThreadToLowestCpu() {
    RecordProcessAffinity();
    if (!g_haveProcessSet) return -1;
    // Processors 0..63 follow the mask rule; a process that only has higher processors takes the
    // lowest of its set.
    int cpu = LowestCpuInMask(MaskOf(g_processSet));
    // A set holding only processors 70 and 72 gives a mask of 0, and this loop takes 70.
    for (int i = 64; cpu < 0 && i < CPU_SETSIZE; ++i) {
        if (CPU_ISSET(i, &g_processSet)) cpu = i;
    }
    if (cpu < 0) return -1;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (pthread_setaffinity_np(pthread_self(), sizeof(one), &one) != 0) return -1;
    return cpu;
}

bool RestoreThreadAffinity() {
    RecordProcessAffinity();
    if (!g_haveProcessSet) return false;
    return pthread_setaffinity_np(pthread_self(), sizeof(g_processSet), &g_processSet) == 0;
}

uint64_t GetThreadAffinityMask() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (pthread_getaffinity_np(pthread_self(), sizeof(set), &set) != 0) return 0;
    return MaskOf(set);
}

std::thread StartThread(std::function<void()> fn) {
    RecordProcessAffinity();
    // fn moves into the thread, whose affinity is set back before fn runs, so a pin of the
    // creating thread does not carry over.
    return std::thread([fn = std::move(fn)]() {
        RestoreThreadAffinity();
        fn();
    });
}

bool IsMainThread() {
    // Only the main thread's thread id equals the process id.
    return gettid() == getpid();
}

} // namespace plat
