/*
 * Sorts its own copy of a run's values to give their median, least and greatest, and gives all
 * three as zero for an empty run.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The median, least and greatest of a run's values.
struct Spread {
    double median = 0;
    double least = 0;
    double greatest = 0;
};

inline Spread SpreadOf(std::vector<double> values) {
    Spread spread;
    if (values.empty()) return spread;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // An even count averages the two middle values: {1, 3, 5, 7} gives (3 + 5) / 2 = 4.
    spread.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    spread.least = values.front();
    spread.greatest = values.back();
    return spread;
}
