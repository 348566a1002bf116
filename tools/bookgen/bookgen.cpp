// bookgen: builds the opening book tables (src/book/book_lines.cpp) from a
// list of named openings, one tab-separated row per opening (eco, name, pgn).
//
// Every opening is replayed on the engine's own board, cut to 16 plies or
// extended to 16 plies with Stockfish's best moves, and its final position is
// scored by Stockfish. A line goes into the White table when it scores at least
// -50 cp for White and into the Black table when it scores at least -50 cp for
// Black. Lines then repeat so that each table has its fixed size and its
// first-move shares; all lines of one first move have the same weight.
//
// Stockfish runs with one thread, a fixed hash and "ucinewgame" before every
// line, at a fixed depth, so a line's result depends on the line alone and
// not on which of the parallel processes handled it: the same inputs give the
// same file, byte for byte.
//
//   bookgen [--openings DIR] [--out FILE] [--depth N] [--jobs N] [--hash MB]
//           [--stockfish PATH] [--limit N] [--dump FILE]

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "movegen/move_generator.h"
#include "notation/can_move_parser.h"
#include "notation/san_move_parser.h"
#include "standard_san.h"

namespace tolvarine::bookgen {
namespace {

constexpr int kLinePlies = 16;
constexpr int kSoundnessFloor = -50;  // centipawns, for the side whose table holds the line
constexpr int kMateScore = 100000;
constexpr int kWhiteSize = 4890;
constexpr int kBlackSize = 3221;

struct Options {
  std::string openings = "../shared/data/openings";
  std::string out = "src/book/book_lines.cpp";
  std::string stockfish = "/usr/games/stockfish";
  std::string dump;
  int depth = 16;
  int jobs = 8;
  int hash = 16;
  int limit = 0;
};

struct Opening {
  std::string where;  // file:line
  std::string name;
  std::vector<Move> moves;  // cut to 16 plies
  int sourcePlies = 0;      // plies taken from the list (after the cut)
  int listPlies = 0;        // plies the list gives
  std::string dropReason;
};

// ---------------------------------------------------------------------------
// Stockfish as a child process over two pipes.

class Engine {
 public:
  Engine(const std::string& path, int hash) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) fail("pipe");
    pid_ = fork();
    if (pid_ < 0) fail("fork");
    if (pid_ == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      close(toChild[0]);
      close(toChild[1]);
      close(fromChild[0]);
      close(fromChild[1]);
      execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
    send("uci");
    while (true) {
      const std::string line = readLine();
      if (line.rfind("id name ", 0) == 0) name_ = line.substr(8);
      if (line == "uciok") break;
    }
    send("setoption name Threads value 1");
    send("setoption name Hash value " + std::to_string(hash));
    sync();
  }
  ~Engine() {
    send("quit");
    close(in_);
    close(out_);
    waitpid(pid_, nullptr, 0);
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  const std::string& name() const { return name_; }

  void newGame() {
    send("ucinewgame");
    sync();
  }

  struct Result {
    std::string best;  // "(none)" when the side to move has no move
    int score = 0;     // side to move's view
  };

  Result search(const std::string& uciMoves, int depth) {
    send(uciMoves.empty() ? "position startpos" : "position startpos moves " + uciMoves);
    send("go depth " + std::to_string(depth));
    Result r;
    std::optional<int> exact, any;
    const std::string wanted = "info depth " + std::to_string(depth) + " ";
    while (true) {
      const std::string line = readLine();
      if (line.rfind("bestmove ", 0) == 0) {
        std::istringstream words(line.substr(9));
        words >> r.best;
        break;
      }
      if (line.rfind("info ", 0) != 0) continue;
      const std::optional<int> score = scoreOf(line);
      if (!score) continue;
      any = score;
      const bool bound = line.find(" lowerbound") != std::string::npos ||
                         line.find(" upperbound") != std::string::npos;
      if (!bound && line.rfind(wanted, 0) == 0) exact = score;
    }
    r.score = exact ? *exact : any.value_or(0);
    return r;
  }

 private:
  static void fail(const char* what) {
    std::perror(what);
    std::exit(2);
  }

  static std::optional<int> scoreOf(const std::string& line) {
    const std::size_t at = line.find(" score ");
    if (at == std::string::npos) return std::nullopt;
    std::istringstream words(line.substr(at + 7));
    std::string kind;
    int value = 0;
    words >> kind >> value;
    if (kind == "cp") return value;
    if (kind == "mate")
      return value > 0 ? kMateScore : -kMateScore;  // mate 0: side to move is mated
    return std::nullopt;
  }

  void sync() {
    send("isready");
    while (readLine() != "readyok") {
    }
  }

  void send(const std::string& command) {
    const std::string line = command + "\n";
    std::size_t done = 0;
    while (done < line.size()) {
      const ssize_t n = write(in_, line.data() + done, line.size() - done);
      if (n <= 0) fail("write to stockfish");
      done += static_cast<std::size_t>(n);
    }
  }

  std::string readLine() {
    while (true) {
      const std::size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      char chunk[4096];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) fail("read from stockfish");
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string buffer_;
  std::string name_;
};

// Runs `work(engine, i)` for i in [0, count) on `jobs` engines side by side.
template <typename Work>
void runParallel(const Options& options, const char* what, int count, std::string* engineName,
                 Work work) {
  std::atomic<int> next{0}, finished{0};
  std::mutex nameLock;
  std::vector<std::thread> threads;
  for (int t = 0; t < options.jobs; ++t) {
    threads.emplace_back([&] {
      Engine engine(options.stockfish, options.hash);
      {
        const std::lock_guard<std::mutex> lock(nameLock);
        *engineName = engine.name();
      }
      for (int i = next++; i < count; i = next++) {
        work(engine, i);
        if (const int done = ++finished; done % 250 == 0 || done == count) {
          const std::lock_guard<std::mutex> lock(nameLock);
          std::cerr << "bookgen: " << what << " " << done << "/" << count << "\n";
        }
      }
    });
  }
  for (auto& t : threads) t.join();
}

// ---------------------------------------------------------------------------
// Reading the list.

std::string uciText(const std::vector<Move>& moves) {
  std::string out;
  for (const Move m : moves) {
    if (!out.empty()) out += ' ';
    out += uciMoveText(m);
  }
  return out;
}

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(
        line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

// The move texts of a PGN move section: move numbers and results left out.
std::vector<std::string> sanTokens(const std::string& pgn) {
  std::vector<std::string> tokens;
  std::istringstream words(pgn);
  std::string word;
  while (words >> word) {
    std::size_t skip = 0;
    while (skip < word.size() &&
           (std::isdigit(static_cast<unsigned char>(word[skip])) || word[skip] == '.')) {
      ++skip;
    }
    if (skip > 0 && skip < word.size() && word[skip - 1] != '.')
      skip = 0;  // "0-0" style, not a number
    word = word.substr(skip);
    if (word.empty() || word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "*")
      continue;
    tokens.push_back(word);
  }
  return tokens;
}

std::vector<Opening> readOpenings(const Options& options, const MoveGenerator& generator,
                                  SANMoveParser& reader, int& fileCount) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(options.openings)) {
    if (entry.path().extension() == ".tsv") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  fileCount = static_cast<int>(files.size());

  std::vector<Opening> openings;
  for (const auto& path : files) {
    std::ifstream in(path);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
      ++lineNumber;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (lineNumber == 1 || line.empty()) continue;  // header
      if (options.limit > 0 && static_cast<int>(openings.size()) >= options.limit) break;
      const auto fields = splitTabs(line);
      Opening o;
      o.where = path.filename().string() + ":" + std::to_string(lineNumber);
      o.name = fields.size() > 1 ? fields[1] : "";
      if (fields.size() < 3) {
        o.dropReason = "row has no move field";
        openings.push_back(o);
        continue;
      }
      Board board(kInitialPosition);
      const auto tokens = sanTokens(fields[2]);
      o.listPlies = static_cast<int>(tokens.size());
      if (tokens.empty()) o.dropReason = "no moves";
      for (std::size_t i = 0; i < tokens.size() && o.dropReason.empty(); ++i) {
        if (static_cast<int>(o.moves.size()) == kLinePlies) break;
        const Move m = reader.parse(tokens[i], board);
        if (m == kNoMove) {
          o.dropReason =
              "ply " + std::to_string(i + 1) + " \"" + tokens[i] + "\" names no legal move";
          break;
        }
        std::string expected = tokens[i];
        std::replace(expected.begin(), expected.end(), '#', '+');
        const std::string written = standardSan(generator, board, m);
        if (written != expected) {
          o.dropReason =
              "ply " + std::to_string(i + 1) + " \"" + tokens[i] + "\" reads as " + written;
          break;
        }
        o.moves.push_back(m);
        board.doMove(m);
      }
      o.sourcePlies = static_cast<int>(o.moves.size());
      openings.push_back(o);
    }
    if (options.limit > 0 && static_cast<int>(openings.size()) >= options.limit) break;
  }
  return openings;
}

// ---------------------------------------------------------------------------
// Weights.

struct Group {
  std::string label;
  double targetShare = 0;       // percent of the table
  std::vector<int> candidates;  // indices into the distinct lines, best first
  int copies = 0, kept = 0;
};

struct Table {
  std::string name;
  int size = 0;
  std::vector<Group> groups;  // e4, d4, c4, Nf3, the rest
  bool solved = false;
};

// Picks copies and kept lines per group so that the table has exactly its
// size and every share is as near its target as possible. Each group keeps
// the smallest number of copies that can reach its share, so as many distinct
// lines as possible stay in.
void allocate(Table& table) {
  const int groupCount = static_cast<int>(table.groups.size());
  std::vector<int> copies(groupCount), ideal(groupCount);
  for (int g = 0; g < groupCount; ++g) {
    const Group& group = table.groups[g];
    const double target = group.targetShare * table.size / 100.0;
    const int n = static_cast<int>(group.candidates.size());
    copies[g] = n == 0 ? 1 : std::max(1, static_cast<int>(std::ceil(target / n - 1e-9)));
    ideal[g] = std::min(n, static_cast<int>(std::lround(target / copies[g])));
  }
  // Every group but the last varies around its ideal; the last one takes the rest.
  const int radius = 12;
  double bestCost = 1e18;
  std::vector<int> best, current(groupCount);
  auto cost = [&](int g, int kept) {
    const double share = 100.0 * copies[g] * kept / table.size;
    const double d = share - table.groups[g].targetShare;
    return std::abs(d) > 0.95 ? 1e9 : d * d;
  };
  auto search = [&](auto&& self, int g, int used, double spent) -> void {
    if (spent >= bestCost) return;
    if (g == groupCount - 1) {
      const int rest = table.size - used;
      const int n = static_cast<int>(table.groups[g].candidates.size());
      if (rest < 0 || rest % copies[g] != 0 || rest / copies[g] > n) return;
      const double total = spent + cost(g, rest / copies[g]);
      if (total < bestCost) {
        bestCost = total;
        current[g] = rest / copies[g];
        best = current;
      }
      return;
    }
    const int n = static_cast<int>(table.groups[g].candidates.size());
    for (int d = 0; d <= 2 * radius; ++d) {
      const int kept = ideal[g] + (d % 2 == 0 ? d / 2 : -(d + 1) / 2);
      if (kept < 0 || kept > n) continue;
      current[g] = kept;
      self(self, g + 1, used + kept * copies[g], spent + cost(g, kept));
    }
  };
  search(search, 0, 0, 0.0);
  if (best.empty() || bestCost >= 1e9) return;
  for (int g = 0; g < groupCount; ++g) {
    table.groups[g].copies = copies[g];
    table.groups[g].kept = best[g];
  }
  table.solved = true;
}

std::string percent(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%5.1f %%", value);
  return text;
}

std::string cppLiteral(const std::string& line) { return "\"" + line + "\""; }

// ---------------------------------------------------------------------------
// The steps of a run, in the order main takes them.

// What bookgen prints on standard output at the end, one line at a time.
struct Report {
  std::string text;
  void say(const std::string& line) { text += line + "\n"; }
};

Options readOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "bookgen: " << arg << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--openings")
      options.openings = value();
    else if (arg == "--out")
      options.out = value();
    else if (arg == "--stockfish")
      options.stockfish = value();
    else if (arg == "--dump")
      options.dump = value();
    else if (arg == "--depth")
      options.depth = std::stoi(value());
    else if (arg == "--jobs")
      options.jobs = std::max(1, std::stoi(value()));
    else if (arg == "--hash")
      options.hash = std::stoi(value());
    else if (arg == "--limit")
      options.limit = std::stoi(value());
    else {
      std::cerr
          << "usage: bookgen [--openings DIR] [--out FILE] [--depth N] [--jobs N] [--hash MB]\n"
             "               [--stockfish PATH] [--limit N] [--dump FILE]\n";
      std::exit(2);
    }
  }
  if (options.depth < 12) {
    std::cerr << "bookgen: warning: depth " << options.depth << " is below 12; for a trial only\n";
  }
  return options;
}

