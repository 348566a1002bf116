#include "board/board.h"

#include <iostream>
#include <string>

#include "eval/piece_square_tables.h"

namespace tolvarine {

namespace {

constexpr std::uint64_t bit(int square) { return std::uint64_t{1} << square; }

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

constexpr std::uint64_t kBackRanks = 0xFF000000000000FFull;

struct CastlingRook {
  int kingTo, rookFrom, rookTo;
};

// The rook that travels with a king move from e1/e8, or null when the move is
// not one of the four castling moves.
const CastlingRook* castlingRook(int mover, int from, int to) {
  static constexpr CastlingRook kWhite[2] = {{kSquareG1, kSquareH1, kSquareF1},
                                            {kSquareC1, kSquareA1, kSquareD1}};
  static constexpr CastlingRook kBlack[2] = {{kSquareG8, kSquareH8, kSquareF8},
                                            {kSquareC8, kSquareA8, kSquareD8}};
  const CastlingRook* table = nullptr;
  if (mover == kWhiteKing && from == kSquareE1) table = kWhite;
  if (mover == kBlackKing && from == kSquareE8) table = kBlack;
  if (table == nullptr) return nullptr;
  for (int i = 0; i < 2; ++i) {
    if (table[i].kingTo == to) return &table[i];
  }
  return nullptr;
}

}  // namespace

Board::Board(std::string_view fen) : bit_tables(BitTables::instance()) {
  ep_history.reserve(256);
  ep_history.push_back(0);
  setPositionWithString(fen);
}

std::uint64_t& Board::pieceBoard(int piece) {
  static constexpr std::uint64_t Board::*kBoards[16] = {
      nullptr,         &Board::w_pawn,  &Board::w_knight, &Board::w_bishop,
      &Board::w_rook,  &Board::w_queen, nullptr,          &Board::b_pawn,
      &Board::b_knight, &Board::b_bishop, &Board::b_rook,  &Board::b_queen,
      nullptr,         nullptr,         nullptr,          nullptr};
  return this->*kBoards[piece];
}

void Board::setPositionWithString(std::string_view fen) {
  const std::size_t length = fen.size();

  // Board field, cells in FEN order (a8 first).
  int cells[64] = {};
  int counter = 0;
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
      std::cout << "ERROR : Unknown value in setPositionWithString";
    }
    if (counter >= 64) break;
  }

  w_occupied = b_occupied = occupied_rl90 = occupied_a8h1 = occupied_a1h8 = 0;
  w_pawn = w_knight = w_bishop = w_rook = w_queen = 0;
  b_pawn = b_knight = b_bishop = b_rook = b_queen = 0;
  for (auto& s : squares_) s = 0;
  material_ = 0;
  for (int i = 0; i < 64; ++i) addPiece(cells[i], (i & ~7) + 7 - (i & 7));

  flags = 0;
  while (pos < length && fen[pos] != 'w' && fen[pos] != 'b') ++pos;
  if (pos < length) {
    if (fen[pos] == 'w') flags = kWhiteToMove;
    for (++pos; pos < length; ++pos) {
      const char c = fen[pos];
      if (c == 'K') flags |= kWhiteKingside;
      if (c == 'Q') flags |= kWhiteQueenside;
      if (c == 'k') flags |= kBlackKingside;
      if (c == 'q') flags |= kBlackQueenside;
      if (c >= 'a' && c <= 'h') flags |= static_cast<std::uint32_t>(c - 'a' + 1);
    }
  }
  restrictCastlingToPieces();
  grantEnPassantFromText(fen);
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
// when the board agrees, record that push so the capture is generated.
void Board::grantEnPassantFromText(std::string_view fen) {
  std::string_view field;
  int index = 0;
  std::size_t pos = 0;
  while (pos < fen.size()) {
    while (pos < fen.size() && fen[pos] == ' ') ++pos;
    const std::size_t start = pos;
    while (pos < fen.size() && fen[pos] != ' ') ++pos;
    if (pos > start && ++index == 4) {
      field = fen.substr(start, pos - start);
      break;
    }
  }
  if (field.size() != 2) return;
  const int target = squareFromName(field[0], field[1]);
  if (target < 0) return;
  const bool white = whiteToMove();
  if (field[1] != (white ? '6' : '3')) return;
  const int origin = white ? target - 8 : target + 8;
  const int pawnSquare = white ? target + 8 : target - 8;
  if (!isEmptySquare(target) || !isEmptySquare(origin)) return;
  if (pieceAt(pawnSquare) != (white ? kBlackPawn : kWhitePawn)) return;
  ep_history.back() = static_cast<std::uint8_t>(origin);
}

bool Board::isPlayable() const { return ((w_pawn | b_pawn) & kBackRanks) == 0; }

void Board::printBoard() const { printBoard(std::cout); }

void Board::printBoard(std::ostream& out) const {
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
  out << text << std::flush;
}

