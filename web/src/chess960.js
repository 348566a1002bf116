// Chess960 for the page. chess.js does not know its castling, so a position
// is kept as chess.js without castling rights (every other move, check and
// the draw rules) plus the rook files each side may still castle with.
// Castling is written the engine's way, the king onto its own rook
// ("e1h1"), and shown as O-O / O-O-O. The class answers the part of
// chess.js's interface the page uses.
import {Chess} from "chess.js";

const FILES = "abcdefgh";
const KNIGHTS = [[0, 1], [0, 2], [0, 3], [0, 4], [1, 2], [1, 3], [1, 4], [2, 3], [2, 4], [3, 4]];

// The back rank of start position `n` (0–959), Scharnagl's numbering: 518
// is "rnbqkbnr".
export function backRank(n) {
  if (!Number.isInteger(n) || n < 0 || n > 959) throw new Error(`no start position ${n}`);
  const rank = Array(8).fill(null);
  rank[2 * (n % 4) + 1] = "b";
  n = Math.floor(n / 4);
  rank[2 * (n % 4)] = "b";
  n = Math.floor(n / 4);
  const empty = () => rank.flatMap((p, i) => (p ? [] : [i]));
  rank[empty()[n % 6]] = "q";
  const [n1, n2] = KNIGHTS[Math.floor(n / 6)];
  const free = empty();
  rank[free[n1]] = rank[free[n2]] = "n";
  const [r1, k, r2] = empty();
  rank[r1] = rank[r2] = "r";
  rank[k] = "k";
  return rank.join("");
}

// The start FEN of position `n`; its two rooks are the outermost, so X-FEN's
// KQkq says which.
export function startFen(n) {
  const rank = backRank(n);
  return `${rank}/pppppppp/8/8/8/8/PPPPPPPP/${rank.toUpperCase()} w KQkq - 0 1`;
}

export const randomNumber = () => Math.floor(Math.random() * 960);

const backRow = (color) => (color === "w" ? "1" : "8");
const other = (c) => (c === "w" ? "b" : "w");

// The rook files of the castling field, read in X-FEN (KQkq: the outermost
// rook on that side of the king) or Shredder form (HAha).
function readRights(field, placement) {
  const rights = {w: [], b: []};
  if (field === "-") return rights;
  const ranks = placement.split("/").map((r) => r.replace(/\d/g, (d) => ".".repeat(Number(d))));
  for (const ch of field) {
    const color = ch === ch.toUpperCase() ? "w" : "b";
    const row = color === "w" ? ranks[7] : ranks[0];
    const rook = color === "w" ? "R" : "r";
    const king = row.indexOf(color === "w" ? "K" : "k");
    const c = ch.toLowerCase();
    let file;
    if (c === "k" || c === "q") {
      const files = [...row].flatMap((p, i) => (p === rook && (c === "k" ? i > king : i < king) ? [i] : []));
      file = c === "k" ? files.at(-1) : files[0];
    } else {
      file = FILES.indexOf(c);
    }
    if (file === undefined || file < 0 || row[file] !== rook || king < 0) throw new Error(`bad castling field ${field}`);
    if (!rights[color].includes(file)) rights[color].push(file);
  }
  for (const c of "wb") rights[c].sort((a, b) => a - b);
  return rights;
}

// X-FEN's letter where it names the rook, the file's letter where it would not.
function writeRights(rights, chess) {
  let field = "";
  for (const color of "wb") {
    const row = backRow(color);
    const [king] = chess.findPiece({type: "k", color});
    const kingFile = king ? FILES.indexOf(king[0]) : -1;
    const rooks = [...FILES].flatMap((f, i) => {
      const p = chess.get(f + row);
      return p && p.type === "r" && p.color === color ? [i] : [];
    });
    let part = "";
    for (const file of [...rights[color]].sort((a, b) => b - a)) {
      const kside = file > kingFile;
      const outer = kside ? rooks.filter((f) => f > kingFile).at(-1) : rooks.filter((f) => f < kingFile)[0];
      const letter = outer === file ? (kside ? "k" : "q") : FILES[file];
      part += color === "w" ? letter.toUpperCase() : letter;
    }
    field += part;
  }
  return field || "-";
}

const withCastling = (fen, field) => {
  const f = fen.split(" ");
  f[2] = field;
  return f.join(" ");
};