void reportReplay(const Options& options, const std::vector<Opening>& openings, int fileCount,
                  Report& report) {
  report.say("openings read: " + std::to_string(openings.size()) + " rows from " +
             std::to_string(fileCount) + " files in " + options.openings);
  int replayDrops = 0;
  for (const auto& o : openings) replayDrops += !o.dropReason.empty();
  report.say("dropped, do not replay on our board: " + std::to_string(replayDrops));
  for (const auto& o : openings) {
    if (!o.dropReason.empty()) report.say("  " + o.where + " " + o.name + ": " + o.dropReason);
  }
}

// The openings that replay, extended to 16 plies: one job per distinct move
// sequence.
struct Extensions {
  std::vector<int> jobOfOpening;            // -1 for an opening that did not replay
  std::vector<std::vector<Move>> extended;  // per job, when it succeeded
  std::vector<std::string> failure;         // per job, why it did not
};

Extensions extendOpenings(const Options& options, const MoveGenerator& generator,
                          const std::vector<Opening>& openings, std::string* engineName) {
  Extensions result;
  std::map<std::string, int> jobOf;
  std::vector<std::vector<Move>> jobMoves;
  result.jobOfOpening.assign(openings.size(), -1);
  for (std::size_t i = 0; i < openings.size(); ++i) {
    const Opening& o = openings[i];
    if (!o.dropReason.empty()) continue;
    const std::string key = uciText(o.moves);
    auto [it, fresh] = jobOf.emplace(key, static_cast<int>(jobMoves.size()));
    if (fresh) jobMoves.push_back(o.moves);
    result.jobOfOpening[i] = it->second;
  }

  result.extended.resize(jobMoves.size());
  result.failure.resize(jobMoves.size());
  runParallel(options, "extended", static_cast<int>(jobMoves.size()), engineName,
              [&](Engine& engine, int j) {
                std::vector<Move> moves = jobMoves[j];
                Board board(kInitialPosition);
                for (const Move m : moves) board.doMove(m);
                engine.newGame();
                while (static_cast<int>(moves.size()) < kLinePlies) {
                  const Engine::Result r = engine.search(uciText(moves), options.depth);
                  if (r.best == "(none)") {
                    result.failure[j] =
                        "game over after " + std::to_string(moves.size()) + " plies";
                    return;
                  }
                  MoveList list;
                  generator.generateMoves(board, list);
                  Move found = kNoMove;
                  for (const Move m : list) {
                    if (uciMoveText(m) == r.best && generator.isLegal(board, m)) found = m;
                  }
                  if (found == kNoMove) {
                    result.failure[j] =
                        "stockfish's move " + r.best + " is not a legal move of our generator";
                    return;
                  }
                  moves.push_back(found);
                  board.doMove(found);
                }
                result.extended[j] = moves;
              });
  return result;
}

