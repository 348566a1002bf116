// Usage: node tools/strength/thrown.mjs OUTPUT_DIR LEVEL...
//
// Counts, in the games match.sh saved under OUTPUT_DIR/elo-LEVEL/pair-*/, those
// the engine threw from a won position: games it did not win although, after
// one of its moves, it was at least five points of material ahead and
// stockfish, searching that position to depth 16, gave it +5 or more (or a
// mate). Each is put down to how the game ended: stalemate, repetition, a
// loss, or another draw. The moves are replayed with chess.js, not with the
// engine's own move generator. A benchmark, not a test; it needs
// tests/strict's chess.js (npm ci --prefix tests/strict) and stockfish.
import { spawn } from "node:child_process";
import { readFileSync, readdirSync, existsSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";
import readline from "node:readline";

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, "../../tests/strict/package.json"));
const { Chess } = require("chess.js");

const ENGINE = "Tolvarine";
const VALUES = { p: 1, n: 3, b: 3, r: 5, q: 9, k: 0 };
const LEAD = 5;          // points of material
const WON_CP = 500;      // stockfish's verdict, centipawns for the engine
const DEPTH = 16;

class Stockfish {
  constructor() {
    this.proc = spawn("/usr/games/stockfish", [], { stdio: ["pipe", "pipe", "inherit"] });
    this.waiting = null;
    this.lines = [];
    readline.createInterface({ input: this.proc.stdout }).on("line", (line) => {
      this.lines.push(line);
      if (this.waiting && this.waiting.test(line)) {
        const done = this.resolve;
        this.waiting = null;
        done(this.lines.splice(0));
      }
    });
  }
  ask(text, until) {
    return new Promise((resolve) => {
      this.lines = [];
      this.waiting = until;
      this.resolve = resolve;
      this.proc.stdin.write(text + "\n");
    });
  }
  // The score for the side to move, in centipawns (mates as ±100000).
  async score(fen) {
    const lines = await this.ask(`position fen ${fen}\ngo depth ${DEPTH}`, /^bestmove/);
    let score = 0;
    for (const line of lines) {
      const m = line.match(/ score (cp|mate) (-?\d+)/);
      if (!m || / (lowerbound|upperbound)/.test(line)) continue;
      const n = Number(m[2]);
      score = m[1] === "cp" ? n : n > 0 ? 100000 : -100000;
    }
    return score;
  }
  quit() {
    this.proc.stdin.end("quit\n");
  }
}

function material(chess, colour) {
  let sum = 0;
  for (const row of chess.board()) {
    for (const sq of row) if (sq) sum += (sq.color === colour ? 1 : -1) * VALUES[sq.type];
  }
  return sum;
}

function games(file) {
  const text = readFileSync(file, "utf8");
  return text.split(/(?=^\[Event )/m).filter((g) => g.trim());
}

function tag(pgn, name) {
  const m = pgn.match(new RegExp(`^\\[${name} "([^"]*)"\\]`, "m"));
  return m ? m[1] : "";
}

// The moves of a game's movetext, without numbers, comments or the result.
function sanMoves(pgn) {
  const text = pgn
    .split("\n")
    .filter((l) => !l.startsWith("["))
    .join(" ")
    .replace(/\{[^}]*\}/g, " ")
    .replace(/\([^)]*\)/g, " ");
  return text
    .split(/\s+/)
    .map((t) => t.replace(/^\d+\.+/, ""))
    .filter((t) => t && !["1-0", "0-1", "1/2-1/2", "*"].includes(t));
}

function ending(pgn) {
  const comments = [...pgn.matchAll(/\{([^}]*)\}/g)].map((m) => m[1]);
  const last = (comments.at(-1) || "").toLowerCase();
  if (last.includes("stalemate")) return "stalemate";
  if (last.includes("repetition")) return "repetition";
  return "other draw";
}

async function main() {
  const [dir, ...levels] = process.argv.slice(2);
  if (!dir || levels.length === 0) {
    console.error("usage: node tools/strength/thrown.mjs OUTPUT_DIR LEVEL...");
    process.exit(2);
  }
  const fish = new Stockfish();
  await fish.ask("uci", /^uciok/);
  await fish.ask("setoption name Threads value 1\nisready", /^readyok/);
  console.log("| level | games | wins / draws / losses | thrown | by stalemate | by repetition | by another draw | lost |");
  console.log("|---|---|---|---|---|---|---|---|");
  for (const level of levels) {
    const folder = path.join(dir, `elo-${level}`);
    const counts = { games: 0, w: 0, d: 0, l: 0, thrown: 0, stalemate: 0, repetition: 0, "other draw": 0, lost: 0 };
    const pairs = existsSync(folder) ? readdirSync(folder).filter((p) => p.startsWith("pair-")).sort() : [];
    const details = [];
    for (const pair of pairs) {
      const file = path.join(folder, pair, "xb.pgn");
      if (!existsSync(file)) continue;
      for (const pgn of games(file)) {
        const result = tag(pgn, "Result");
        const white = tag(pgn, "White") === ENGINE;
        if (!white && tag(pgn, "Black") !== ENGINE) continue;
        if (!["1-0", "0-1", "1/2-1/2"].includes(result)) continue;
        counts.games++;
        const won = result === (white ? "1-0" : "0-1");
        const drawn = result === "1/2-1/2";
        if (won) { counts.w++; continue; }
        drawn ? counts.d++ : counts.l++;
        const replay = new Chess();
        const colour = white ? "w" : "b";
        let thrownAt = null;
        for (const move of sanMoves(pgn)) {
          replay.move(move);
          // After the engine's own move: the opponent is to move.
          if (replay.turn() === colour || material(replay, colour) < LEAD) continue;
          const score = -(await fish.score(replay.fen()));
          if (score >= WON_CP) { thrownAt = replay.fen(); break; }
        }
        if (!thrownAt) continue;
        const how = drawn ? ending(pgn) : "lost";
        counts.thrown++;
        counts[how]++;
        details.push(`${pair} ${white ? "white" : "black"} ${result} ${how}: ${thrownAt}`);
      }
    }
    const c = counts;
    console.log(`| ${level} | ${c.games} | ${c.w} / ${c.d} / ${c.l} | ${c.thrown} | ${c.stalemate} | ${c.repetition} | ${c["other draw"]} | ${c.lost} |`);
    for (const d of details) console.error(`${level} ${d}`);
  }
  fish.quit();
}

main();
