/*
 * Searches chess positions by alpha-beta with a transposition table, null moves, late move
 * reductions and singular extensions, ending its lines in a search of captures. searchRoot runs
 * one iteration and must see depth 1 first, where what the last search left behind is reset; it
 * hands the root moves to rootPass for one line or rootMultiPv for several. Both make a move, call
 * search on the reply and undo it, and search calls itself until depth runs out and quiescence
 * takes over. Frames, keys, half-move counts and best lines are arrays shared by the whole line
 * and indexed by ply, so a node's entries must be set before its children read them. Once
 * abandoned_ is set, the calls unwind with a meaningless 0 that callers drop after undoing their
 * move.
 */
#include "search/strong_searcher.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <optional>

#include "board/position_key.h"
#include "eval/strong_evaluator.h"
#include "movegen/attack_tables.h"
#include "search/cpu_clock.h"

namespace tolvarine {

namespace {

using Bits = std::uint64_t;

// Being mated at ply p scores -(kMateScore - p), so a score this near kMateScore tells the
// distance of a mate and is not an evaluation.
constexpr std::int32_t kMateBound = kMateScore - kMaxMatePlies;

constexpr bool isMateScore(std::int32_t s) { return s >= kMateBound || s <= -kMateBound; }

// Mate scores count from the root; the table keeps them from the node.
constexpr std::int32_t toTable(std::int32_t s, int ply) {
  // Example: a side mated at ply 7 scores -(kMateScore - 7); stored from a node at ply 5 that
  // becomes -(kMateScore - 2), mated two plies on. Read back at ply 9, fromTable gives
  // -(kMateScore - 11), so one entry serves the position at whatever ply it turns up.
  return s >= kMateBound ? s + ply : s <= -kMateBound ? s - ply : s;
}
constexpr std::int32_t fromTable(std::int32_t s, int ply) {
  return s >= kMateBound ? s - ply : s <= -kMateBound ? s + ply : s;
}

// The natural logarithm by its series, evaluated by the compiler alone so
// that every build's reductions agree: x is brought into [1, 2) by halving,
// where the series converges in a few terms.
constexpr double logSeries(double x) {
  // Uses ln x = 2(y + y^3/3 + y^5/5 + ...) with y = (x - 1) / (x + 1). For x up to 2, y is at most
  // 1/3, so the terms shrink at least ninefold from one to the next.
  const double y = (x - 1) / (x + 1), y2 = y * y;
  double term = y, sum = 0;
  for (int k = 1; k < 60; k += 2) {
    sum += term / k;
    term *= y2;
  }
  return 2 * sum;
}
constexpr double logOf(double x) {
  int halvings = 0;
  // Each halving takes ln 2 off the result, which is added back at the end: 8 is halved three
  // times to 1, giving 0 + 3 ln 2.
  while (x >= 2) {
    x /= 2;
    ++halvings;
  }
  return logSeries(x) + halvings * logSeries(2);
}

constexpr int kReductionSize = 64;
constexpr auto kReductions = [] {
  std::array<double, kReductionSize> logs{};
  // Index 0 is left out because it has no logarithm; row and column 0 of the table stay zero and
  // mean no reduction.
  for (int i = 1; i < kReductionSize; ++i) logs[i] = logOf(i);
  std::array<std::array<std::int8_t, kReductionSize>, kReductionSize> r{};
  for (int d = 1; d < kReductionSize; ++d) {
    for (int m = 1; m < kReductionSize; ++m) {
      // Truncated, not rounded: depth 8 and move 8 give 0.75 + 2.08 * 2.08 / 2.25 = 2.67, hence 2
      // plies. A depth or move number of 1 gives 0.75, hence none, and the largest entry is 8.
      r[d][m] = static_cast<std::int8_t>(0.75 + logs[d] * logs[m] / 2.25);
    }
  }
  return r;
}();

int reductionOf(int depth, int moveNumber) {
  // Depths and move numbers past the table's end share its last row or column.
  return kReductions[std::min(depth, kReductionSize - 1)][std::min(moveNumber, kReductionSize - 1)];
}

// Move-order classes, best first.
constexpr std::int32_t kTableMoveScore = 1 << 30;
constexpr std::int32_t kGoodCaptureScore = 1 << 28;
constexpr std::int32_t kKillerScore = 1 << 27;
// Below the lowest history score, so losing captures come after the plain quiet moves. The sign is
// read too: search and quiescence take a negative score on a capture to mean that its exchange
// loses material.
constexpr std::int32_t kBadCaptureScore = -(1 << 28);
// The update in noteQuietCutoff keeps history scores within this distance of zero, well short of
// the killers' class.
constexpr std::int32_t kHistoryLimit = 16384;

bool isWhitePiece(int piece) { return piece >= kWhitePawn && piece <= kWhiteKing; }
// A black piece's code is six above that of the white piece of its kind, so this maps both to the
// white code.
int kindOf(int piece) { return piece > kWhiteKing ? piece - 6 : piece; }

int capturedPieceOf(const Board& board, Move m) {
  // The target square of an en passant capture is empty, so the victim follows from the mover's
  // colour.
  if (isEnPassant(m)) return isWhitePiece(getMovingPiece(m)) ? kBlackPawn : kWhitePawn;
  return board.pieceAt(toSquare(m));
}

bool isQuiet(Move m) { return !isCapture(m) && !isPromotion(m); }

// Squares from which a pawn of the given colour attacks `square`.
Bits pawnAttackersOf(int square, bool white) {
  const Bits b = Bits{1} << square;
  constexpr Bits kHFile = 0x0101010101010101, kAFile = kHFile << 7;
  // A white attacker stands one rank lower (a higher square), a black one higher.
  const Bits rank = white ? b << 8 : b >> 8;
  // The edge file is masked off before the shift, else a bit on the H file would wrap round to the
  // A file of the neighbouring rank. For square 28 the white attackers are squares 35 and 37, the
  // black ones 19 and 21.
  return ((rank & ~kHFile) >> 1) | ((rank & ~kAFile) << 1);
}

// The men of both sides that attack one square, as men leave the board:
// the pawns, knights and kings that do are found once, the sliders anew for
// each occupancy.
class SquareAttackers {
 public:
  SquareAttackers(const Board& b, int square)
      : at_(AttackTables::instance()),
        square_(square),
        diagonal_(b.w_bishop() | b.b_bishop() | b.w_queen() | b.b_queen()),
        straight_(b.w_rook() | b.b_rook() | b.w_queen() | b.b_queen()),
        leapers_((pawnAttackersOf(square, true) & b.w_pawn()) |
                 (pawnAttackersOf(square, false) & b.b_pawn()) |
                 (at_.knight_attacks[square] & (b.w_knight() | b.b_knight())) |
                 (at_.king_attacks[square] & (b.whiteKings() | b.blackKings()))) {}