// A distinct 16-ply line.
struct Line {
  std::vector<Move> moves;
  std::string text;
  std::string firstMove;
  int sourcePlies = 0;  // most plies any opening of the list gave it
  int rows = 0;
  int score = 0;  // White's view
  std::string formFault;
};

// Why the engine's book could not hold the SAN line `text`, or nothing.
std::string formFaultOf(const std::string& text) {
  std::string fault;
  for (const char c : text) {
    const bool allowed = c == ' ' || c == '+' || c == '-' || (c >= '1' && c <= '8') ||
                         (c >= 'a' && c <= 'h') || c == 'x' ||
                         std::string_view("BKNOQR").find(c) != std::string_view::npos;
    if (!allowed) fault = "promotion";
  }
  std::istringstream moveTexts(text);
  std::string san;
  while (moveTexts >> san) {
    // A piece move with both file and rank of its origin: "Qh4e1", "Qh4xe1+".
    if (san[0] == 'O' || !std::isupper(static_cast<unsigned char>(san[0]))) continue;
    std::string body;
    for (const char c : san.substr(1)) {
      if (c != 'x' && c != '+') body += c;
    }
    if (body.size() == 4) fault = "disambiguation by whole square";
  }
  return fault;
}

// The distinct extended lines, in order of first appearance.
std::vector<Line> distinctLines(const MoveGenerator& generator,
                                const std::vector<Opening>& openings, const Extensions& extensions,
                                Report& report) {
  std::vector<Line> lines;
  std::map<std::string, int> lineOf;
  int gameOver = 0, engineMismatch = 0, addedPlies = 0, extendedRows = 0;
  std::vector<std::string> failureNotes;
  for (std::size_t i = 0; i < openings.size(); ++i) {
    const int j = extensions.jobOfOpening[i];
    if (j < 0) continue;
    const std::string& failure = extensions.failure[j];
    if (!failure.empty()) {
      (failure.rfind("game over", 0) == 0 ? gameOver : engineMismatch)++;
      failureNotes.push_back("  " + openings[i].where + " " + openings[i].name + ": " + failure);
      continue;
    }
    if (openings[i].sourcePlies < kLinePlies) {
      ++extendedRows;
      addedPlies += kLinePlies - openings[i].sourcePlies;
    }
    const std::vector<Move>& moves = extensions.extended[j];
    auto [it, fresh] = lineOf.emplace(uciText(moves), static_cast<int>(lines.size()));
    if (fresh) {
      Line line;
      line.moves = moves;
      Board board(kInitialPosition);
      for (const Move m : line.moves) {
        const std::string san = standardSan(generator, board, m);
        if (line.text.empty()) line.firstMove = san;
        line.text += san + " ";
        board.doMove(m);
      }
      line.formFault = formFaultOf(line.text);
      lines.push_back(line);
    }
    Line& line = lines[it->second];
    line.rows++;
    line.sourcePlies = std::max(line.sourcePlies, openings[i].sourcePlies);
  }
  report.say("dropped, game over before 16 plies: " + std::to_string(gameOver));
  report.say("dropped, stockfish move unknown to our generator: " + std::to_string(engineMismatch));
  for (const auto& note : failureNotes) report.say(note);
  int fullLength = 0, cutRows = 0;
  for (std::size_t i = 0; i < openings.size(); ++i) {
    const int j = extensions.jobOfOpening[i];
    if (j < 0 || !extensions.failure[j].empty() || openings[i].sourcePlies < kLinePlies) continue;
    ++fullLength;
    if (openings[i].listPlies > kLinePlies) ++cutRows;
  }
  report.say("cut to 16 plies: " + std::to_string(cutRows) +
             "; exactly 16 plies: " + std::to_string(fullLength - cutRows) +
             "; extended with stockfish: " + std::to_string(extendedRows) + " rows, " +
             std::to_string(addedPlies) + " plies added");
  return lines;
}

