#include "board/board.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "board/piece_square_tables.h"

namespace tolvarine {

namespace {

constexpr std::uint64_t bit(int square) { return std::uint64_t{1} << square; }

// The rights a standard castling field names more than once (KQkqK): such a
// right is not granted, as a letter of no right grants nothing.
std::uint32_t namedTwice(std::string_view field) {
  std::uint32_t named = 0;
  std::uint32_t twice = 0;
  for (const char c : field) {
    const std::uint32_t right = c == 'K'   ? kWhiteKingside
                                : c == 'Q' ? kWhiteQueenside
                                : c == 'k' ? kBlackKingside
                                : c == 'q' ? kBlackQueenside
                                           : 0;
    if (named & right) twice |= right;
    named |= right;
  }
  return twice;
}

int pieceFromFenLetter(char c) {
  switch (c) {
    case 'P': return kWhitePawn;
    case 'N': return kWhiteKnight;
    case 'B': return kWhiteBishop;
    case 'R': return kWhiteRook;
    case 'Q': return kWhiteQueen;
    case 'K': return kWhiteKing;
    case 'p': return kBlackPawn;
    case 'n': return kBlackKnight;
    case 'b': return kBlackBishop;
    case 'r': return kBlackRook;
    case 'q': return kBlackQueen;
    case 'k': return kBlackKing;
    default: return -1;
  }
}

constexpr const char* kCellText[13] = {"   |", " P |", " N |", " B |", " R |", " Q |", " K |",
                                       " *P|", " *N|", " *B|", " *R|", " *Q|", " *K|"};

// The index-th field (from 1) of a position text, fields split at runs of
// spaces; empty when the text has fewer.
std::string_view fenField(std::string_view fen, int index) {
  int count = 0;
  std::size_t pos = 0;
  while (pos < fen.size()) {
    while (pos < fen.size() && fen[pos] == ' ') ++pos;
    const std::size_t start = pos;
    while (pos < fen.size() && fen[pos] != ' ') ++pos;
    // count rises only for a field with characters in it, so spaces at the end of the text are no
    // field. The result is a view into fen and lives no longer than that text.
    if (pos > start && ++count == index) return fen.substr(start, pos - start);
  }
  return {};
}

// Squares 0 to 7 are rank 8 and 56 to 63 rank 1, with the h-file lowest: h8 is 0, a8 is 7, h1 is
// 56 and a1 is 63. White's pawns therefore move towards lower numbers.
constexpr std::uint64_t kBackRanks = 0xFF000000000000FFull;

using detail::kRotatedMask;
using detail::RotatedMask;

}  // namespace

Board::Board(std::string_view fen, bool chess960) : bit_tables(BitTables::instance()) {
  ep_history.push_back(0);
  if (chess960) flags = kChess960;
  setPositionWithString(fen);
}

void Board::setPositionWithString(std::string_view fen) {
  const std::size_t length = fen.size();

  // Board field, cells in FEN order (a8 first).
  int cells[64] = {};
  int counter = 0;
  bool unknownValue = false;
  std::size_t pos = 0;
  while (pos < length) {
    const char c = fen[pos++];
    const int piece = pieceFromFenLetter(c);
    if (piece > 0) {
      cells[counter] = piece;
      ++counter;
    } else if (c >= '1' && c <= '8') {
      counter += c - '0';
    } else if (c == '/') {
      if (counter % 8 != 0) counter += 8 - counter % 8;
    } else {
      unknownValue = true;
    }
    if (counter >= 64) break;
  }
  // One whole line per text, so that the reply after it stands on its own.
  if (unknownValue) diagnostics_ += "ERROR : Unknown value in setPositionWithString\n";

  w_occupied = b_occupied = occupied_rl90 = occupied_a8h1 = occupied_a1h8 = 0;
  pieces_ = {};
  for (auto& s : squares_) s = 0;
  material_ = 0;
  for (int i = 0; i < 64; ++i) addPiece(cells[i], (i & ~7) + 7 - (i & 7));

  const bool chess960 = isChess960();
  flags = chess960 ? kChess960 : 0;
  castling_paths_ = kStandardCastlingPaths;
  while (pos < length && fen[pos] != 'w' && fen[pos] != 'b') ++pos;
  if (pos < length) {
    if (fen[pos] == 'w') flags |= kWhiteToMove;
    ++pos;
    // The castling field: the word after the side to move.
    std::size_t start = pos;
    while (start < length && fen[start] == ' ') ++start;
    std::size_t end = start;
    while (end < length && fen[end] != ' ') ++end;
    const std::string_view field = fen.substr(start, end - start);
    if (chess960) {
      // Its letters name files too: the field is read apart from the rest.
      readChess960Castling(field);
      pos = end;
    }
    for (; pos < length; ++pos) {
      const char c = fen[pos];
      if (!chess960) {
        if (c == 'K') flags |= kWhiteKingside;
        if (c == 'Q') flags |= kWhiteQueenside;
        if (c == 'k') flags |= kBlackKingside;
        if (c == 'q') flags |= kBlackQueenside;
      }
      if (c >= 'a' && c <= 'h') flags |= static_cast<std::uint32_t>(c - 'a' + 1);
    }
    if (!chess960) flags &= ~namedTwice(field);
  }
  if (!chess960) restrictCastlingToPieces();
  grantEnPassantFromText(fen);
}

// X-FEN's K and Q take the outermost rook on that side of the king, a file
// letter (Shredder's only form) the rook on that file. A right needs the
// side's one king on its back rank and the rook on the same rank; which side
// of the king the rook stands on tells the right.
void Board::readChess960Castling(std::string_view field) {
  std::uint32_t named = 0;
  std::uint32_t twice = 0;
  for (const char c : field) {
    const bool white = c >= 'A' && c <= 'Z';
    const char letter = white ? c : static_cast<char>(c - 'a' + 'A');
    const std::uint64_t kings = white ? whiteKings() : blackKings();
    const int base = white ? kSquareH1 : kSquareH8;  // the rank's h-file square
    if (std::popcount(kings) != 1) continue;
    const int king = std::countr_zero(kings);
    if ((king & ~7) != base) continue;
    const int rookPiece = white ? kWhiteRook : kBlackRook;
    int rook = -1;
    if (letter == 'K') {
      for (int s = base; s < king && rook < 0; ++s)
        if (pieceAt(s) == rookPiece) rook = s;
    } else if (letter == 'Q') {
      for (int s = base + 7; s > king && rook < 0; --s)
        if (pieceAt(s) == rookPiece) rook = s;
    } else if (letter >= 'A' && letter <= 'H') {
      const int s = base + ('H' - letter);
      if (s != king && pieceAt(s) == rookPiece) rook = s;
    }
    if (rook < 0) continue;
    const bool hSide = rook < king;
    const std::uint32_t right = white ? (hSide ? kWhiteKingside : kWhiteQueenside)
                                      : (hSide ? kBlackKingside : kBlackQueenside);
    if (named & right) twice |= right;
    named |= right;
    castling_paths_[std::countr_zero(right) - std::countr_zero(kBlackKingside)] =
        CastlingPath::between(king, rook);
  }
  // A right named twice (HG, KH) is as bad as a letter with no rook behind
  // it: neither letter grants it.
  flags |= named & ~twice;
  for (int i = 0; i < 4; ++i) {
    if (twice & (kBlackKingside << i)) castling_paths_[i] = kStandardCastlingPaths[i];
  }
}

void Board::setChess960(bool on) {
  if (on) {
    flags |= kChess960;
  } else {
    flags &= ~kChess960;
    castling_paths_ = kStandardCastlingPaths;
    restrictCastlingToPieces();
  }
}

namespace {

constexpr std::uint32_t kRightsInFenOrder[4] = {kWhiteKingside, kWhiteQueenside, kBlackKingside,
                                                kBlackQueenside};

}  // namespace

std::string Board::castlingField(bool shredder) const {
  std::string out;
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t right = kRightsInFenOrder[i];
    if (!(flags & right)) continue;
    const char standard = "KQkq"[i];
    if (!isChess960()) {
      out += standard;
      continue;
    }
    const bool white = i < 2, hSide = i % 2 == 0;
    const int rook = castlingRookSquare(right);
    const int rookPiece = white ? kWhiteRook : kBlackRook;
    // K or Q names the outermost rook: none of the side's rooks beyond it.
    bool outermost = true;
    const int corner = (rook & ~7) + (hSide ? 0 : 7);
    for (int s = rook; s != corner && outermost;) {
      s += hSide ? -1 : 1;
      outermost = pieceAt(s) != rookPiece;
    }
    if (shredder || !outermost) {
      out += static_cast<char>((white ? 'H' : 'h') - squareCol(rook));
    } else {
      out += standard;
    }
  }
  return out.empty() ? "-" : out;
}

