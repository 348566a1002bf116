#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "eval/evaluator.h"

namespace tolvarine {

// A middlegame and an endgame score, summed separately and blended by the
// material left on the board.
struct Score {
  std::int32_t mg = 0, eg = 0;
  constexpr Score& operator+=(Score o) {
    mg += o.mg;
    eg += o.eg;
    return *this;
  }
  constexpr Score& operator-=(Score o) {
    mg -= o.mg;
    eg -= o.eg;
    return *this;
  }
  friend constexpr Score operator*(Score s, int n) { return {s.mg * n, s.eg * n}; }
  friend constexpr Score operator+(Score a, Score b) { return {a.mg + b.mg, a.eg + b.eg}; }
};

// Every weight of the strong evaluation, in centipawns unless told; a tuner
// may try others.
struct StrongWeights {
  // By kind: pawn, knight, bishop, rook, queen.
  Score material[5];
  // By kind (pawn to king) and square, White's men (Black's read the rank
  // mirrored).
  std::array<std::array<Score, 64>, 6> pieceSquares;
  Score doubled, isolated, backward;
  // A passed pawn by its rank from its own side.
  Score passed[8];
  Score bishopPair, rookOpen, rookHalfOpen, knightOutpost, bishopOutpost;
  // Each square a man attacks beyond the usual count, by kind.
  Score mobility[5];
  // The weights of the attacks on the squares around a king, by kind; the
  // danger is their sum squared times kingDanger / 100, at most kingDangerCap.
  std::int32_t kingAttack[5];
  std::int32_t kingDanger, kingDangerCap;
  // The pawns before a king near its first rank (middlegame): a file of the
  // three without one of its own (one the enemy has a pawn on, or none),
  // and one a rank ahead, two ranks, or further.
  std::int32_t shelterMissing, shelterOpen, shelterNear, shelterFar, shelterAdvanced;
  // A passed pawn's stop square and the kings, per square of distance and
  // rank beyond the third (endgame).
  std::int32_t passerTheirKing, passerOurKing;
  // An enemy piece attacked by one of our pawns, by a knight or bishop, by
  // a rook, by kind of victim (pawn to queen); and one attacked and not
  // defended at all.
  Score pawnThreat[5], minorThreat[5], rookThreat[5], hanging;
  // A check one of our men could give from a square the enemy does not
  // attack, by kind (knight to queen; middlegame).
  std::int32_t safeCheck[5];
  std::int32_t tempo;
};

namespace detail {
constexpr int centrality(int file, int rank) {
  return std::min(file, 7 - file) + std::min(rank, 7 - rank);  // 0 in a corner, 6 in the centre
}

constexpr std::array<std::array<Score, 64>, 6> makePieceSquares() {
  std::array<std::array<Score, 64>, 6> p{};
  constexpr int kPawnMg[8] = {0, 0, 3, 8, 16, 26, 45, 0};
  constexpr int kPawnEg[8] = {0, 0, 2, 6, 12, 20, 32, 0};
  constexpr int kKingFileMg[8] = {20, 30, 8, -10, -10, 8, 30, 20};
  for (int s = 0; s < 64; ++s) {
    // Square s = 8 * (8 - rank) + (7 - file), ranks and files from 0 here.
    const int f = 7 - (s & 7), r = 7 - (s >> 3), c = centrality(f, r);
    const bool middleFile = f >= 2 && f <= 5;
    p[0][s] = {kPawnMg[r] + (middleFile && r >= 3 && r <= 4 ? 10 : 0) -
                   (f == 3 || f == 4 ? (r == 1 ? 5 : 0) : 0),
               kPawnEg[r]};
    p[1][s] = {6 * c - 20, 5 * c - 16};
    p[2][s] = {3 * c - 8 + (r == 0 ? -6 : 0), 3 * c - 9};
    p[3][s] = {(r == 6 ? 16 : 0) + (f == 3 || f == 4 ? 4 : 0), r == 6 ? 10 : 0};
    p[4][s] = {2 * c - 6 + (r == 0 ? 2 : 0), 4 * c - 12};
    p[5][s] = {kKingFileMg[f] - std::min(r, 4) * 15, 8 * c - 24};
  }
  return p;
}
}  // namespace detail

inline constexpr StrongWeights kStrongWeights = {
    .material = {{85, 110}, {320, 300}, {330, 320}, {460, 520}, {950, 960}},
    .pieceSquares = detail::makePieceSquares(),
    .doubled = {-10, -20},
    .isolated = {-10, -14},
    .backward = {-8, -10},
    .passed = {{0, 0}, {5, 10}, {8, 16}, {14, 26}, {26, 46}, {45, 78}, {70, 120}, {0, 0}},
    .bishopPair = {30, 50},
    .rookOpen = {25, 10},
    .rookHalfOpen = {12, 6},
    .knightOutpost = {20, 12},
    .bishopOutpost = {10, 5},
    .mobility = {{0, 0}, {4, 4}, {5, 5}, {2, 4}, {1, 2}},
    .kingAttack = {0, 2, 2, 3, 5},
    .kingDanger = 60,
    .kingDangerCap = 500,
    .shelterMissing = 12,
    .shelterOpen = 22,
    .shelterNear = 10,
    .shelterFar = 4,
    .shelterAdvanced = -4,
    .passerTheirKing = 5,
    .passerOurKing = 2,
    .pawnThreat = {{0, 0}, {55, 40}, {55, 40}, {70, 45}, {65, 40}},
    .minorThreat = {{3, 12}, {20, 20}, {20, 20}, {40, 30}, {40, 30}},
    .rookThreat = {{3, 12}, {15, 20}, {15, 20}, {0, 0}, {40, 30}},
    .hanging = {30, 18},
    .safeCheck = {0, 45, 25, 45, 30},
    .tempo = 10,
};

// The evaluation's terms of the pawns alone, by the pawns' placement (with
// the usual weights): the positions of a search share their pawns with many
// others. Whatever it holds, a lookup returns what the pawns would score.
class PawnCache {
 public:
  struct Entry {
    std::uint64_t white = ~std::uint64_t{0}, black = ~std::uint64_t{0};  // no placement
    Score score;                                                         // White's less Black's
    std::uint64_t passers[2] = {};                                       // White's, Black's
  };
  PawnCache();
  const Entry& lookup(std::uint64_t white, std::uint64_t black, const StrongWeights& weights);

