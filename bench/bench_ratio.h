// A subject and its floor timed in alternation inside one benchmark, so both run on the same machine
// state; the "ratio" counter is subject time / floor time. Run with
//   --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// and read the median rows. Thread CPU time by default; process CPU time where workers do the job;
// wall time where the work ends in a wait for another processor (a GPU's finish); the children's
// CPU time where the work is other programs run to their end.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <sys/resource.h>
#include <time.h>

namespace bench {

enum class EClock {
    Thread,
    Process,
    Wall,
    Children // user and system time of the child processes waited for
};

inline double CpuSeconds(EClock clock) {
    if (clock == EClock::Children) {
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        const auto seconds = [](const timeval& t) {
            return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
        };
        return seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
    timespec ts{};
    clockid_t id = CLOCK_THREAD_CPUTIME_ID;
    if (clock == EClock::Process) id = CLOCK_PROCESS_CPUTIME_ID;
    if (clock == EClock::Wall) id = CLOCK_MONOTONIC;
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

class CRatio {
public:
    // The most floors one subject is timed beside.
    static constexpr int kMaxFloors = 3;

    explicit CRatio(EClock clock = EClock::Thread) : m_eClock(clock) {}

    // Times one run of the subject and of each floor; the order turns from call to call, so each
    // runs first, last and in between equally often.
    template <class TSubject, class... TFloors>
    void Run(TSubject&& subject, TFloors&&... floors) {
        static_assert(sizeof...(TFloors) >= 1 && sizeof...(TFloors) <= kMaxFloors);
        constexpr int kWorks = 1 + static_cast<int>(sizeof...(TFloors));
        const std::function<void()> works[kWorks] = {std::ref(subject), std::ref(floors)...};
        for (int k = 0; k < kWorks; ++k) {
            const int i = static_cast<int>((m_nRuns + k) % kWorks);
            Time(works[i], m_arrSeconds[i]);
        }
        ++m_nRuns;
    }

    template <class TWork>
    void Subject(TWork&& work) {
        Time(work, m_arrSeconds[0]);
    }
    template <class TWork>
    void Floor(TWork&& work) {
        Time(work, m_arrSeconds[1]);
    }

    // Sets "ratio" (against the first floor) and both mean times per run in milliseconds.
    void Report(benchmark::State& state, long runs = -1) const {
        const double n = static_cast<double>(runs > 0 ? runs : (m_nRuns > 0 ? m_nRuns : 1));
        state.counters["ratio"] = Ratio(1);
        state.counters["subject_ms"] = 1e3 * SubjectSeconds() / n;
        state.counters["floor_ms"] = 1e3 * FloorSeconds() / n;
    }
    // Sets counter to the subject's time over that of floor (1 the first, 2 the second...).
    void ReportFloor(benchmark::State& state, const char* counter, int floor) const {
        state.counters[counter] = Ratio(floor);
    }

    double SubjectSeconds() const { return m_arrSeconds[0]; }
    double FloorSeconds(int floor = 1) const { return m_arrSeconds[floor]; }

private:
    double Ratio(int floor) const {
        return m_arrSeconds[floor] > 0 ? m_arrSeconds[0] / m_arrSeconds[floor] : 0.0;
    }

    template <class TWork>
    void Time(TWork& work, double& total) {
        const double start = CpuSeconds(m_eClock);
        work();
        total += CpuSeconds(m_eClock) - start;
    }

    EClock m_eClock;
    double m_arrSeconds[1 + kMaxFloors] = {}; // the subject's, then each floor's
    long m_nRuns = 0;
};

} // namespace bench