  // Sliders are looked up anew, so a rook behind a rook appears once the front one is flipped out
  // of `occ`. The final mask drops the men that have already left the board.
  Bits with(const Occupancy& occ) const {
    return (leapers_ | (at_.bishopAttacks(square_, occ) & diagonal_) |
            (at_.rookAttacks(square_, occ) & straight_)) &
           occ.all;
  }

 private:
  const AttackTables& at_;
  int square_;
  Bits diagonal_, straight_, leapers_;
};

bool hasPieces(const Board& b, bool white) {
  return (white ? b.w_knight() | b.w_bishop() | b.w_rook() | b.w_queen()
                : b.b_knight() | b.b_bishop() | b.b_rook() | b.b_queen()) != 0;
}

}  // namespace

// Plays out the captures on the move's target square, both sides taking with their cheapest man,
// and returns what the mover nets. gain[d] holds what the side making capture d has won if the
// exchange stops there; the loop at the end folds these back to the first move.
std::int32_t staticExchange(const Board& board, Move m) {
  const int to = toSquare(m), from = fromSquare(m);
  Occupancy occ(board);
  std::int32_t gain[40];
  int d = 0;
  gain[0] = exchangeValue(capturedPieceOf(board, m));
  int onSquare = getMovingPiece(m);
  if (isPromotion(m)) {
    onSquare = getPromotionPiece(m);
    gain[0] += exchangeValue(onSquare) - exchangeValue(kWhitePawn);
  }
  // The mover leaves its square before attackers are sought, so a slider standing behind it joins
  // in.
  occ.flip(from);
  // The pawn taken en passant stands a rank behind the target square, and its leaving can open a
  // line to that square.
  if (isEnPassant(m)) occ.flip(isWhitePiece(getMovingPiece(m)) ? to + 8 : to - 8);
  bool white = !isWhitePiece(getMovingPiece(m));
  const Bits whiteMen = board.w_occupied, blackMen = board.b_occupied;
  constexpr int kOrder[6] = {kWhitePawn, kWhiteKnight, kWhiteBishop,
                             kWhiteRook, kWhiteQueen,  kWhiteKing};
  const SquareAttackers onTo(board, to);
  for (;;) {
    const Bits attackers = onTo.with(occ) & (white ? whiteMen : blackMen);
    if (!attackers) break;
    int square = -1, piece = 0;
    // Kinds run from pawn to king, so the first one found among the attackers is the cheapest.
    for (const int kind : kOrder) {
      const int p = white ? kind : kind + 6;
      Bits men = 0;
      switch (kind) {
        case kWhitePawn: men = white ? board.w_pawn() : board.b_pawn(); break;
        case kWhiteKnight: men = white ? board.w_knight() : board.b_knight(); break;
        case kWhiteBishop: men = white ? board.w_bishop() : board.b_bishop(); break;
        case kWhiteRook: men = white ? board.w_rook() : board.b_rook(); break;
        case kWhiteQueen: men = white ? board.w_queen() : board.b_queen(); break;
        default: men = white ? board.whiteKings() : board.blackKings(); break;
      }
      if (const Bits found = men & attackers) {
        square = std::countr_zero(found);
        piece = p;
        break;
      }
    }
    if (square < 0) break;
    // A king may take last only: not onto a square the other side still holds.
    if (kindOf(piece) == kWhiteKing) {
      // The king is lifted off first, so that a slider it was shielding counts among the men that
      // could retake.
      Occupancy after = occ;
      after.flip(square);
      if (onTo.with(after) & (white ? blackMen : whiteMen)) break;
    }
    ++d;
    // The taker wins the man now on the square less what the other side had won. A king stands
    // there only if it made the first move, since later it takes only when nothing can retake;
    // moves are scored before their legality is tested, so that case does occur.
    gain[d] = (kindOf(onSquare) == kWhiteKing ? 20000 : exchangeValue(onSquare)) - gain[d - 1];
    // Further captures can only lower gain[d] when folded back, so once taking and declining are
    // both negative the loop ends. The limit of 38 keeps d inside the array.
    if (std::max(-gain[d - 1], gain[d]) < 0 || d == 38) break;
    occ.flip(square);
    onSquare = piece;
    white = !white;
  }
  while (d > 0) {
    // Either side may decline to go on, hence the maximum. Counting a pawn as 1 and a rook as 5, a
    // rook taking a pawn that a pawn guards has gains 1 and 5 - 1 = 4, folded to -max(-1, 4) = -4.
    gain[d - 1] = -std::max(-gain[d - 1], gain[d]);
    --d;
  }
  return gain[0];
}

// The frames go beyond kMaxPly because a node's children use the entries one ply further on. A row
// of pv_ holds moves of a line only from its own ply up to its pvLength_.
StrongSearcher::StrongSearcher(SearchReport* report_)
    : Searcher(report_, std::make_unique<StrongEvaluator>()),
      frames_(kMaxPly + 2),
      history_(std::make_unique<std::array<std::array<std::array<std::int32_t, 64>, 64>, 2>>()),
      pv_(new std::array<std::array<Move, kMaxPly + 1>, kMaxPly + 1>) {
  fullRules = true;
}

StrongSearcher::~StrongSearcher() = default;

// Forgets the move ordering learnt as well as the table, so that earlier games do not steer the
// next search. The last score and node total are left to startSearch.
void StrongSearcher::clearHash() {
  table_.clear();
  *history_ = {};
  counters_ = {};
  for (Frame& f : frames_) f.killers[0] = f.killers[1] = kNoMove;
}

std::int32_t StrongSearcher::evaluate(const Board& board) {
  return StrongEvaluator::relativeScore(board, pawnCache_);
}

// Killers are dropped because they are kept by ply, and the same ply now belongs to another root.
// The last score may start at 0, as searchRoot centres a window on it only from depth 5 on, when
// earlier iterations have set it.
void StrongSearcher::startSearch() {
  table_.newSearch();
  for (Frame& f : frames_) f.killers[0] = f.killers[1] = kNoMove;
  // What earlier searches learnt still orders moves, but less.
  for (auto& side : *history_) {
    for (auto& from : side) {
      for (std::int32_t& h : from) h /= 4;
    }
  }
  lastScore_ = 0;
  searchNodes_ = 0;
}

// Fills the entries of ply + 1 that search reads in the child. The key must be taken before
// doMove, since keyAfterMove works from the board as it stands before the move.
void StrongSearcher::makeMove(Board& board, Move m, int ply) {
  const std::size_t here = rootIndex_ + static_cast<std::size_t>(ply);
  keys_[here + 1] = keyAfterMove(board, m, keys_[here]);
  halfmoves_[ply + 1] = isIrreversible(m) ? 0 : halfmoves_[ply] + 1;
  frames_[ply].played = m;
  board.doMove(m);
}

// A position's first repetition, back to the last capture or pawn move
// among the line's and the game's positions, is a draw already. (Waiting for
// the game's third occurrence lost a match: 22-38-28.)
bool StrongSearcher::isDraw(const Board& board, int ply) const {
  if (board.isInsufficientMaterial()) return true;
  // A position needs at least four plies to come back, and only every second one has the same side
  // to move: with a count of 6, the keys 4 and 6 plies back are compared. Bounding the reach by
  // `here` keeps the index from passing the start of the stored game when the count is larger.
  const std::size_t here = rootIndex_ + static_cast<std::size_t>(ply);
  const std::size_t reach = std::min<std::size_t>(here, static_cast<std::size_t>(halfmoves_[ply]));
  for (std::size_t back = 4; back <= reach; back += 2) {
    if (keys_[here - back] == keys_[here]) return true;
  }
  if (halfmoves_[ply] < 100) return false;
  // A mate on the hundredth ply is still a mate.
  return !moveGenerator->inCheck(board) || moveGenerator->countLegalMoves(board) > 0;
}

// Row `ply` uses columns from `ply` on, and pvLength_ is the column after its last move. With ply
// 3 and a child's line ending at 6, the move goes to column 3, columns 4 and 5 are copied, and the
// length becomes 6.
void StrongSearcher::copyPvUp(Move m, int ply) {
  auto& row = (*pv_)[ply];
  const auto& below = (*pv_)[ply + 1];
  row[ply] = m;
  for (int i = ply + 1; i < pvLength_[ply + 1]; ++i) row[i] = below[i];
  pvLength_[ply] = std::max(pvLength_[ply + 1], ply + 1);
}

void StrongSearcher::scoreMoves(const Board& board, Frame& frame, Move ttMove, int ply) const {
  const bool white = board.whiteToMove();
  const Move previous = ply > 0 ? frames_[ply - 1].played : kNoMove;
  // The quiet move that last refuted the same piece arriving on the same square. After a null move
  // there is no previous move, so no counter either.
  const Move counter = previous ? counters_[getMovingPiece(previous)][toSquare(previous)] : kNoMove;
  for (int i = 0; i < frame.moves.count; ++i) {
    const Move m = frame.moves.moves[i];
    std::int32_t s;
    if (m == ttMove) {
      s = kTableMoveScore;
    } else if (!isQuiet(m)) {
      const int victim = capturedPieceOf(board, m);
      // The victim counts eightfold while kinds differ by at most five, so the taker decides only
      // between victims of equal value, the lesser man first.
      const std::int32_t mvvLva = exchangeValue(victim) * 8 - kindOf(getMovingPiece(m)) +
                                  (isPromotion(m) ? exchangeValue(getPromotionPiece(m)) * 8 : 0);
      // Taking a man worth at least the taker cannot lose.
      const bool safe = exchangeValue(victim) >= exchangeValue(getMovingPiece(m)) ||
                        staticExchange(board, m) >= 0;
      s = (safe ? kGoodCaptureScore : kBadCaptureScore) + mvvLva;
    } else if (m == frame.killers[0]) {
      s = kKillerScore;
    } else if (m == frame.killers[1]) {
      s = kKillerScore - 1;
    } else if (m == counter) {
      s = kKillerScore - 2;
    } else {
      s = (*history_)[white ? 0 : 1][fromSquare(m)][toSquare(m)];
    }
    frame.scores[i] = s;
  }
}

// Selection of the best-scored move left: most nodes cut off after a few.
Move StrongSearcher::pickNext(Frame& frame, int from) {
  // Moves before `from` are done with. Scores are swapped along with the moves, because the
  // callers read the picked move's score at that index; between equal scores the earlier one wins.
  int best = from;
  for (int i = from + 1; i < frame.moves.count; ++i) {
    if (frame.scores[i] > frame.scores[best]) best = i;
  }
  std::swap(frame.moves.moves[from], frame.moves.moves[best]);
  std::swap(frame.scores[from], frame.scores[best]);
  return frame.moves.moves[from];
}

void StrongSearcher::noteQuietCutoff(const Board& board, Move m, int depth, int ply,
                                     const Move* tried, int triedCount) {
  Frame& frame = frames_[ply];
  // Without this test a killer that cuts again would fill both slots and push out the other one.
  if (frame.killers[0] != m) {
    frame.killers[1] = frame.killers[0];
    frame.killers[0] = m;
  }
  if (ply > 0) {
    const Move previous = frames_[ply - 1].played;
    if (previous) counters_[getMovingPiece(previous)][toSquare(previous)] = m;
  }
  auto& side = (*history_)[board.whiteToMove() ? 0 : 1];
  // Deeper cutoffs say more about a move, up to a cap reached at depth 20.
  const std::int32_t bonus = std::min(depth * depth, 400);
  auto update = [&](Move q, std::int32_t delta) {
    std::int32_t& h = side[fromSquare(q)][toSquare(q)];
    // The nearer a score is to the limit, the less it moves further that way: a bonus of 400 lifts
    // 8192 by 400 - 200 = 200, but -8192 by 600.
    h += delta - h * std::abs(delta) / kHistoryLimit;
  };
  update(m, bonus);
  // The quiet moves searched before the cutoff failed to produce it, so they lose what the cutting
  // move gains.
  for (int i = 0; i < triedCount; ++i) {
    if (tried[i] != m) update(tried[i], -bonus);
  }
}

void StrongSearcher::searchRoot(Board& board, RootMoveList& list, int depth) {
  if (depth == 1) {
    startSearch();
    nodes = 0;
  }
  // `nodes` counts one iteration only, so the last one's count is banked before the reset. The
  // next clock check is a node count as well and starts over with it.
  searchNodes_ += nodes;
  nodes = 0;
  nextClockCheck_ = kClockCheckInterval;
  iterationStart_ = std::clock();
  // Set again by search and quiescence wherever a line is cut by depth; if it stays false, the
  // lines all ended in mates or draws.
  horizonReached_ = false;
  keys_ = game.keys;
  // The game's keys come first, then the root's at rootIndex_, then the line's, so that isDraw can
  // look back from the line into the game without a seam.
  rootIndex_ = keys_.size();
  keys_.resize(rootIndex_ + kMaxPly + 2);
  keys_[rootIndex_] = positionKey(board);
  halfmoves_[0] = game.halfmoveClock;
  iterationBest_ = kNoMove;
  rankedLines_.clear();

  const std::size_t lines =
      static_cast<std::size_t>(std::max({limits_.multiPv, limits_.choices, 1}));
  if (lines > 1) {
    rootMultiPv(board, list, depth, lines);
  } else {
    // A window about the last score, widened on the side it fails until the
    // score falls inside it.
    std::int32_t window = 30;
    std::int32_t alpha = -kInfinity, beta = kInfinity;
    if (depth >= 5 && !isMateScore(lastScore_)) {
      alpha = lastScore_ - window;
      beta = lastScore_ + window;
    }
    for (;;) {
      const std::int32_t score = rootPass(board, list, depth, alpha, beta);
      if (abandoned_) break;
      // Example: a last score of 20 opens (-10, 50). A result of -40 fails low, so beta drops to
      // 20 and alpha to -70, and the step grows from 30 to 45; the ninth failure takes the step
      // past 1000 and opens the window fully.
      if (score <= alpha && alpha > -kInfinity) {
        beta = (alpha + beta) / 2;
        alpha = std::max(score - window, -kInfinity);
      } else if (score >= beta && beta < kInfinity) {
        beta = std::min(score + window, kInfinity);
      } else {
        lastScore_ = score;
        break;
      }
      window += window / 2;
      if (window > 1000) alpha = -kInfinity, beta = kInfinity;
    }
  }
  if (report) report->iterationDone(nodes, cpuSecondsSince(iterationStart_));

  // The best move's score is exact, the others' are bounds that can equal
  // it; one point more sorts it first, and the final choice takes it.
  if (iterationBest_ != kNoMove && !abandoned_) {
    for (RootMove& r : list) {
      if (r.move == iterationBest_) ++r.score;
    }
  }
}

// On an empty result the move was illegal and is already undone; otherwise it stands on the board
// and the caller must undo it. A checking move keeps the full depth, so the reply is searched a
// ply deeper.
std::optional<StrongSearcher::RootReply> StrongSearcher::makeRootMove(Board& board, Move m,
                                                                      int depth) {
  currentMove_ = m;
  makeMove(board, m, 0);
  if (!moveGenerator->isLegalAfterMove(board)) {
    board.undoMove(m);
    // Still one of the moves gone through, for the progress shown.
    ++movesSearched_;
    return std::nullopt;
  }
  const bool check = moveGenerator->inCheck(board);
  return RootReply{check ? depth : depth - 1, check};
}

std::int32_t StrongSearcher::rootPass(Board& board, RootMoveList& list, int depth,
                                      std::int32_t alpha, std::int32_t beta) {
  std::int32_t best = -kInfinity;
  int searched = 0;
  movesSearched_ = 0;
  pvLength_[0] = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    RootMove& r = list[i];
    const auto reply = makeRootMove(board, r.move, depth);
    if (!reply) continue;
    const auto [newDepth, check] = *reply;
    std::int32_t v;
    if (searched == 0) {
      v = -search(board, newDepth, -beta, -alpha, 1, true, check);
    } else {
      // Later moves are first only asked whether they beat alpha, through a window one point wide.
      // Only a result strictly between the bounds needs the second search for its exact score.
      v = -search(board, newDepth, -alpha - 1, -alpha, 1, true, check);
      if (v > alpha && v < beta && !abandoned_)
        v = -search(board, newDepth, -beta, -alpha, 1, true, check);
    }
    board.undoMove(r.move);
    ++searched;
    ++movesSearched_;
    // Stops before the score is stored, as the value of an abandoned search means nothing.
    if (abandoned_) break;
    r.score = v;
    if (v > best) best = v;
    if (v > alpha) {
      iterationBest_ = r.move;
      copyPvUp(r.move, 0);
      const std::span<const Move> line{&(*pv_)[0][0], static_cast<std::size_t>(pvLength_[0])};
      noteBestLine(r.move, line.subspan(1));
      if (v < beta) {
        alpha = v;
        if (showThinking && report) {
          report->newBestLine(board, line, depth, v, cpuSecondsSince(iterationStart_), nodes);
        }
      } else {
        // The re-search with a wider window takes it first.
        std::rotate(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i),
                    list.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        break;
      }
    }
  }
  return best;
}

