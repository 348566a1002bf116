#include "movegen/move_generator.h"

#include <algorithm>

#include "board/bit_tables.h"
#include "board/castling.h"
#include "movegen/attack_tables.h"

namespace tolvarine {

namespace {

inline const AttackTables& attacks() { return AttackTables::instance(); }

// A square's bit from the table: a 64-bit shift by a variable amount takes
// several instructions on the 32-bit build, and a free register on both.
inline std::uint64_t bit(int square) { return attacks().square_mask[square]; }

constexpr std::uint64_t kFileA = 0x8080808080808080ull;  // column 7
constexpr std::uint64_t kFileH = 0x0101010101010101ull;  // column 0

constexpr bool onFileA(int s) { return squareCol(s) == 7; }
constexpr bool onFileH(int s) { return squareCol(s) == 0; }

// Walks the highest square first, as every generator does.
template <typename F>
inline void forEachSquare(std::uint64_t bits, F f) {
  while (bits) {
    const int s = highestSquare(bits);
    bits ^= bit(s);
    f(s);
  }
}

std::uint64_t whitePawnAttacks(std::uint64_t pawns) {
  return ((pawns & ~kFileA) >> 7) | ((pawns & ~kFileH) >> 9);
}
std::uint64_t blackPawnAttacks(std::uint64_t pawns) {
  return ((pawns & ~kFileA) << 9) | ((pawns & ~kFileH) << 7);
}

// Colour-dependent constants of the generators.
template <bool White>
struct Side {
  static constexpr int kPawn = White ? kWhitePawn : kBlackPawn;
  static constexpr int kKnight = White ? kWhiteKnight : kBlackKnight;
  static constexpr int kBishop = White ? kWhiteBishop : kBlackBishop;
  static constexpr int kRook = White ? kWhiteRook : kBlackRook;
  static constexpr int kQueen = White ? kWhiteQueen : kBlackQueen;
  static constexpr int kKing = White ? kWhiteKing : kBlackKing;
  static constexpr int kEnemyPawn = White ? kBlackPawn : kWhitePawn;
  static constexpr std::uint32_t kKingsideRight = White ? kWhiteKingside : kBlackKingside;
  static constexpr std::uint32_t kQueensideRight = White ? kWhiteQueenside : kBlackQueenside;
};

inline Move captureMove(const Board& board, int from, int to, int piece) {
  return makeMove(from, to, piece) | kCaptureBit | (static_cast<Move>(board.pieceAt(to)) << 12);
}

// Queen, rook, bishop, knight: the order every promotion group follows.
template <bool White, typename List>
inline void pushPromotions(List& list, Move base) {
  using S = Side<White>;
  for (int piece = S::kQueen; piece >= S::kKnight; --piece) {
    list.push(base | kPromotionBit | (static_cast<Move>(piece) << 16));
  }
}

// The pawns with an enemy man on a diagonal ahead, or beside the pawn that
// just made a double push.
template <bool White>
[[gnu::always_inline]] inline std::uint64_t capturingPawns(const Board& board) {
  const std::uint64_t enemy = White ? board.b_occupied : board.w_occupied;
  const std::uint64_t pawns = White ? board.w_pawn() : board.b_pawn();
  // The shifts drop whatever leaves the board.
  std::uint64_t pawnCapturers =
      White ? (pawns & ~kFileA & (enemy << 7)) | (pawns & ~kFileH & (enemy << 9))
            : (pawns & ~kFileA & (enemy >> 9)) | (pawns & ~kFileH & (enemy >> 7));
  const int e = board.lastDoublePushFrom();
  if (e != 0) {
    const int besideA = White ? e + 15 : e - 17;  // captures toward the a-file
    const int besideH = White ? e + 17 : e - 15;
    const int low = White ? 17 : 25, high = White ? 31 : 39;
    if (besideA >= low && besideA <= high && !onFileA(besideA))
      pawnCapturers |= pawns & bit(besideA);
    if (besideH >= low && besideH <= high && !onFileH(besideH))
      pawnCapturers |= pawns & bit(besideH);
  }
  // A pawn on its last rank is unplayable; the front end refuses such boards.
  return pawnCapturers & (White ? ~0xFFull : ~0xFF00000000000000ull);
}

// The men that may capture: every piece, and the capturing pawns.
template <bool White>
[[gnu::always_inline]] inline std::uint64_t capturingMen(const Board& board) {
  const std::uint64_t own = White ? board.w_occupied : board.b_occupied;
  return (own & ~(White ? board.w_pawn() : board.b_pawn())) | capturingPawns<White>(board);
}

// The captures of the man on `s`, highest target first; a pawn's toward the
// a-file, then toward the h-file, then en passant the same way. Asking each
// man for its own targets costs less than finding them a kind at a time.
template <bool White, typename List>
[[gnu::always_inline]] inline void manCaptures(const Board& board, int s, List& list) {
  using S = Side<White>;
  const std::uint64_t enemy = White ? board.b_occupied : board.w_occupied;
  const int piece = board.pieceAt(s);
  std::uint64_t targets;
  switch (piece) {
    case S::kKnight: targets = attacks().knight_attacks[s]; break;
    case S::kBishop: targets = attacks().bishopAttacks(s, board); break;
    case S::kRook: targets = attacks().rookAttacks(s, board); break;
    case S::kQueen: targets = attacks().queenAttacks(s, board); break;
    case S::kKing: targets = attacks().king_attacks[s]; break;
    default: targets = 0; break;
  }
  if (piece == S::kPawn) {
    const int toA = White ? s - 7 : s + 9;
    const int toH = White ? s - 9 : s + 7;
    const bool promoting = White ? s <= 15 : s >= 48;
    auto pushCaptureOn = [&](int to) {
      // Only a promotion lands on the opponent's rook corners.
      const Move m = captureMove(board, s, to, piece);
      if (promoting)
        pushPromotions<White>(list, m | rightsLostByCaptureOn<White>(board, to));
      else
        list.push(m);
    };
    if (!onFileA(s) && (enemy & bit(toA))) pushCaptureOn(toA);
    if (!onFileH(s) && (enemy & bit(toH))) pushCaptureOn(toH);
    // The fifth rank (White) or fourth (Black), with the same loose
    // bounds the coordinate reader uses; the origin test below is exact.
    const bool inRange = White ? (s >= 17 && s <= 31) : (s >= 25 && s <= 39);
    const int e = board.lastDoublePushFrom();
    if (inRange && e != 0) {
      const Move ep = kCaptureBit | kEnPassantBit | (static_cast<Move>(S::kEnemyPawn) << 12);
      if (!onFileA(s) && s == (White ? e + 15 : e - 17)) list.push(makeMove(s, toA, piece) | ep);
      if (!onFileH(s) && s == (White ? e + 17 : e - 15)) list.push(makeMove(s, toH, piece) | ep);
    }
    return;
  }
  targets &= enemy;
  if (!targets) return;
  const Move flags = rightsLostByMover<White>(board, piece, s);
  // Most searches have no rook corner of the opponent's left to capture on.
  if (board.flags & (White ? kBlackKingside | kBlackQueenside : kWhiteKingside | kWhiteQueenside)) {
    forEachSquare(targets, [&](int to) {
      list.push(captureMove(board, s, to, piece) | flags | rightsLostByCaptureOn<White>(board, to));
    });
  } else {
    forEachSquare(targets, [&](int to) { list.push(captureMove(board, s, to, piece) | flags); });
  }
}

// Whether the king may castle along `path`, the squares it and its rook
// cross found empty: the king's own square (unless the caller knows it safe,
// in `known_safe`) and those it crosses to its target not attacked; and,
// where the rook hides the target from the rank behind it, the target not
// attacked once both men have moved.
template <bool White>
[[gnu::noinline]] bool castlingSafe(const MoveGenerator& generator, const Board& board,
                                    const CastlingPath& path, std::uint64_t known_safe) {
  for (std::uint64_t s = path.safe & ~known_safe; s; s &= s - 1) {
    if (generator.isSquareAttacked(board, lowestSquare(s), !White)) return false;
  }
  if (!path.screens) [[likely]]
    return true;
  // Flips cancel where a man's target is the other's start.
  Occupancy after(board);
  after.flip(path.king);
  after.flip(path.rook);
  after.flip(path.kingTo);
  after.flip(path.rookTo);
  const std::uint64_t straight =
      White ? board.b_rook() | board.b_queen() : board.w_rook() | board.w_queen();
  return !(attacks().rookAttacks(path.kingTo, after) & straight);
}

// Calls f with the path of each right the king on `k` may castle with now,
// the h-side's first. Most paths are blocked: that test stays inline.
template <bool White, typename F>
[[gnu::always_inline]] inline void forEachCastling(const MoveGenerator& generator,
                                                   const Board& board, int k,
                                                   std::uint64_t known_safe, F f) {
  using S = Side<White>;
  for (const std::uint32_t right : {S::kKingsideRight, S::kQueensideRight}) {
    if (!(board.flags & right)) continue;
    const CastlingPath& path = board.castlingPath(right);
    if (!(board.occupied() & path.empty) && path.king == k &&
        castlingSafe<White>(generator, board, path, known_safe))
      f(path);
  }
}

}  // namespace

// Men are visited from a1 toward h8 and each man's targets highest first.
template <bool White>
void MoveGenerator::captures(const Board& board, MoveList& list) const {
  forEachSquare(capturingMen<White>(board), [&](int s) { manCaptures<White>(board, s, list); });
}

template <bool White>
CaptureStages<White>::CaptureStages(const Board& board)
    : board_(board), men_(capturingMen<White>(board)) {}

template <bool White>
bool CaptureStages<White>::next(Batch& batch) {
  batch.clear();
  while (men_ != 0 && batch.empty()) {
    const int s = highestSquare(men_);
    men_ ^= bit(s);
    manCaptures<White>(board_, s, batch);
  }
  return !batch.empty();
}

template class CaptureStages<true>;
template class CaptureStages<false>;

template <bool White>
void MoveGenerator::nonCaptures(const Board& board, MoveList& list) const {
  using S = Side<White>;
  const std::uint64_t own = White ? board.w_occupied : board.b_occupied;
  const std::uint64_t empty = ~board.occupied();

  auto addTargets = [&](int from, int piece, std::uint64_t targets) {
    const Move flags = rightsLostByMover<White>(board, piece, from);
    forEachSquare(targets & empty, [&](int to) { list.push(makeMove(from, to, piece) | flags); });
  };

  forEachSquare(own, [&](int s) {
    const int piece = board.pieceAt(s);
    switch (piece) {
      case S::kPawn: {
        if (White ? s < 8 : s >= 56) break;  // unplayable; the front end refuses these
        const int step = White ? s - 8 : s + 8;
        if (!(empty & bit(step))) break;
        if (White ? s <= 15 : s >= 48) {
          pushPromotions<White>(list, makeMove(s, step, piece));
          break;
        }
        list.push(makeMove(s, step, piece));
        const int jump = White ? s - 16 : s + 16;
        if ((White ? s > 47 : s < 16) && (empty & bit(jump))) list.push(makeMove(s, jump, piece));
        break;
      }
      case S::kKnight: addTargets(s, piece, attacks().knight_attacks[s]); break;
      case S::kBishop: addTargets(s, piece, attacks().bishopAttacks(s, board)); break;
      case S::kRook: addTargets(s, piece, attacks().rookAttacks(s, board)); break;
      case S::kQueen: addTargets(s, piece, attacks().queenAttacks(s, board)); break;
      default: {
        std::uint64_t targets = attacks().king_attacks[s];
        if (board.flags & (S::kKingsideRight | S::kQueensideRight)) {
          // Standard castling is the king's move to its target, walked with
          // its other targets; Chess960's the king's move onto its rook,
          // listed before them.
          forEachCastling<White>(*this, board, s, 0, [&](const CastlingPath& path) {
            if (board.isChess960()) [[unlikely]] {
              list.push(makeMove(s, path.rook, S::kKing) | kChess960CastlingBit |
                        rightsLostByMover<White>(board, S::kKing, s));
            } else {
              targets |= bit(path.kingTo);
            }
          });
        }
        addTargets(s, S::kKing, targets);
        break;
      }
    }
  });
}

void MoveGenerator::generateCaptures(const Board& board, MoveList& list) const {
  if (board.whiteToMove()) {
    captures<true>(board, list);
  } else {
    captures<false>(board, list);
  }
}

void MoveGenerator::generateNonCaptures(const Board& board, MoveList& list) const {
  if (board.whiteToMove()) {
    nonCaptures<true>(board, list);
  } else {
    nonCaptures<false>(board, list);
  }
}

void MoveGenerator::generateMoves(const Board& board, MoveList& list) const {
  generateCaptures(board, list);
  generateNonCaptures(board, list);
}

std::uint64_t MoveGenerator::attackedSquares(const Board& board, bool white) const {
  std::uint64_t attacked =
      white ? whitePawnAttacks(board.w_pawn()) : blackPawnAttacks(board.b_pawn());
  const std::uint64_t men = white ? board.w_occupied : board.b_occupied;
  const std::uint64_t pawns = white ? board.w_pawn() : board.b_pawn();
  forEachSquare(men & ~pawns, [&](int s) {
    switch (board.pieceAt(s)) {
      case kWhiteKnight:
      case kBlackKnight: attacked |= attacks().knight_attacks[s]; break;
      case kWhiteBishop:
      case kBlackBishop: attacked |= attacks().bishopAttacks(s, board); break;
      case kWhiteRook:
      case kBlackRook: attacked |= attacks().rookAttacks(s, board); break;
      case kWhiteQueen:
      case kBlackQueen: attacked |= attacks().queenAttacks(s, board); break;
      default: attacked |= attacks().king_attacks[s]; break;
    }
  });
  return attacked;
}

bool MoveGenerator::isSquareAttacked(const Board& board, int square, bool byWhite) const {
  const std::uint64_t target = bit(square);
  if (byWhite) {
    if (whitePawnAttacks(board.w_pawn()) & target) return true;
    if (attacks().knight_attacks[square] & board.w_knight()) return true;
    if (attacks().king_attacks[square] & board.whiteKings()) return true;
    if (attacks().bishopAttacks(square, board) & (board.w_bishop() | board.w_queen())) return true;
    return (attacks().rookAttacks(square, board) & (board.w_rook() | board.w_queen())) != 0;
  }
  if (blackPawnAttacks(board.b_pawn()) & target) return true;
  if (attacks().knight_attacks[square] & board.b_knight()) return true;
  if (attacks().king_attacks[square] & board.blackKings()) return true;
  if (attacks().bishopAttacks(square, board) & (board.b_bishop() | board.b_queen())) return true;
  return (attacks().rookAttacks(square, board) & (board.b_rook() | board.b_queen())) != 0;
}

bool MoveGenerator::isLegalAfterMove(const Board& board) const {
  // The side that just moved is the one not to move now.
  const bool whiteMoved = !board.whiteToMove();
  std::uint64_t kings = whiteMoved ? board.whiteKings() : board.blackKings();
  while (kings) {
    const int k = highestSquare(kings);
    kings ^= bit(k);
    if (isSquareAttacked(board, k, !whiteMoved)) return false;
  }
  return true;
}

bool MoveGenerator::inCheck(const Board& board) const {
  const bool white = board.whiteToMove();
  for (std::uint64_t kings = white ? board.whiteKings() : board.blackKings(); kings;
       kings &= kings - 1) {
    if (isSquareAttacked(board, lowestSquare(kings), !white)) return true;
  }
  return false;
}

bool MoveGenerator::isLegal(const Board& board, Move m) const {
  const bool white = board.whiteToMove();
  std::uint64_t kings = white ? board.whiteKings() : board.blackKings();
  // A side with several kings (a position text may give it them) is rare
  // enough to be asked the long way.
  if (kings & (kings - 1)) {
    Board copy(board);
    return isLegalMove(copy, m);
  }
  const int from = fromSquare(m), to = toSquare(m);
  const bool kingMoves = getMovingPiece(m) == (white ? kWhiteKing : kBlackKing);
  // The generator castles only when the king's squares from its own to its
  // target are safe, the target with the rook moved: nothing left to ask.
  if (kingMoves && isCastling(m)) return true;

  Occupancy after(board);
  after.flip(from);
  std::uint64_t taken = 0;  // the man captured, whose attacks end with it
  if (isEnPassant(m)) {
    const int victim = white ? to + 8 : to - 8;
    after.flip(victim);
    after.flip(to);
    taken = bit(victim);
  } else if (isCapture(m)) {
    taken = bit(to);
  } else {
    after.flip(to);
  }
  if (kingMoves) kings = bit(to);
  if (!kings) return true;  // nothing left to attack, as after a king's capture
  const int k = lowestSquare(kings);

  const std::uint64_t pawns = (white ? board.b_pawn() : board.w_pawn()) & ~taken;
  const std::uint64_t knights = (white ? board.b_knight() : board.w_knight()) & ~taken;
  const std::uint64_t bishops = (white ? board.b_bishop() : board.w_bishop()) & ~taken;
  const std::uint64_t rooks = (white ? board.b_rook() : board.w_rook()) & ~taken;
  const std::uint64_t queens = (white ? board.b_queen() : board.w_queen()) & ~taken;
  const std::uint64_t enemyKings = (white ? board.blackKings() : board.whiteKings()) & ~taken;
  // The enemy pawns that attack k stand where a pawn of ours on k would capture.
  const std::uint64_t pawnSquares = white ? whitePawnAttacks(bit(k)) : blackPawnAttacks(bit(k));
  if ((pawnSquares & pawns) || (attacks().knight_attacks[k] & knights) ||
      (attacks().king_attacks[k] & enemyKings)) {
    return false;
  }
  return !(attacks().bishopAttacks(k, after) & (bishops | queens)) &&
         !(attacks().rookAttacks(k, after) & (rooks | queens));
}

namespace {

// For two squares on one rank, file or diagonal: the squares strictly
// between them, and the whole line through both (empty otherwise).
struct LineTables {
  std::uint64_t between[64][64] = {};
  std::uint64_t line[64][64] = {};
  LineTables() {
    for (int a = 0; a < 64; ++a) {
      for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
          if (dr == 0 && dc == 0) continue;
          // The ray from a in one direction, and the full line it lies on.
          std::uint64_t full = std::uint64_t{1} << a;
          for (int sign = -1; sign <= 1; sign += 2) {
            for (int r = squareRow(a) + sign * dr, c = squareCol(a) + sign * dc;
                 r >= 0 && r < 8 && c >= 0 && c < 8; r += sign * dr, c += sign * dc)
              full |= std::uint64_t{1} << (8 * r + c);
          }
          std::uint64_t passed = 0;
          for (int r = squareRow(a) + dr, c = squareCol(a) + dc; r >= 0 && r < 8 && c >= 0 && c < 8;
               r += dr, c += dc) {
            const int b = 8 * r + c;
            between[a][b] = passed;
            line[a][b] = full;
            passed |= std::uint64_t{1} << b;
          }
        }
      }
    }
  }
};