// Each distinct line on its own, after ucinewgame.
void scoreLines(const Options& options, std::vector<Line>& lines, std::string* engineName) {
  runParallel(options, "scored", static_cast<int>(lines.size()), engineName,
              [&](Engine& engine, int i) {
                engine.newGame();
                lines[i].score = engine.search(uciText(lines[i].moves), options.depth).score;
              });
}

const char* const kGroupLabels[5] = {"e4", "d4", "c4", "Nf3", "other"};

// The two tables, their first-move groups holding the sound lines of their side.
std::vector<Table> groupLines(const Options& options, const std::vector<Line>& lines,
                              Report& report) {
  int formDrops = 0;
  for (const auto& line : lines) formDrops += !line.formFault.empty();
  report.say("distinct 16-ply lines: " + std::to_string(lines.size()) + " (" +
             std::to_string(formDrops) +
             " dropped for their form: promotion or whole-square disambiguation)");

  std::vector<Table> tables(2);
  tables[0].name = "whiteLines";
  tables[0].size = kWhiteSize;
  tables[1].name = "blackLines";
  tables[1].size = kBlackSize;
  const double whiteShares[5] = {48.0, 32.7, 11.2, 7.4, 0.7};
  const double blackShares[5] = {46.8, 35.3, 8.9, 7.8, 1.2};
  for (int t = 0; t < 2; ++t) {
    for (int g = 0; g < 5; ++g) {
      Group group;
      group.label = kGroupLabels[g];
      group.targetShare = (t == 0 ? whiteShares : blackShares)[g];
      tables[t].groups.push_back(group);
    }
  }

  int unsound[2] = {0, 0};
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const Line& line = lines[i];
    if (!line.formFault.empty()) continue;
    int g = 4;
    for (int k = 0; k < 4; ++k) {
      if (line.firstMove == kGroupLabels[k]) g = k;
    }
    if (line.score >= kSoundnessFloor)
      tables[0].groups[g].candidates.push_back(i);
    else
      ++unsound[0];
    if (-line.score >= kSoundnessFloor)
      tables[1].groups[g].candidates.push_back(i);
    else
      ++unsound[1];
  }
  report.say("rejected as unsound (below -50 cp at depth " + std::to_string(options.depth) +
             "): " + std::to_string(unsound[0]) + " for White, " + std::to_string(unsound[1]) +
             " for Black");
  return tables;
}