std::string Board::fen(int halfmoveClock, int fullmoveNumber, bool shredder) const {
  static constexpr const char* kLetters = " PNBRQKpnbrqk";
  std::string out;
  for (int row = 0; row < 8; ++row) {
    int gap = 0;
    for (int square = 8 * row + 7; square >= 8 * row; --square) {
      const int piece = pieceAt(square);
      if (piece == kEmpty) {
        ++gap;
        continue;
      }
      if (gap) out += static_cast<char>('0' + gap);
      gap = 0;
      out += kLetters[piece];
    }
    if (gap) out += static_cast<char>('0' + gap);
    if (row < 7) out += '/';
  }
  out += whiteToMove() ? " w " : " b ";
  out += castlingField(shredder);
  out += ' ';
  // The square the last double push passed over; the side to move's rival pushed.
  if (const int origin = lastDoublePushFrom(); origin != 0) {
    out += square_name[whiteToMove() ? origin + 8 : origin - 8];
  } else {
    out += '-';
  }
  out += ' ' + std::to_string(halfmoveClock) + ' ' + std::to_string(fullmoveNumber);
  return out;
}

// A right whose king and rook are not both at home cannot be carried out; making
// such a castling move would conjure a rook out of the empty corner.
void Board::restrictCastlingToPieces() {
  const bool whiteKingHome = pieceAt(kSquareE1) == kWhiteKing;
  const bool blackKingHome = pieceAt(kSquareE8) == kBlackKing;
  if (!whiteKingHome || pieceAt(kSquareH1) != kWhiteRook) flags &= ~kWhiteKingside;
  if (!whiteKingHome || pieceAt(kSquareA1) != kWhiteRook) flags &= ~kWhiteQueenside;
  if (!blackKingHome || pieceAt(kSquareH8) != kBlackRook) flags &= ~kBlackKingside;
  if (!blackKingHome || pieceAt(kSquareA8) != kBlackRook) flags &= ~kBlackQueenside;
}