// Built on first use: only the move counter needs them, never the engine.
const LineTables& lines() {
  static const LineTables tables;
  return tables;
}

// The men of the side to move that stand alone between its king on `k` and
// an enemy slider along one line: what the king would see beyond each of
// them, were it gone.
std::uint64_t pinnedMen(const Board& board, int k) {
  const bool white = board.whiteToMove();
  const std::uint64_t own = white ? board.w_occupied : board.b_occupied;
  const std::uint64_t queens = white ? board.b_queen() : board.w_queen();
  const std::uint64_t straight = (white ? board.b_rook() : board.w_rook()) | queens;
  const std::uint64_t diagonal = (white ? board.b_bishop() : board.w_bishop()) | queens;
  const Occupancy occupancy(board);
  const AttackTables& t = attacks();
  std::uint64_t pinned = 0;
  // With the king's nearest men of its own side lifted off all at once, a
  // slider it sees anew stands behind exactly one of them.
  auto alongLines = [&](auto lineAttacks, std::uint64_t sliders) {
    if (!sliders) return;
    const std::uint64_t seen = lineAttacks(occupancy);
    const std::uint64_t blockers = seen & own;
    if (!blockers) return;
    Occupancy without = occupancy;
    for (std::uint64_t b = blockers; b; b &= b - 1) without.flip(lowestSquare(b));
    for (std::uint64_t p = lineAttacks(without) & ~seen & sliders; p; p &= p - 1)
      pinned |= lines().between[k][lowestSquare(p)] & blockers;
  };
  alongLines([&](const Occupancy& o) { return t.rookAttacks(k, o); }, straight);
  alongLines([&](const Occupancy& o) { return t.bishopAttacks(k, o); }, diagonal);
  return pinned;
}