// Weights table `t` and fills its rows, sorted; false when no weighting gives
// it its size with the shares.
bool fillTable(Table& table, int t, const std::vector<Line>& lines, SANMoveParser& reader,
               std::vector<std::string>& rows, Report& report) {
  const int side = t == 0 ? 1 : -1;
  for (Group& group : table.groups) {
    // Within a group the lines with the most named theory stay first, then the soundest.
    std::sort(group.candidates.begin(), group.candidates.end(), [&](int a, int b) {
      if (lines[a].sourcePlies != lines[b].sourcePlies)
        return lines[a].sourcePlies > lines[b].sourcePlies;
      if (lines[a].score != lines[b].score) return side * lines[a].score > side * lines[b].score;
      return lines[a].text < lines[b].text;
    });
  }
  allocate(table);
  int sound = 0, kept = 0;
  for (const Group& group : table.groups) sound += static_cast<int>(group.candidates.size());
  if (!table.solved) {
    report.say(table.name + ": no weighting reaches " + std::to_string(table.size) +
               " lines with the shares");
    return false;
  }
  std::map<std::string, int> otherFirst;
  for (const Group& group : table.groups) {
    kept += group.kept;
    for (int k = 0; k < group.kept; ++k) {
      const Line& line = lines[group.candidates[k]];
      for (int c = 0; c < group.copies; ++c) rows.push_back(line.text);
      if (group.label == "other") otherFirst[line.firstMove] += group.copies;
    }
  }
  std::sort(rows.begin(), rows.end());
  report.say(table.name + ": " + std::to_string(rows.size()) + " lines; " + std::to_string(sound) +
             " sound distinct lines, " + std::to_string(kept) + " kept, " +
             std::to_string(sound - kept) + " left out by the first-move weights");
  report.say("  first move   distinct  copies   lines   share  (target)");
  for (const Group& group : table.groups) {
    char text[160];
    std::snprintf(text, sizeof text, "  %-10s %10d %7d %7d  %s  (%4.1f %%)", group.label.c_str(),
                  group.kept, group.copies, group.kept * group.copies,
                  percent(100.0 * group.kept * group.copies / table.size).c_str(),
                  group.targetShare);
    report.say(text);
  }
  std::string others = "  other first moves:";
  for (const auto& [move, count] : otherFirst) others += " " + move + " " + std::to_string(count);
  report.say(others);

  // The engine records a game with its own SAN writer, which counts pinned
  // rivals and gives a whole square where standard SAN gives a rank; a game
  // leaves the book where the two differ within the plies the book plays.
  int differing = 0;
  std::set<std::string> distinct(rows.begin(), rows.end());
  for (const std::string& text : distinct) {
    Board board(kInitialPosition);
    std::istringstream moveTexts(text);
    std::string move;
    for (int ply = 0; ply < 14 && moveTexts >> move; ++ply) {
      const Move m = reader.parse(move, board);
      if (reader.toString(m, board) != move) {
        ++differing;
        break;
      }
      board.doMove(m);
    }
  }
  report.say("  distinct lines whose first 14 moves the engine writes differently: " +
             std::to_string(differing));
  return true;
}