bool Board::equals(const Board& o) const {
  return w_occupied == o.w_occupied && b_occupied == o.b_occupied &&
         occupied_rl90 == o.occupied_rl90 && occupied_a8h1 == o.occupied_a8h1 &&
         occupied_a1h8 == o.occupied_a1h8 && w_pawn == o.w_pawn && w_knight == o.w_knight &&
         w_bishop == o.w_bishop && w_rook == o.w_rook && w_queen == o.w_queen &&
         b_pawn == o.b_pawn && b_knight == o.b_knight && b_bishop == o.b_bishop &&
         b_rook == o.b_rook && b_queen == o.b_queen && flags == o.flags;
}

void Board::addPiece(int piece, int square) {
  if (piece == kEmpty) return;
  if (piece < 0 || piece > kBlackKing) {
    std::cout << "ERROR : Unknown value in addPiece";
    return;
  }
  const std::uint64_t mask = bit(square);
  if (piece <= kWhiteKing) {
    w_occupied |= mask;
  } else {
    b_occupied |= mask;
  }
  if (piece != kWhiteKing && piece != kBlackKing) pieceBoard(piece) |= mask;
  setRotatedBits(square);
  squares_[square] = static_cast<std::uint8_t>(piece);
  material_ += piece_square_value[piece][square];
}

void Board::removeWhitePieceAt(int square) {
  const std::uint64_t mask = bit(square);
  w_occupied ^= mask;
  w_pawn &= ~mask;
  w_knight &= ~mask;
  w_bishop &= ~mask;
  w_rook &= ~mask;
  w_queen &= ~mask;
  material_ -= piece_square_value[squares_[square]][square];
  squares_[square] = kEmpty;
}

void Board::removeBlackPieceAt(int square) {
  const std::uint64_t mask = bit(square);
  b_occupied ^= mask;
  b_pawn &= ~mask;
  b_knight &= ~mask;
  b_bishop &= ~mask;
  b_rook &= ~mask;
  b_queen &= ~mask;
  material_ -= piece_square_value[squares_[square]][square];
  squares_[square] = kEmpty;
}

void Board::clearEnemyMan(bool moverWhite, int square) {
  if (moverWhite) {
    removeBlackPieceAt(square);
  } else {
    removeWhitePieceAt(square);
  }
}

void Board::setRotatedBits(int square) {
  occupied_rl90 |= bit(rotated_rl90[square]);
  occupied_a8h1 |= bit(rotated_a8h1[square]);
  occupied_a1h8 |= bit(rotated_a1h8[square]);
}

void Board::toggleRotatedBits(int square) {
  occupied_rl90 ^= bit(rotated_rl90[square]);
  occupied_a8h1 ^= bit(rotated_a8h1[square]);
  occupied_a1h8 ^= bit(rotated_a1h8[square]);
}

void Board::doMove(Move m) {
  ep_history.push_back(0);
  if (m & kClearsWhiteKingsideBit) flags &= ~kWhiteKingside;
  if (m & kClearsWhiteQueensideBit) flags &= ~kWhiteQueenside;
  if (m & kClearsBlackKingsideBit) flags &= ~kBlackKingside;
  if (m & kClearsBlackQueensideBit) flags &= ~kBlackQueenside;

  const int mover = getMovingPiece(m);
  if (mover == kEmpty || mover > kBlackKing) {
    std::cout << "ERROR : Unknown value in doMove";
    return;
  }
  const int from = fromSquare(m), to = toSquare(m);
  const bool white = mover <= kWhiteKing;
  const bool king = mover == kWhiteKing || mover == kBlackKing;
  const bool pawn = mover == kWhitePawn || mover == kBlackPawn;
  std::uint64_t& own = white ? w_occupied : b_occupied;
  const auto& value = piece_square_value;

  if (pawn && isPromotion(m)) {
    movePieceBits(own, from, to);
    pieceBoard(mover) ^= bit(from);
    material_ -= value[mover][from];
    squares_[from] = kEmpty;
    if (isCapture(m)) {
      clearEnemyMan(white, to);
      toggleRotatedBits(from);
    } else {
      toggleRotatedBits(from);
      setRotatedBits(to);
    }
    const int promoted = getPromotionPiece(m);
    const int low = white ? kWhiteKnight : kBlackKnight;
    if (promoted >= low && promoted <= low + 3) {
      pieceBoard(promoted) |= bit(to);
      material_ += value[promoted][to];
      squares_[to] = static_cast<std::uint8_t>(promoted);
    } else {
      std::cout << "Erreur promotionpiece";
      // In the occupancy but in no piece board: it reads as a king.
      squares_[to] = white ? kWhiteKing : kBlackKing;
    }
  } else if (!isCapture(m)) {
    if (king) {
      if (const CastlingRook* rook = castlingRook(mover, from, to)) {
        const int rookPiece = white ? kWhiteRook : kBlackRook;
        movePieceBits(own, rook->rookFrom, rook->rookTo);
        movePieceBits(pieceBoard(rookPiece), rook->rookFrom, rook->rookTo);
        toggleRotatedBits(rook->rookFrom);
        setRotatedBits(rook->rookTo);
        squares_[rook->rookFrom] = kEmpty;
        squares_[rook->rookTo] = static_cast<std::uint8_t>(rookPiece);
      }
    } else {
      movePieceBits(pieceBoard(mover), from, to);
      material_ += value[mover][to] - value[mover][from];
      if (pawn && (white ? from - to : to - from) == 16) {
        ep_history.back() = static_cast<std::uint8_t>(from);
      }
    }
    movePieceBits(own, from, to);
    toggleRotatedBits(from);
    setRotatedBits(to);
    squares_[from] = kEmpty;
    squares_[to] = static_cast<std::uint8_t>(mover);
  } else if (pawn && isEnPassant(m)) {
    movePieceBits(own, from, to);
    movePieceBits(pieceBoard(mover), from, to);
    const int victim = white ? to + 8 : to - 8;
    clearEnemyMan(white, victim);
    toggleRotatedBits(victim);
    toggleRotatedBits(from);
    setRotatedBits(to);
    material_ += value[mover][to] - value[mover][from];
    squares_[from] = kEmpty;
    squares_[to] = static_cast<std::uint8_t>(mover);
  } else {
    movePieceBits(own, from, to);
    if (!king) {
      movePieceBits(pieceBoard(mover), from, to);
      material_ += value[mover][to] - value[mover][from];
    }
    clearEnemyMan(white, to);
    toggleRotatedBits(from);
    squares_[from] = kEmpty;
    squares_[to] = static_cast<std::uint8_t>(mover);
  }
  flags ^= kWhiteToMove;
}

