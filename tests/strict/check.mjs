// Usage: node check.mjs ENGINE
// Plays the sessions of sessions.mjs through the engine and checks with
// chess.js that every move it prints, in either protocol, is legal where it
// is printed, and that it owns up to mate and stalemate correctly.
import os from 'node:os';
import { EngineProcess, Failure, REPLY_TIMEOUT_MS } from './engine.mjs';
import { Position, TableError } from './referee.mjs';
import { sessions } from './sessions.mjs';

const COORDINATE = /^[a-h][1-8][a-h][1-8][qrbn]?$/;
const RESULT = /^(1-0|0-1|1\/2-1\/2)(\s|$)/;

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

class Game {
  constructor(session, enginePath) {
    this.session = session;
    this.engine = new EngineProcess(enginePath, session.args ?? []);
    this.failures = [];
    this.pos = Position.initial();
  }

  fail(line, reason, fatal = false) {
    const where = line ? `line ${line.number} "${line.text}"` : `after "${this.engine.lastCommand}"`;
    const failure = new Failure(`${where}: ${reason}`, { fatal });
    if (fatal) throw failure;
    this.failures.push(failure.message);
  }

  // Reads up to the first line `wanted` accepts; every line on the way passes
  // through `stray`, which flags replies nobody asked for.
  async await(what, wanted) {
    const deadline = Date.now() + REPLY_TIMEOUT_MS;
    for (;;) {
      const line = await this.engine.next(what, deadline);
      if (wanted(line.text)) return line;
      this.stray(line);
    }
  }

  stray(line) {
    if (isRefusal(line.text)) this.fail(line, REFUSED, true);
    if (this.isReply(line.text)) this.fail(line, 'a reply nobody asked for', true);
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
  }

  isReply(text) {
    return /^move /.test(text) || RESULT.test(text) || text === 'resign';
  }

  async step(step) {
    if (typeof step === 'object') return this.reply(step.reply);
    const [word, ...rest] = step.split(' ');
    const arg = rest.join(' ');
    this.engine.send(step);
    switch (word) {
      case 'xboard':
        this.force = false;
        this.engine.send('protover 2');
        await this.await('"feature done=1"', (t) => t === 'feature done=1');
        break;
      case 'new':
        this.pos = Position.initial();
        break;
      case 'setboard':
        this.pos = new Position(arg);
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
      default: // st, level, time, post, nopost: no answer
    }
  }

  async userMove(move) {
    const next = this.pos.play(move);
    if (!next) throw new TableError(`usermove ${move} is not legal in ${this.pos.fen}`);
    const echo = `user has moved:${move}`;
    await this.await(`"${echo}"`, (t) => t === echo);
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
    this.engine.send(`usermove ${move}`);
    await this.userMove(move);
  }

  async engineTurn() {
    const line = await this.await('a move or a result', (t) => this.isReply(t));
    if (line.text.startsWith('move ')) {
      const move = line.text.slice(5);
      const why = illegality(move, this.pos);
      if (why) this.fail(line, why, true);
      this.pos = this.pos.play(move);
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
    const [word] = step.split(' ');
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
        await this.search();
        // A second bestmove for this go would come before the readyok.
        this.engine.send('isready');
        await this.await('"readyok"', (t) => t === 'readyok');
        break;
      default: // setoption, isready: nothing to follow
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
    let pos = this.pos;
    for (const [i, m] of moves.entries()) {
      const why = illegality(m, pos);
      if (why) return `pv move ${i + 1}: ${why}`;
      if (i + 1 < moves.length) pos = pos.play(m);
    }
    return null;
  }

  async search() {
    let lastPv = null;
    let badPvs = 0;
    const deadline = Date.now() + REPLY_TIMEOUT_MS;
    for (;;) {
      const line = await this.engine.next('"bestmove"', deadline);
      const words = line.text.split(' ').filter((w) => w !== '');
      if (words[0] === 'info' && words.includes('pv')) {
        lastPv = words.slice(words.indexOf('pv') + 1);
        // One report per search: the deeper lines tend to repeat the fault.
        const why = this.pvFault(lastPv);
        if (why && badPvs++ === 0) this.fail(line, why);
      } else if (words[0] === 'bestmove') {
        if (badPvs > 1) this.fail(null, `${badPvs - 1} more pv lines of that search are illegal`);
        return this.bestMove(line, lastPv);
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

async function runSession(session, enginePath) {
  const Kind = session.protocol === 'uci' ? UciGame : XboardGame;
  const started = Date.now();
  const game = new Kind(session, enginePath);
  const failures = await game.run();
  return { session, failures, seconds: (Date.now() - started) / 1000, log: game.engine.log };
}

async function main() {
  const enginePath = process.argv[2];
  if (!enginePath) {
    console.error('usage: node check.mjs ENGINE');
    process.exit(2);
  }
  // Sessions are separate processes; a few at a time keep the run short
  // without starving the clock-bound UCI searches.
  const cores = os.availableParallelism ? os.availableParallelism() : os.cpus().length;
  const width = Math.max(1, Math.min(4, cores));
  const results = new Array(sessions.length);
  let nextIndex = 0;
  await Promise.all(
    Array.from({ length: width }, async () => {
      while (nextIndex < sessions.length) {
        const i = nextIndex++;
        results[i] = await runSession(sessions[i], enginePath);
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