// chess.js 1.4.0 writes the en-passant square only when a capture there is
// legal, so one position has one key.
const positionKey = (fen) => fen.split(" ").slice(0, 4).join(" ");

export class Chess960 {
  constructor(fen) {
    const fields = fen.trim().split(/\s+/);
    const chess = new Chess(withCastling(fields.join(" "), "-"));
    const rights = readRights(fields[2] ?? "-", fields[0]);
    this._headers = {};
    this._states = [{chess, rights, fen: withCastling(chess.fen(), writeRights(rights, chess))}];
    this._moves = [];
  }

  get _now() {
    return this._states.at(-1);
  }

  fen() {
    return this._now.fen;
  }

  turn() {
    return this._now.chess.turn();
  }

  board() {
    return this._now.chess.board();
  }

  get(square) {
    return this._now.chess.get(square);
  }

  findPiece(piece) {
    return this._now.chess.findPiece(piece);
  }

  inCheck() {
    return this._now.chess.inCheck();
  }

  moveNumber() {
    return this._now.chess.moveNumber();
  }

  // The castling moves of the side to move: king and rook on the back rank,
  // every square either crosses empty but for the two, the king not in
  // check, its path not attacked and its target not attacked after the move
  // (the rook may have hidden a line along the rank).
  _castlings() {
    const {chess, rights} = this._now;
    const color = chess.turn();
    const row = backRow(color);
    const [king] = chess.findPiece({type: "k", color});
    if (!king || king[1] !== row || chess.inCheck()) return [];
    const kf = FILES.indexOf(king[0]);
    const out = [];
    for (const rf of rights[color]) {
      const rook = chess.get(FILES[rf] + row);
      if (!rook || rook.type !== "r" || rook.color !== color) continue;
      const kside = rf > kf;
      const kt = kside ? 6 : 2;
      const rt = kside ? 5 : 3;
      const lo = Math.min(kf, kt, rf, rt);
      const hi = Math.max(kf, kt, rf, rt);
      let clear = true;
      for (let f = lo; f <= hi && clear; f++) {
        if (f !== kf && f !== rf && chess.get(FILES[f] + row)) clear = false;
      }
      for (let f = Math.min(kf, kt); f <= Math.max(kf, kt) && clear; f++) {
        if (chess.isAttacked(FILES[f] + row, other(color))) clear = false;
      }
      if (!clear) continue;
      const after = new Chess(chess.fen());
      after.remove(king);
      after.remove(FILES[rf] + row);
      after.put({type: "k", color}, FILES[kt] + row);
      after.put({type: "r", color}, FILES[rt] + row);
      if (after.isAttacked(FILES[kt] + row, other(color))) continue;
      // put() keeps the side to move; the position after is the opponent's,
      // with no en-passant square and the fifty-move count going on.
      const f = chess.fen().split(" ");
      const next = after.fen().split(" ");
      next[1] = other(color);
      next[3] = "-";
      next[4] = String(Number(f[4]) + 1);
      next[5] = String(Number(f[5]) + (color === "b" ? 1 : 0));
      out.push({
        color,
        piece: "k",
        from: king,
        to: FILES[rf] + row,
        kingTo: FILES[kt] + row,
        rookTo: FILES[rt] + row,
        flags: kside ? "k" : "q",
        lan: king + FILES[rf] + row,
        afterChess: new Chess(next.join(" ")),
        castleBase: kside ? "O-O" : "O-O-O",
      });
      const last = out.at(-1);
      const mark = last.afterChess.inCheck() ? (last.afterChess.moves().length ? "+" : "#") : "";
      last.san = last.castleBase + mark;
    }
    return out;
  }

  // Every legal move, verbose, castling included: chess.js's move objects
  // with `before`, `after` and `lan` in this position's terms.
  _legal() {
    const {chess} = this._now;
    const normal = chess.moves({verbose: true}).map((m) => ({
      color: m.color, piece: m.piece, from: m.from, to: m.to, san: m.san, lan: m.lan,
      flags: m.flags, captured: m.captured, promotion: m.promotion,
    }));
    return [...normal, ...this._castlings()];
  }

  moves({square, verbose = false} = {}) {
    let list = this._legal();
    if (square) list = list.filter((m) => m.from === square);
    return list.map((m) => (verbose ? this._public(m) : m.san));
  }