void Board::undoMove(Move m) {
  ep_history.pop_back();
  if (m & kClearsWhiteKingsideBit) flags |= kWhiteKingside;
  if (m & kClearsWhiteQueensideBit) flags |= kWhiteQueenside;
  if (m & kClearsBlackKingsideBit) flags |= kBlackKingside;
  if (m & kClearsBlackQueensideBit) flags |= kBlackQueenside;
  flags ^= kWhiteToMove;

  const int mover = getMovingPiece(m);
  if (mover == kEmpty || mover > kBlackKing) {
    std::cout << "ERROR : Unknown value in undoMove";
    return;
  }
  const int from = fromSquare(m), to = toSquare(m);
  const bool white = mover <= kWhiteKing;
  const bool king = mover == kWhiteKing || mover == kBlackKing;
  const bool pawn = mover == kWhitePawn || mover == kBlackPawn;
  std::uint64_t& own = white ? w_occupied : b_occupied;
  const auto& value = piece_square_value;

  if (pawn && isPromotion(m)) {
    own |= bit(from);
    if (white) {
      removeWhitePieceAt(to);
    } else {
      removeBlackPieceAt(to);
    }
    pieceBoard(mover) |= bit(from);
    material_ += value[mover][from];
    squares_[from] = static_cast<std::uint8_t>(mover);
    if (isCapture(m)) {
      addPiece(getCapturedPiece(m), to);
    } else {
      toggleRotatedBits(to);
    }
    setRotatedBits(from);
  } else if (!isCapture(m)) {
    if (king) {
      if (const CastlingRook* rook = castlingRook(mover, from, to)) {
        const int rookPiece = white ? kWhiteRook : kBlackRook;
        movePieceBits(own, rook->rookTo, rook->rookFrom);
        movePieceBits(pieceBoard(rookPiece), rook->rookTo, rook->rookFrom);
        toggleRotatedBits(rook->rookTo);
        setRotatedBits(rook->rookFrom);
        squares_[rook->rookTo] = kEmpty;
        squares_[rook->rookFrom] = static_cast<std::uint8_t>(rookPiece);
      }
    } else {
      movePieceBits(pieceBoard(mover), to, from);
      material_ += value[mover][from] - value[mover][to];
    }
    movePieceBits(own, to, from);
    toggleRotatedBits(to);
    setRotatedBits(from);
    squares_[to] = kEmpty;
    squares_[from] = static_cast<std::uint8_t>(mover);
  } else if (pawn && isEnPassant(m)) {
    movePieceBits(own, to, from);
    movePieceBits(pieceBoard(mover), to, from);
    material_ += value[mover][from] - value[mover][to];
    squares_[to] = kEmpty;
    squares_[from] = static_cast<std::uint8_t>(mover);
    const int victim = white ? to + 8 : to - 8;
    addPiece(getCapturedPiece(m), victim);
    setRotatedBits(victim);
    setRotatedBits(from);
    toggleRotatedBits(to);
  } else {
    movePieceBits(own, to, from);
    if (!king) {
      movePieceBits(pieceBoard(mover), to, from);
      material_ += value[mover][from] - value[mover][to];
    }
    squares_[to] = kEmpty;
    squares_[from] = static_cast<std::uint8_t>(mover);
    addPiece(getCapturedPiece(m), to);
    setRotatedBits(from);
  }
}

}  // namespace tolvarine
