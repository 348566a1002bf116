#pragma once

namespace tolvarine {

class Output;
class Searcher;

// Fixed-depth searches of three test positions, timed, with the speed report.
void runBenchmark(Searcher& searcher, Output& output);

}  // namespace tolvarine