  _public(m) {
    const out = {color: m.color, piece: m.piece, from: m.from, to: m.to, san: m.san, lan: m.lan, flags: m.flags, before: this.fen()};
    if (m.captured) out.captured = m.captured;
    if (m.promotion) out.promotion = m.promotion;
    if (m.kingTo) out.kingTo = m.kingTo;
    return out;
  }

  // A move given as chess.js takes it: a SAN text, or {from, to,
  // promotion}; castling as the king onto its rook, or onto its target
  // square when no other king move goes there. Throws when not legal.
  move(request) {
    const {chess, rights} = this._now;
    let found = null;
    let next = null;
    let plain = null; // the move for chess.js, when it is no castling
    if (typeof request === "string") {
      const bare = request.trim().replace(/[+#!?]+$/, "").replace(/0/g, "O");
      if (bare === "O-O" || bare === "O-O-O") found = this._castlings().find((m) => m.castleBase === bare);
      else plain = request;
    } else {
      const {from, to} = request;
      const piece = chess.get(from);
      if (piece && piece.type === "k" && piece.color === chess.turn()) {
        const castles = this._castlings();
        found = castles.find((m) => m.from === from && m.to === to) ??
          castles.find((m) => m.from === from && m.kingTo === to && !chess.moves({square: from, verbose: true}).some((n) => n.to === to));
      }
      if (!found) plain = {from, to, promotion: request.promotion};
    }
    if (plain !== null) {
      next = new Chess(chess.fen());
      let m = null;
      try {
        m = next.move(plain, {strict: false});
      } catch {
        m = null;
      }
      if (m) {
        found = {color: m.color, piece: m.piece, from: m.from, to: m.to, san: m.san, lan: m.lan, flags: m.flags, captured: m.captured, promotion: m.promotion};
      }
    } else if (found) {
      next = found.afterChess;
    }
    if (!found) throw new Error(`Invalid move: ${JSON.stringify(request)}`);
    const done = this._public(found);
    const color = found.color;
    const row = backRow(color);
    const theirRow = backRow(other(color));
    const kept = {w: [...rights.w], b: [...rights.b]};
    if (found.piece === "k") kept[color] = [];
    if (found.from[1] === row) kept[color] = kept[color].filter((f) => FILES[f] !== found.from[0]);
    if (found.to[1] === theirRow) kept[other(color)] = kept[other(color)].filter((f) => FILES[f] !== found.to[0]);
    const fen = withCastling(next.fen(), writeRights(kept, next));
    this._states.push({chess: next, rights: kept, fen});
    done.after = fen;
    this._moves.push(done);
    return done;
  }

  undo() {
    if (!this._moves.length) return null;
    this._states.pop();
    return this._moves.pop();
  }

  history({verbose = false} = {}) {
    return this._moves.map((m) => (verbose ? {...m} : m.san));
  }

  isCheckmate() {
    return this.inCheck() && this._legal().length === 0;
  }

  isStalemate() {
    return !this.inCheck() && this._legal().length === 0;
  }

  isInsufficientMaterial() {
    return this._now.chess.isInsufficientMaterial();
  }

  isThreefoldRepetition() {
    const key = positionKey(this.fen());
    return this._states.filter((s) => positionKey(s.fen) === key).length >= 3;
  }

  isDrawByFiftyMoves() {
    return Number(this.fen().split(" ")[4]) >= 100;
  }

  isDraw() {
    return this.isDrawByFiftyMoves() || this.isStalemate() || this.isInsufficientMaterial() || this.isThreefoldRepetition();
  }

  isGameOver() {
    return this.isCheckmate() || this.isDraw();
  }

  setHeader(key, value) {
    this._headers[key] = value;
  }

  getHeaders() {
    return {...this._headers};
  }

  // The game in PGN, with its start position and the variant's name.
  pgn() {
    const headers = {Variant: "Chess960", SetUp: "1", FEN: this._states[0].fen, ...this._headers};
    const lines = Object.entries(headers).map(([k, v]) => `[${k} "${v}"]`);
    let text = "";
    this._moves.forEach((m, i) => {
      const number = m.before.split(" ")[5];
      if (m.color === "w") text += `${number}. `;
      else if (i === 0) text += `${number}... `;
      text += `${m.san} `;
    });
    text += headers.Result ?? "*";
    return `${lines.join("\n")}\n\n${text}`;
  }
}
