// What both protocols' sessions share: a seeded random source, the engine
// process with a reader that files every output line as it comes, counts of
// the replies owed and received, and waits with deadlines.
import { EngineProcess, Failure } from '../strict/engine.mjs';

// mulberry32: small, and the same sequence on every platform.
export function random(seed) {
  let a = seed >>> 0;
  const float = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (lo, hi) => lo + Math.floor(float() * (hi - lo + 1));
  return {
    float,
    int,
    chance: (p) => float() < p,
    pick: (items) => items[Math.floor(float() * items.length)],
    // [[weight, value], ...]; entries of weight 0 are never drawn.
    weighted(table) {
      const total = table.reduce((sum, [w]) => sum + w, 0);
      let x = float() * total;
      for (const [w, value] of table) {
        if (w > 0 && x < w) return value;
        x -= w;
      }
      return table.findLast(([w]) => w > 0)[1];
    },
    // Mostly nothing, so that lines reach the engine's queue in bursts.
    pause() {
      const x = float();
      if (x < 0.55) return 0;
      if (x < 0.85) return int(1, 5);
      return int(6, 50);
    },
  };
}

const SQ = '[a-h][1-8]';
const UCI_MOVE = `${SQ}${SQ}[qrbn]?`;
// The engine's own move text, in xboard's thinking lines.
const ENGINE_MOVE = `(?:${SQ}[-x]${SQ}[qrbn]?|O-O-O|O-O)`;