// The en passant field names the square a double push has just passed over;
// when the board agrees, record that push so the capture is generated. The
// top entry describes the new position either way: on a board that has played
// moves, a stale double push would offer an en passant capture of an empty
// square, whose unmaking leaves a pawn that was never there.
void Board::grantEnPassantFromText(std::string_view fen) {
  // Cleared before the checks, so each early return below leaves no double push on record.
  ep_history.back() = 0;
  const std::string_view field = fenField(fen, 4);
  if (field.size() != 2) return;
  const int target = squareFromName(field[0], field[1]);
  if (target < 0) return;
  const bool white = whiteToMove();
  if (field[1] != (white ? '6' : '3')) return;
  // For White to move and e6 (19), the push came from e7 (11) and the pawn stands on e5 (27); 11
  // is what gets stored.
  const int origin = white ? target - 8 : target + 8;
  const int pawnSquare = white ? target + 8 : target - 8;
  if (!isEmptySquare(target) || !isEmptySquare(origin)) return;
  if (pieceAt(pawnSquare) != (white ? kBlackPawn : kWhitePawn)) return;
  ep_history.back() = static_cast<std::uint8_t>(origin);
}

int Board::halfmoveClockOf(std::string_view fen) {
  // Far beyond the hundred plies the rule needs; keeps the count in range.
  constexpr int kCap = 1 << 20;
  int plies = 0;
  for (const char c : fenField(fen, 5)) {
    if (c < '0' || c > '9') break;
    plies = std::min(kCap, plies * 10 + (c - '0'));
  }
  return plies;
}

bool Board::isPlayable() const { return ((w_pawn() | b_pawn()) & kBackRanks) == 0; }

std::string Board::printBoard() const {
  static constexpr const char* kBorder = "\n   +---+---+---+---+---+---+---+---+\n";
  std::string text;
  for (int row = 0; row < 8; ++row) {
    text += kBorder;
    text += ' ';
    text += std::to_string(8 - row);
    text += " |";
    for (int square = 8 * row + 7; square >= 8 * row; --square) text += kCellText[pieceAt(square)];
  }
  text += kBorder;
  text += ".    a   b   c   d   e   f   g   h\n";
  text += "Roques:";
  if (flags & kWhiteKingside) text += 'K';
  if (flags & kWhiteQueenside) text += 'Q';
  if (flags & kBlackKingside) text += 'k';
  if (flags & kBlackQueenside) text += 'q';
  text += '\n';
  return text;
}