// Several lines: each move is searched for an exact score while it may be
// among the best found so far.
void StrongSearcher::rootMultiPv(Board& board, RootMoveList& list, int depth, std::size_t lines) {
  const bool reportLines = limits_.multiPv > 1;
  std::int32_t best = -kInfinity;
  movesSearched_ = 0;
  for (RootMove& r : list) {
    const auto reply = makeRootMove(board, r.move, depth);
    if (!reply) continue;
    const auto [newDepth, check] = *reply;
    // Example with three lines kept at 50, 30 and 10: the floor is 10, and a new move is tested
    // against it. If it beats 10 and then scores 40, it goes in second and the 10 drops out. While
    // lines are still wanted, v is set just above the floor, so the move goes straight to the full
    // search.
    const std::int32_t floor = rankedLines_.size() < lines ? -kInfinity : rankedLines_.back().score;
    std::int32_t v = floor == -kInfinity
                         ? floor + 1
                         : -search(board, newDepth, -floor - 1, -floor, 1, true, check);
    if (v > floor && !abandoned_) v = -search(board, newDepth, -kInfinity, -floor, 1, true, check);
    board.undoMove(r.move);
    ++movesSearched_;
    if (abandoned_) break;
    r.score = v;
    if (v <= floor) continue;
    RankedLine ranked{r.move, v, {r.move}};
    for (int i = 1; i < pvLength_[1]; ++i) ranked.line.push_back((*pv_)[1][i]);
    const auto at = std::find_if(rankedLines_.begin(), rankedLines_.end(),
                                 [&](const RankedLine& l) { return l.score < v; });
    rankedLines_.insert(at, std::move(ranked));
    if (rankedLines_.size() > lines) rankedLines_.pop_back();
    if (v > best) {
      best = v;
      iterationBest_ = r.move;
      copyPvUp(r.move, 0);
      const std::span<const Move> line{&(*pv_)[0][0], static_cast<std::size_t>(pvLength_[0])};
      noteBestLine(r.move, line.subspan(1));
      if (showThinking && report && !reportLines) {
        report->newBestLine(board, line, depth, v, cpuSecondsSince(iterationStart_), nodes);
      }
    }
  }
  // An unfinished iteration leaves the last score alone and adds nothing to the ranking, which
  // would lack the moves not reached.
  if (abandoned_) return;
  lastScore_ = best;
  if (showThinking && report && reportLines) {
    const std::size_t shown =
        std::min(rankedLines_.size(), static_cast<std::size_t>(limits_.multiPv));
    for (std::size_t i = 0; i < shown; ++i) {
      report->rankedLine(board, rankedLines_[i].line, depth, rankedLines_[i].score,
                         cpuSecondsSince(iterationStart_), nodes, static_cast<int>(i) + 1);
    }
  }
  for (const RankedLine& l : rankedLines_) iterationRanking_.push_back({l.move, l.score});
}

