// Usage: node tools/strength/balanced_openings.mjs [COUNT] [SEED] > FILE.epd
// Positions for self-play matches: 6 to 8 random plies from the start, kept
// when stockfish at depth 10 scores them within 70 centipawns, each once.
// Random plies give far more variety than a list of named openings, and
// every position is played with both colours, so what is left of the
// imbalance cancels out. Needs web/'s chess.js (make deps-web) and stockfish.
import {spawn} from "node:child_process";
import {createRequire} from "node:module";
import {dirname, join, resolve} from "node:path";
import {fileURLToPath} from "node:url";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const {Chess} = createRequire(join(repo, "web/package.json"))("chess.js");
const count = Number(process.argv[2] ?? 1000);
let seed = Number(process.argv[3] ?? 12345);
const random = () => {
  seed = (Math.imul(seed, 1103515245) + 12345) & 0x7fffffff;
  return seed / 0x80000000;
};

const stockfish = spawn(process.env.STOCKFISH || "/usr/games/stockfish");
let heard = "";
let waiting = null;
stockfish.stdout.on("data", (d) => {
  heard += d;
  if (waiting) waiting();
});
const until = (word) =>
  new Promise((done) => {
    waiting = () => {
      if (!heard.includes(word)) return;
      const text = heard;
      heard = "";
      waiting = null;
      done(text);
    };
    waiting();
  });

stockfish.stdin.write("uci\nisready\n");
await until("readyok");
const kept = new Set();
while (kept.size < count) {
  const game = new Chess();
  const plies = 6 + Math.floor(random() * 3);
  for (let i = 0; i < plies && !game.isGameOver(); i++) {
    const moves = game.moves();
    game.move(moves[Math.floor(random() * moves.length)]);
  }
  if (game.isGameOver() || game.inCheck()) continue;
  const epd = game.fen().split(" ").slice(0, 4).join(" ");
  if (kept.has(epd)) continue;
  stockfish.stdin.write(`position fen ${game.fen()}\ngo depth 10\n`);
  const last = [...(await until("bestmove")).matchAll(/score (cp|mate) (-?\d+)/g)].pop();
  if (last && last[1] === "cp" && Math.abs(Number(last[2])) <= 70) kept.add(epd);
}
stockfish.stdin.write("quit\n");
process.stdout.write([...kept].join("\n") + "\n");