bool Board::equals(const Board& o) const {
  return w_occupied == o.w_occupied && b_occupied == o.b_occupied &&
         occupied_rl90 == o.occupied_rl90 && occupied_a8h1 == o.occupied_a8h1 &&
         occupied_a1h8 == o.occupied_a1h8 && w_pawn() == o.w_pawn() && w_knight() == o.w_knight() &&
         w_bishop() == o.w_bishop() && w_rook() == o.w_rook() && w_queen() == o.w_queen() &&
         b_pawn() == o.b_pawn() && b_knight() == o.b_knight() && b_bishop() == o.b_bishop() &&
         b_rook() == o.b_rook() && b_queen() == o.b_queen() && flags == o.flags &&
         sameCastlingRooks(o);
}

bool Board::sameCastlingRooks(const Board& o) const {
  for (const std::uint32_t right : kRightsInFenOrder) {
    if ((flags & right) && castlingRookSquare(right) != o.castlingRookSquare(right)) return false;
  }
  return true;
}

namespace {

constexpr const char* kPieceBoardName[13] = {
    "",       "w_pawn",   "w_knight", "w_bishop", "w_rook",  "w_queen",     "whiteKings()",
    "b_pawn", "b_knight", "b_bishop", "b_rook",   "b_queen", "blackKings()"};

}  // namespace

// The fuzzers steer by the engine's branches, not by the checker's.
#if defined(__clang__)
#define TOLVARINE_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define TOLVARINE_NO_COVERAGE
#endif

// Each fact is derived afresh from the piece boards, never from the field it
// checks, so that one wrong update anywhere in make or unmake shows.
TOLVARINE_NO_COVERAGE bool Board::isConsistent(std::string* why) const {
  const auto fail = [why](std::string what) {
    if (why) *why = std::move(what);
    return false;
  };
  if (why) why->clear();

  if (w_occupied & b_occupied) return fail("w_occupied and b_occupied overlap");
  // A square may be in one piece board only. seen gathers the boards passed so far and ends up
  // holding all men but the kings.
  std::uint64_t seen = 0;
  for (int piece = kWhitePawn; piece <= kBlackKing; ++piece) {
    if (piece == kWhiteKing || piece == kBlackKing) continue;
    const std::uint64_t bits = pieces_[piece];
    const std::string_view name = kPieceBoardName[piece];
    if (bits & seen) return fail(std::string(name) + " overlaps another piece board");
    const bool white = piece < kWhiteKing;
    if (bits & ~(white ? w_occupied : b_occupied)) {
      return fail(std::string(name) + (white ? " outside w_occupied" : " outside b_occupied"));
    }
    seen |= bits;
  }
  // Kings are whatever of a colour's occupancy no piece board holds.
  if (pieces_[kWhiteKing] != (w_occupied & ~seen))
    return fail("whiteKings() out of step with w_occupied");
  if (pieces_[kBlackKing] != (b_occupied & ~seen))
    return fail("blackKings() out of step with b_occupied");

  std::uint64_t rl90 = 0, a8h1 = 0, a1h8 = 0;
  for (std::uint64_t men = w_occupied | b_occupied; men; men &= men - 1) {
    const RotatedMask& r = kRotatedMask[std::countr_zero(men)];
    rl90 |= r.rl90;
    a8h1 |= r.a8h1;
    a1h8 |= r.a1h8;
  }
  if (occupied_rl90 != rl90) return fail("occupied_rl90 out of step with the occupancy");
  if (occupied_a8h1 != a8h1) return fail("occupied_a8h1 out of step with the occupancy");
  if (occupied_a1h8 != a1h8) return fail("occupied_a1h8 out of step with the occupancy");

  int expected[64] = {};
  std::int32_t material = 0;
  for (int piece = kWhitePawn; piece <= kBlackKing; ++piece) {
    for (std::uint64_t bits = pieces_[piece]; bits; bits &= bits - 1) {
      const int square = std::countr_zero(bits);
      expected[square] = piece;
      if (piece != kWhiteKing && piece != kBlackKing) material += piece_square_value[piece][square];
    }
  }
  for (int square = 0; square < 64; ++square) {
    if (squares_[square] != expected[square]) {
      return fail(std::string("squares_[") + square_name[square] + "] holds " +
                  std::to_string(squares_[square]) + ", the bitboards " +
                  std::to_string(expected[square]));
    }
  }
  if (material_ != material) {
    return fail("material_ is " + std::to_string(material_) + ", the men sum to " +
                std::to_string(material));
  }
  // lastDoublePushFrom reads the top entry.
  if (ep_history.empty()) return fail("ep_history empty");
  return true;
}

