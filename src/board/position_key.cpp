#include "board/position_key.h"

#include <bit>

namespace tolvarine {

namespace {

const std::uint64_t* keys() { return BitTables::instance()->piece_keys; }

// BitTables' order: kind outermost (pawn to king), then colour, then square.
std::uint64_t pieceKey(int piece, int square) {
  const int colour = piece > kWhiteKing ? 1 : 0;
  const int kind = piece - 1 - 6 * colour;
  return keys()[kind * 128 + colour * 64 + square];
}

constexpr std::uint32_t kCastlingRights[4] = {kWhiteKingside, kWhiteQueenside, kBlackKingside,
                                              kBlackQueenside};

// A white pawn's keys on h8, g8, f8 and e8.
std::uint64_t castlingKey(std::uint32_t rights) {
  std::uint64_t key = 0;
  for (int i = 0; i < 4; ++i) {
    if (rights & kCastlingRights[i]) key ^= keys()[i];
  }
  return key;
}

// A black pawn's key on rank 1, on the file of `square`.
std::uint64_t enPassantFileKey(int square) { return keys()[64 + kSquareH1 + squareCol(square)]; }

constexpr std::uint32_t kAllRights =
    kWhiteKingside | kWhiteQueenside | kBlackKingside | kBlackQueenside;

// The rights a move's lost-right bits clear.
std::uint32_t rightsClearedBy(Move m) {
  std::uint32_t rights = 0;
  if (m & kClearsWhiteKingsideBit) rights |= kWhiteKingside;
  if (m & kClearsWhiteQueensideBit) rights |= kWhiteQueenside;
  if (m & kClearsBlackKingsideBit) rights |= kBlackKingside;
  if (m & kClearsBlackQueensideBit) rights |= kBlackQueenside;
  return rights;
}

// Whether a pawn of the side to move (White when `white`) stands beside the
// pawn on `pushed`, on its rank.
bool pawnBeside(const Board& board, int pushed, bool white) {
  const std::uint64_t pawns = white ? board.w_pawn() : board.b_pawn();
  const std::uint64_t bit = std::uint64_t{1} << pushed;
  const std::uint64_t row = std::uint64_t{0xFF} << (8 * squareRow(pushed));
  return (pawns & row & ((bit << 1) | (bit >> 1))) != 0;
}

// The en passant part of the key: only a capture that can be made counts.
std::uint64_t enPassantKey(const Board& board) {
  const int origin = board.lastDoublePushFrom();
  if (origin == 0) return 0;
  const bool white = board.whiteToMove();
  const int pushed = white ? origin + 16 : origin - 16;
  return pawnBeside(board, pushed, white) ? enPassantFileKey(pushed) : 0;
}

}  // namespace

std::uint64_t positionKey(const Board& board) {
  std::uint64_t key = 0;
  for (std::uint64_t men = board.occupied(); men; men &= men - 1) {
    const int square = std::countr_zero(men);
    key ^= pieceKey(board.pieceAt(square), square);
  }
  if (board.whiteToMove()) key ^= board.bit_tables->extra_key;
  return key ^ castlingKey(board.flags & kAllRights) ^ enPassantKey(board);
}

std::uint64_t keyAfterMove(const Board& board, Move m, std::uint64_t key) {
  const int mover = getMovingPiece(m);
  const int from = fromSquare(m), to = toSquare(m);
  const bool white = mover <= kWhiteKing;
  key ^= enPassantKey(board) ^ board.bit_tables->extra_key;
  key ^= castlingKey(board.flags & kAllRights & rightsClearedBy(m));
  key ^= pieceKey(mover, from) ^ pieceKey(isPromotion(m) ? getPromotionPiece(m) : mover, to);
  if (isEnPassant(m)) {
    key ^= pieceKey(white ? kBlackPawn : kWhitePawn, white ? to + 8 : to - 8);
  } else if (isCapture(m) && board.pieceAt(to) != kEmpty) {
    key ^= pieceKey(board.pieceAt(to), to);
  }
  if (isCastling(m)) {
    const int rook = white ? kWhiteRook : kBlackRook;
    if (isChess960Castling(m)) {
      // `to` is the rook's square, not the king's.
      key ^= pieceKey(mover, to) ^ pieceKey(mover, castlingKingTo(m));
    }
    key ^= pieceKey(rook, castlingRookFrom(m)) ^ pieceKey(rook, castlingRookTo(m));
  }
  const bool pawn = mover == kWhitePawn || mover == kBlackPawn;
  if (pawn && (from - to == 16 || to - from == 16) && pawnBeside(board, to, !white)) {
    key ^= enPassantFileKey(to);
  }
  return key;
}

}  // namespace tolvarine