 private:
  static constexpr std::size_t kEntries = 1 << 14;
  std::vector<Entry> entries_;
};

// The strong search's evaluation: middlegame and endgame scores of material,
// piece squares, mobility, pawn structure, king safety, the bishop pair,
// rooks on open files and outposts, blended by the material left on the board.
class StrongEvaluator final : public Evaluator {
 public:
  StrongEvaluator();
  ~StrongEvaluator() override;
  // White's point of view.
  std::int32_t evaluate(const Board& board) const override;
  // The side to move's point of view, with a small bonus for having the move.
  static std::int32_t relativeScore(const Board& board);
  // White's point of view, no tempo.
  static std::int32_t whiteScore(const Board& board);
  // The same with other weights.
  static std::int32_t whiteScore(const Board& board, const StrongWeights& weights);
  // The same as whiteScore(board) and relativeScore(board), the pawns' terms
  // from `cache`.
  static std::int32_t whiteScore(const Board& board, PawnCache& cache);
  static std::int32_t relativeScore(const Board& board, PawnCache& cache);

 private:
  static std::int32_t whiteScore(const Board& board, const StrongWeights& weights,
                                 const PawnCache::Entry& pawns);
};

// The values the search's exchange and pruning rules use, in centipawns,
// by piece code (empty and kings 0).
std::int32_t exchangeValue(int piece);

}  // namespace tolvarine