TOLVARINE_NO_COVERAGE void Board::abortIfInconsistent(const char* after, Move m) const {
  std::string why;
  if (isConsistent(&why)) return;
  std::fprintf(stderr, "tolvarine: board inconsistent after %s of %s%s (move 0x%08X): %s\n", after,
               square_name[fromSquare(m)], square_name[toSquare(m)], static_cast<unsigned>(m),
               why.c_str());
  std::cerr << printBoard();
  std::abort();
}

// The square must be empty. Bits are only set here, so a man already there would stay in its own
// piece board and in the sum.
void Board::addPiece(int piece, int square) {
  if (piece == kEmpty) return;
  if (piece < 0 || piece > kBlackKing) {
    diagnostics_ += "ERROR : Unknown value in addPiece\n";
    return;
  }
  const std::uint64_t mask = bit(square);
  if (piece <= kWhiteKing) {
    w_occupied |= mask;
  } else {
    b_occupied |= mask;
  }
  pieceBoard(piece) |= mask;
  setRotatedBits(square);
  squares_[square] = static_cast<std::uint8_t>(piece);
  material_ += piece_square_value[piece][square];
}

// Needs a White man on the square, since the XOR would add an empty square to the occupancy. The
// caller need not know the kind: clearing the bit in five boards removes it, and the king board is
// derived again from what is left. The rotated boards are not touched; toggleRotatedBits flips
// those.
void Board::removeWhitePieceAt(int square) {
  const std::uint64_t mask = bit(square);
  w_occupied ^= mask;
  w_pawn() &= ~mask;
  w_knight() &= ~mask;
  w_bishop() &= ~mask;
  w_rook() &= ~mask;
  w_queen() &= ~mask;
  pieces_[kWhiteKing] = w_occupied & ~(w_pawn() | w_knight() | w_bishop() | w_rook() | w_queen());
  // The table still names the man here; clearing the square first would lose the value to
  // subtract.
  material_ -= piece_square_value[squares_[square]][square];
  squares_[square] = kEmpty;
}

void Board::removeBlackPieceAt(int square) {
  const std::uint64_t mask = bit(square);
  b_occupied ^= mask;
  b_pawn() &= ~mask;
  b_knight() &= ~mask;
  b_bishop() &= ~mask;
  b_rook() &= ~mask;
  b_queen() &= ~mask;
  pieces_[kBlackKing] = b_occupied & ~(b_pawn() | b_knight() | b_bishop() | b_rook() | b_queen());
  material_ -= piece_square_value[squares_[square]][square];
  squares_[square] = kEmpty;
}

// Setting bits that are already set changes nothing, which lets undoSpecialMove call addPiece on a
// square the mover has just left; toggling there would clear them.
void Board::setRotatedBits(int square) {
  const RotatedMask& r = kRotatedMask[square];
  occupied_rl90 |= r.rl90;
  occupied_a8h1 |= r.a8h1;
  occupied_a1h8 |= r.a1h8;
}

void Board::toggleRotatedBits(int square) { flipRotated(square); }

inline void Board::flipRotated(int square) {
  const RotatedMask& r = kRotatedMask[square];
  flipRotated(r.rl90, r.a8h1, r.a1h8);
}

inline void Board::flipRotated(int a, int b) {
  const RotatedMask& ra = kRotatedMask[a];
  const RotatedMask& rb = kRotatedMask[b];
  flipRotated(ra.rl90 ^ rb.rl90, ra.a8h1 ^ rb.a8h1, ra.a1h8 ^ rb.a1h8);
}

inline void Board::dropRights(Move m) {
  if (m & kClearsWhiteKingsideBit) flags &= ~kWhiteKingside;
  if (m & kClearsWhiteQueensideBit) flags &= ~kWhiteQueenside;
  if (m & kClearsBlackKingsideBit) flags &= ~kBlackKingside;
  if (m & kClearsBlackQueensideBit) flags &= ~kBlackQueenside;
}