std::uint64_t unsafeMen(const MoveGenerator& generator, const Board& board) {
  const bool white = board.whiteToMove();
  const std::uint64_t kings = white ? board.whiteKings() : board.blackKings();
  if (kings == 0) return 0;               // no king to expose
  if (kings & (kings - 1)) return ~0ull;  // several: every move the long way
  const int k = lowestSquare(kings);
  if (generator.isSquareAttacked(board, k, !white)) return ~0ull;
  return kings | pinnedMen(board, k);
}

}  // namespace

LegalMoves::LegalMoves(const MoveGenerator& generator, const Board& board)
    : generator_(generator), board_(board), unsafe_(unsafeMen(generator, board)) {}

bool MoveGenerator::isGeneratedLegalMove(const Board& board, Move m) const {
  MoveList list;
  generateMoves(board, list);
  return std::find(list.begin(), list.end(), m) != list.end() && isLegal(board, m);
}

int MoveGenerator::countLegalMoves(const Board& board) const {
  return board.whiteToMove() ? countLegal<true>(board) : countLegal<false>(board);
}

template <bool White>
int MoveGenerator::countLegal(const Board& board) const {
  using S = Side<White>;
  const std::uint64_t kings = White ? board.whiteKings() : board.blackKings();
  if (kings == 0 || (kings & (kings - 1))) {
    // No king or several: rare enough to count the long way.
    MoveList list;
    generateMoves(board, list);
    int legal = 0;
    for (const Move m : list) legal += isLegal(board, m) ? 1 : 0;
    return legal;
  }
  const int k = lowestSquare(kings);
  const std::uint64_t own = White ? board.w_occupied : board.b_occupied;
  const std::uint64_t enemy = White ? board.b_occupied : board.w_occupied;
  const std::uint64_t empty = ~board.occupied();
  const AttackTables& t = attacks();
  const LineTables& geometry = lines();

  // The men giving check, and the pins along the lines from the king.
  const std::uint64_t enemyQueens = White ? board.b_queen() : board.w_queen();
  const std::uint64_t straight = (White ? board.b_rook() : board.w_rook()) | enemyQueens;
  const std::uint64_t diagonal = (White ? board.b_bishop() : board.w_bishop()) | enemyQueens;
  const std::uint64_t rookLines = t.rookAttacks(k, board);
  const std::uint64_t bishopLines = t.bishopAttacks(k, board);
  const std::uint64_t pawnSquares = White ? whitePawnAttacks(bit(k)) : blackPawnAttacks(bit(k));
  const std::uint64_t checkers =
      (pawnSquares & (White ? board.b_pawn() : board.w_pawn())) |
      (t.knight_attacks[k] & (White ? board.b_knight() : board.w_knight())) |
      (t.king_attacks[k] & (White ? board.blackKings() : board.whiteKings())) |
      (rookLines & straight) | (bishopLines & diagonal);
  const std::uint64_t pinned = pinnedMen(board, k);

  int count = 0;
  // The king: each target asked as isLegal asks it, with the king lifted off
  // its square so that a line through it shows, and the man it takes gone;
  // then castling as the generator offers it.
  if (std::uint64_t targets = t.king_attacks[k] & ~own) {
    const std::uint64_t enemyPawns = White ? board.b_pawn() : board.w_pawn();
    const std::uint64_t enemyKnights = White ? board.b_knight() : board.w_knight();
    const std::uint64_t enemyKings = White ? board.blackKings() : board.whiteKings();
    Occupancy lifted(board);
    lifted.flip(k);
    for (; targets; targets &= targets - 1) {
      const int to = lowestSquare(targets);
      const std::uint64_t kept = ~(enemy & bit(to));
      Occupancy after = lifted;
      if (!(enemy & bit(to))) after.flip(to);
      const std::uint64_t pawnsOn = White ? whitePawnAttacks(bit(to)) : blackPawnAttacks(bit(to));
      const bool attacked = (pawnsOn & enemyPawns & kept) ||
                            (t.knight_attacks[to] & enemyKnights & kept) ||
                            (t.king_attacks[to] & enemyKings & kept) ||
                            (t.bishopAttacks(to, after) & diagonal & kept) ||
                            (t.rookAttacks(to, after) & straight & kept);
      count += attacked ? 0 : 1;
    }
  }
  const std::uint64_t ownPawns = White ? board.w_pawn() : board.b_pawn();
  // Castling, as the generator offers it; out of check, the king's own
  // square is known safe.
  if ((board.flags & (S::kKingsideRight | S::kQueensideRight)) && !checkers) {
    forEachCastling<White>(*this, board, k, bit(k), [&](const CastlingPath&) { ++count; });
  }
  // En passant, made as the generator makes it and tested in full: it takes
  // a man off a square it does not move to.
  if (const int e = board.lastDoublePushFrom(); e != 0) {
    const Move ep = kCaptureBit | kEnPassantBit | (static_cast<Move>(S::kEnemyPawn) << 12);
    const int besideA = White ? e + 15 : e - 17, besideH = White ? e + 17 : e - 15;
    const int low = White ? 17 : 25, high = White ? 31 : 39;
    if (besideA >= low && besideA <= high && !onFileA(besideA) && (ownPawns & bit(besideA)))
      count += isLegal(board, makeMove(besideA, White ? besideA - 7 : besideA + 9, S::kPawn) | ep);
    if (besideH >= low && besideH <= high && !onFileH(besideH) && (ownPawns & bit(besideH)))
      count += isLegal(board, makeMove(besideH, White ? besideH - 9 : besideH + 7, S::kPawn) | ep);
  }

  if (checkers & (checkers - 1)) return count;  // double check: the king must move

  // Where the other men may go: anywhere but their own men, or, in check,
  // onto the checker or between it and the king.
  std::uint64_t allowed = ~own;
  if (checkers) {
    const int c = lowestSquare(checkers);
    allowed = checkers | geometry.between[k][c];
  }

  // Pawns. Those on the last rank are unplayable and the generator skips them.
  const std::uint64_t pawns =
      (White ? board.w_pawn() : board.b_pawn()) & (White ? ~0xFFull : ~0xFF00000000000000ull);
  constexpr std::uint64_t kLastRank = White ? 0xFFull : 0xFF00000000000000ull;
  auto countPawns = [&](std::uint64_t p, std::uint64_t mask) {
    const std::uint64_t toA = White ? (p & ~kFileA) >> 7 : (p & ~kFileA) << 9;
    const std::uint64_t toH = White ? (p & ~kFileH) >> 9 : (p & ~kFileH) << 7;
    const std::uint64_t step = (White ? p >> 8 : p << 8) & empty;
    const std::uint64_t fromStart = p & (White ? 0xFFFF000000000000ull : 0xFFFFull);
    const std::uint64_t jump = White ? (((fromStart >> 8) & empty) >> 8) & empty
                                     : (((fromStart << 8) & empty) << 8) & empty;
    const std::uint64_t captureA = toA & enemy & mask, captureH = toH & enemy & mask;
    const std::uint64_t push = step & mask;
    int n = countBits(jump & mask) + countBits(captureA) + countBits(captureH) + countBits(push);
    // A promotion is four moves.
    if ((captureA | captureH | push) & kLastRank) {
      n += 3 * (countBits(captureA & kLastRank) + countBits(captureH & kLastRank) +
                countBits(push & kLastRank));
    }
    return n;
  };
  count += countPawns(pawns & ~pinned, allowed);
  for (std::uint64_t p = pawns & pinned; p; p &= p - 1) {
    const int s = lowestSquare(p);
    count += countPawns(bit(s), allowed & geometry.line[k][s]);
  }
  // The pieces: a pinned one keeps to the line through its king.
  const std::uint64_t pawnsAndKing = (White ? board.w_pawn() : board.b_pawn()) | kings;
  for (std::uint64_t men = own & ~pawnsAndKing; men; men &= men - 1) {
    const int s = lowestSquare(men);
    std::uint64_t targets;
    switch (board.pieceAt(s)) {
      case S::kKnight: targets = t.knight_attacks[s]; break;
      case S::kBishop: targets = t.bishopAttacks(s, board); break;
      case S::kRook: targets = t.rookAttacks(s, board); break;
      default: targets = t.queenAttacks(s, board); break;
    }
    targets &= allowed;
    if (pinned & bit(s)) targets &= geometry.line[k][s];
    count += countBits(targets);
  }
  return count;
}

template int MoveGenerator::countLegal<true>(const Board&) const;
template int MoveGenerator::countLegal<false>(const Board&) const;

}  // namespace tolvarine
