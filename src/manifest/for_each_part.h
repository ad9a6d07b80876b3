#pragma once
// Work split in parts over threads of their own, for the catalogue's bulk steps.
#include <thread>
#include <vector>

namespace manifest_detail {

// Runs work(0..n-1), each on a thread of its own when `parallel` (part 0 on the caller's).
template <class Work>
void ForEachPart(bool parallel, unsigned n, Work&& work) {
    if (!parallel) {
        for (unsigned i = 0; i < n; ++i) work(i);
        return;
    }
    std::vector<std::jthread> threads;
    threads.reserve(n - 1);
    for (unsigned i = 1; i < n; ++i) threads.emplace_back([&work, i] { work(i); });
    work(0);
}

}  // namespace manifest_detail