// Sets each right the move names, without knowing whether it was held before. A move may therefore
// carry a lost-right bit only for a right that existed when it was made; otherwise unmaking it
// would grant a new one.
inline void Board::restoreRights(Move m) {
  if (m & kClearsWhiteKingsideBit) flags |= kWhiteKingside;
  if (m & kClearsWhiteQueensideBit) flags |= kWhiteQueenside;
  if (m & kClearsBlackKingsideBit) flags |= kBlackKingside;
  if (m & kClearsBlackQueensideBit) flags |= kBlackQueenside;
}

// Takes the man off a square whose rotated bits stay set (the mover lands there).
inline void Board::removeMan(int piece, int square) {
  if (piece == kEmpty) return;
  const std::uint64_t mask = bit(square);
  if (piece <= kWhiteKing) {
    w_occupied ^= mask;
  } else {
    b_occupied ^= mask;
  }
  pieceBoard(piece) ^= mask;
  material_ -= piece_square_value[piece][square];
  squares_[square] = kEmpty;
}

// King and rook go to the squares of standard castling, from the corner and
// e-file or, on a Chess960 board, from wherever they stood, either of them
// possibly standing there already or on the other's target: the bits flip by
// the two men's start and end squares, which cancel where they coincide, and
// the square table is cleared before it is filled.
void Board::castle(Move m, bool undo) {
  const int king = getMovingPiece(m);
  const int rook = king == kWhiteKing ? kWhiteRook : kBlackRook;
  const int kingFrom = fromSquare(m), kingTo = castlingKingTo(m);
  const int rookFrom = castlingRookFrom(m), rookTo = castlingRookTo(m);
  const std::uint64_t kingBits = bit(kingFrom) ^ bit(kingTo);
  const std::uint64_t rookBits = bit(rookFrom) ^ bit(rookTo);
  (king == kWhiteKing ? w_occupied : b_occupied) ^= kingBits ^ rookBits;
  pieceBoard(king) ^= kingBits;
  pieceBoard(rook) ^= rookBits;
  flipRotated(kingFrom, kingTo);
  flipRotated(rookFrom, rookTo);
  const std::int32_t gain = piece_square_value[rook][rookTo] - piece_square_value[rook][rookFrom];
  material_ += undo ? -gain : gain;
  squares_[undo ? kingTo : kingFrom] = kEmpty;
  squares_[undo ? rookTo : rookFrom] = kEmpty;
  squares_[undo ? kingFrom : kingTo] = static_cast<std::uint8_t>(king);
  squares_[undo ? rookFrom : rookTo] = static_cast<std::uint8_t>(rook);
}

// Make and unmake assume a move the generator gave for this position: the
// mover on `from`, the captured man (if any) on its square, an empty target
// otherwise. Under that contract every XOR below is the set or clear it stands
// for, and each line keeps the bitboards, the square table, the king boards
// and the material sum in step.
void Board::doSpecialMove(Move m) {
  ep_history.push_back(0);
  if (m & kCastlingRightBits) dropRights(m);

  const int mover = getMovingPiece(m);
  if (mover == kEmpty || mover > kBlackKing) {
    diagnostics_ += "ERROR : Unknown value in doMove\n";
    return;
  }
  const int from = fromSquare(m), to = toSquare(m);
  const std::uint64_t fromBit = bit(from), toBit = bit(to), both = fromBit | toBit;
  const bool white = mover <= kWhiteKing;
  const bool pawn = mover == kWhitePawn || mover == kBlackPawn;
  const bool king = mover == kWhiteKing || mover == kBlackKing;
  const auto& value = piece_square_value;

  // A king's capture is never castling, whatever its squares.
  if (king && !isCapture(m) && isCastling(m)) {
    castle(m, false);
    flags ^= kWhiteToMove;
    return;
  }
  (white ? w_occupied : b_occupied) ^= both;
  squares_[from] = kEmpty;

  if (!(m & (kCaptureBit | kPromotionBit)) || (!pawn && !isCapture(m))) {
    flipRotated(from, to);
    squares_[to] = static_cast<std::uint8_t>(mover);
    if (king) {
      pieceBoard(white ? kWhiteKing : kBlackKing) ^= both;
    } else {
      pieceBoard(mover) ^= both;
      material_ += value[mover][to] - value[mover][from];
      if (pawn && (white ? from - to : to - from) == 16) {
        ep_history.back() = static_cast<std::uint8_t>(from);
      }
    }
  } else if (pawn && isPromotion(m)) {
    pieceBoard(mover) ^= fromBit;
    material_ -= value[mover][from];
    if (isCapture(m)) {
      removeMan(squares_[to], to);
      flipRotated(from);
    } else {
      flipRotated(from, to);
    }
    const int promoted = getPromotionPiece(m);
    const int knight = white ? kWhiteKnight : kBlackKnight;
    if (promoted >= knight && promoted <= knight + 3) {
      pieceBoard(promoted) |= toBit;
      material_ += value[promoted][to];
      squares_[to] = static_cast<std::uint8_t>(promoted);
    } else {
      diagnostics_ += "Erreur promotionpiece\n";
      // In the occupancy but in no piece board: it counts as a king.
      pieceBoard(white ? kWhiteKing : kBlackKing) |= toBit;
      squares_[to] = white ? kWhiteKing : kBlackKing;
    }
  } else if (pawn && isEnPassant(m)) {
    const int victim = white ? to + 8 : to - 8;
    pieceBoard(mover) ^= both;
    material_ += value[mover][to] - value[mover][from];
    removeMan(squares_[victim], victim);
    flipRotated(victim);
    flipRotated(from, to);
    squares_[to] = static_cast<std::uint8_t>(mover);
  } else {
    removeMan(squares_[to], to);
    flipRotated(from);
    squares_[to] = static_cast<std::uint8_t>(mover);
    if (king) {
      pieceBoard(white ? kWhiteKing : kBlackKing) ^= both;
    } else {
      pieceBoard(mover) ^= both;
      material_ += value[mover][to] - value[mover][from];
    }
  }
  flags ^= kWhiteToMove;
}

