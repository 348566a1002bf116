#include "engine/benchmark.h"

#include <ctime>
#include <memory>
#include <sstream>
#include <string_view>
#include <utility>

#include "board/board.h"
#include "engine/output.h"
#include "search/cpu_clock.h"
#include "search/searcher.h"
#include "search/strong_searcher.h"

namespace tolvarine {

namespace {

struct BenchmarkPosition {
  std::string_view fen;
  std::string_view header;
};

// The trailing best-move operations are part of the texts the boards are set
// from: their file letters land in the flags word as any text's would.
constexpr BenchmarkPosition kPositions[3] = {
    {"1k1r4/1pp4p/2n5/P6R/2R1p1r1/2P2p2/1PP2B1P/4K3 b - - bm e4",
     "Position 1/3 : 1k1r4/1pp4p/2n5/P6R/2R1p1r1/2P2p2/1PP2B1P/4K3 b"},
    {"2krr3/pppb1ppp/3b4/3q4/3P3n/2P2N1P/PP2B1P1/R1BQ1RK1 b - - bm Nxg2",
     "Position 2/3 : 2krr3/pppb1ppp/3b4/3q4/3P3n/2P2N1P/PP2B1P1/R1BQ1RK1 b"},
    {"r4rk1/5p2/1n4pQ/2p5/p5P1/P4N2/1qb1BP1P/R3R1K1 w - - bm Ra2",
     "Position 3/3 : r4rk1/5p2/1n4pQ/2p5/p5P1/P4N2/1qb1BP1P/R3R1K1 w"},
};

void writeSpeed(Output& output, std::clock_t start, std::uint64_t total) {
  const auto elapsed = static_cast<float>(cpuSecondsSince(start));
  const auto speed =
      elapsed > 0 ? static_cast<std::int64_t>(static_cast<float>(total) / elapsed) : 0;
  std::ostringstream out;
  out << "Benchmark completed in  : " << elapsed << " seconds\n";
  out << "Average searching speed : " << speed << " nodes/second\n";
  output.lines(out.str());
}

// Deep enough for the pruning and the table to matter, about a second in all.
#ifdef TOLVARINE_FUZZING
constexpr int kStrongDepth = 2;
#else
constexpr int kStrongDepth = 11;
#endif

}  // namespace

void runStrongBenchmark(StrongSearcher& searcher, Output& output) {
  output.line("Tolvarine benchmarking:");
  const std::clock_t start = std::clock();
  std::uint64_t total = 0;
  SearchReport* const report = searcher.report;
  const GameHistory game = std::exchange(searcher.game, GameHistory{});
  for (const BenchmarkPosition& p : kPositions) {
    output.line(p.header);
    Board board(p.fen);
    searcher.clearHash();
    SearchLimits limits;
    limits.infinite = true;
    limits.maxDepth = kStrongDepth;
    const std::clock_t began = std::clock();
    // Its lines are the thinking of no game: only the count is written.
    searcher.report = nullptr;
    const auto stop = std::exchange(searcher.stopRequested, nullptr);
    searcher.findBestMove(board, limits);
    searcher.stopRequested = stop;
    searcher.report = report;
    total += searcher.searchNodes();
    if (report) report->iterationDone(searcher.searchNodes(), cpuSecondsSince(began));
  }
  searcher.game = game;
  writeSpeed(output, start, total);
}

void runBenchmark(Searcher& searcher, Output& output) {
  output.line("Tolvarine benchmarking:");
  std::unique_ptr<Board> boards[3];
  for (int i = 0; i < 3; ++i) boards[i] = std::make_unique<Board>(kPositions[i].fen);

  const std::clock_t start = std::clock();
  std::uint64_t total = 0;
  for (int i = 0; i < 3; ++i) {
    output.line(kPositions[i].header);
    searcher.searchFixedDepth(*boards[i]);
    total += searcher.nodes;
  }
  writeSpeed(output, start, total);
}

}  // namespace tolvarine