// One of bk's lines: a move in the book's own text, or that there is none.
export const BOOK_LINE = /^ (?:no book moves|[KQRBNa-h1-8xO=+#-]+ \d+ lines?, \d+%)$/;

// Every line the engine prints has one of these shapes; anything else is a
// line cut short or two lines run together.
const SHAPES = [
  /^feature done=[01]$/,
  /^feature (?:setboard|analyze|usermove|time|draw|sigint|sigterm|colors|reuse|ping|memory)=[01]$/,
  /^feature myname="Tolvarine [0-9.]+ KX"$/,
  /^feature variants="normal,fischerandom"$/,
  /^feature option="[^"]+ -(?:check|spin|combo|string|button|slider|file|path|save|reset)(?: [^"]*)?"$/,
  /^Tolvarine Chess Engine, V[0-9.]+ KX$/,
  /^Copyright \(C\) the Tolvarine developers$/,
  /^Written and maintained by the Tolvarine developers$/,
  /^Provided as is, without warranty of any kind$/,
  /^Speaks the xboard protocol from the start; send "uci" for UCI$/,
  /^Start it with -book to play from its internal opening book$/,
  /^id name Tolvarine$/,
  /^id author the Tolvarine developers$/,
  /^option name \S.* type (?:check|spin|combo|button|string)(?: default \S+)?(?: min -?\d+ max -?\d+)?$/,
  /^uciok$/,
  /^readyok$/,
  new RegExp(`^info depth \\d+ (?:multipv \\d+ )?score cp -?\\d+ time \\d+ nodes \\d+ pv (?:${UCI_MOVE} )*$`),
  /^info time \d+ nps \d+$/,
  new RegExp(`^info pv (?:${UCI_MOVE} )+$`),
  /^info string illegal position$/,
  new RegExp(`^bestmove (?:${UCI_MOVE}|0000)(?: ponder ${UCI_MOVE})?$`),
  /^Analysed:\d+$/,
  // UCI's own stream carries the free-text lines as info strings.
  /^info string (?:Analysed:\d+|\*\*tolvarine mated\*\*|resign|-{20})$/,
  /^Search time: [0-9.e+-]+ Speed: \d+ nodes\/s\.$/,
  /^Searching during -?\d+ seconds\.$/,
  /^tl -?\d+ ml -?\d+ ic -?\d+$/,
  new RegExp(`^-?\\d+ -?\\d+ \\d+ \\d+ (?:${ENGINE_MOVE} )*$`),
  new RegExp(`^move ${UCI_MOVE}$`),
  /^pong \S+$/,
  /^(?:1-0 \{White mates\}|0-1 \{Black mates\}|1\/2-1\/2 \{Stalemate\})$/,
  /^\*\*tolvarine mated\*\*$/,
  /^resign$/,
  /^-{20}$/,
  new RegExp(`^user has moved:${UCI_MOVE}$`),
  new RegExp(`^Illegal move: ${UCI_MOVE}$`),
  /^usermove:[0-9a-f]+$/,
  /^possiblemoves:$/,
  /^[0-9a-f]+$/,
  /^$/,
  /^ {3}\+(?:---\+){8}$/,
  /^ [1-8] \|(?: (?:\*[PNBRQK]|[PNBRQK ] )\|){8}$/,
  /^\. {4}a {3}b {3}c {3}d {3}e {3}f {3}g {3}h$/,
  /^Roques:K?Q?k?q?$/,
  /^ERROR : Unknown value in setPositionWithString$/,
  /^tellusererror Illegal position$/,
  new RegExp(`^stat01: \\d+ \\d+ \\d+ \\d+ \\d+(?: ${UCI_MOVE})?$`),
  new RegExp(`^Hint: ${UCI_MOVE}$`),
  BOOK_LINE,
];

export const knownShape = (text) => SHAPES.some((shape) => shape.test(text));

// Search output, left out of a failure's log unless asked for.
const CHATTER = /^(?:info depth |info time |(?:info string )?Analysed:|Search time: |-?\d+ -?\d+ \d+ \d+ )/;

export class Session {
  // `classify(line)` files one output line (returns nothing); `slow` scales
  // every allowance, for emulated builds.
  constructor({ enginePath, args = [], slow = 1 }) {
    this.slow = slow;
    this.engine = new EngineProcess(enginePath, args);
    this.failures = [];
    this.owed = new Map(); // kind -> replies owed for the lines sent
    this.got = new Map(); // kind -> replies received
    this.waiters = [];
    this.outputEnded = false;
    this.inputClosed = false;
    this.sent = []; // { text, at }
    this.classify = () => {};
  }

  fail(message) {
    if (this.failures.length < 20) this.failures.push(message);
  }

  start() {
    this.reading = this.readAll();
  }

  async readAll() {
    for (;;) {
      let line;
      try {
        line = await this.engine.next('output', Date.now() + 1e9);
      } catch (err) {
        if (err instanceof Failure) break; // stdout closed
        throw err;
      }
      if (!knownShape(line.text)) this.fail(`line ${line.number} "${line.text}": not a line the engine prints`);
      this.classify(line);
      this.wakeWaiters();
    }
    this.outputEnded = true;
    this.wakeWaiters();
  }

  wakeWaiters() {
    this.waiters = this.waiters.filter((w) => !w());
  }

  // Resolves true once `condition()` holds, false at `deadline` (Date.now()).
  until(condition, deadline) {
    return new Promise((resolve) => {
      let timer;
      const check = () => {
        if (condition()) {
          clearTimeout(timer);
          resolve(true);
          return true;
        }
        if (this.outputEnded) {
          clearTimeout(timer);
          resolve(condition());
          return true;
        }
        return false;
      };
      if (check()) return;
      timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== check);
        resolve(condition());
      }, Math.max(0, deadline - Date.now()));
      this.waiters.push(check);
    });
  }

  owe(kind, n = 1) {
    this.owed.set(kind, (this.owed.get(kind) ?? 0) + n);
  }

  count(kind) {
    return this.got.get(kind) ?? 0;
  }

  owedCount(kind) {
    return this.owed.get(kind) ?? 0;
  }

  receive(kind) {
    this.got.set(kind, this.count(kind) + 1);
    return this.count(kind);
  }

  // "kind: got/owed" for each kind still short.
  missing() {
    return [...this.owed]
      .filter(([kind, n]) => this.count(kind) < n)
      .map(([kind, n]) => `${kind} ${this.count(kind)}/${n}`);
  }

  allReplied() {
    return this.missing().length === 0;
  }

  // Waits for every reply owed so far; a failure if they do not come within
  // `allowanceMs` (already scaled) from now.
  async settle(allowanceMs, why) {
    const ok = await this.until(() => this.allReplied(), Date.now() + allowanceMs);
    if (!ok) {
      const reason = this.outputEnded ? 'the output ended' : `nothing for ${(allowanceMs / 1000).toFixed(1)} s`;
      this.fail(`${why}: still owed ${this.missing().join(', ')} (${reason})`);
    }
    return ok;
  }

  send(text) {
    if (this.inputClosed) throw new Error(`driver bug: "${text}" after the end of input`);
    this.sent.push({ text, at: Date.now() });
    this.engine.send(text);
  }

  pause(ms) {
    return ms > 0 ? new Promise((r) => setTimeout(r, ms)) : Promise.resolve();
  }

  closeInput() {
    this.inputClosed = true;
    this.closedAt = Date.now();
    this.engine.logLine(this.closedAt, '> (end of input)');
    this.engine.child.stdin.end();
  }

  // The process must end with status 0 within `timeoutMs`.
  async finish(timeoutMs) {
    if (this.engine.spawnError) {
      // No exit status ever comes for a process that never started.
      this.fail(`the engine could not be started: ${this.engine.spawnError.message}`);
      return;
    }
    const { exit } = await this.engine.finish(timeoutMs);
    await this.reading;
    if (exit === null) {
      this.fail(`the engine had not exited ${(timeoutMs / 1000).toFixed(1)} s after the last line; killed`);
    } else if (exit.code !== 0) {
      this.fail(`the engine exited with status ${exit.code}, signal ${exit.signal}${this.engine.stderrTail()}`);
    } else if (this.engine.stderr.trim()) {
      this.fail(`the engine wrote to stderr: ${this.engine.stderr.trim().slice(0, 300)}`);
    }
    // Exactly once: a reply owed but missing was lost, one too many ran twice.
    for (const kind of new Set([...this.owed.keys(), ...this.got.keys()])) {
      const owed = this.owedCount(kind);
      const got = this.count(kind);
      if (got !== owed) this.fail(`${got} ${kind} replies for ${owed} owed`);
    }
  }

  kill() {
    this.engine.kill();
  }

  // The exchange, timed, with the numbers the failures give: sent lines and
  // received lines are counted apart. Search output is counted rather than
  // shown unless `full`.
  transcript(full) {
    const escape = (text) => text.replace(/[\x00-\x1f]/g, (c) => `\\x${c.charCodeAt(0).toString(16).padStart(2, '0')}`);
    const out = [];
    let sent = 0;
    let received = 0;
    let skipped = 0;
    const flush = () => {
      if (skipped) out.push(`         (${skipped} search lines)`);
      skipped = 0;
    };
    for (const entry of this.engine.log) {
      const time = entry.slice(0, 6);
      const way = entry[7];
      const text = entry.slice(9);
      if (way === '>' && text === '(end of input)') {
        flush();
        out.push(`${time} > ${text}`);
        continue;
      }
      const number = way === '>' ? ++sent : ++received;
      if (!full && way === '<' && CHATTER.test(text)) {
        skipped++;
        continue;
      }
      flush();
      out.push(`${time} ${way} ${String(number).padStart(3)}  ${escape(text)}`);
    }
    flush();
    return out.join('\n');
  }
}
