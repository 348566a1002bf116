/*
 * Translates between move text and the packed move code. Parsing reads two square names and an
 * optional promotion letter, then takes the man, the captured man and the castling rights from the
 * board, so the code depends on the position as it stands before the move. Chess960 castling is
 * tried first, through its own reader. Legality is not judged here: a well-formed text can still
 * give a code that no generated move has. The two writers need nothing but the code.
 */
#include "notation/can_move_parser.h"

#include <bit>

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

// Accepts castling either by name or as the king moving onto its own rook's square, such as "e1h1"
// with the king on e1 and the rook on h1. Gives kNoMove unless the side has exactly one king and
// still holds the right in question.
template <bool White>
Move chess960Castling(std::string_view text, const Board& board) {
  constexpr int kKing = White ? kWhiteKing : kBlackKing;
  constexpr std::uint32_t kRights[2] = {White ? kWhiteKingside : kBlackKingside,
                                        White ? kWhiteQueenside : kBlackQueenside};
  const std::uint64_t kings = White ? board.whiteKings() : board.blackKings();
  if (std::popcount(kings) != 1) return kNoMove;
  const int king = std::countr_zero(kings);
  int side = -1;  // index into kRights
  if (text == "O-O" || text == "0-0") side = 0;
  if (text == "O-O-O" || text == "0-0-0") side = 1;
  if (side < 0 && text.size() == 4 && squareFromName(text[0], text[1]) == king) {
    const int to = squareFromName(text[2], text[3]);
    for (int i = 0; i < 2; ++i) {
      if ((board.flags & kRights[i]) && board.castlingRookSquare(kRights[i]) == to) side = i;
    }
  }
  if (side < 0 || !(board.flags & kRights[side])) return kNoMove;
  // The target is the rook's square, not the square where the king lands.
  return makeMove(king, board.castlingRookSquare(kRights[side]), kKing) | kChess960CastlingBit |
         rightsLostByMover<White>(board, kKing, king);
}

}  // namespace

Move chess960CastlingFromText(std::string_view text, const Board& board) {
  if (!board.isChess960()) return kNoMove;
  return board.whiteToMove() ? chess960Castling<true>(text, board)
                             : chess960Castling<false>(text, board);
}

Move CANMoveParser::parse(std::string_view text, const Board& board) {
  if (board.isChess960()) {
    // Must come before the plain reading, which would take a king moving onto its own rook for a
    // capture. Texts that are not castling fall through to it.
    if (const Move castling = chess960CastlingFromText(text, board)) return castling;
  }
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
    // Black's piece codes lie six above White's.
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
      // The captured pawn does not stand on the target square, so the capture test above missed it
      // and both bits and the victim are set here. Example: e5 is 27 and d6 is 20, so e5d6 matches
      // from - 7.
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
    // A zero letter means no promotion piece is known, and nothing is appended.
    if (const char letter = promotionLetter(getPromotionPiece(move))) out += letter;
  }
  return out;
}

// Writes the squares without a separator, the form that parse reads. Chess960 castling comes out
// as king onto rook.
std::string uciMoveText(Move move) {
  std::string out = square_name[fromSquare(move)];
  out += square_name[toSquare(move)];
  if (isPromotion(move)) {
    if (const char letter = promotionLetter(getPromotionPiece(move))) out += letter;
  }
  return out;
}

}  // namespace tolvarine
