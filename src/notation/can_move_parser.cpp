#include "notation/can_move_parser.h"

namespace tolvarine {

namespace {

char promotionLetter(int piece) {
  switch (piece) {
    case kWhiteKnight: case kBlackKnight: return 'n';
    case kWhiteBishop: case kBlackBishop: return 'b';
    case kWhiteRook: case kBlackRook: return 'r';
    case kWhiteQueen: case kBlackQueen: return 'q';
    default: return 0;
  }
}

// The castling-right bits that capturing on or moving from a rook corner, or
// moving the king, takes away, given the rights still held.
Move cornerAndKingFlags(const Board& board, int piece, int from, int to, bool capture) {
  const std::uint32_t rights = board.flags;
  Move m = 0;
  if (capture) {
    if (to == kSquareH1 && (rights & kWhiteKingside)) setClearsWhiteKingside(m);
    if (to == kSquareA1 && (rights & kWhiteQueenside)) setClearsWhiteQueenside(m);
    if (to == kSquareH8 && (rights & kBlackKingside)) setClearsBlackKingside(m);
    if (to == kSquareA8 && (rights & kBlackQueenside)) setClearsBlackQueenside(m);
  }
  if (piece == kWhiteKing) {
    if (rights & kWhiteKingside) setClearsWhiteKingside(m);
    if (rights & kWhiteQueenside) setClearsWhiteQueenside(m);
  }
  if (piece == kBlackKing) {
    if (rights & kBlackKingside) setClearsBlackKingside(m);
    if (rights & kBlackQueenside) setClearsBlackQueenside(m);
  }
  if (from == kSquareH1 && (rights & kWhiteKingside)) setClearsWhiteKingside(m);
  if (from == kSquareA1 && (rights & kWhiteQueenside)) setClearsWhiteQueenside(m);
  if (from == kSquareH8 && (rights & kBlackKingside)) setClearsBlackKingside(m);
  if (from == kSquareA8 && (rights & kBlackQueenside)) setClearsBlackQueenside(m);
  return m;
}

}  // namespace

Move CANMoveParser::parse(std::string_view text, const Board& board) {
  if (text.size() < 4) return kNoMove;
  const int from = squareFromName(text[0], text[1]);
  const int to = squareFromName(text[2], text[3]);
  if (from < 0 || to < 0) return kNoMove;

  const int piece = board.pieceAt(from);
  Move m = 0;
  setMovingPiece(m, piece);
  if (text.size() == 5) {
    setPromotion(m);
    int promoted = 0;
    switch (text[4]) {
      case 'q': promoted = kWhiteQueen; break;
      case 'r': promoted = kWhiteRook; break;
      case 'b': promoted = kWhiteBishop; break;
      case 'n': promoted = kWhiteKnight; break;
      default: break;
    }
    if (promoted != 0 && piece == kWhitePawn) setPromotionPiece(m, promoted);
    if (promoted != 0 && piece == kBlackPawn) setPromotionPiece(m, promoted + 6);
  }
  const bool capture = !board.isEmptySquare(to);
  if (capture) {
    setCapture(m);
    setCapturedPiece(m, board.pieceAt(to));
  }
  m |= cornerAndKingFlags(board, piece, from, to, capture);

  if (board.lastDoublePushFrom() != 0 && board.isEmptySquare(to)) {
    if (piece == kWhitePawn && from >= 17 && from <= 31 && (to == from - 7 || to == from - 9)) {
      m |= kCaptureBit | kEnPassantBit;
      setCapturedPiece(m, kBlackPawn);
    }
    if (piece == kBlackPawn && from >= 25 && from <= 39 && (to == from + 7 || to == from + 9)) {
      m |= kCaptureBit | kEnPassantBit;
      setCapturedPiece(m, kWhitePawn);
    }
  }
  setFromSquare(m, from);
  setToSquare(m, to);
  return m;
}

std::string CANMoveParser::text(Move move, const Board& board) {
  const int from = fromSquare(move), to = toSquare(move);
  const int piece = board.pieceAt(from);
  std::string out;
  if (piece == kWhiteKing && from == kSquareE1 && (to == kSquareC1 || to == kSquareG1)) {
    out = to == kSquareC1 ? "O-O-O" : "O-O";
  } else if (piece == kBlackKing && from == kSquareE8 && (to == kSquareC8 || to == kSquareG8)) {
    out = to == kSquareC8 ? "O-O-O" : "O-O";
  } else {
    out = square_name[from];
    out += isCapture(move) ? 'x' : '-';
    out += square_name[to];
  }
  if (isPromotion(move)) {
    if (const char letter = promotionLetter(getPromotionPiece(move))) out += letter;
  }
  return out;
}

std::string uciMoveText(Move move) {
  std::string out = square_name[fromSquare(move)];
  out += square_name[toSquare(move)];
  if (isPromotion(move)) {
    if (const char letter = promotionLetter(getPromotionPiece(move))) out += letter;
  }
  return out;
}

}  // namespace tolvarine
