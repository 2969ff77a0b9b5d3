// A subject and its floor timed in alternation inside one benchmark, so both run on the same machine
// state; the "ratio" counter is subject time / floor time. Run with
//   --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// and read the median rows. Thread CPU time by default; process CPU time where workers do the job;
// wall time where the work ends in a wait for another processor (a GPU's finish); the children's
// CPU time where the work is other programs run to their end.
#pragma once

#include <benchmark/benchmark.h>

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
    explicit CRatio(EClock clock = EClock::Thread) : m_eClock(clock) {}

    // Times one run of each; the order alternates from call to call.
    template <class TSubject, class TFloor>
    void Run(TSubject&& subject, TFloor&& floor) {
        if (m_bFloorFirst) Time(floor, m_dFloor);
        Time(subject, m_dSubject);
        if (!m_bFloorFirst) Time(floor, m_dFloor);
        m_bFloorFirst = !m_bFloorFirst;
        ++m_nRuns;
    }

    template <class TWork>
    void Subject(TWork&& work) {
        Time(work, m_dSubject);
    }
    template <class TWork>
    void Floor(TWork&& work) {
        Time(work, m_dFloor);
    }

    // Sets "ratio" and both mean times per run in milliseconds.
    void Report(benchmark::State& state, long runs = -1) const {
        const double n = static_cast<double>(runs > 0 ? runs : (m_nRuns > 0 ? m_nRuns : 1));
        state.counters["ratio"] = m_dFloor > 0 ? m_dSubject / m_dFloor : 0.0;
        state.counters["subject_ms"] = 1e3 * m_dSubject / n;
        state.counters["floor_ms"] = 1e3 * m_dFloor / n;
    }

    double SubjectSeconds() const { return m_dSubject; }
    double FloorSeconds() const { return m_dFloor; }

private:
    template <class TWork>
    void Time(TWork& work, double& total) {
        const double start = CpuSeconds(m_eClock);
        work();
        total += CpuSeconds(m_eClock) - start;
    }

    EClock m_eClock;
    double m_dSubject = 0.0;
    double m_dFloor = 0.0;
    long m_nRuns = 0;
    bool m_bFloorFirst = false;
};

} // namespace bench
