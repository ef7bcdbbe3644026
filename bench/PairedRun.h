#pragma once

// Runs a figure and its yardstick in turn, once each per iteration (the order swapping every time), so
// that the machine's other load, and a disk's flushes, fall on both alike. The benchmark's time (manual
// time) is the figure's mean; its label carries the yardstick's, "yardstick_us=<mean>", which bench/run.sh
// reads from each repetition. Each step returns false, after SkipWithError, to stop the run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

template <class Figure, class AfterFigure, class Yardstick, class AfterYardstick>
void RunPaired(benchmark::State& state, Figure figure, AfterFigure afterFigure, Yardstick yardstick,
               AfterYardstick afterYardstick) {
    using Clock = std::chrono::steady_clock;
    auto timed = [](auto& step, double& seconds) {
        const Clock::time_point start = Clock::now();
        const bool ok = step();
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return ok;
    };
    double yardstickTotal = 0;
    long runs = 0;
    for (auto _ : state) {
        double figureSeconds = 0;
        double yardstickSeconds = 0;
        bool ok = true;
        if (runs % 2 == 0) {
            ok = timed(figure, figureSeconds) && (afterFigure(), timed(yardstick, yardstickSeconds));
            if (ok)
                afterYardstick();
        } else {
            ok = timed(yardstick, yardstickSeconds) && (afterYardstick(), timed(figure, figureSeconds));
            if (ok)
                afterFigure();
        }
        if (!ok)
            break;
        state.SetIterationTime(figureSeconds);
        yardstickTotal += yardstickSeconds;
        ++runs;
    }
    if (runs > 0)
        state.SetLabel("yardstick_us=" + std::to_string(yardstickTotal / static_cast<double>(runs) * 1e6));
}
