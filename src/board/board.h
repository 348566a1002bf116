#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/bit_tables.h"
#include "board/move.h"
#include "board/piece_square_tables.h"
#include "board/squares.h"

namespace tolvarine {

inline constexpr std::string_view kInitialPosition =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The stack of double-push origins. It keeps its own top inside a vector's
// storage so that the push of every make is a store; the storage only grows.
class EpHistory {
 public:
  using value_type = std::uint8_t;
  using const_iterator = const std::uint8_t*;

  EpHistory() : data_(64), capacity_(data_.size()) {}

  [[gnu::always_inline]] void push_back(std::uint8_t v) {
    if (size_ == capacity_) [[unlikely]]
      grow();
    data_[size_++] = v;
  }
  void pop_back() { --size_; }
  std::uint8_t& back() { return data_[size_ - 1]; }
  std::uint8_t back() const { return data_[size_ - 1]; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint8_t operator[](std::size_t i) const { return data_[i]; }
  const_iterator begin() const { return data_.data(); }
  const_iterator end() const { return data_.data() + size_; }
  operator std::vector<std::uint8_t>() const { return {begin(), end()}; }

  friend bool operator==(const EpHistory& a, const EpHistory& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const EpHistory& a, const std::vector<std::uint8_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  [[gnu::noinline]] void grow() {
    data_.resize(2 * data_.size());
    capacity_ = data_.size();
  }

  std::vector<std::uint8_t> data_;
  std::size_t capacity_;
  std::size_t size_ = 0;
};

// Castling with one right, for a king and a rook on their home rank: king
// and rook end on the squares of standard castling whatever their files.
struct CastlingPath {
  // Every square either man crosses, its target included, but the two men's
  // own: it must be empty.
  std::uint64_t empty = 0;
  // The king's squares from its own to its target: none may be attacked.
  std::uint64_t safe = 0;
  std::uint8_t king = 0, rook = 0, kingTo = 0, rookTo = 0;
  // The rook stands on the king's target or beyond it with a square behind
  // it, so that it may hide the target from a slider on the rank until it
  // moves away: the target is asked once more with the two men moved.
  bool screens = false;

  static constexpr CastlingPath between(int king, int rook) {
    const int rank = king & ~7;
    const bool hSide = rook < king;  // squares count from the h-file
    CastlingPath p;
    p.king = static_cast<std::uint8_t>(king);
    p.rook = static_cast<std::uint8_t>(rook);
    p.kingTo = static_cast<std::uint8_t>(rank + (hSide ? 1 : 5));  // g or c file
    p.rookTo = static_cast<std::uint8_t>(rank + (hSide ? 2 : 4));  // f or d file
    p.safe = span(king, p.kingTo);
    p.empty =
        (p.safe | span(rook, p.rookTo)) & ~(std::uint64_t{1} << king) & ~(std::uint64_t{1} << rook);
    const int corner = rank + (hSide ? 0 : 7);
    p.screens = rook != corner && (hSide ? rook <= p.kingTo : rook >= p.kingTo);
    return p;
  }
  friend bool operator==(const CastlingPath&, const CastlingPath&) = default;

 private:
  // The squares from a to b of one rank, both included.
  static constexpr std::uint64_t span(int a, int b) {
    std::uint64_t bits = 0;
    for (int s = std::min(a, b); s <= std::max(a, b); ++s) bits |= std::uint64_t{1} << s;
    return bits;
  }
};

// A position: fifteen bitboards, the flags word and the stack of double-push
// origins. The square-to-piece table, the king squares and the material sum
// are derived data that make, unmake and addPiece keep in step with the
// bitboards, so that the search never rescans the board.
class Board {
 public:
  // With `chess960` the board is marked a Chess960 board from the start, so
  // that the text's castling field is read as one.
  explicit Board(std::string_view fen, bool chess960 = false);

  std::uint64_t w_occupied = 0;
  std::uint64_t b_occupied = 0;
  std::uint64_t occupied_rl90 = 0;
  std::uint64_t occupied_a8h1 = 0;
  std::uint64_t occupied_a1h8 = 0;
  std::uint32_t flags = 0;
  EpHistory ep_history;
  const BitTables* bit_tables;

  void setPositionWithString(std::string_view fen);
  // The halfmove clock field of a position text (its fifth field): plies
  // since the last capture or pawn move. 0 when the field is missing or has
  // no leading digits.
  static int halfmoveClockOf(std::string_view fen);
  // The board diagram, its lines ended, with the castling rights below it.
  std::string printBoard() const;
  // The position text: the board, side, castling and en passant fields of
  // what setPositionWithString reads, then the two counts given. A Chess960
  // board writes its castling field in X-FEN form (KQkq for the outermost
  // rook of a side, else the rook's file), or with `shredder` always by file.
  std::string fen(int halfmoveClock = 0, int fullmoveNumber = 1, bool shredder = false) const;
  std::string castlingField(bool shredder = false) const;

  // Chess960: the mark stays through setPositionWithString, which then reads
  // the castling field in X-FEN or Shredder form (KQkq, or the rooks' files
  // as in HAha); castling moves are coded as the king onto its own rook.
  // Marking a board keeps its rights and their rooks; unmarking keeps only
  // the rights of standard castling.
  bool isChess960() const { return (flags & kChess960) != 0; }
  void setChess960(bool on);
  // What castling with the right (kWhiteKingside, ...) asks of the board,
  // worked out when the rights are read; the standard castling's on a
  // standard board. Meaningful while the right is held.
  const CastlingPath& castlingPath(std::uint32_t right) const {
    return castling_paths_[std::countr_zero(right) - std::countr_zero(kBlackKingside)];
  }
  // The square of the rook that the right castles with.
  int castlingRookSquare(std::uint32_t right) const { return castlingPath(right).rook; }

  // The reports of impossible values met since the last call ("ERROR :
  // Unknown value in ..."), whole lines; the board writes nothing itself.
  std::string takeDiagnostics() { return std::exchange(diagnostics_, {}); }

  // The piece boards, each man's square set by kind; the kings' are derived.
  std::uint64_t w_pawn() const { return pieces_[kWhitePawn]; }
  std::uint64_t w_knight() const { return pieces_[kWhiteKnight]; }
  std::uint64_t w_bishop() const { return pieces_[kWhiteBishop]; }
  std::uint64_t w_rook() const { return pieces_[kWhiteRook]; }
  std::uint64_t w_queen() const { return pieces_[kWhiteQueen]; }
  std::uint64_t b_pawn() const { return pieces_[kBlackPawn]; }
  std::uint64_t b_knight() const { return pieces_[kBlackKnight]; }
  std::uint64_t b_bishop() const { return pieces_[kBlackBishop]; }
  std::uint64_t b_rook() const { return pieces_[kBlackRook]; }
  std::uint64_t b_queen() const { return pieces_[kBlackQueen]; }
  std::uint64_t& w_pawn() { return pieces_[kWhitePawn]; }
  std::uint64_t& w_knight() { return pieces_[kWhiteKnight]; }
  std::uint64_t& w_bishop() { return pieces_[kWhiteBishop]; }
  std::uint64_t& w_rook() { return pieces_[kWhiteRook]; }
  std::uint64_t& w_queen() { return pieces_[kWhiteQueen]; }
  std::uint64_t& b_pawn() { return pieces_[kBlackPawn]; }
  std::uint64_t& b_knight() { return pieces_[kBlackKnight]; }
  std::uint64_t& b_bishop() { return pieces_[kBlackBishop]; }
  std::uint64_t& b_rook() { return pieces_[kBlackRook]; }
  std::uint64_t& b_queen() { return pieces_[kBlackQueen]; }

  int pieceAt(int square) const { return squares_[square]; }
  bool isEmptySquare(int square) const {
    return ((w_occupied | b_occupied) & (std::uint64_t{1} << square)) == 0;
  }
  std::uint8_t lastDoublePushFrom() const { return ep_history.back(); }
  bool whiteToMove() const { return (flags & kWhiteToMove) != 0; }
  std::uint64_t occupied() const { return w_occupied | b_occupied; }
  // The men of a colour's occupancy that are in none of its piece boards.
  std::uint64_t whiteKings() const { return pieces_[kWhiteKing]; }
  std::uint64_t blackKings() const { return pieces_[kBlackKing]; }
  // No pawn on rank 1 or 8: the only boards the move generator may be given.
  bool isPlayable() const;
  // King against king, or against king and one knight or bishop: neither
  // side can mate.
  bool isInsufficientMaterial() const {
    if (countBits(occupied()) > 3) return false;
    if (countBits(whiteKings()) != 1 || countBits(blackKings()) != 1) return false;
    return (w_pawn() | b_pawn() | w_rook() | b_rook() | w_queen() | b_queen()) == 0;
  }

  // Material and table values of all men but the kings, White's view.
  std::int32_t materialSum() const { return material_; }
  // What `m` adds to the sum, for a move that is neither castling, en passant
  // nor a promotion (a king's own value is not in the sum).
  static std::int32_t materialChange(Move m) {
    const int mover = getMovingPiece(m), from = fromSquare(m), to = toSquare(m);
    const auto& value = piece_square_value;
    return value[mover][to] - value[mover][from] - value[getCapturedPiece(m)][to];
  }

  bool equals(const Board& other) const;

  // Every derived field against the bitboards it comes from: occupancies, king
  // boards, rotated boards, square table and material sum. A pass over the
  // squares, too dear for the search; on failure `why` names the field.
  bool isConsistent(std::string* why = nullptr) const;

  void addPiece(int piece, int square);
  void removeWhitePieceAt(int square);
  void removeBlackPieceAt(int square);
  void setRotatedBits(int square);
  void toggleRotatedBits(int square);

  [[gnu::always_inline]] void doMove(Move m) {
    if (isPlainMove(m)) {
      if (getMovingPiece(m) <= kWhiteKing) {
        doPlainMove<true>(m);
      } else {
        doPlainMove<false>(m);
      }
    } else {
      doSpecialMove(m);
    }
#if TOLVARINE_CHECK_BOARD
    abortIfInconsistent("doMove", m);
#endif
  }
  [[gnu::always_inline]] void undoMove(Move m) {
    if (isPlainMove(m) && getCapturedPiece(m) <= kBlackKing &&
        (getCapturedPiece(m) || !isCapture(m))) {
      if (getMovingPiece(m) <= kWhiteKing) {
        undoPlainMove<true>(m);
      } else {
        undoPlainMove<false>(m);
      }
    } else {
      undoSpecialMove(m);
    }
#if TOLVARINE_CHECK_BOARD
    abortIfInconsistent("undoMove", m);
#endif
  }
  // The same for a move the generator gave for this position, White's when
  // White is true: the search's make and unmake, with nothing to check.
  template <bool White>
  [[gnu::always_inline]] void doGeneratedMove(Move m) {
    if (m & kSpecialBits) [[unlikely]] {
      doSpecialMove(m);
    } else {
      doPlainMove<White>(m);
    }
#if TOLVARINE_CHECK_BOARD
    abortIfInconsistent("doMove", m);
#endif
  }
  template <bool White>
  [[gnu::always_inline]] void undoGeneratedMove(Move m) {
    if (m & kSpecialBits) [[unlikely]] {
      undoSpecialMove(m);
    } else {
      undoPlainMove<White>(m);
    }
#if TOLVARINE_CHECK_BOARD
    abortIfInconsistent("undoMove", m);
#endif
  }

 private:
  std::uint64_t& pieceBoard(int piece) { return pieces_[piece]; }

  // Most moves of a search have none of these: no promotion, en passant, lost
  // right or castling. A castling move always carries the right it uses among
  // its lost-right bits, so that test covers castling too.
  static constexpr Move kSpecialBits =
      kPromotionBit | kEnPassantBit | kCastlingRightBits | kChess960CastlingBit;
  [[gnu::always_inline]] static bool isPlainMove(Move m) {
    const int mover = getMovingPiece(m);
    return !(m & kSpecialBits) && mover != 0 && mover <= 12;
  }
  template <bool White>
  [[gnu::always_inline]] inline void doPlainMove(Move m);
  template <bool White>
  [[gnu::always_inline]] inline void undoPlainMove(Move m);
  void doSpecialMove(Move m);
  void undoSpecialMove(Move m);
  void flipRotated(std::uint64_t rl90, std::uint64_t a8h1, std::uint64_t a1h8) {
    occupied_rl90 ^= rl90;
    occupied_a8h1 ^= a8h1;
    occupied_a1h8 ^= a1h8;
  }
  void flipRotated(int square);
  void flipRotated(int a, int b);
  void dropRights(Move m);
  void restoreRights(Move m);
  void removeMan(int piece, int square);
  void putMan(int piece, int square);
  void castle(Move m, bool undo);
  void restrictCastlingToPieces();
  void readChess960Castling(std::string_view field);
  bool sameCastlingRooks(const Board& other) const;
  void grantEnPassantFromText(std::string_view fen);
  // TOLVARINE_CHECK_BOARD builds: stop at the move that broke the board, not
  // at the search result it spoils later.
  void abortIfInconsistent(const char* after, Move m) const;

  // By piece code, the empty square's and the unused codes' entries always
  // zero: one index, where a table of member pointers cost a load more.
  std::array<std::uint64_t, 16> pieces_ = {};
  std::uint8_t squares_[64] = {};
  std::int32_t material_ = 0;
  // By right, in flag order: black's h-side and a-side, then White's.
  static constexpr std::array<CastlingPath, 4> kStandardCastlingPaths = {
      CastlingPath::between(kSquareE8, kSquareH8), CastlingPath::between(kSquareE8, kSquareA8),
      CastlingPath::between(kSquareE1, kSquareH1), CastlingPath::between(kSquareE1, kSquareA1)};
  std::array<CastlingPath, 4> castling_paths_ = kStandardCastlingPaths;
  std::string diagnostics_;
};

namespace detail {
// A square's bit in the plain and in each rotated board, side by side so that
// make and unmake read them from one place.
struct RotatedMask {
  std::uint64_t bit, rl90, a8h1, a1h8;
};
inline constexpr std::array<RotatedMask, 64> kRotatedMask = [] {
  std::array<RotatedMask, 64> t{};
  for (int s = 0; s < 64; ++s) {
    t[s] = {std::uint64_t{1} << s, std::uint64_t{1} << rotated_rl90[s],
            std::uint64_t{1} << rotated_a8h1[s], std::uint64_t{1} << rotated_a1h8[s]};
  }
  return t;
}();
}  // namespace detail

// The fast paths assume a move the generator gave for this position (the
// mover, of White's colour when White is true, on `from`, the captured man on
// `to` or an empty `to`); under that contract each XOR is the set or clear the
// move stands for.
template <bool White>
inline void Board::doPlainMove(Move m) {
  ep_history.push_back(0);
  const int mover = getMovingPiece(m);
  const int from = fromSquare(m), to = toSquare(m);
  const detail::RotatedMask& rf = detail::kRotatedMask[from];
  const detail::RotatedMask& rt = detail::kRotatedMask[to];
  (White ? w_occupied : b_occupied) ^= rf.bit | rt.bit;
  pieceBoard(mover) ^= rf.bit | rt.bit;
  const auto& value = piece_square_value;
  if (m & kCaptureBit) {
    const int victim = squares_[to];
    (White ? b_occupied : w_occupied) ^= rt.bit;
    if (victim) pieceBoard(victim) ^= rt.bit;
    material_ += value[mover][to] - value[mover][from] - value[victim][to];
    flipRotated(rf.rl90, rf.a8h1, rf.a1h8);
  } else {
    material_ += value[mover][to] - value[mover][from];
    flipRotated(rf.rl90 ^ rt.rl90, rf.a8h1 ^ rt.a8h1, rf.a1h8 ^ rt.a1h8);
    if (mover == (White ? kWhitePawn : kBlackPawn) && (White ? from - to : to - from) == 16) {
      ep_history.back() = static_cast<std::uint8_t>(from);
    }
  }
  squares_[from] = kEmpty;
  squares_[to] = static_cast<std::uint8_t>(mover);
  flags ^= kWhiteToMove;
}

template <bool White>
inline void Board::undoPlainMove(Move m) {
  ep_history.pop_back();
  flags ^= kWhiteToMove;
  const int mover = getMovingPiece(m);
  const int from = fromSquare(m), to = toSquare(m);
  const detail::RotatedMask& rf = detail::kRotatedMask[from];
  const detail::RotatedMask& rt = detail::kRotatedMask[to];
  (White ? w_occupied : b_occupied) ^= rf.bit | rt.bit;
  pieceBoard(mover) ^= rf.bit | rt.bit;
  const auto& value = piece_square_value;
  squares_[from] = static_cast<std::uint8_t>(mover);
  if (m & kCaptureBit) {
    const int captured = getCapturedPiece(m);
    (White ? b_occupied : w_occupied) |= rt.bit;
    pieceBoard(captured) |= rt.bit;
    material_ -= value[mover][to] - value[mover][from] - value[captured][to];
    squares_[to] = static_cast<std::uint8_t>(captured);
    flipRotated(rf.rl90, rf.a8h1, rf.a1h8);
  } else {
    material_ -= value[mover][to] - value[mover][from];
    flipRotated(rf.rl90 ^ rt.rl90, rf.a8h1 ^ rt.a8h1, rf.a1h8 ^ rt.a1h8);
    squares_[to] = kEmpty;
  }
}

}  // namespace tolvarine
