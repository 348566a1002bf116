// The strong evaluation's weights, fitted to positions scored by a stronger
// engine.
//
//   tune positions GAMES.pgn...   the quiet positions of the games, one FEN a
//                                 line, from the tenth ply on
//   tune fit SCORED [PASSES]      reads "FEN;CP" lines (CP: White's view, from
//                                 the stronger engine), fits the weights and
//                                 prints them as kStrongWeights' initializer
//
// The fit lowers the mean squared gap between the expected scores (a
// logistic of centipawns) of the evaluation and of CP, one weight at a time.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/strong_evaluator.h"
#include "movegen/move_generator.h"
#include "notation/san_move_parser.h"

using namespace tolvarine;

namespace {

// The move texts of each game, its tags and comments dropped.
std::vector<std::vector<std::string>> readGames(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> games;
  std::vector<std::string> moves;
  std::string line;
  int depth = 0;
  while (std::getline(in, line)) {
    if (line.starts_with("[")) {
      if (!moves.empty()) games.push_back(std::move(moves));
      moves.clear();
      continue;
    }
    std::string token;
    auto flush = [&] {
      if (token.empty()) return;
      const bool number =
          std::isdigit(static_cast<unsigned char>(token[0])) &&
          (token.find('.') != std::string::npos || token.find('-') != std::string::npos);
      if (!number && token != "*") moves.push_back(token);
      token.clear();
    };
    for (const char c : line) {
      if (c == '{') ++depth;
      if (depth == 0 && c != ' ') token += c;
      if (c == '}') --depth;
      if (depth == 0 && c == ' ') flush();
    }
    flush();
  }
  if (!moves.empty()) games.push_back(std::move(moves));
  return games;
}

int positions(int argc, char** argv) {
  SANMoveParser parser;
  const MoveGenerator generator;
  for (int i = 2; i < argc; ++i) {
    for (const auto& game : readGames(argv[i])) {
      Board board(kInitialPosition);
      int ply = 0;
      for (std::string text : game) {
        while (!text.empty() && (text.back() == '+' || text.back() == '#')) text.pop_back();
        const Move m = parser.parse(text, board);
        if (m == kNoMove) break;
        // Quiet: not in check, and the move played takes nothing.
        if (ply >= 10 && !generator.inCheck(board) && !isCapture(m) && !isPromotion(m)) {
          std::cout << board.fen() << '\n';
        }
        board.doMove(m);
        ++ply;
      }
    }
  }
  return 0;
}

struct Sample {
  Board board;
  double target;
};

double expected(double cp) { return 1.0 / (1.0 + std::pow(10.0, -cp / 400.0)); }

double error(const std::vector<Sample>& samples, const StrongWeights& w) {
  double sum = 0;
  for (const Sample& s : samples) {
    const double e = expected(StrongEvaluator::whiteScore(s.board, w)) - s.target;
    sum += e * e;
  }
  return sum / static_cast<double>(samples.size());
}

// Every weight the fit may move. The material and the piece squares are
// left as built: a few tens of thousands of positions, most of them level,
// cannot tell them from the phase.
std::vector<std::int32_t*> tunable(StrongWeights& w) {
  std::vector<std::int32_t*> p;
  auto add = [&](Score& s) {
    p.push_back(&s.mg);
    p.push_back(&s.eg);
  };
  add(w.doubled);
  add(w.isolated);
  add(w.backward);
  for (int r = 1; r < 7; ++r) add(w.passed[r]);
  add(w.bishopPair);
  add(w.rookOpen);
  add(w.rookHalfOpen);
  add(w.knightOutpost);
  add(w.bishopOutpost);
  for (int k = 1; k < 5; ++k) add(w.mobility[k]);
  for (int k = 1; k < 5; ++k) p.push_back(&w.kingAttack[k]);
  for (int k = 0; k < 5; ++k) {
    if (k > 0) add(w.pawnThreat[k]);
    if (k != 3) add(w.rookThreat[k]);
    add(w.minorThreat[k]);
  }
  add(w.hanging);
  for (int k = 1; k < 5; ++k) p.push_back(&w.safeCheck[k]);
  for (std::int32_t* v :
       {&w.kingDanger, &w.kingDangerCap, &w.shelterMissing, &w.shelterOpen, &w.shelterNear,
        &w.shelterFar, &w.shelterAdvanced, &w.passerTheirKing, &w.passerOurKing}) {
    p.push_back(v);
  }
  return p;
}

void print(const StrongWeights& w) {
  auto s = [](const Score& v) {
    return "{" + std::to_string(v.mg) + ", " + std::to_string(v.eg) + "}";
  };
  std::ostringstream o;
  o << ".material = {";
  for (int k = 0; k < 5; ++k) o << (k ? ", " : "") << s(w.material[k]);
  o << "},\n.doubled = " << s(w.doubled) << ",\n.isolated = " << s(w.isolated)
    << ",\n.backward = " << s(w.backward) << ",\n.passed = {";
  for (int r = 0; r < 8; ++r) o << (r ? ", " : "") << s(w.passed[r]);
  o << "},\n.bishopPair = " << s(w.bishopPair) << ",\n.rookOpen = " << s(w.rookOpen)
    << ",\n.rookHalfOpen = " << s(w.rookHalfOpen) << ",\n.knightOutpost = " << s(w.knightOutpost)
    << ",\n.bishopOutpost = " << s(w.bishopOutpost) << ",\n.mobility = {";
  for (int k = 0; k < 5; ++k) o << (k ? ", " : "") << s(w.mobility[k]);
  o << "},\n.kingAttack = {";
  for (int k = 0; k < 5; ++k) o << (k ? ", " : "") << w.kingAttack[k];
  o << "},\n.kingDanger = " << w.kingDanger << ",\n.kingDangerCap = " << w.kingDangerCap
    << ",\n.shelterMissing = " << w.shelterMissing << ",\n.shelterOpen = " << w.shelterOpen
    << ",\n.shelterNear = " << w.shelterNear << ",\n.shelterFar = " << w.shelterFar
    << ",\n.shelterAdvanced = " << w.shelterAdvanced
    << ",\n.passerTheirKing = " << w.passerTheirKing << ",\n.passerOurKing = " << w.passerOurKing;
  auto row = [&](const char* name, const Score* v) {
    o << ",\n." << name << " = {";
    for (int k = 0; k < 5; ++k) o << (k ? ", " : "") << s(v[k]);
    o << "}";
  };
  row("pawnThreat", w.pawnThreat);
  row("minorThreat", w.minorThreat);
  row("rookThreat", w.rookThreat);
  o << ",\n.hanging = " << s(w.hanging) << ",\n.safeCheck = {";
  for (int k = 0; k < 5; ++k) o << (k ? ", " : "") << w.safeCheck[k];
  o << "},\n";
  std::cout << o.str() << std::flush;
}

int fit(int argc, char** argv) {
  std::ifstream in(argv[2]);
  const int passes = argc > 3 ? std::atoi(argv[3]) : 4;
  std::vector<Sample> samples;
  for (std::string line; std::getline(in, line);) {
    const std::size_t semicolon = line.find(';');
    if (semicolon == std::string::npos) continue;
    const double cp = std::stod(line.substr(semicolon + 1));
    // Decided positions teach the middle weights nothing.
    if (std::abs(cp) > 1500) continue;
    samples.push_back({Board(line.substr(0, semicolon)), expected(cp)});
  }
  std::cerr << samples.size() << " positions\n";
  StrongWeights w = kStrongWeights;
  double best = error(samples, w);
  std::cerr << "start " << best << '\n';
  const std::vector<std::int32_t*> params = tunable(w);
  // Each weight stays within kReach of its hand value: the fit refines, it
  // does not invent.
  constexpr std::int32_t kReach = 15;
  std::vector<std::int32_t> start;
  for (const std::int32_t* v : params) start.push_back(*v);
  for (int pass = 0; pass < passes; ++pass) {
    const int step = pass < 2 ? 4 : pass < 4 ? 2 : 1;
    int moved = 0;
    for (std::size_t i = 0; i < params.size(); ++i) {
      std::int32_t* v = params[i];
      for (const int delta : {step, -step}) {
        bool better = true;
        while (better) {
          if (std::abs(*v + delta - start[i]) > kReach) break;
          *v += delta;
          const double e = error(samples, w);
          better = e < best;
          if (better) {
            best = e;
            ++moved;
          } else {
            *v -= delta;
          }
        }
      }
    }
    std::cerr << "pass " << pass << " step " << step << " error " << best << " moved " << moved
              << '\n';
  }
  print(w);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "positions" && argc > 2) return positions(argc, argv);
  if (mode == "fit" && argc > 2) return fit(argc, argv);
  std::cerr << "usage: tune positions GAMES.pgn... | tune fit SCORED [PASSES]\n";
  return 2;
}
