/*
 * Scores a position by summing middlegame and endgame parts for White, subtracting the same for
 * Black, and blending the two by the pieces left. The pawn terms come first, either computed
 * afresh or taken from a PawnCache, and yield the passed pawns that later terms need. For each
 * side, pieces() then fills an Attacks record and adds to a shared phase count. The threat and
 * safe-check terms read both sides' records, so they must follow both calls. Passed pawns and king
 * shelter are scored from the whole position, and the blended result is scaled down when the
 * leading side has no pawns.
 */
#include "eval/strong_evaluator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "board/bit_tables.h"
#include "movegen/attack_tables.h"

namespace tolvarine {

namespace {

using Bits = std::uint64_t;

// Files and ranks from 0 (a-file, first rank), White's view.
constexpr int fileOf(int s) { return 7 - (s & 7); }
// Bit 0 is h8 and bit 63 is a1, so square 56 gives file 7 and rank 0, which is h1. Moving up the
// board therefore lowers the square number.
constexpr int rankOf(int s) { return 7 - (s >> 3); }
constexpr Bits bit(int s) { return Bits{1} << s; }
constexpr Bits fileMask(int file) { return Bits{0x0101010101010101} << (7 - file); }
constexpr Bits kAFile = fileMask(0);
constexpr Bits kHFile = fileMask(7);

// Toward the eighth rank, toward the h-file and toward the a-file.
constexpr Bits north(Bits b) { return b >> 8; }
constexpr Bits south(Bits b) { return b << 8; }
// The edge file is masked off first, or its bit would wrap round: h1 (56) shifted by one would
// land on a2 (55).
constexpr Bits east(Bits b) { return (b & ~kHFile) >> 1; }
constexpr Bits west(Bits b) { return (b & ~kAFile) << 1; }
constexpr Bits fillNorth(Bits b) {
  // Shifts of one, two and four ranks together cover all seven ranks beyond a square. The starting
  // squares stay in the result.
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

// The larger of the file and rank gaps, which is the number of moves a king needs on an empty
// board.
constexpr int distance(int a, int b) {
  return std::max(std::abs(fileOf(a) - fileOf(b)), std::abs(rankOf(a) - rankOf(b)));
}

// By kind: pawn, knight, bishop, rook, queen.
// Toward the game's phase: a full board's pieces count 24.
constexpr int kPhaseWeight[5] = {0, 1, 1, 2, 4};
// The squares a man of each kind usually attacks: mobility counts from there.
constexpr int kMobilityBase[5] = {0, 4, 6, 6, 12};
// Four knights, four bishops, four rooks at 2 and two queens at 4: 4 + 4 + 8 + 8 = 24.
constexpr int kFullPhase = 24;

template <bool White>
constexpr Score pieceSquare(const StrongWeights& w, int kind, int s) {
  // Black's men read White's table one rank mirrored: rank r becomes 7 - r.
  return w.pieceSquares[kind][White ? s : s ^ 56];
}

// One side's men, copied from the board once per evaluation. The king is -1 when the side has
// none, so its users test for that before indexing a table or shifting by it.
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

// What depends on the pawns alone: their material and squares, doubled,
// isolated and backward pawns; and which of them are passed.
template <bool White>
Score pawnTerms(const StrongWeights& w, Bits ours, Bits theirs, Bits& passers) {
  Score score;
  const Bits theirAttacks = pawnAttacks<!White>(theirs);
  // Each pawn beyond the first on its file.
  const int files = countBits(fillSouth(fillNorth(ours)) & 0xFF);
  // Three pawns on the a-file and one on the c-file make 4 - 2 = 2 doubled pawns.
  score += w.doubled * (countBits(ours) - files);
  // Cleared here because a reused cache slot still holds the passers of another placement.
  passers = 0;
  for (Bits p = ours; p; p &= p - 1) {
    const int s = std::countr_zero(p);
    score += w.material[0] + pieceSquare<White>(w, 0, s);
    const int f = fileOf(s);
    // The edge files have one neighbour only; without the tests, fileMask would be asked for file
    // -1 or 8.
    const Bits adjacent = (f > 0 ? fileMask(f - 1) : 0) | (f < 7 ? fileMask(f + 1) : 0);
    // Stepping forward before filling leaves the pawn's own square out.
    const Bits ahead = fillForward<White>(forward<White>(bit(s)));
    const Bits aheadSpan = ahead | east(ahead) | west(ahead);
    if (!(ours & adjacent)) {
      score += w.isolated;
    } else {
      // No neighbour beside or behind it to back it, and its stop square is
      // held by an enemy pawn.
      const Bits behindOrBeside = fillForward<!White>(bit(s));
      // The fill includes the pawn's own square, so a neighbour level with it counts as support
      // too.
      const Bits support = (east(behindOrBeside) | west(behindOrBeside)) & ours;
      if (!support && (forward<White>(bit(s)) & theirAttacks)) score += w.backward;
    }
    // Of two own pawns on a file only the front one can be passed, so the pair does not earn the
    // bonus twice.
    if (!(theirs & aheadSpan) && !(ours & ahead)) passers |= bit(s);
  }
  return score;
}

template <bool White>
Score passerTerms(const StrongWeights& w, Bits passers, const Side& us, const Side& them,
                  Bits occupied) {
  Score score;
  for (Bits p = passers; p; p &= p - 1) {
    const int s = std::countr_zero(p);
    const int r = relativeRank<White>(s);
    Score bonus = w.passed[r];
    // Relies on no pawn standing on its last rank, where this would fall outside 0 to 63.
    const int stop = White ? s - 8 : s + 8;
    // A man of either colour on the stop square halves the bonus: {26, 46} becomes {13, 23}. The
    // king term below is added afterwards and keeps its full size.
    if (occupied & bit(stop)) bonus.mg /= 2, bonus.eg /= 2;
    if (us.king >= 0 && them.king >= 0 && r >= 3) {
      // On rank 5, with their king 4 squares from the stop square and ours 2, the usual weights
      // give (4 * 5 - 2 * 2) * 3 = 48.
      bonus.eg += (distance(them.king, stop) * w.passerTheirKing -
                   distance(us.king, stop) * w.passerOurKing) *
                  (r - 2);
    }
    score += bonus;
  }
  return score;
}

// The squares one side's men attack, by kind (pawns to queens), and by any
// man, the king too.
struct Attacks {
  Bits byKind[5] = {};
  Bits all = 0;
};

// Mobility, piece placement and the attacks on the enemy king of one side.
template <bool White>
Score pieces(const StrongWeights& w, const Board& b, const Side& us, const Side& them, int& phase,
             Attacks& attacks) {
  const AttackTables& at = AttackTables::instance();
  Score score;
  const Bits own = White ? b.w_occupied : b.b_occupied;
  const Bits theirPawnAttacks = pawnAttacks<!White>(them.pawns);
  const Bits ourPawnAttacks = pawnAttacks<White>(us.pawns);
  // Enemy men stay in the area, so a capture counts toward mobility.
  const Bits area = ~own & ~theirPawnAttacks;
  // Up to nine squares, or none without an enemy king, in which case no attackers are counted
  // below.
  const Bits kingZone = them.king >= 0 ? at.king_attacks[them.king] | bit(them.king) : 0;
  int attackers = 0, attackWeight = 0;
  // Squares the enemy pawns can never attack: those no pawn of theirs can
  // reach a file beside.
  const Bits theirPawnReach = pawnAttacks<!White>(fillForward<!White>(them.pawns));

  attacks.byKind[0] = ourPawnAttacks;
  attacks.all = ourPawnAttacks | (us.king >= 0 ? at.king_attacks[us.king] : 0);
  auto piece = [&](int kind, int s, Bits reach) {
    score += w.material[kind] + pieceSquare<White>(w, kind, s);
    phase += kPhaseWeight[kind];
    // A knight reaching six squares of the area scores (6 - 4) * 4 = 8 in both halves, and one
    // reaching two scores -8.
    score += w.mobility[kind] * (countBits(reach & area) - kMobilityBase[kind]);
    // The whole reach is recorded, squares of our own men included: that is how threats() knows a
    // man is defended.
    attacks.all |= reach;
    attacks.byKind[kind] |= reach;
    if (const Bits hits = reach & kingZone) {
      ++attackers;
      attackWeight += w.kingAttack[kind] * countBits(hits);
    }
  };
  for (Bits m = us.knights; m; m &= m - 1) {
    const int s = std::countr_zero(m);
    piece(1, s, at.knight_attacks[s]);
    const int r = relativeRank<White>(s);
    // Ranks 3 to 5 counted from 0 are the fourth to sixth from the man's own side.
    if (r >= 3 && r <= 5 && (ourPawnAttacks & bit(s)) && !(theirPawnReach & bit(s))) {
      score += w.knightOutpost;
    }
  }
  for (Bits m = us.bishops; m; m &= m - 1) {
    const int s = std::countr_zero(m);
    piece(2, s, at.bishopAttacks(s, b));
    const int r = relativeRank<White>(s);
    if (r >= 3 && r <= 5 && (ourPawnAttacks & bit(s)) && !(theirPawnReach & bit(s))) {
      score += w.bishopOutpost;
    }
  }
  if (us.bishops & (us.bishops - 1)) score += w.bishopPair;  // two or more
  for (Bits m = us.rooks; m; m &= m - 1) {
    const int s = std::countr_zero(m);
    piece(3, s, at.rookAttacks(s, b));
    const Bits file = fileMask(fileOf(s));
    if (!(us.pawns & file)) score += (them.pawns & file) ? w.rookHalfOpen : w.rookOpen;
  }
  for (Bits m = us.queens; m; m &= m - 1) {
    const int s = std::countr_zero(m);
    piece(4, s, at.queenAttacks(s, b));
  }
  // One attacker alone counts for nothing. A queen hitting three zone squares and a knight hitting
  // two weigh 3 * 5 + 2 * 2 = 19, and 19 * 19 * 60 / 100 = 216. From a weight of 29 the cap of 500
  // applies, and halving after it leaves at most 250 without a queen.
  if (attackers >= 2) {
    int danger = std::min(attackWeight * attackWeight * w.kingDanger / 100, w.kingDangerCap);
    if (!us.queens) danger /= 2;
    score.mg += danger;
  }
  return score;
}

// The enemy men our men attack: by lesser men, or not defended at all.
Score threats(const StrongWeights& w, const Side& them, const Attacks& ours,
              const Attacks& theirs) {
  Score score;
  const Bits men[5] = {them.pawns, them.knights, them.bishops, them.rooks, them.queens};
  const Bits minors = ours.byKind[1] | ours.byKind[2];
  for (int kind = 0; kind < 5; ++kind) {
    // The terms add up: a man attacked by both a pawn and a rook scores in both lines. Two
    // attackers of the same group count once.
    score += w.pawnThreat[kind] * countBits(men[kind] & ours.byKind[0]);
    score += w.minorThreat[kind] * countBits(men[kind] & minors);
    score += w.rookThreat[kind] * countBits(men[kind] & ours.byKind[3]);
    // Undefended pawns are left out of this term.
    if (kind > 0) score += w.hanging * countBits(men[kind] & ours.all & ~theirs.all);
  }
  return score;
}

// The checks our men could give from squares the enemy does not attack.
template <bool White>
Score safeChecks(const StrongWeights& w, const Board& b, const Side& them, const Attacks& ours,
                 const Attacks& theirs) {
  Score score;
  if (them.king < 0) return score;
  const AttackTables& at = AttackTables::instance();
  // Squares of undefended enemy men stay in, so a capture that gives check counts.
  const Bits safe = ~(White ? b.w_occupied : b.b_occupied) & ~theirs.all;
  // Attack lines are symmetric: the squares a slider would reach from the king's square are those
  // from which it would check the king.
  const Bits diagonal = at.bishopAttacks(them.king, b), straight = at.rookAttacks(them.king, b);
  const Bits from[5] = {0, at.knight_attacks[them.king], diagonal, straight, diagonal | straight};
  for (int kind = 1; kind < 5; ++kind) {
    // Scored once per kind, however many checking squares there are.
    if (from[kind] & ours.byKind[kind] & safe) score.mg += w.safeCheck[kind];
  }
  return score;
}

// The pawns before a king still near its first rank; a middlegame term.
template <bool White>
Score kingShelter(const StrongWeights& w, const Side& us, const Side& them) {
  Score score;
  if (us.king < 0) return score;
  // Added before the rank test, so the king's square counts wherever it stands.
  score += pieceSquare<White>(w, 5, us.king);
  if (relativeRank<White>(us.king) > 2) return score;
  // A king on an edge file is judged by the same three files as one beside it: on the h-file, f to
  // h.
  const int kf = std::clamp(fileOf(us.king), 1, 6);
  // The ranks beyond the king's.
  const int row = us.king >> 3;
  // For Black the return above keeps row at 2 or less, so the shift stays well under 64.
  const Bits span = White ? (Bits{1} << (row * 8)) - 1 : ~((Bits{1} << ((row + 1) * 8)) - 1);
  for (int f = kf - 1; f <= kf + 1; ++f) {
    const Bits ours = us.pawns & fileMask(f) & span;
    if (!ours) {
      // An own pawn level with the king or behind it does not count, whereas an enemy pawn
      // anywhere on the file does.
      score.mg -= (them.pawns & fileMask(f)) ? w.shelterMissing : w.shelterOpen;
      continue;
    }
    // White's pawns advance toward lower bits, so the highest bit is nearest the king; for Black
    // it is the lowest.
    const int nearest = White ? 63 - std::countl_zero(ours) : std::countr_zero(ours);
    const int rise = relativeRank<White>(nearest) - relativeRank<White>(us.king);
    // With the king on g1, a pawn on g2 rises 1 and earns 10, on g3 it earns 4, and on g4 it costs
    // 4.
    score.mg += rise <= 1 ? w.shelterNear : rise == 2 ? w.shelterFar : w.shelterAdvanced;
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

// Fresh entries hold all ones for both colours, which no real placement matches, so the first
// lookup of a slot computes it.
PawnCache::PawnCache() : entries_(kEntries) {}

// The weights are not part of the key, so one cache must be kept to one set of weights. The
// reference points into the table, and a later lookup that lands on the same slot may overwrite
// it.
const PawnCache::Entry& PawnCache::lookup(Bits white, Bits black, const StrongWeights& w) {
  // Any odd multipliers spread the pawns over the slots; the pawns
  // themselves, not this index, tell an entry's position.
  const Bits mixed = white * 0x9E3779B97F4A7C15ull ^ black * 0xC2B2AE3D27D4EB4Full;
  // The shift leaves 14 bits, 0 to 16383, exactly the number of slots.
  Entry& e = entries_[static_cast<std::size_t>(mixed >> 50) & (kEntries - 1)];
  if (e.white != white || e.black != black) {
    e.white = white;
    e.black = black;
    e.score = pawnTerms<true>(w, white, black, e.passers[0]);
    e.score -= pawnTerms<false>(w, black, white, e.passers[1]);
  }
  return e;
}

std::int32_t StrongEvaluator::whiteScore(const Board& b) { return whiteScore(b, kStrongWeights); }

std::int32_t StrongEvaluator::whiteScore(const Board& b, const StrongWeights& w) {
  PawnCache::Entry pawns;
  pawns.score = pawnTerms<true>(w, b.w_pawn(), b.b_pawn(), pawns.passers[0]);
  pawns.score -= pawnTerms<false>(w, b.b_pawn(), b.w_pawn(), pawns.passers[1]);
  return whiteScore(b, w, pawns);
}

std::int32_t StrongEvaluator::whiteScore(const Board& b, PawnCache& cache) {
  return whiteScore(b, kStrongWeights, cache.lookup(b.w_pawn(), b.b_pawn(), kStrongWeights));
}

std::int32_t StrongEvaluator::whiteScore(const Board& b, const StrongWeights& w,
                                         const PawnCache::Entry& pawns) {
  const Side white = sideOf<true>(b), black = sideOf<false>(b);
  int phase = 0;
  Attacks whiteAttacks, blackAttacks;
  Score score = pieces<true>(w, b, white, black, phase, whiteAttacks);
  score -= pieces<false>(w, b, black, white, phase, blackAttacks);
  score += threats(w, black, whiteAttacks, blackAttacks);
  score -= threats(w, white, blackAttacks, whiteAttacks);
  score += safeChecks<true>(w, b, black, whiteAttacks, blackAttacks);
  score -= safeChecks<false>(w, b, white, blackAttacks, whiteAttacks);
  score += pawns.score;
  // Kept out of the cached score because it depends on the kings and on every man in the way.
  score += passerTerms<true>(w, pawns.passers[0], white, black, b.occupied());
  score -= passerTerms<false>(w, pawns.passers[1], black, white, b.occupied());
  score += kingShelter<true>(w, white, black);
  score -= kingShelter<false>(w, black, white);
  // Promotions can push the count above 24, which would give the endgame score a negative share.
  phase = std::min(phase, kFullPhase);
  // Scores of 60 and 120 at phase 12 blend to (60 * 12 + 120 * 12) / 24 = 90.
  std::int32_t blended = (score.mg * phase + score.eg * (kFullPhase - phase)) / kFullPhase;

  // Without pawns, a lead of less than a rook rarely wins.
  const bool whiteAhead = blended > 0;
  const Side& strong = whiteAhead ? white : black;
  const Side& weak = whiteAhead ? black : white;
  if (!strong.pawns) {
    auto pieceMaterial = [](const Side& s) {
      return 320 * countBits(s.knights) + 330 * countBits(s.bishops) + 500 * countBits(s.rooks) +
             950 * countBits(s.queens);
    };
    // A bishop ahead (330) is quartered and a rook ahead (500) is not; a rook against a bishop
    // leads by 170 and is quartered.
    if (pieceMaterial(strong) - pieceMaterial(weak) < 400) blended /= 4;
  }
  return blended;
}

std::int32_t StrongEvaluator::relativeScore(const Board& board) {
  const std::int32_t score = whiteScore(board);
  // The tempo is added after the sign change, so it favours whoever is to move: 50 for White with
  // Black to move gives -50 + 10 = -40.
  return (board.whiteToMove() ? score : -score) + kStrongWeights.tempo;
}

std::int32_t StrongEvaluator::relativeScore(const Board& board, PawnCache& cache) {
  const std::int32_t score = whiteScore(board, cache);
  return (board.whiteToMove() ? score : -score) + kStrongWeights.tempo;
}

}  // namespace tolvarine