// Returns the score for the side to move, which may lie outside the window. The caller must have
// set the key, the half-move count and the previous frame's move for this ply, and must pass
// whether the side to move is in check.
std::int32_t StrongSearcher::search(Board& board, int depth, std::int32_t alpha, std::int32_t beta,
                                    int ply, bool allowNull, bool inCheck) {
  if (depth <= 0 && !inCheck) return quiescence(board, alpha, beta, ply, false);
  // A side in check is not handed to quiescence when depth runs out but gets at least one ply
  // here.
  depth = std::max(depth, 1);
  ++nodes;
  // Emptied before the early returns below, so that the parent never copies up a line left by a
  // sibling.
  pvLength_[ply] = ply;
  if (nodes >= nextClockCheck_ && timeIsUp()) return 0;
  // Tested ahead of the table, whose scores go by the position alone and know nothing of the moves
  // that led to it.
  if (isDraw(board, ply)) return 0;
  if (ply >= kMaxPly) return evaluate(board);
  const bool pvNode = beta - alpha > 1;
  // No line from here can mate sooner than a mate already found above; the
  // line is cut, not ended, so deeper iterations still have work.
  alpha = std::max(alpha, -(kMateScore - ply));
  // At ply 6, the best the side to move can do is mate with its next move, for kMateScore - 7; the
  // worst is to be mated already, at -(kMateScore - 6).
  beta = std::min(beta, kMateScore - ply - 1);
  if (alpha >= beta) {
    horizonReached_ = true;
    return alpha;
  }

  Frame& frame = frames_[ply];
  // Set while the node further down searches itself without its table move. That search has the
  // same key, so it must neither cut off on the table's score nor store its own.
  const Move excluded = frame.excluded;
  const std::uint64_t key = keys_[rootIndex_ + static_cast<std::size_t>(ply)];
  const TranspositionTable::Entry* entry = table_.probe(key);
  Move ttMove = kNoMove;
  if (entry) {
    ttMove = entry->move;
    const std::int32_t s = fromTable(entry->score, ply);
    if (!pvNode && !excluded && entry->depth >= depth &&
        (entry->bound == TranspositionTable::kExact ||
         (entry->bound == TranspositionTable::kLower && s >= beta) ||
         (entry->bound == TranspositionTable::kUpper && s <= alpha))) {
      // The entry does not say whether its line was cut by depth, so a score other than a mate
      // counts as if it was.
      if (!isMateScore(s)) horizonReached_ = true;
      return s;
    }
  }

  const std::int32_t staticEval = inCheck ? -kInfinity : entry ? entry->eval : evaluate(board);
  frame.eval = staticEval;
  // Compares with the same side's last turn. If it was in check then, that frame holds -kInfinity
  // and the node counts as improving.
  const bool improving = !inCheck && ply >= 2 && staticEval > frames_[ply - 2].eval;
  const bool white = board.whiteToMove();

  // At depth 4 the first test wants the evaluation 340 points above beta, or 280 when improving.
  // Mate bounds are left out, since an evaluation proves nothing about a mate.
  if (!pvNode && !inCheck && !excluded && !isMateScore(beta)) {
    // Far enough above beta that a few plies will not bring it back.
    if (depth <= 6 && staticEval - (improving ? 70 : 85) * depth >= beta) return staticEval;
    // Passing still holds beta: a real move would too (not in pawn endings,
    // where passing is often the best move there is).
    if (allowNull && depth >= 3 && staticEval >= beta && hasPieces(board, white)) {
      // At depth 8 and 450 points above beta, r is 3 + 2 + 2 = 7, which leaves depth 0 and so goes
      // to quiescence.
      const int r = 3 + depth / 4 + std::min(3, (staticEval - beta) / 200);
      const std::size_t here = rootIndex_ + static_cast<std::size_t>(ply);
      // The pass is made by hand and undone in reverse order. The key is computed after the side
      // changes, and the zero half-move count stops isDraw from looking back across the pass. The
      // child may not pass in turn.
      board.flags ^= kWhiteToMove;
      board.ep_history.push_back(0);
      keys_[here + 1] = positionKey(board);
      halfmoves_[ply + 1] = 0;
      frame.played = kNoMove;
      const std::int32_t v = -search(board, depth - 1 - r, -beta, -beta + 1, ply + 1, false,
                                     moveGenerator->inCheck(board));
      board.ep_history.pop_back();
      board.flags ^= kWhiteToMove;
      if (abandoned_) return 0;
      // A mate found after passing is not proved for real play, so only beta is claimed.
      if (v >= beta) return isMateScore(v) ? beta : v;
    }
  }
  // Without a move from the table, a shallower search finds one soon enough.
  if (depth >= 4 && ttMove == kNoMove) --depth;

  // The table's move, when every other falls well short of its score, is
  // searched a ply deeper; when others hold too, and hold beta, the node
  // is cut.
  int ttExtension = 0;
  if (!excluded && ply > 0 && depth >= 8 && entry && ttMove != kNoMove &&
      entry->depth >= depth - 3 && entry->bound != TranspositionTable::kUpper &&
      !isMateScore(entry->score) && ply < 2 * depth_) {
    // At depth 10 with a table score of 40, the other moves are searched to depth 4 against 20. If
    // they all stay below it, the table's move is extended.
    const std::int32_t singularBeta = fromTable(entry->score, ply) - 2 * depth;
    // The inner search uses this same frame and overwrites its move list and line length, so it
    // has to run before this node generates its moves. The excluded move is cleared before any
    // return, else a later node at this ply would skip it.
    frame.excluded = ttMove;
    const std::int32_t v =
        search(board, (depth - 1) / 2, singularBeta - 1, singularBeta, ply, false, inCheck);
    frame.excluded = kNoMove;
    if (abandoned_) return 0;
    pvLength_[ply] = ply;
    if (v < singularBeta) {
      ttExtension = 1;
    } else if (singularBeta >= beta) {
      return singularBeta;
    }
  }

  frame.moves.clear();
  moveGenerator->generateMoves(board, frame.moves);
  scoreMoves(board, frame, ttMove, ply);
  // Built from the node's own position and asked only while the board stands there, before a move
  // is made or after it is undone.
  const LegalMoves legal(*moveGenerator, board);

  const std::int32_t originalAlpha = alpha;
  std::int32_t best = -kInfinity;
  Move bestMove = kNoMove;
  int legalCount = 0, quietCount = 0;
  Move quiets[64];
  int quietsKept = 0;
  const bool canPrune = !pvNode && !inCheck;
  // The captures and promotions not yet picked. Plain quiet moves come after
  // every other but the losing captures, and once one is pruned, so is each
  // after it (the counts and alpha only grow): without losing captures left,
  // the node is done.
  int tacticalLeft = 0;
  for (int i = 0; i < frame.moves.count; ++i) tacticalLeft += isQuiet(frame.moves.moves[i]) ? 0 : 1;
  for (int i = 0; i < frame.moves.count; ++i) {
    const Move m = pickNext(frame, i);
    const bool quiet = isQuiet(m);
    if (!quiet) --tacticalLeft;
    if (m == excluded || !legal.isLegal(m)) continue;
    // Counted before pruning, so that zero really means no legal move other than an excluded one.
    ++legalCount;
    if (quiet) ++quietCount;
    const bool special = m == ttMove || frame.scores[i] >= kKillerScore - 2;
    // The first legal move is not pruned, nor is any while the best score is a loss by mate, so
    // `best` comes from a real search and an escape is not overlooked.
    if (canPrune && legalCount > 1 && best > -kMateBound) {
      if (quiet && !special) {
        // At depth 3 the quiet moves after the sixth go, or after the thirteenth when improving.
        // At depth 2 they also go if the evaluation plus 310 does not exceed alpha.
        if ((depth <= 5 && quietCount > (improving ? 4 + depth * depth : 2 + depth * depth / 2)) ||
            (depth <= 4 && staticEval + 90 + 110 * depth <= alpha)) {
          if (tacticalLeft == 0) break;
          continue;
        }
      } else if (!quiet && depth <= 4 && frame.scores[i] < 0 &&
                 staticExchange(board, m) < -90 * depth) {
        // At depth 3 this drops captures whose exchange loses more than 270; the deeper the
        // search, the bigger the sacrifice it looks at.
        continue;
      }
    }
    makeMove(board, m, ply);
    const bool givesCheck = moveGenerator->inCheck(board);
    // At most one ply is added, for the singular table move or for a check. The limits on ply stop
    // a run of checks from extending a line without end.
    const int newDepth =
        depth - 1 + (m == ttMove ? ttExtension : 0) +
        (givesCheck && ply < 2 * depth_ + 8 && !(m == ttMove && ttExtension) ? 1 : 0);
    std::int32_t v;
    if (legalCount == 1) {
      v = -search(board, newDepth, -beta, -alpha, ply + 1, true, givesCheck);
    } else {
      int r = 0;
      if (depth >= 3 && quiet && !givesCheck && legalCount > 2) {
        // At depth 8 the eighth move starts at 2, becomes 3 outside the main line and 2 again if
        // improving; history shifts it by up to two plies either way. The clamp leaves at least
        // one ply to search.
        r = reductionOf(depth, legalCount);
        if (!pvNode) ++r;
        if (special) --r;
        if (improving) --r;
        r -= (*history_)[white ? 0 : 1][fromSquare(m)][toSquare(m)] / 6000;
        r = std::clamp(r, 0, newDepth - 1);
      }
      v = -search(board, newDepth - r, -alpha - 1, -alpha, ply + 1, true, givesCheck);
      // A reduced search that beats alpha is not trusted: the move is tried again at full depth,
      // and only then with the full window if it lies inside it.
      if (v > alpha && r > 0 && !abandoned_) {
        v = -search(board, newDepth, -alpha - 1, -alpha, ply + 1, true, givesCheck);
      }
      if (v > alpha && v < beta && !abandoned_) {
        v = -search(board, newDepth, -beta, -alpha, ply + 1, true, givesCheck);
      }
    }
    board.undoMove(m);
    // Checked after undoMove, so that the board is restored all the way up as the search unwinds.
    if (abandoned_) return 0;
    if (v > best) {
      best = v;
      if (v > alpha) {
        bestMove = m;
        alpha = v;
        copyPvUp(m, ply);
        if (v >= beta) {
          // The move is already undone, so the board shows the side that played it, which the
          // history is indexed by.
          if (quiet) noteQuietCutoff(board, m, depth, ply, quiets, quietsKept);
          break;
        }
      }
    }
    if (quiet && quietsKept < 64) quiets[quietsKept++] = m;
  }
  // Without the left-out move there may be none: that says nothing of the node.
  if (legalCount == 0) return excluded ? alpha : inCheck ? -(kMateScore - ply) : 0;
  if (excluded) return best;
  // Measured against the alpha the node began with, since alpha has risen along with the best
  // score. An upper bound is stored without a move, as none beat alpha.
  const auto bound = best >= beta           ? TranspositionTable::kLower
                     : best > originalAlpha ? TranspositionTable::kExact
                                            : TranspositionTable::kUpper;
  // In check there is no evaluation and 0 is stored in its place; the same position is in check
  // when met again, so that 0 is not read as one.
  table_.store(key, bestMove, toTable(best, ply), staticEval == -kInfinity ? 0 : staticEval, depth,
               bound);
  return best;
}

