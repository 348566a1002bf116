#pragma once

#include <array>
#include <cstdint>

namespace tolvarine {

// Square s = 8 * (8 - rank) + (7 - file): h8 = 0, a8 = 7, h1 = 56, a1 = 63.
constexpr int squareRow(int s) { return s >> 3; }
constexpr int squareCol(int s) { return s & 7; }

// Piece codes; black = white + 6.
enum PieceCode : int {
  kEmpty = 0,
  kWhitePawn = 1,
  kWhiteKnight = 2,
  kWhiteBishop = 3,
  kWhiteRook = 4,
  kWhiteQueen = 5,
  kWhiteKing = 6,
  kBlackPawn = 7,
  kBlackKnight = 8,
  kBlackBishop = 9,
  kBlackRook = 10,
  kBlackQueen = 11,
  kBlackKing = 12,
};

inline constexpr int kSquareH8 = 0, kSquareG8 = 1, kSquareF8 = 2, kSquareE8 = 3, kSquareD8 = 4,
                     kSquareC8 = 5, kSquareB8 = 6, kSquareA8 = 7;
inline constexpr int kSquareH1 = 56, kSquareG1 = 57, kSquareF1 = 58, kSquareE1 = 59, kSquareD1 = 60,
                     kSquareC1 = 61, kSquareB1 = 62, kSquareA1 = 63;

// Castling rights and the other bits of Board::flags.
inline constexpr std::uint32_t kEnPassantFileMask = 0x00F;
inline constexpr std::uint32_t kWhiteToMove = 0x010;
inline constexpr std::uint32_t kBlackKingside = 0x020;
inline constexpr std::uint32_t kBlackQueenside = 0x040;
inline constexpr std::uint32_t kWhiteKingside = 0x080;
inline constexpr std::uint32_t kWhiteQueenside = 0x100;
// The board plays Chess960: its castling rooks may stand on any file.
inline constexpr std::uint32_t kChess960 = 0x200;

extern const char square_name[64][3];

// Looks up a two-letter square name; -1 when it is none of the 64.
int squareFromName(char file, char rank);

namespace detail {
constexpr std::array<std::uint8_t, 64> makeRotation(int kind) {
  std::array<std::uint8_t, 64> t{};
  for (int s = 0; s < 64; ++s) {
    const int row = squareRow(s), col = squareCol(s);
    int v = 0;
    if (kind == 0) v = 8 * (7 - col) + row;
    if (kind == 1) v = (15 + 8 * row + 7 * col) % 64;
    if (kind == 2) v = ((56 + 8 * row - 7 * col) % 64 + 64) % 64;
    t[s] = static_cast<std::uint8_t>(v);
  }
  return t;
}
}  // namespace detail

// Bit of each square in the three rotated occupancy boards.
inline constexpr std::array<std::uint8_t, 64> rotated_rl90 = detail::makeRotation(0);
inline constexpr std::array<std::uint8_t, 64> rotated_a8h1 = detail::makeRotation(1);
inline constexpr std::array<std::uint8_t, 64> rotated_a1h8 = detail::makeRotation(2);

}  // namespace tolvarine