void Board::undoSpecialMove(Move m) {
  ep_history.pop_back();
  if (m & kCastlingRightBits) restoreRights(m);
  flags ^= kWhiteToMove;

  const int mover = getMovingPiece(m);
  if (mover == kEmpty || mover > kBlackKing) {
    diagnostics_ += "ERROR : Unknown value in undoMove\n";
    return;
  }
  const int from = fromSquare(m), to = toSquare(m);
  const std::uint64_t fromBit = bit(from), toBit = bit(to), both = fromBit | toBit;
  const bool white = mover <= kWhiteKing;
  const bool pawn = mover == kWhitePawn || mover == kBlackPawn;
  const bool king = mover == kWhiteKing || mover == kBlackKing;
  const auto& value = piece_square_value;

  if (king && !isCapture(m) && isCastling(m)) {
    castle(m, true);
    return;
  }
  (white ? w_occupied : b_occupied) ^= both;
  squares_[from] = static_cast<std::uint8_t>(mover);

  if (!(m & (kCaptureBit | kPromotionBit)) || (!pawn && !isCapture(m))) {
    flipRotated(from, to);
    squares_[to] = kEmpty;
    if (king) {
      pieceBoard(white ? kWhiteKing : kBlackKing) ^= both;
    } else {
      pieceBoard(mover) ^= both;
      material_ += value[mover][from] - value[mover][to];
    }
  } else if (pawn && isPromotion(m)) {
    const int promoted = squares_[to];
    if (promoted == kWhiteKing || promoted == kBlackKing) {
      pieceBoard(white ? kWhiteKing : kBlackKing) ^= toBit;
    } else if (promoted != kEmpty) {
      pieceBoard(promoted) ^= toBit;
      material_ -= value[promoted][to];
    }
    pieceBoard(mover) |= fromBit;
    material_ += value[mover][from];
    squares_[to] = kEmpty;
    if (isCapture(m)) {
      addPiece(getCapturedPiece(m), to);
      flipRotated(from);
    } else {
      flipRotated(from, to);
    }
  } else if (pawn && isEnPassant(m)) {
    pieceBoard(mover) ^= both;
    material_ += value[mover][from] - value[mover][to];
    squares_[to] = kEmpty;
    addPiece(getCapturedPiece(m), white ? to + 8 : to - 8);
    flipRotated(from, to);
  } else {
    if (king) {
      pieceBoard(white ? kWhiteKing : kBlackKing) ^= both;
    } else {
      pieceBoard(mover) ^= both;
      material_ += value[mover][from] - value[mover][to];
    }
    squares_[to] = kEmpty;
    addPiece(getCapturedPiece(m), to);
    flipRotated(from);
  }
}

}  // namespace tolvarine
