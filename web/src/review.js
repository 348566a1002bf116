// The game review's judgement, without the page: each move's loss from the
// engine's evaluations before and after it, its mark, and the graph's points.
import {scoreFor} from "./model.js";

// What each position of a review searches: a fixed time, the same for all.
export const REVIEW_MOVETIME_MS = 500;

// White's winning chances, -1 to 1, from centipawns for White.
export const chances = (cp) => 2 / (1 + Math.exp(-0.00368 * cp)) - 1;

// Marks by the mover's loss of winning chances, in points of the winning
// probability (0 to 100): a tenth, a fifth, three tenths of the chances'
// range from -1 to 1.
export const MARKS = [
  {name: "blunder", sign: "??", from: 15},
  {name: "mistake", sign: "?", from: 10},
  {name: "inaccuracy", sign: "?!", from: 5},
];

// The evaluation of a searched position, in centipawns for White: from the
// search's last line, or from the rules where the game is over there.
export function whiteCp(entry, sideToMove) {
  if (entry.over === "mate") return sideToMove === "w" ? -10000 : 10000;
  if (entry.over === "draw") return 0;
  if (!entry.info || (entry.info.score === undefined && entry.info.mate === undefined)) return null;
  return scoreFor(entry.info, sideToMove).white;
}

// Each move's judgement, from the evaluations (centipawns for White) of the
// positions before and after it: {ply, loss, mark (null, or a MARKS entry)}.
// `movers[i]` is the side that played move i + 1. A move whose two
// evaluations are not both known is not judged.
export function judge(evals, movers) {
  const out = [];
  for (let i = 0; i < movers.length; i++) {
    const [before, after] = [evals[i], evals[i + 1]];
    if (before === null || before === undefined || after === null || after === undefined) {
      out.push({ply: i + 1, loss: null, mark: null});
      continue;
    }
    const sign = movers[i] === "w" ? 1 : -1;
    const loss = Math.max(0, (50 * sign * (chances(before) - chances(after))));
    out.push({ply: i + 1, loss, mark: MARKS.find((m) => loss >= m.from) ?? null});
  }
  return out;
}

// The graph's points in a box `width` × `height`: x by ply, y from White's
// chances (the top is White winning); unknown evaluations are skipped.
export function graphPoints(evals, width, height) {
  const n = Math.max(1, evals.length - 1);
  return evals.flatMap((cp, ply) =>
    cp === null || cp === undefined ? [] : [{ply, x: (ply / n) * width, y: ((1 - chances(cp)) / 2) * height}],
  );
}
