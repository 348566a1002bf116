/*
 * Gives tests fixed start positions, a shared generator and evaluator, and ways to turn moves and
 * boards into values that are easy to compare and print. The generated lists may hold moves that
 * leave the own king attacked; legalMoves() sifts these out by playing each one, and
 * randomGamePositions() plays its games from what is left. Two snapshots, one taken before a move
 * and one after its undo, show with == whether the board came back.
 */
#pragma once
// Helpers shared by the board, move generator and notation tests.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "eval/alf_evaluator.h"
#include "movegen/move_generator.h"
#include "notation/can_move_parser.h"

namespace tolvarine::testing {

inline constexpr const char* kKiwipete =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
inline constexpr const char* kRookEndgame = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
inline constexpr const char* kPromotionMess =
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
inline constexpr const char* kBishopCheck =
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";
inline constexpr const char* kQuietMiddlegame =
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";

// The six positions whose perft counts are published.
inline const std::vector<std::string>& perftPositions() {
  // The order counts: randomGamePositions() draws from one random sequence across these entries,
  // so swapping two changes the games that a given seed produces.
  static const std::vector<std::string> positions = {std::string(kInitialPosition),
                                                     kKiwipete,
                                                     kRookEndgame,
                                                     kPromotionMess,
                                                     kBishopCheck,
                                                     kQuietMiddlegame};
  return positions;
}

// The generator is half a megabyte: one per test process, on the heap.
inline const MoveGenerator& generator() {
  static const auto gen = std::make_unique<MoveGenerator>();
  return *gen;
}

inline const AlfEvaluator& evaluator() {
  static const auto eval = std::make_unique<AlfEvaluator>();
  return *eval;
}

inline std::vector<Move> toVector(const MoveList& list) {
  return std::vector<Move>(list.begin(), list.end());
}

inline std::vector<Move> generatedMoves(const Board& board) {
  MoveList list;
  generator().generateMoves(board, list);
  return toVector(list);
}

inline std::vector<Move> generatedCaptures(const Board& board) {
  MoveList list;
  generator().generateCaptures(board, list);
  return toVector(list);
}

inline std::vector<Move> generatedNonCaptures(const Board& board) {
  MoveList list;
  generator().generateNonCaptures(board, list);
  return toVector(list);
}

// The generated move written `uci` (e2e4, e7e8q, e1g1), or 0.
inline Move findMove(const Board& board, std::string_view uci) {
  // Searches the list before any legality test, so the move returned may still leave the own king
  // in check.
  for (const Move m : generatedMoves(board)) {
    if (uciMoveText(m) == uci) return m;
  }
  return kNoMove;
}

inline std::vector<std::string> uciTexts(const std::vector<Move>& moves) {
  std::vector<std::string> texts;
  for (const Move m : moves) texts.push_back(uciMoveText(m));
  return texts;
}

inline std::string hexMove(Move m) {
  std::ostringstream out;
  out << "0x" << std::hex << std::uppercase << m;
  return out.str();
}

// Everything make and unmake may touch, derived data included.
struct Snapshot {
  // Five occupancy boards, then White's pawn to queen, then Black's: 5 + 5 + 5 = 15. Kings have no
  // entry of their own here.
  std::array<std::uint64_t, 15> bitboards;
  std::uint32_t flags;
  // Compared as a whole, length included, so an undo that leaves one entry too many shows up.
  std::vector<std::uint8_t> ep_history;
  std::array<int, 64> pieces;
  std::int32_t material;

  bool operator==(const Snapshot&) const = default;
};

inline Snapshot snapshot(const Board& b) {
  // The values go in by position and must follow the order of the fields; `pieces` starts as zeros
  // and is filled by the loop below.
  Snapshot s{{b.w_occupied, b.b_occupied, b.occupied_rl90, b.occupied_a8h1, b.occupied_a1h8,
              b.w_pawn(), b.w_knight(), b.w_bishop(), b.w_rook(), b.w_queen(), b.b_pawn(),
              b.b_knight(), b.b_bishop(), b.b_rook(), b.b_queen()},
             b.flags,
             b.ep_history,
             {},
             b.materialSum()};
  for (int sq = 0; sq < 64; ++sq) s.pieces[sq] = b.pieceAt(sq);
  return s;
}

inline std::ostream& operator<<(std::ostream& out, const Snapshot& s) {
  out << std::hex;
  for (const auto bits : s.bitboards) out << bits << ' ';
  out << "flags=" << s.flags << std::dec << " ep=";
  // Cast to int because a stream would write a uint8_t as a character.
  for (const auto e : s.ep_history) out << int(e) << ',';
  out << " material=" << s.material << " pieces=";
  for (const int p : s.pieces) out << p << ',';
  return out;
}

// The board's own check, as a gtest predicate whose failure says which field
// is out of step: EXPECT_TRUE(consistent(b)).
inline ::testing::AssertionResult consistent(const Board& b) {
  std::string why;
  if (b.isConsistent(&why)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << why;
}

// Runs `f` and returns what it wrote to std::cout.
template <typename F>
std::string captureStdout(F&& f) {
  std::ostringstream captured;
  std::streambuf* const saved = std::cout.rdbuf(captured.rdbuf());
  f();
  std::cout.rdbuf(saved);
  return captured.str();
}

inline std::vector<Move> legalMoves(Board& board) {
  std::vector<Move> legal;
  for (const Move m : generatedMoves(board)) {
    // isLegalAfterMove() is asked with the move already played, hence the undo after the test and
    // the non-const parameter. The result is empty on mate and stalemate.
    board.doMove(m);
    if (generator().isLegalAfterMove(board)) legal.push_back(m);
    board.undoMove(m);
  }
  return legal;
}

// Boards met along seeded random games from the six published positions,
// each a copy taken before the next move was played.
inline std::vector<Board> randomGamePositions(unsigned seed, int games_per_start, int plies) {
  std::mt19937 rng(seed);
  std::vector<Board> seen;
  for (const auto& fen : perftPositions()) {
    for (int g = 0; g < games_per_start; ++g) {
      Board board(fen);
      for (int ply = 0; ply < plies; ++ply) {
        // Stored before the check for legal moves, so a final mate or stalemate is among the
        // results. Two games of 30 plies per start give at most 6 * 2 * 30 = 360 boards.
        seen.push_back(board);
        const std::vector<Move> legal = legalMoves(board);
        if (legal.empty()) break;
        // mt19937 yields the same numbers on any standard library, and % keeps it so; the results
        // of uniform_int_distribution may differ between libraries.
        board.doMove(legal[rng() % legal.size()]);
      }
    }
  }
  return seen;
}

}  // namespace tolvarine::testing