void writeDump(const std::string& path, const std::vector<Line>& lines) {
  std::ofstream dump(path);
  for (const auto& line : lines) {
    dump << line.score << '\t' << line.sourcePlies << '\t' << line.rows << '\t' << line.text
         << '\n';
  }
}

void writeBookLines(const Options& options, const std::string& engineName,
                    const std::vector<Table>& tables,
                    const std::vector<std::vector<std::string>>& rows) {
  std::string sourceCommit;
  {
    std::ifstream commit(std::filesystem::path(options.openings) / "SOURCE-COMMIT");
    commit >> sourceCommit;
  }
  std::ofstream out(options.out, std::ios::binary);
  out << "// Generated by tools/bookgen; do not edit, run bookgen again instead.\n"
         "// Source: the list of named openings in ../shared/data/openings (public domain,\n"
         "// CC0 1.0)"
      << (sourceCommit.empty() ? "" : ", commit " + sourceCommit.substr(0, 12)) << ".\n"
      << "// Lines cut or extended to 16 plies and scored with " << engineName << " at depth "
      << options.depth << "\n// (Threads 1, Hash " << options.hash
      << " MB, ucinewgame before each line); each line scores at least -50 cp\n"
         "// for the side whose table holds it.\n\n"
         "#include \"book/book_lines.h\"\n\n"
         "namespace tolvarine {\n";
  for (int t = 0; t < 2; ++t) {
    out << "\nconst char* const " << tables[t].name << "["
        << (t == 0 ? "kWhiteLineCount" : "kBlackLineCount") << "] = {\n";
    for (const auto& row : rows[t]) out << "    " << cppLiteral(row) << ",\n";
    out << "};\n";
  }
  out << "\n}  // namespace tolvarine\n";
}

}  // namespace
}  // namespace tolvarine::bookgen