// Follows captures and promotions until the position is quiet, and all evasions when in check. It
// leaves keys_ and halfmoves_ unset for the plies below, so it calls only itself and never search.
std::int32_t StrongSearcher::quiescence(Board& board, std::int32_t alpha, std::int32_t beta,
                                        int ply, bool inCheck) {
  ++nodes;
  pvLength_[ply] = ply;
  horizonReached_ = true;
  if (nodes >= nextClockCheck_ && timeIsUp()) return 0;
  if (board.isInsufficientMaterial()) return 0;
  if (ply >= kMaxPly) return evaluate(board);
  // In check the score starts from being mated here, and only an evasion can raise it.
  std::int32_t best = -(kMateScore - ply);
  std::int32_t standing = 0;
  if (!inCheck) {
    // Out of check the side may decline to capture, so the evaluation is a floor for the score and
    // can cut off by itself.
    standing = evaluate(board);
    if (standing >= beta) return standing;
    alpha = std::max(alpha, standing);
    best = standing;
  }
  Frame& frame = frames_[ply];
  frame.moves.clear();
  // In check every evasion counts; otherwise captures and promotions only.
  if (inCheck) {
    moveGenerator->generateMoves(board, frame.moves);
  } else {
    moveGenerator->generateCaptures(board, frame.moves);
  }
  scoreMoves(board, frame, kNoMove, ply);
  const LegalMoves legal(*moveGenerator, board);
  int legalCount = 0;
  for (int i = 0; i < frame.moves.count; ++i) {
    const Move m = pickNext(frame, i);
    if (!legal.isLegal(m)) continue;
    ++legalCount;
    if (!inCheck) {
      // Neither a capture that cannot lift the score to alpha nor one that
      // loses material is worth a look.
      const int victim = capturedPieceOf(board, m);
      // With an evaluation of 100 and alpha at 900, a victim worth 600 or less is skipped.
      // Promotions are exempt, since the sum leaves out what the new piece adds.
      if (!isPromotion(m) && standing + exchangeValue(victim) + 200 <= alpha) continue;
      if (frame.scores[i] < 0) continue;
    }
    // Nothing below reads the key or the fifty-move count.
    frame.played = m;
    board.doMove(m);
    const std::int32_t v =
        -quiescence(board, -beta, -alpha, ply + 1, moveGenerator->inCheck(board));
    board.undoMove(m);
    if (abandoned_) return 0;
    if (v > best) {
      best = v;
      if (v > alpha) {
        alpha = v;
        copyPvUp(m, ply);
        if (v >= beta) break;
      }
    }
  }
  if (inCheck && legalCount == 0) return -(kMateScore - ply);
  return best;
}

}  // namespace tolvarine
