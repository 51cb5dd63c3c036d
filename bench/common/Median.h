#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace bench {

// The middle value (the upper one of an even count); 0 for none.
[[nodiscard]] inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The median over `samples` of one figure of a sample: a member (&Turn::bare) or a function of it.
template <typename Sample, typename Figure>
[[nodiscard]] double MedianOf(const std::vector<Sample>& samples, Figure figure) {
    std::vector<double> values;
    values.reserve(samples.size());
    for (const Sample& sample : samples) {
        values.push_back(std::invoke(figure, sample));
    }
    return Median(std::move(values));
}

} // namespace bench
