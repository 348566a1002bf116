#include "notation/can_move_parser.h"

#include "board/castling.h"

namespace tolvarine {

namespace {

char promotionLetter(int piece) {
  switch (piece) {
    case kWhiteKnight:
    case kBlackKnight: return 'n';
    case kWhiteBishop:
    case kBlackBishop: return 'b';
    case kWhiteRook:
    case kBlackRook: return 'r';
    case kWhiteQueen:
    case kBlackQueen: return 'q';
    default: return 0;
  }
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
  m |= rightsTouchedBy(board, piece, from, to, capture);

  if (board.lastDoublePushFrom() != 0 && board.isEmptySquare(to)) {
    // Squares 17..31 and 25..39 hold the pawns that may capture en passant
    // (White's on the fifth rank, Black's on the fourth) plus a few beyond;
    // a wrong diagonal gives a code that no generated move has.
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

// The move's code names its man, so the position is not needed here.
std::string CANMoveParser::text(Move move, [[maybe_unused]] const Board& board) {
  const int from = fromSquare(move), to = toSquare(move);
  std::string out;
  if (isCastling(move)) {
    // Squares count from the h-file: the queen side lies above the king.
    out = to > from ? "O-O-O" : "O-O";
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
