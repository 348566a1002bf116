// Usage: node check.mjs ENGINE
// (STRICT_VERBOSE=1 prints each session's exchange, timed; STRICT_ONLY=TEXT
// plays only the sessions whose name holds TEXT.)
// Plays the sessions of sessions.mjs through the engine and checks with
// chess.js that every move it prints, in either protocol, is legal where it
// is printed, and that it owns up to mate and stalemate correctly; under the
// full rules (-rules), that it claims every draw by repetition or by the
// fifty-move rule the game reaches, and no other; also that
// its takebacks leave it on the board ours are on, that pings are answered
// in order and that UCI games on a clock are not lost on time.
import os from 'node:os';
import { EngineProcess, Failure, REPLY_TIMEOUT_MS } from './engine.mjs';
import { INITIAL_FEN, Position, TableError, drawsReached } from './referee.mjs';
import { sessions } from './sessions.mjs';

const COORDINATE = /^[a-h][1-8][a-h][1-8][qrbn]?$/;
const PONG = /^pong(\s|$)/;
const RESULT = /^(1-0|0-1|1\/2-1\/2)(\s|$)/;
const CLAIM = /^1\/2-1\/2 \{Draw by /;

// Our moves and positions are all legal, so a rejection is the engine's fault.
const isRefusal = (text) => /^(Illegal move|tellusererror|info string illegal)/.test(text);
const REFUSED = 'the engine refused a legal move or position';

function expectedResult(pos) {
  if (!pos.inCheck()) return '1/2-1/2 {Stalemate}';
  return pos.turn === 'w' ? '0-1 {Black mates}' : '1-0 {White mates}';
}

// Why `move` is not a legal move of `pos`, or null when it is.
function illegality(move, pos) {
  if (!COORDINATE.test(move)) return `"${move}" is not a move in coordinate notation`;
  const legal = pos.legalMoves();
  if (legal.includes(move)) return null;
  if (legal.length === 0) return `${move} played, but the side to move has no legal move`;
  return `${move} is not legal in ${pos.fen} (legal: ${legal.sort().join(' ')})`;
}

// A line of xboard's `showmoves` (e2-e4, e4xd5, O-O, e7-e8q) in coordinates.
function fromEngineText(text, pos) {
  const file = { 'O-O': 'g', 'O-O-O': 'c' }[text];
  const [king] = pos.kings;
  if (file && king) return king + file + king[1];
  return text.replace(/[-x]/, '');
}

// Our move in a UCI game: one that castles, takes en passant or promotes
// when there is one, so the engine has to follow those rules; else one the
// position picks, so the same engine moves give the same game.
function ourReply(pos) {
  const special = pos.specialMoves();
  const pool = special.length > 0 ? special : pos.legalMoves();
  let hash = 2166136261;
  for (const ch of pos.fen) hash = Math.imul(hash ^ ch.charCodeAt(0), 16777619) >>> 0;
  return pool[hash % pool.length];
}

class Game {
  constructor(session, enginePath) {
    this.session = session;
    this.engine = new EngineProcess(enginePath, session.args ?? []);
    this.failures = [];
    this.pos = Position.initial();
    this.pongsDue = new Set(); // answers to pings sent during a search
  }

  fail(line, reason, fatal = false) {
    const where = line ? `line ${line.number} "${line.text}"` : `after "${this.engine.lastCommand}"`;
    const failure = new Failure(`${where}: ${reason}`, { fatal });
    if (fatal) throw failure;
    this.failures.push(failure.message);
  }

  // Reads up to the first line `wanted` accepts; every line on the way passes
  // through `stray`, which flags replies nobody asked for, then `passing`.
  async await(what, wanted, passing = () => {}) {
    const deadline = Date.now() + REPLY_TIMEOUT_MS;
    for (;;) {
      const line = await this.engine.next(what, deadline);
      if (wanted(line.text)) return line;
      this.stray(line);
      passing(line);
    }
  }

  stray(line) {
    if (isRefusal(line.text)) this.fail(line, REFUSED, true);
    if (this.isReply(line.text)) this.fail(line, 'a reply nobody asked for', true);
    if (PONG.test(line.text)) {
      const why = this.pongsDue.has(line.text)
        ? 'a pong before the move of the search it was sent in'
        : 'a pong nobody asked for';
      this.fail(line, why, true);
    }
  }

  async run() {
    try {
      for (const step of this.session.steps) {
        // What came since the last reply belongs to no command still to come.
        while (this.engine.hasUnread()) this.stray(await this.engine.next('', 0));
        await this.step(step);
      }
      await this.quit();
    } catch (err) {
      if (!(err instanceof Failure)) throw err;
      this.failures.push(err.message);
      this.engine.kill();
    }
    return this.failures;
  }

  async quit() {
    this.engine.send('quit');
    const { rest, exit } = await this.engine.finish();
    for (const line of rest) {
      if (isRefusal(line.text)) this.fail(line, REFUSED);
      if (this.isReply(line.text)) this.fail(line, 'a reply nobody asked for');
    }
    if (exit === null) this.fail(null, 'the engine did not exit within 10 s of quit');
    else if (exit.code !== 0) {
      this.fail(null, `the engine exited with status ${exit.code}, signal ${exit.signal}`);
    }
  }
}

class XboardGame extends Game {
  constructor(session, enginePath) {
    super(session, enginePath);
    this.force = false;
    this.history = []; // the position before each move since new or setboard
    this.start = INITIAL_FEN; // the position of new or setboard
    this.moves = []; // the moves played since
    // Under the full rules (-rules) the engine claims the draws the game
    // reaches, and only those.
    this.rules = (session.args ?? []).includes('-rules');
    this.answers = new Map(); // the game so far -> whether the book answered it
    this.turn = null; // what a step wants of the engine turn it starts
    this.pings = 0;
  }

  isReply(text) {
    return /^move /.test(text) || RESULT.test(text) || text === 'resign';
  }

  // Sends `command`; the first command of a step that starts an engine turn
  // takes the lines meant for its search along.
  send(command) {
    this.engine.send(command);
    if (this.turn && !this.turn.sent) {
      this.turn.sent = true;
      for (const c of this.turn.during) {
        this.engine.send(c);
        if (c.startsWith('ping ')) this.pongsDue.add(`pong ${c.slice(5)}`);
      }
    }
  }

  async step(step) {
    if (typeof step === 'object' && 'step' in step) return this.turnStep(step);
    if (typeof step === 'object') return this.reply(step.reply);
    const [word, ...rest] = step.split(' ');
    const arg = rest.join(' ');
    if (word === 'showmoves') return this.showMoves();
    this.send(step);
    switch (word) {
      case 'xboard':
        this.force = false;
        this.engine.send('protover 2');
        await this.await('"feature done=1"', (t) => t === 'feature done=1');
        break;
      case 'new':
        this.pos = Position.initial();
        this.restart(INITIAL_FEN);
        break;
      case 'setboard':
        this.pos = new Position(arg);
        this.restart(arg);
        break;
      case 'force':
        this.force = true;
        break;
      case 'go':
        this.force = false;
        await this.engineTurn();
        break;
      case 'usermove':
        await this.userMove(arg);
        break;
      case 'undo':
        await this.takeBack(1);
        break;
      case 'remove':
        await this.takeBack(2);
        break;
      case 'ping':
        await this.pong(`pong ${arg}`);
        break;
      default: // st, level, time, post, nopost, ?: no answer
    }
  }

  restart(fen) {
    this.history = [];
    this.start = fen;
    this.moves = [];
    this.answers.clear();
  }

  // The claims the game calls for now: none but under the full rules.
  drawsDue() {
    return this.rules ? drawsReached(this.start, this.moves) : [];
  }

  // A step that starts an engine turn, with lines sent during its search
  // and, for `book`, a move the book must answer.
  async turnStep({ step, during = [], book = false }) {
    this.turn = { during, book, sent: false, taken: false };
    await this.step(step);
    if (!this.turn.taken) throw new TableError(`${JSON.stringify(step)} starts no engine turn`);
    this.turn = null;
    // In the order sent, and after the move.
    for (const c of during) if (c.startsWith('ping ')) await this.pong(`pong ${c.slice(5)}`);
  }

  async pong(expected) {
    const line = await this.await(`"${expected}"`, (t) => PONG.test(t));
    if (line.text !== expected) this.fail(line, `expected "${expected}"`, true);
    this.pongsDue.delete(expected);
  }

  // Takes back on our board what there is to take back since new or
  // setboard, as the engine must. Neither command prints anything: a ping's
  // pong is the next line.
  async takeBack(plies) {
    for (let i = 0; i < plies && this.history.length > 0; i++) {
      this.pos = this.history.pop();
      this.moves.pop();
    }
    const command = this.engine.lastCommand;
    const expected = `pong ${++this.pings}`;
    this.engine.send(`ping ${this.pings}`);
    const line = await this.engine.next(`"${expected}"`, Date.now() + REPLY_TIMEOUT_MS);
    if (line.text !== expected) {
      this.fail(line, `"${command}" prints nothing, expected "${expected}"`, true);
    }
  }

  // The engine's list of legal moves, against ours: a takeback that restores
  // the wrong castling rights or en passant state shows here first.
  async showMoves() {
    this.engine.send('showmoves');
    const expected = `pong ${++this.pings}`;
    this.engine.send(`ping ${this.pings}`);
    const header = await this.await('"Legal moves:"', (t) => t === 'Legal moves:');
    const listed = [];
    for (;;) {
      const line = await this.engine.next(`"${expected}"`, Date.now() + REPLY_TIMEOUT_MS);
      if (line.text === expected) break;
      listed.push(fromEngineText(line.text, this.pos));
    }
    const legal = this.pos.legalMoves();
    const missing = legal.filter((m) => !listed.includes(m));
    const extra = listed.filter((m) => !legal.includes(m));
    if (missing.length > 0 || extra.length > 0 || listed.length !== legal.length) {
      const why = [
        missing.length > 0 && `missing ${missing.sort().join(' ')}`,
        extra.length > 0 && `not legal ${extra.sort().join(' ')}`,
      ];
      const text = why.filter(Boolean).join(', ') || 'a move listed twice';
      this.fail(header, `the engine's moves differ from those of ${this.pos.fen}: ${text}`, true);
    }
  }

  async userMove(move) {
    const next = this.pos.play(move);
    if (!next) throw new TableError(`usermove ${move} is not legal in ${this.pos.fen}`);
    const echo = `user has moved:${move}`;
    await this.await(`"${echo}"`, (t) => t === echo);
    this.history.push(this.pos);
    this.moves.push(move);
    this.pos = next;
    if (!this.force) await this.engineTurn();
  }

  // Our side's move: the first of `preferred` that is legal, else the first
  // legal move in coordinate order, so a session can follow whatever the
  // engine plays.
  async reply(preferred) {
    const legal = this.pos.legalMoves();
    if (legal.length === 0) return;
    const move = preferred.find((m) => legal.includes(m)) ?? legal.sort()[0];
    this.send(`usermove ${move}`);
    await this.userMove(move);
  }

  async engineTurn() {
    // A book move comes right after the "Searching during" line.
    let searchLines = null;
    const line = await this.await('a move or a result', (t) => this.isReply(t), (passing) => {
      if (searchLines !== null) searchLines++;
      if (passing.text.startsWith('Searching during ')) searchLines = 0;
    });
    if (this.turn) {
      this.turn.taken = true;
      if (this.turn.book && searchLines === null) this.fail(line, 'no "Searching during" line');
      else if (this.turn.book && searchLines > 0) {
        this.fail(line, `${searchLines} search lines where the book should answer`);
      }
    }
    if (line.text.startsWith('move ')) {
      const missed = this.drawsDue();
      if (missed.length > 0) this.fail(line, `a move where "${missed[0]}" was due`);
      const move = line.text.slice(5);
      const why = illegality(move, this.pos);
      if (why) this.fail(line, why, true);
      // The book's record is the game's moves: the same game, taken back to,
      // is answered the same way.
      const game = [...this.history, this.pos].map((p) => p.fen).join(' / ');
      const source = searchLines === 0 ? 'the book' : 'a search';
      const before = this.answers.get(game);
      if (before && before !== source) {
        this.fail(line, `${source} answered where ${before} did before a takeback`);
      }
      this.answers.set(game, source);
      this.history.push(this.pos);
      this.moves.push(move);
      this.pos = this.pos.play(move);
      // A draw its own move reaches is claimed right after the move.
      const due = this.drawsDue();
      if (due.length > 0) {
        const claim = await this.await('a draw claim', (t) => RESULT.test(t));
        if (!due.includes(claim.text)) this.fail(claim, `expected "${due.join('" or "')}"`);
      }
      return;
    }
    // A draw the game has reached is claimed instead of a move.
    const due = this.drawsDue();
    if (CLAIM.test(line.text) || due.length > 0) {
      if (!due.includes(line.text)) {
        const what = due.length > 0 ? `expected "${due.join('" or "')}"` : 'no such draw';
        // The engine stopped playing where our game goes on.
        this.fail(line, `${what} in ${[this.start, ...this.moves].join(' ')}`, true);
      }
      return;
    }
    const legal = this.pos.legalMoves();
    if (legal.length > 0) {
      this.fail(line, `no move played, but ${legal.length} legal moves in ${this.pos.fen}`, true);
    }
    const expected = expectedResult(this.pos);
    if (line.text !== expected) this.fail(line, `expected "${expected}" in ${this.pos.fen}`);
  }
}

class UciGame extends Game {
  constructor(session, enginePath) {
    super(session, enginePath);
    this.positioned = false;
  }

  isReply(text) {
    return /^bestmove(\s|$)/.test(text);
  }

  async step(step) {
    if (typeof step === 'object') return this.playGame(step.game);
    const words = step.split(' ');
    const [word] = words;
    this.engine.send(step);
    switch (word) {
      case 'uci':
        await this.await('"uciok"', (t) => t === 'uciok');
        this.engine.send('isready');
        await this.await('"readyok"', (t) => t === 'readyok');
        break;
      case 'position':
        this.position(step);
        break;
      case 'go':
        if (!this.positioned) throw new TableError('go without a position first');
        this.positioned = false;
        await this.search(goLimits(words));
        await this.ready();
        break;
      default: // setoption, isready: nothing to follow
    }
  }

  // A second bestmove for the last go would come before the readyok.
  async ready() {
    this.engine.send('isready');
    await this.await('"readyok"', (t) => t === 'readyok');
  }

  // A whole game as an interface runs one, the engine playing `side`: before
  // each of its moves the position and a go with both clocks, the engine's
  // charged with the time the move took and credited its increment (and its
  // base again at each control of `movesToGo` moves). Our clock stays as it
  // is. Both clocks differ, so an engine that reads the wrong one runs out.
  async playGame({ side, fen, plies, clock, movesToGo = 0, movetime = 0, depths = [] }) {
    const setup = fen ? `fen ${fen}` : 'startpos';
    const [base, increment] = clock.engine;
    const [ours, ourIncrement] = clock.ours;
    let left = base;
    let toGo = movesToGo;
    let turns = 0;
    const moves = [];
    this.pos = fen ? new Position(fen) : Position.initial();
    for (let ply = 0; ply < plies; ply++) {
      if (this.pos.turn !== side) {
        if (this.pos.legalMoves().length === 0) return;
        const move = ourReply(this.pos);
        moves.push(move);
        this.pos = this.pos.play(move);
        continue;
      }
      this.engine.send(`position ${setup}${moves.length > 0 ? ` moves ${moves.join(' ')}` : ''}`);
      const white = side === 'w';
      const [wtime, btime] = white ? [left, ours] : [ours, left];
      const [winc, binc] = white ? [increment, ourIncrement] : [ourIncrement, increment];
      let go = `go wtime ${wtime} btime ${btime} winc ${winc} binc ${binc}`;
      if (movesToGo) go += ` movestogo ${toGo}`;
      if (movetime) go += ` movetime ${movetime}`;
      if (depths.length > 0) go += ` depth ${depths[turns % depths.length]}`;
      turns++;
      this.engine.send(go);
      const sent = this.engine.lastSentAt;
      const { line, move } = await this.search(goLimits(go.split(' ')));
      // Loose on purpose: the engine keeps two thirds of its clock in hand,
      // and movetime is its hard limit; the slack absorbs a loaded machine's
      // scheduling, while an engine reading the wrong clock (ours) takes
      // seconds.
      const took = line.at - sent;
      if (took > left + 500) {
        this.fail(line, `lost on time: ${took} ms taken, ${left} ms on its clock`, true);
      }
      if (movetime && took > 2 * movetime + 250) {
        this.fail(line, `${took} ms taken for "movetime ${movetime}"`);
      }
      await this.ready();
      left += increment - took;
      if (movesToGo && --toGo === 0) {
        left += base;
        toGo = movesToGo;
      }
      if (move === '0000' || illegality(move, this.pos)) return; // reported by the search
      moves.push(move);
      this.pos = this.pos.play(move);
    }
  }

  position(command) {
    const words = command.split(' ').slice(1);
    const at = words.indexOf('moves');
    const setup = at < 0 ? words : words.slice(0, at);
    const moves = at < 0 ? [] : words.slice(at + 1);
    let pos = setup[0] === 'startpos' ? Position.initial() : new Position(setup.slice(1).join(' '));
    for (const m of moves) {
      const next = pos.play(m);
      if (!next) throw new TableError(`${m} is not legal in ${pos.fen}`);
      pos = next;
    }
    this.pos = pos;
    this.positioned = true;
  }

  // Replays a pv from the searched position; the search's lines and the
  // book's `info pv` line alike.
  pvFault(moves) {
    if (moves.length === 0) return 'an empty pv';
    const bad = this.pos.firstIllegal(moves);
    if (bad < 0) return null;
    let pos = this.pos;
    for (const m of moves.slice(0, bad)) pos = pos.play(m);
    return `pv move ${bad + 1}: ${illegality(moves[bad], pos)}`;
  }

  // Checks every pv of the search and its bestmove. An infinite search is
  // asked isready, which it answers while it runs, then stopped; `depth`
  // caps the depth of its iterations.
  async search({ depth = 0, infinite = false } = {}) {
    let lastPv = null;
    let badPvs = 0;
    let tooDeep = 0;
    let stopped = !infinite;
    if (infinite) this.engine.send('isready');
    const deadline = Date.now() + REPLY_TIMEOUT_MS;
    for (;;) {
      const waitingFor = stopped ? '"bestmove"' : '"readyok" during the search';
      const line = await this.engine.next(waitingFor, deadline);
      const words = line.text.split(' ').filter((w) => w !== '');
      if (depth && words[0] === 'info' && words[1] === 'depth' && Number(words[2]) > depth) {
        if (tooDeep++ === 0) this.fail(line, `deeper than "depth ${depth}"`);
      }
      if (words[0] === 'info' && words.includes('pv')) {
        // The other sessions' lines are taken, and timed, as they come.
        await new Promise(setImmediate);
        lastPv = words.slice(words.indexOf('pv') + 1);
        // One report per search: the deeper lines tend to repeat the fault.
        const why = this.pvFault(lastPv);
        if (why && badPvs++ === 0) this.fail(line, why);
      } else if (words[0] === 'bestmove') {
        if (!stopped) this.fail(line, 'an infinite search ended before stop', true);
        if (badPvs > 1) this.fail(null, `${badPvs - 1} more pv lines of that search are illegal`);
        this.bestMove(line, lastPv);
        return { line, move: words[1] ?? '' };
      } else if (!stopped && line.text === 'readyok') {
        stopped = true;
        this.engine.send('stop');
      } else {
        this.stray(line);
      }
    }
  }

  bestMove(line, lastPv) {
    const words = line.text.split(' ');
    if (words.length !== 2) this.fail(line, 'expected "bestmove MOVE"');
    const move = words[1] ?? '';
    const legal = this.pos.legalMoves();
    if (move === '0000') {
      if (legal.length > 0) this.fail(line, `${legal.length} legal moves in ${this.pos.fen}`);
      return;
    }
    const why = illegality(move, this.pos);
    if (why) return this.fail(line, why);
    if (!lastPv) this.fail(line, 'no pv line before the bestmove');
    else if (lastPv[0] !== move) {
      this.fail(line, `the last pv before it starts with ${lastPv[0]}, not ${move}`);
    }
  }
}

// What a UCI go's words ask of the search.
function goLimits(words) {
  const at = words.indexOf('depth');
  return { depth: at < 0 ? 0 : Number(words[at + 1]), infinite: words.includes('infinite') };
}

async function runSession(session, enginePath) {
  const Kind = session.protocol === 'uci' ? UciGame : XboardGame;
  const started = Date.now();
  const game = new Kind(session, enginePath);
  let failures;
  try {
    failures = await game.run();
  } catch (err) {
    game.engine.kill();
    err.message = `${session.name}: ${err.message}`;
    throw err;
  }
  return { session, failures, seconds: (Date.now() - started) / 1000, log: game.engine.log };
}

async function main() {
  const enginePath = process.argv[2];
  if (!enginePath) {
    console.error('usage: node check.mjs ENGINE');
    process.exit(2);
  }
  const chosen = sessions.filter((s) => s.name.includes(process.env.STRICT_ONLY ?? ''));
  // Sessions are separate processes; a few at a time keep the run short
  // without starving the clock-bound UCI searches.
  const cores = os.availableParallelism ? os.availableParallelism() : os.cpus().length;
  const width = Math.max(1, Math.min(4, cores));
  const results = new Array(chosen.length);
  let nextIndex = 0;
  await Promise.all(
    Array.from({ length: width }, async () => {
      while (nextIndex < chosen.length) {
        const i = nextIndex++;
        results[i] = await runSession(chosen[i], enginePath);
      }
    }),
  );
  let failed = 0;
  for (const { session, failures, seconds, log } of results) {
    if (process.env.STRICT_VERBOSE) console.log(`--- ${session.name}\n${log.join('\n')}`);
    if (failures.length === 0) {
      console.log(`ok    ${session.name} (${seconds.toFixed(1)} s)`);
      continue;
    }
    failed++;
    console.log(`FAIL  ${session.name} (${seconds.toFixed(1)} s)`);
    for (const f of failures) console.log(`      ${session.name}: ${f}`);
  }
  console.log(`strict: ${results.length - failed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

main().catch((err) => {
  console.error(err instanceof TableError ? `strict: session table: ${err.message}` : err);
  process.exit(2);
});
