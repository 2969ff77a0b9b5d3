#include "threads.h"

#include <mutex>
#include <pthread.h>
#include <sched.h>

namespace plat {
namespace {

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

int PinThreadToLowestCpu() {
    RecordProcessAffinity();
    if (!g_haveProcessSet) return -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &g_processSet)) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        if (pthread_setaffinity_np(pthread_self(), sizeof(one), &one) != 0) return -1;
        return cpu;
    }
    return -1;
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
    return std::thread([fn = std::move(fn)]() {
        RestoreThreadAffinity();
        fn();
    });
}

} // namespace plat