int main(int argc, char** argv) {
  using namespace tolvarine;
  using namespace tolvarine::bookgen;
  signal(SIGPIPE, SIG_IGN);
  const Options options = readOptions(argc, argv);
  const auto started = std::chrono::steady_clock::now();

  MoveGenerator generator;
  SANMoveParser reader;
  Report report;
  int fileCount = 0;
  const std::vector<Opening> openings = readOpenings(options, generator, reader, fileCount);
  reportReplay(options, openings, fileCount, report);

  std::string engineName = "stockfish";
  const Extensions extensions = extendOpenings(options, generator, openings, &engineName);
  std::vector<Line> lines = distinctLines(generator, openings, extensions, report);
  scoreLines(options, lines, &engineName);

  std::vector<Table> tables = groupLines(options, lines, report);
  bool ok = true;
  std::vector<std::vector<std::string>> rows(2);
  for (int t = 0; t < 2; ++t) ok = fillTable(tables[t], t, lines, reader, rows[t], report) && ok;

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  char timing[128];
  std::snprintf(timing, sizeof timing, "%s, depth %d, hash %d MB, %d processes; %.0f s",
                engineName.c_str(), options.depth, options.hash, options.jobs, seconds);
  report.say(timing);
  std::cout << report.text;

  if (!options.dump.empty()) writeDump(options.dump, lines);
  if (!ok) return 1;
  writeBookLines(options, engineName, tables, rows);
  return 0;
}
