#pragma once

namespace tolvarine {

class Searcher;

// Fixed-depth searches of three test positions, timed, with the speed report.
void runBenchmark(Searcher& searcher);

}  // namespace tolvarine
