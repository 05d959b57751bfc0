// How the window benchmarks report: one `name value` line per figure, each
// the median of a few runs, written out at once so that a run cut short
// still shows what it measured.
#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline void print(const char* name, double value)
{
    std::printf("%s %.2f\n", name, value);
    std::fflush(stdout);
}

// A long session's memory: resident after 15 and after 30 rounds, and the
// growth between them beside one round's texts, which it must stay below.
inline void printSession(double after15, double after30, double roundMib)
{
    print("session_rss_15_rounds_mib", after15);
    print("session_rss_30_rounds_mib", after30);
    print("session_round_texts_mib", roundMib);
    print("session_growth_vs_round", (after30 - after15) / roundMib);
}
