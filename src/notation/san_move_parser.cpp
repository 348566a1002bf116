/*
 * Converts moves to SAN text and back, both times against the position before the move. Writing
 * scans the generated moves for pieces of the same kind that reach the same square, to see how
 * much of the from-square must be named. Reading cuts the text into piece, hint, target and
 * promotion, then filters the generated moves by these until a single legal one is left. Both
 * directions share the generator and the small helpers that map piece codes and squares to
 * characters.
 */
#include "notation/san_move_parser.h"

namespace tolvarine {

namespace {

// Yields 0 for a pawn, which toString then leaves unnamed.
char pieceLetter(int piece) {
  switch (piece) {
    case kWhiteKnight:
    case kBlackKnight: return 'N';
    case kWhiteBishop:
    case kBlackBishop: return 'B';
    case kWhiteRook:
    case kBlackRook: return 'R';
    case kWhiteQueen:
    case kBlackQueen: return 'Q';
    case kWhiteKing:
    case kBlackKing: return 'K';
    default: return 0;
  }
}

// The white code of the piece a SAN letter names; 0 for none.
int whitePieceOfLetter(char c) {
  // Only capitals match, so a leading b means the b-file of a pawn move, not a bishop.
  switch (c) {
    case 'N': return kWhiteKnight;
    case 'B': return kWhiteBishop;
    case 'R': return kWhiteRook;
    case 'Q': return kWhiteQueen;
    case 'K': return kWhiteKing;
    default: return 0;
  }
}

// Column 0 is the h-file and row 0 the eighth rank, so both letters and digits count downwards.
char fileLetter(int square) { return static_cast<char>('h' - squareCol(square)); }
char rankDigit(int square) { return static_cast<char>('8' - squareRow(square)); }
bool isFile(char c) { return c >= 'a' && c <= 'h'; }
bool isRank(char c) { return c >= '1' && c <= '8'; }

}  // namespace

SANMoveParser::SANMoveParser() = default;

SANMoveParser::~SANMoveParser() = default;

std::string SANMoveParser::toString(Move move, Board& board) {
  const int from = fromSquare(move), to = toSquare(move);
  const int piece = board.pieceAt(from);
  std::string text;

  if (isCastling(move)) {
    // Squares count from the h-file: the queen side lies above the king.
    text = to > from ? "O-O-O" : "O-O";
  } else {
    const char letter = pieceLetter(piece);
    if (letter != 0) {
      text += letter;
      // Pseudo-legal rivals count, pinned ones included: the book lines were
      // matched against exactly this form.
      MoveList list;
      generator_.generateMoves(board, list);
      // Both counts include the move itself, so only a value above 1 means a rival. Knights on b1
      // and f3 give Nbd2; knights on b1 and b3 share a file and give Nb1d2.
      int rivals = 0, sameFile = 0;
      for (const Move m : list) {
        const int f = fromSquare(m);
        if (toSquare(m) != to || board.pieceAt(f) != piece) continue;
        ++rivals;
        if (squareCol(f) == squareCol(from)) ++sameFile;
      }
      if (rivals > 1) {
        if (sameFile > 1) {
          text += square_name[from];
        } else {
          text += fileLetter(from);
        }
      }
    }
    if (isCapture(move)) {
      if (letter == 0) text += fileLetter(from);
      text += 'x';
    }
    text += square_name[to];
    if (isPromotion(move)) {
      if (const char promoted = pieceLetter(getPromotionPiece(move)); promoted != 'K' && promoted) {
        text += promoted;
      }
    }
  }

  // Read before doMove passes the turn. Mate also gets a plain +, as only an attack on the king is
  // tested.
  const bool moverWhite = board.whiteToMove();
  board.doMove(move);
  const std::uint64_t enemyKing = moverWhite ? board.blackKings() : board.whiteKings();
  if (generator_.attackedSquares(board, moverWhite) & enemyKing) text += '+';
  board.undoMove(move);
  return text;
}

Move SANMoveParser::parse(std::string_view text, const Board& board) {
  while (!text.empty() &&
         (text.back() == '+' || text.back() == '#' || text.back() == '!' || text.back() == '?')) {
    text.remove_suffix(1);
  }
  if (text.empty()) return kNoMove;

  const bool white = board.whiteToMove();
  MoveList list;
  generator_.generateMoves(board, list);
  // Legality is tested on a copy, which leaves the caller's board alone.
  Board scratch(board);
  auto legal = [&](Move m) { return generator_.isLegalMove(scratch, m); };

  if (text[0] == 'O') {
    // By the side of the rook: a Chess960 castling move's target is the rook.
    if (text != "O-O" && text != "O-O-O") return kNoMove;
    const bool hSide = text == "O-O";
    const int king = white ? kWhiteKing : kBlackKing;
    for (const Move m : list) {
      if (getMovingPiece(m) == king && isCastling(m) && isHSideCastling(m) == hSide) {
        return legal(m) ? m : kNoMove;
      }
    }
    return kNoMove;
  }

  const int whitePiece = whitePieceOfLetter(text[0]);
  const bool pawn = whitePiece == 0;
  // Black's codes lie 6 above White's.
  const int piece =
      pawn ? (white ? kWhitePawn : kBlackPawn) : (white ? whitePiece : whitePiece + 6);
  const std::string_view body = pawn ? text : text.substr(1);

  // The target is the last file-rank pair; a promotion letter may follow it.
  int targetAt = -1;
  // Searching from the right finds the destination when two squares are given: b1d2 stops at i =
  // 3, so targetAt is 2 and b1 remains as the hint. An empty body starts at -1 and skips the loop.
  for (int i = static_cast<int>(body.size()) - 1; i >= 1; --i) {
    if (isRank(body[i]) && isFile(body[i - 1])) {
      targetAt = i - 1;
      break;
    }
  }
  if (targetAt < 0) return kNoMove;
  const int to = squareFromName(body[targetAt], body[targetAt + 1]);

  std::string_view tail = body.substr(targetAt + 2);
  if (!tail.empty() && tail[0] == '=') tail.remove_prefix(1);
  int promoted = 0;
  if (!tail.empty()) {
    const int p = whitePieceOfLetter(tail[0]);
    if (!pawn || tail.size() != 1 || p == 0 || p == kWhiteKing) return kNoMove;
    promoted = white ? p : p + 6;
  }

  // What stands between the piece letter and the target: a file, a rank or a
  // square for pieces, the from-file of a capture for pawns; "x" is optional.
  std::string hint;
  for (const char c : body.substr(0, targetAt)) {
    if (c != 'x') hint += c;
  }
  char wantFile = 0, wantRank = 0;
  if (pawn) {
    if (hint.size() > 1 || (hint.size() == 1 && !isFile(hint[0]))) return kNoMove;
    // Without a hint the pawn must come from the target's own file, so d5 never selects a capture
    // from the e-file.
    wantFile = hint.empty() ? body[targetAt] : hint[0];
  } else if (hint.size() == 1) {
    if (isFile(hint[0]))
      wantFile = hint[0];
    else if (isRank(hint[0]))
      wantRank = hint[0];
    else
      return kNoMove;
  } else if (hint.size() == 2) {
    if (!isFile(hint[0]) || !isRank(hint[1])) return kNoMove;
    wantFile = hint[0];
    wantRank = hint[1];
  } else if (!hint.empty()) {
    return kNoMove;
  }

  Move found = kNoMove;
  int count = 0;
  for (const Move m : list) {
    // Castling is left out, so a king move written with its target square cannot castle.
    if (getMovingPiece(m) != piece || toSquare(m) != to || isCastling(m)) continue;
    if (getPromotionPiece(m) != promoted) continue;
    const int from = fromSquare(m);
    if (wantFile && fileLetter(from) != wantFile) continue;
    if (wantRank && rankDigit(from) != wantRank) continue;
    // Illegal candidates are dropped before counting, so a pinned knight does not make Nd2
    // ambiguous.
    if (!legal(m)) continue;
    found = m;
    ++count;
  }
  return count == 1 ? found : kNoMove;
}

}  // namespace tolvarine
