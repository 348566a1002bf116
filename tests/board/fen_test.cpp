#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "test_support.h"

namespace tolvarine {
namespace {

using testing::captureStdout;
using testing::consistent;
using testing::generatedCaptures;
using testing::generatedMoves;

// One whole line however many characters are unknown.
constexpr const char* kUnknown = "ERROR : Unknown value in setPositionWithString\n";

std::uint64_t squares(std::initializer_list<int> list) {
  std::uint64_t bits = 0;
  for (const int s : list) bits |= std::uint64_t{1} << s;
  return bits;
}

TEST(Fen, InitialPosition) {
  std::unique_ptr<Board> board;
  const std::string out = captureStdout([&] { board = std::make_unique<Board>(kInitialPosition); });
  EXPECT_EQ(out, "");
  const Board& b = *board;
  EXPECT_EQ(b.w_occupied, 0xFFFF000000000000ull);
  EXPECT_EQ(b.b_occupied, 0x000000000000FFFFull);
  EXPECT_EQ(b.w_pawn(), 0x00FF000000000000ull);
  EXPECT_EQ(b.w_rook(), squares({56, 63}));
  EXPECT_EQ(b.w_knight(), squares({57, 62}));
  EXPECT_EQ(b.w_bishop(), squares({58, 61}));
  EXPECT_EQ(b.w_queen(), squares({60}));
  EXPECT_EQ(b.whiteKings(), squares({59}));
  EXPECT_EQ(b.b_pawn(), 0xFF00ull);
  EXPECT_EQ(b.b_rook(), squares({0, 7}));
  EXPECT_EQ(b.b_knight(), squares({1, 6}));
  EXPECT_EQ(b.b_bishop(), squares({2, 5}));
  EXPECT_EQ(b.b_queen(), squares({4}));
  EXPECT_EQ(b.blackKings(), squares({3}));
  EXPECT_EQ(b.flags, 0x1F0u);
  EXPECT_EQ(b.ep_history, std::vector<std::uint8_t>{0});
  EXPECT_EQ(b.pieceAt(59), kWhiteKing);
  EXPECT_EQ(b.pieceAt(3), kBlackKing);
  EXPECT_EQ(b.pieceAt(28), kEmpty);
  EXPECT_EQ(b.bit_tables, BitTables::instance());
  EXPECT_TRUE(consistent(b));
  EXPECT_TRUE(b.isPlayable());
}

// Texts that must give the same board (bitboards and flags) as a plain one.
TEST(Fen, ForgivingReadsOfTheBoardField) {
  struct Case {
    const char* text;
    const char* same_as;
    const char* output;
  };
  const Case cases[] = {
      // a letter right after the 64th cell ends the field; the side scan skips it silently
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRX w KQkq - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ""},
      // "/" after a full rank does nothing, twice as well
      {"rnbqkbnr//pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ""},
      // "4/" leaves the rest of the rank empty
      {"rnbqkbnr/4/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "rnbqkbnr/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ""},
      {"rnbqkbnr/pppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "rnbqkbnr/pppp4/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ""},
      // "0" and "9" are unknown and leave the counter where it was
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPP0PPP/RNBQKBNR w KQkq - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPP1/RNBQKBNR w KQkq - 0 1", kUnknown},
      {"rnbqkbnr/pppppppp/8/8/8/8/PP9-PPPPPP/RNBQKBNR w KQkq - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", kUnknown},
      // a digit carrying the counter past 64 ends the walk without writing beyond h1
      {"8/8/8/8/8/8/8/4K8 w - - 0 1", "8/8/8/8/8/8/8/4K3 w - - 0 1", ""},
      // too many men in a rank run on into the next
      // (and the last rank is never reached; the rights left are black's)
      {"rnbqkbnrp/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "rnbqkbnr/p7/ppppppp1/8/8/8/8/PPPPPPPP w kq - 0 1", ""},
  };
  for (const auto& c : cases) {
    std::unique_ptr<Board> board;
    board = std::make_unique<Board>(c.text);
    const Board expected(c.same_as);
    EXPECT_EQ(board->takeDiagnostics(), c.output) << c.text;
    EXPECT_TRUE(board->equals(expected)) << c.text;
    EXPECT_TRUE(consistent(*board)) << c.text;
  }
}

TEST(Fen, SideCastlingAndFileLetters) {
  struct Case {
    const char* text;
    std::uint32_t flags;
  };
  const Case cases[] = {
      {"8/8/8/8/8/8/8/8 b - - 0 1", 0x000},
      {"4k3/8/8/8/8/8/8/4K3 w - e3 0 1", 0x015},   // file e recorded
      {"4k3/8/8/8/8/8/8/4K3 b - - bm e4", 0x007},  // b of bm and e of e4: 2 | 5
      {"r3k2r/8/8/8/8/8/8/R3K2R b qkQK - 0 1", 0x1E0},
      {"r3k2r/8/8/8/8/8/8/R3K2R    w    Kq", 0x0D0},
      {"r3k2r/8/8/8/8/8/8/R3K2R KQ w kq", 0x070},  // rights before the side letter are not read
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkqK - 0 1", 0x170},  // a right named twice is not granted
  };
  for (const auto& c : cases) {
    const Board b(c.text);
    EXPECT_EQ(b.flags, c.flags) << c.text;
  }
  const Board empty("8/8/8/8/8/8/8/8 b - - 0 1");
  EXPECT_EQ(empty.w_occupied | empty.b_occupied | empty.occupied_rl90 | empty.occupied_a8h1 |
                empty.occupied_a1h8,
            0u);
}

// A right is granted only with the king on its e-square and the rook on the
// corner; otherwise castling would move a rook that is not there.
TEST(Fen, CastlingRightsNeedKingAndRookAtHome) {
  struct Case {
    const char* text;
    std::uint32_t flags;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w K - 0 1", 0x010},
      {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", 0x010},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 0x1F0},
      {"r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", 0x0D0},
      {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", 0x070},  // white king on f1
      {"r2k3r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 0x190},  // black king on d8
      {"R3k2r/8/8/8/8/8/8/r3K2R w KQkq - 0 1", 0x0B0},  // rooks of the other colour
      {"q3k2r/8/8/8/8/8/8/Q3K2R w KQkq - 0 1", 0x0B0},  // queens on the corners
      {"r3K2r/8/8/8/8/8/8/R3k2R b KQkq - 0 1", 0x000},  // kings swapped
  };
  for (const auto& c : cases) {
    const Board b(c.text);
    EXPECT_EQ(b.flags, c.flags) << c.text;
  }
  // The text that used to conjure a rook: no castling move, and no rook after
  // every move is made and taken back.
  Board b("4k3/8/8/8/8/8/8/4K3 w K - 0 1");
  for (const Move m : generatedMoves(b)) {
    EXPECT_NE(toSquare(m), kSquareG1) << uciMoveText(m);
    b.doMove(m);
    b.undoMove(m);
  }
  EXPECT_EQ(b.w_rook(), 0u);
  EXPECT_TRUE(b.equals(Board("4k3/8/8/8/8/8/8/4K3 w - - 0 1")));
}

TEST(Fen, EnPassantFieldRecordsTheDoublePush) {
  struct Case {
    const char* text;
    std::uint8_t top;
    std::uint32_t flags;
  };
  const Case cases[] = {
      // black d7-d5 has just been played beside a white pawn on e5
      {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 12, 0x1F4},
      // white d2-d4 beside a black pawn on e4
      {"rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 2", 52, 0x1E4},
      // a- and h-file pushes
      {"4k3/8/8/Pp6/8/8/8/4K3 w - b6 0 1", 14, 0x012},
      {"4k3/8/8/8/6Pp/8/8/4K3 b - g3 0 1", 49, 0x007},
      // granted whether or not a pawn can take
      {"4k3/8/8/3p4/8/8/8/4K3 w - d6 0 1", 12, 0x014},
      // the square is on the wrong rank for the side to move
      {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d3 0 2", 0, 0x1F4},
      {"rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d6 0 2", 0, 0x1E4},
      // the rest of the shape fits, with the pawn behind the square instead of in front
      {"4k3/8/8/8/8/8/3p4/4K3 w - d3 0 1", 0, 0x014},
      {"4k3/3P4/8/8/8/8/8/4K3 b - d6 0 1", 0, 0x004},
      // the passed-over square is occupied
      {"rnbqkbnr/ppp1pppp/3n4/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0, 0x1F4},
      // the origin square is occupied
      {"rnbqkbnr/pppppppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0, 0x1F4},
      // no pawn, or a pawn of the wrong colour, in front of it
      {"rnbqkbnr/ppp1pppp/8/4P3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0, 0x1F4},
      {"rnbqkbnr/ppp1pppp/8/3PP3/8/8/PPP2PPP/RNBQKBNR w KQkq d6 0 2", 0, 0x1F4},
      {"rnbqkbnr/ppp1pppp/8/3nP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0, 0x1F4},
      // fields that are no square name
      {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d 0 2", 0, 0x1F4},
      {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d66 0 2", 0, 0x1F4},
      {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq D6 0 2", 0, 0x1F0},
      {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq i6 0 2", 0, 0x1F0},
      {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", 0, 0x1F0},
      // the fourth field is the one that counts
      {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w - - d6", 0, 0x014},
  };
  for (const auto& c : cases) {
    const Board b(c.text);
    EXPECT_EQ(b.ep_history.size(), 1u) << c.text;
    EXPECT_EQ(b.lastDoublePushFrom(), c.top) << c.text;
    EXPECT_EQ(b.flags, c.flags) << c.text;
  }
}

TEST(Fen, EnPassantFromTextIsGenerated) {
  const Board with("rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2");
  const Board without("rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
  const Move ep = makeMove(27, 20, kWhitePawn) | kCaptureBit | kEnPassantBit | (kBlackPawn << 12);
  const auto caps_with = generatedCaptures(with);
  EXPECT_NE(std::find(caps_with.begin(), caps_with.end(), ep), caps_with.end());
  EXPECT_TRUE(generatedCaptures(without).empty());

  const Board black("rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 2");
  const Move black_ep =
      makeMove(35, 44, kBlackPawn) | kCaptureBit | kEnPassantBit | (kWhitePawn << 12);
  EXPECT_EQ(generatedCaptures(black), std::vector<Move>{black_ep});
}

TEST(Fen, SettingAUsedBoardKeepsItsHistory) {
  Board b(kInitialPosition);
  b.doMove(testing::findMove(b, "e2e4"));
  b.doMove(testing::findMove(b, "g8f6"));
  ASSERT_EQ(b.ep_history, (std::vector<std::uint8_t>{0, 51, 0}));
  b.setPositionWithString("rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 2");
  EXPECT_EQ(b.ep_history, (std::vector<std::uint8_t>{0, 51, 52}));
  EXPECT_TRUE(b.equals(Board("rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 2")));
  EXPECT_TRUE(consistent(b));
}

// A text that grants no en passant clears the double push the board had made
// last: it would otherwise offer d4xe3 against an empty e4.
TEST(Fen, SettingAUsedBoardForgetsItsLastDoublePush) {
  Board b(kInitialPosition);
  b.doMove(testing::findMove(b, "e2e4"));
  ASSERT_EQ(b.lastDoublePushFrom(), 51);
  b.setPositionWithString("4k3/8/8/8/3p4/8/8/4K3 b - - 0 1");
  EXPECT_EQ(b.ep_history, (std::vector<std::uint8_t>{0, 0}));
  EXPECT_TRUE(generatedCaptures(b).empty());
}

// Nothing past the end of the text is read, whatever lies there.
TEST(Fen, TextEndingEarly) {
  const std::string full = "4k3/8/8/8/8/8/8/4K2R w K e3 0 1";
  struct Case {
    std::size_t length;
    const char* same_as;
    std::uint32_t flags;
  };
  const Case cases[] = {
      {19, "4k3/8/8/8/8/8/8/4K3", 0x000},   // cut in the board field: Black to move
      {21, "4k3/8/8/8/8/8/8/4K2R", 0x000},  // no side letter
      {23, "4k3/8/8/8/8/8/8/4K2R", 0x010},  // "w"
      {25, "4k3/8/8/8/8/8/8/4K2R", 0x090},  // "w K"
      {27, "4k3/8/8/8/8/8/8/4K2R", 0x095},  // "w K e"
  };
  for (const auto& c : cases) {
    const std::string_view view(full.data(), c.length);
    std::string out;
    std::unique_ptr<Board> b;
    out = captureStdout([&] { b = std::make_unique<Board>(view); });
    EXPECT_EQ(out, "") << view;
    EXPECT_EQ(b->flags, c.flags) << view;
    Board expected(c.same_as);
    expected.flags = c.flags;
    EXPECT_TRUE(b->equals(expected)) << view;
  }
  // Every prefix, copied to storage that ends exactly there (a sanitizer
  // build catches a read past it), reads as the prefix held in a std::string.
  for (const auto& text : {std::string(kInitialPosition), full, std::string(testing::kKiwipete)}) {
    for (std::size_t n = 0; n <= text.size(); ++n) {
      const auto storage = std::make_unique<char[]>(n == 0 ? 1 : n);
      std::memcpy(storage.get(), text.data(), n);
      captureStdout([&] {
        const Board cut(std::string_view(storage.get(), n));
        const Board copy(text.substr(0, n));
        EXPECT_TRUE(cut.equals(copy)) << text.substr(0, n);
        EXPECT_EQ(cut.lastDoublePushFrom(), copy.lastDoublePushFrom());
        EXPECT_TRUE(consistent(cut)) << text.substr(0, n);
      });
    }
  }
  // Spaces, "w" and the rest of a text that ends inside the board field are
  // read as board characters.
  auto b = std::make_unique<Board>("rnbqkbnr/pppppppp/8/8 w KQkq - 0 1");
  EXPECT_EQ(b->takeDiagnostics(), kUnknown);
  EXPECT_TRUE(b->equals(Board("rnbqkbnr/pppppppp/8/8/KQkq4/8/8/8 b - - 0 1")));
}

TEST(Fen, PlayableMeansNoPawnOnTheBackRanks) {
  struct Case {
    const char* text;
    bool playable;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true},
      {"4k3/1P6/8/8/8/8/1p6/4K3 w - - 0 1", true},
      {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", false},
      {"4k2p/8/8/8/8/8/8/4K3 b - - 0 1", false},
      {"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", false},
      {"4k3/8/8/8/8/8/8/4K2p b - - 0 1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Board(c.text).isPlayable(), c.playable) << c.text;
}

TEST(BoardBasics, CopyIsDeepAndEqualsComparesFlags) {
  Board a(kInitialPosition);
  Board b(a);
  b.doMove(testing::findMove(b, "e2e4"));
  EXPECT_EQ(a.ep_history.size(), 1u);
  EXPECT_EQ(b.ep_history.size(), 2u);
  EXPECT_FALSE(a.equals(b));
  Board c(a);
  EXPECT_TRUE(a.equals(c));
  c.flags ^= 0x005;  // differs in the recorded file only
  EXPECT_FALSE(a.equals(c));
  c = a;
  c.ep_history.push_back(51);  // the history takes no part
  EXPECT_TRUE(a.equals(c));
}

TEST(BoardBasics, AddPiece) {
  Board b("8/8/8/8/8/8/8/8 w - - 0 1");
  b.addPiece(13, 27);
  b.addPiece(-1, 27);
  EXPECT_EQ(b.takeDiagnostics(),
            "ERROR : Unknown value in addPiece\nERROR : Unknown value in addPiece\n");
  EXPECT_EQ(b.takeDiagnostics(), "");
  b.addPiece(kEmpty, 27);
  EXPECT_TRUE(b.equals(Board("8/8/8/8/8/8/8/8 w - - 0 1")));
  b.addPiece(kBlackKing, 27);
  b.addPiece(kWhiteQueen, 0);
  EXPECT_TRUE(b.equals(Board("7Q/8/8/4k3/8/8/8/8 w - - 0 1")));
  EXPECT_EQ(b.pieceAt(27), kBlackKing);
  EXPECT_EQ(b.b_occupied, std::uint64_t{1} << 27);
  EXPECT_TRUE(consistent(b));
}

}  // namespace
}  // namespace tolvarine
