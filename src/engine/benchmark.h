#pragma once

namespace tolvarine {

class Output;
class Searcher;
class StrongSearcher;

// Fixed-depth searches of three test positions, timed, with the speed report.
void runBenchmark(Searcher& searcher, Output& output);
// The same positions searched by the strong search, deepening to a fixed
// depth from an empty table: its own signature.
void runStrongBenchmark(StrongSearcher& searcher, Output& output);

}  // namespace tolvarine
