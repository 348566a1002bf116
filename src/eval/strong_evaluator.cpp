#include "eval/strong_evaluator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "movegen/attack_tables.h"

namespace tolvarine {

namespace {

using Bits = std::uint64_t;

// Files and ranks from 0 (a-file, first rank), White's view.
constexpr int fileOf(int s) { return 7 - (s & 7); }
constexpr int rankOf(int s) { return 7 - (s >> 3); }
constexpr Bits bit(int s) { return Bits{1} << s; }
constexpr Bits fileMask(int file) { return Bits{0x0101010101010101} << (7 - file); }
constexpr Bits kAFile = fileMask(0);
constexpr Bits kHFile = fileMask(7);

// Toward the eighth rank, toward the h-file and toward the a-file.
constexpr Bits north(Bits b) { return b >> 8; }
constexpr Bits south(Bits b) { return b << 8; }
constexpr Bits east(Bits b) { return (b & ~kHFile) >> 1; }
constexpr Bits west(Bits b) { return (b & ~kAFile) << 1; }
constexpr Bits fillNorth(Bits b) {
  b |= b >> 8;
  b |= b >> 16;
  return b | b >> 32;
}
constexpr Bits fillSouth(Bits b) {
  b |= b << 8;
  b |= b << 16;
  return b | b << 32;
}

template <bool White>
constexpr Bits forward(Bits b) {
  return White ? north(b) : south(b);
}
template <bool White>
constexpr Bits fillForward(Bits b) {
  return White ? fillNorth(b) : fillSouth(b);
}
template <bool White>
constexpr Bits pawnAttacks(Bits pawns) {
  const Bits f = forward<White>(pawns);
  return east(f) | west(f);
}
template <bool White>
constexpr int relativeRank(int s) {
  return White ? rankOf(s) : 7 - rankOf(s);
}

constexpr int distance(int a, int b) {
  return std::max(std::abs(fileOf(a) - fileOf(b)), std::abs(rankOf(a) - rankOf(b)));
}

// A middlegame and an endgame score, summed separately and blended at the end.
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

// By kind: pawn, knight, bishop, rook, queen.
constexpr Score kMaterial[5] = {{85, 110}, {320, 300}, {330, 320}, {460, 520}, {950, 960}};
// Toward the game's phase: a full board's pieces count 24.
constexpr int kPhaseWeight[5] = {0, 1, 1, 2, 4};
constexpr int kFullPhase = 24;

constexpr int centrality(int file, int rank) {
  return std::min(file, 7 - file) + std::min(rank, 7 - rank);  // 0 in a corner, 6 in the centre
}

// Piece squares by kind and square, for White (Black reads the rank mirrored).
struct PieceSquares {
  std::array<std::array<Score, 64>, 6> table{};
};

constexpr PieceSquares makePieceSquares() {
  PieceSquares p;
  constexpr int kPawnMg[8] = {0, 0, 3, 8, 16, 26, 45, 0};
  constexpr int kPawnEg[8] = {0, 0, 2, 6, 12, 20, 32, 0};
  constexpr int kKingFileMg[8] = {20, 30, 8, -10, -10, 8, 30, 20};
  for (int s = 0; s < 64; ++s) {
    const int f = fileOf(s), r = rankOf(s), c = centrality(f, r);
    const bool middleFile = f >= 2 && f <= 5;
    p.table[0][s] = {kPawnMg[r] + (middleFile && r >= 3 && r <= 4 ? 10 : 0) -
                         (f == 3 || f == 4 ? (r == 1 ? 5 : 0) : 0),
                     kPawnEg[r]};
    p.table[1][s] = {6 * c - 20, 5 * c - 16};
    p.table[2][s] = {3 * c - 8 + (r == 0 ? -6 : 0), 3 * c - 9};
    p.table[3][s] = {(r == 6 ? 16 : 0) + (f == 3 || f == 4 ? 4 : 0), r == 6 ? 10 : 0};
    p.table[4][s] = {2 * c - 6 + (r == 0 ? 2 : 0), 4 * c - 12};
    p.table[5][s] = {kKingFileMg[f] - std::min(r, 4) * 15, 8 * c - 24};
  }
  return p;
}
constexpr PieceSquares kPieceSquares = makePieceSquares();

template <bool White>
constexpr Score pieceSquare(int kind, int s) {
  // Black's men read White's table one rank mirrored: rank r becomes 7 - r.
  return kPieceSquares.table[kind][White ? s : s ^ 56];
}

constexpr Score kDoubled{-10, -20};
constexpr Score kIsolated{-10, -14};
constexpr Score kBackward{-8, -10};
constexpr Score kPassed[8] = {{0, 0},   {5, 10},  {8, 16},   {14, 26},
                              {26, 46}, {45, 78}, {70, 120}, {0, 0}};
constexpr Score kBishopPair{30, 50};
constexpr Score kRookOpen{25, 10};
constexpr Score kRookHalfOpen{12, 6};
constexpr Score kKnightOutpost{20, 12};
constexpr Score kBishopOutpost{10, 5};
constexpr int kTempo = 10;

// Each square a man attacks beyond the usual count, by kind.
constexpr Score kMobility[5] = {{0, 0}, {4, 4}, {5, 5}, {2, 4}, {1, 2}};
constexpr int kMobilityBase[5] = {0, 4, 6, 6, 12};
// Weights of the attacks on the squares around a king, by kind.
constexpr int kKingAttackWeight[5] = {0, 2, 2, 3, 5};

struct Side {
  Bits pawns, knights, bishops, rooks, queens;
  int king;
};

template <bool White>
Side sideOf(const Board& b) {
  const Bits kings = White ? b.whiteKings() : b.blackKings();
  return {White ? b.w_pawn() : b.b_pawn(),     White ? b.w_knight() : b.b_knight(),
          White ? b.w_bishop() : b.b_bishop(), White ? b.w_rook() : b.b_rook(),
          White ? b.w_queen() : b.b_queen(),   kings ? std::countr_zero(kings) : -1};
}

template <bool White>
Score pawnStructure(const Side& us, const Side& them, Bits occupied) {
  Score score;
  const Bits theirAttacks = pawnAttacks<!White>(them.pawns);
  for (int f = 0; f < 8; ++f) {
    const int n = std::popcount(us.pawns & fileMask(f));
    if (n > 1) score += kDoubled * (n - 1);
  }
  for (Bits p = us.pawns; p; p &= p - 1) {
    const int s = std::countr_zero(p);
    const int f = fileOf(s);
    const Bits adjacent = (f > 0 ? fileMask(f - 1) : 0) | (f < 7 ? fileMask(f + 1) : 0);
    const Bits ahead = fillForward<White>(forward<White>(bit(s)));
    const Bits aheadSpan = ahead | east(ahead) | west(ahead);
    if (!(us.pawns & adjacent)) {
      score += kIsolated;
    } else {
      // No neighbour beside or behind it to back it, and its stop square is
      // held by an enemy pawn.
      const Bits behindOrBeside = fillForward<!White>(bit(s));
      const Bits support = (east(behindOrBeside) | west(behindOrBeside)) & us.pawns;
      if (!support && (forward<White>(bit(s)) & theirAttacks)) score += kBackward;
    }
    if (!(them.pawns & aheadSpan) && !(us.pawns & ahead)) {
      const int r = relativeRank<White>(s);
      Score bonus = kPassed[r];
      const int stop = White ? s - 8 : s + 8;
      if (occupied & bit(stop)) bonus.mg /= 2, bonus.eg /= 2;
      if (us.king >= 0 && them.king >= 0 && r >= 3) {
        bonus.eg += (distance(them.king, stop) * 5 - distance(us.king, stop) * 2) * (r - 2);
      }
      score += bonus;
    }
  }
  return score;
}

// Mobility, piece placement and the attacks on the enemy king of one side.
template <bool White>
Score pieces(const Board& b, const Side& us, const Side& them, int& phase) {
  const AttackTables& at = AttackTables::instance();
  Score score;
  const Bits own = White ? b.w_occupied : b.b_occupied;
  const Bits theirPawnAttacks = pawnAttacks<!White>(them.pawns);
  const Bits ourPawnAttacks = pawnAttacks<White>(us.pawns);
  const Bits area = ~own & ~theirPawnAttacks;
  const Bits kingZone = them.king >= 0 ? at.king_attacks[them.king] | bit(them.king) : 0;
  int attackers = 0, attackWeight = 0;
  // Squares the enemy pawns can never attack: those no pawn of theirs can
  // reach a file beside.
  const Bits theirPawnReach = pawnAttacks<!White>(fillForward<!White>(them.pawns));

  auto piece = [&](int kind, int s, Bits attacks) {
    score += kMaterial[kind] + pieceSquare<White>(kind, s);
    phase += kPhaseWeight[kind];
    score += kMobility[kind] * (std::popcount(attacks & area) - kMobilityBase[kind]);
    if (const Bits hits = attacks & kingZone) {
      ++attackers;
      attackWeight += kKingAttackWeight[kind] * std::popcount(hits);
    }
  };
  for (Bits m = us.knights; m; m &= m - 1) {
    const int s = std::countr_zero(m);
    piece(1, s, at.knight_attacks[s]);
    const int r = relativeRank<White>(s);
    if (r >= 3 && r <= 5 && (ourPawnAttacks & bit(s)) && !(theirPawnReach & bit(s))) {
      score += kKnightOutpost;
    }
  }
  for (Bits m = us.bishops; m; m &= m - 1) {
    const int s = std::countr_zero(m);
    piece(2, s, at.bishopAttacks(s, b));
    const int r = relativeRank<White>(s);
    if (r >= 3 && r <= 5 && (ourPawnAttacks & bit(s)) && !(theirPawnReach & bit(s))) {
      score += kBishopOutpost;
    }
  }
  if (std::popcount(us.bishops) >= 2) score += kBishopPair;
  for (Bits m = us.rooks; m; m &= m - 1) {
    const int s = std::countr_zero(m);
    piece(3, s, at.rookAttacks(s, b));
    const Bits file = fileMask(fileOf(s));
    if (!(us.pawns & file)) score += (them.pawns & file) ? kRookHalfOpen : kRookOpen;
  }
  for (Bits m = us.queens; m; m &= m - 1) {
    const int s = std::countr_zero(m);
    piece(4, s, at.queenAttacks(s, b));
  }
  for (Bits m = us.pawns; m; m &= m - 1) {
    const int s = std::countr_zero(m);
    score += kMaterial[0] + pieceSquare<White>(0, s);
  }
  if (attackers >= 2) {
    int danger = std::min(attackWeight * attackWeight * 6 / 10, 500);
    if (!us.queens) danger /= 2;
    score.mg += danger;
  }
  return score;
}

// The pawns before a king still near its first rank; a middlegame term.
template <bool White>
Score kingShelter(const Side& us, const Side& them) {
  Score score;
  if (us.king < 0) return score;
  score += pieceSquare<White>(5, us.king);
  if (relativeRank<White>(us.king) > 2) return score;
  const int kf = std::clamp(fileOf(us.king), 1, 6);
  // The ranks beyond the king's.
  const int row = us.king >> 3;
  const Bits span = White ? (Bits{1} << (row * 8)) - 1 : ~((Bits{1} << ((row + 1) * 8)) - 1);
  for (int f = kf - 1; f <= kf + 1; ++f) {
    const Bits ours = us.pawns & fileMask(f) & span;
    if (!ours) {
      score.mg -= (them.pawns & fileMask(f)) ? 12 : 22;
      continue;
    }
    const int nearest = White ? 63 - std::countl_zero(ours) : std::countr_zero(ours);
    const int rise = relativeRank<White>(nearest) - relativeRank<White>(us.king);
    score.mg += rise <= 1 ? 10 : rise == 2 ? 4 : -4;
  }
  return score;
}

}  // namespace

std::int32_t exchangeValue(int piece) {
  static constexpr std::int32_t kValues[16] = {0,   100, 320, 330, 500, 950, 0, 100,
                                               320, 330, 500, 950, 0,   0,   0, 0};
  return kValues[piece & 15];
}

StrongEvaluator::StrongEvaluator() = default;
StrongEvaluator::~StrongEvaluator() = default;

std::int32_t StrongEvaluator::evaluate(const Board& board) const { return whiteScore(board); }

std::int32_t StrongEvaluator::whiteScore(const Board& b) {
  const Side white = sideOf<true>(b), black = sideOf<false>(b);
  int phase = 0;
  Score score = pieces<true>(b, white, black, phase);
  score -= pieces<false>(b, black, white, phase);
  score += pawnStructure<true>(white, black, b.occupied());
  score -= pawnStructure<false>(black, white, b.occupied());
  score += kingShelter<true>(white, black);
  score -= kingShelter<false>(black, white);
  phase = std::min(phase, kFullPhase);
  std::int32_t blended = (score.mg * phase + score.eg * (kFullPhase - phase)) / kFullPhase;

  // Without pawns, a lead of less than a rook rarely wins.
  const bool whiteAhead = blended > 0;
  const Side& strong = whiteAhead ? white : black;
  const Side& weak = whiteAhead ? black : white;
  if (!strong.pawns) {
    auto pieceMaterial = [](const Side& s) {
      return 320 * std::popcount(s.knights) + 330 * std::popcount(s.bishops) +
             500 * std::popcount(s.rooks) + 950 * std::popcount(s.queens);
    };
    if (pieceMaterial(strong) - pieceMaterial(weak) < 400) blended /= 4;
  }
  return blended;
}

std::int32_t StrongEvaluator::relativeScore(const Board& board) {
  const std::int32_t score = whiteScore(board);
  return (board.whiteToMove() ? score : -score) + kTempo;
}

}  // namespace tolvarine
