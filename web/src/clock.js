// The game's clocks, kept as plain data so that a reload carries them on:
// each side's time left (ms) as of `since`, the wall-clock moment the side to
// move's time began to run (null while stopped). Date.now(), not
// performance.now(): a reloaded page goes on from the stored moment.

// "3+2" → three minutes and two seconds a move ("0.5+1": half a minute);
// null for no clock.
export function parseControl(text) {
  const m = /^(\d+(?:\.\d+)?)\+(\d+)$/.exec(text || "");
  if (!m || Number(m[1]) <= 0) return null;
  return {base: Math.round(Number(m[1]) * 60000), inc: Number(m[2]) * 1000};
}

export function newClock(control) {
  return control ? {base: control.base, inc: control.inc, w: control.base, b: control.base, since: null} : null;
}

// Time left for `color`, whose turn it is or not, at `now`.
export function timeLeft(clock, color, turn, now = Date.now()) {
  const running = clock.since !== null && color === turn;
  return clock[color] - (running ? now - clock.since : 0);
}

export function start(clock, now = Date.now()) {
  if (clock.since === null) clock.since = now;
}

export function stop(clock, turn, now = Date.now()) {
  if (clock.since === null) return;
  clock[turn] = timeLeft(clock, turn, turn, now);
  clock.since = null;
}

// The mover's time after its move, with the increment; the other side's
// time runs from `now`.
export function press(clock, mover, now = Date.now()) {
  const running = clock.since !== null;
  clock[mover] = timeLeft(clock, mover, mover, now) + clock.inc;
  if (running) clock.since = now;
}

// "4:05", "0:09.3" under ten seconds, "0:00.0" once out.
export function format(ms) {
  const left = Math.max(0, ms);
  if (left < 10000) return `0:0${(Math.floor(left / 100) / 10).toFixed(1)}`;
  const seconds = Math.ceil(left / 1000);
  const h = Math.floor(seconds / 3600);
  const m = Math.floor((seconds % 3600) / 60);
  const s = String(seconds % 60).padStart(2, "0");
  return h ? `${h}:${String(m).padStart(2, "0")}:${s}` : `${m}:${s}`;
}

// Whether `color` could still mate by some series of legal moves, on the
// board of chess.js's `board()`: not with a lone king, nor with one knight
// or one bishop against a bare king, nor with bishops all on one colour of
// square when the other side has nothing but bishops on that same colour.
export function canMate(board, color) {
  const mine = [];
  const theirs = [];
  for (const row of board) {
    for (const cell of row) {
      if (!cell || cell.type === "k") continue;
      const square = cell.square;
      const dark = (square.charCodeAt(0) - 97 + Number(square[1])) % 2 === 1;
      (cell.color === color ? mine : theirs).push({type: cell.type, dark});
    }
  }
  if (mine.length === 0) return false;
  if (mine.some((p) => ["p", "q", "r"].includes(p.type))) return true;
  if (mine.length === 1 && theirs.length === 0) return false;
  const bishops = [...mine, ...theirs];
  if (bishops.every((p) => p.type === "b")) {
    const shade = bishops[0].dark;
    if (bishops.every((p) => p.dark === shade)) return false;
  }
  return true;
}
