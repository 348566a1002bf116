// Any text as a coordinate move and as a SAN move, read against a set of
// positions (castling, en passant, promotions both ways, pins, checks), and
// against a position of the input's own when it starts with a position text
// line. A coordinate code the generator lists must be what the text names; a
// SAN result other than 0 must be a legal generated move that writes and
// reads back to itself.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "fuzz_support.h"
#include "movegen/move_generator.h"
#include "movegen/move_list.h"
#include "notation/can_move_parser.h"
#include "notation/san_move_parser.h"

using namespace tolvarine;
using namespace tolvarine::fuzz;

namespace {

constexpr std::string_view kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 3",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 b kq - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    // Knights on b1 and b5 both reach c3 (rank disambiguation); rooks on a1
    // and a5 share a file; the e2 knight is pinned after ...Bb4.
    "4k3/8/8/1N6/8/8/8/RN2K2R w KQ - 0 1",
    "4k3/8/8/R7/8/8/8/R3K3 w Q - 0 1",
    "rnbqk2r/p1pp1ppp/1p2pn2/8/1bPP4/2N1P3/PP3PPP/R1BQKBNR w KQkq - 0 5",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "4k3/8/8/8/8/8/4q3/4K3 w - - 0 1",
    "8/8/8/8/8/8/8/8 w - - 0 1",
};

struct Fixture {
  MoveGenerator generator;
  SANMoveParser san;
  CANMoveParser can;
};

Fixture& fixture() {
  static const auto f = std::make_unique<Fixture>();
  return *f;
}

bool listed(const MoveList& list, Move m) {
  return std::find(list.begin(), list.end(), m) != list.end();
}

bool legal(Board& board, Move m) {
  board.doMove(m);
  requireConsistent(board);
  const bool ok = fixture().generator.isLegalAfterMove(board);
  board.undoMove(m);
  requireConsistent(board);
  return ok;
}

void checkCoordinate(std::string_view text, Board& board, const MoveList& list) {
  Fixture& f = fixture();
  const BoardState before(board);
  const Move m = f.can.parse(text, board);
  require(BoardState(board) == before, "coordinate reading changed the board");
  if (m == kNoMove || !listed(list, m)) return;
  require(text.size() >= 4, "a short text named a generated move");
  require(squareFromName(text[0], text[1]) == fromSquare(m) &&
              squareFromName(text[2], text[3]) == toSquare(m),
          "coordinate text and move name different squares");
  require(isPromotion(m) == (text.size() == 5), "promotion read from the wrong length");
  require(f.can.parse(uciMoveText(m), board) == m, "UCI text of the move reads otherwise");
  const std::string shown = CANMoveParser::text(m, board);
  require(shown.size() >= 3 && shown.size() <= 6, "coordinate text of odd length");
}

void checkSan(std::string_view text, Board& board, const MoveList& list) {
  Fixture& f = fixture();
  const BoardState before(board);
  const Move m = f.san.parse(text, board);
  require(BoardState(board) == before, "SAN reading changed the board");
  if (m == kNoMove) return;
  require(listed(list, m), "SAN reading gave a move the generator does not list");
  require(legal(board, m), "SAN reading gave a move that leaves the king attacked");
  const std::string written = f.san.toString(m, board);
  require(BoardState(board) == before, "SAN writing left the board changed");
  require(!written.empty() && written.size() <= 7, "SAN text of odd length");
  require(f.san.parse(written, board) == m, "SAN text of the move reads otherwise");
}

void checkText(std::string_view text, Board& board) {
  MoveList list;
  fixture().generator.generateMoves(board, list);
  checkCoordinate(text, board, list);
  checkSan(text, board, list);
}

std::vector<Board>& boards() {
  static std::vector<Board> all = [] {
    std::vector<Board> v;
    for (const std::string_view fen : kPositions) {
      v.emplace_back(fen);
      requireConsistent(v.back());
    }
    return v;
  }();
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  silenceStandardOutput();
  fixture();
  boards();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The text goes by itself into its own buffer, so that any read past its
  // end is one past a heap block.
  const std::size_t newline = input.find('\n');
  const std::string_view move =
      newline == std::string_view::npos ? input : input.substr(newline + 1);
  const std::unique_ptr<char[]> copy(new char[move.size()]);
  std::copy(move.begin(), move.end(), copy.get());
  const std::string_view text(copy.get(), move.size());

  for (Board& board : boards()) checkText(text, board);
  if (newline != std::string_view::npos) {
    Board own(input.substr(0, newline));
    requireConsistent(own);
    if (own.isPlayable()) checkText(text, own);
  }
  return 0;
}
