// xboard sessions: a game the driver follows with chess.js, lines sent while
// the engine thinks, then the checks.
//
// What the engine owes, whatever the timing: one move (or result line) per
// engine turn, legal where it was made; every command's reply exactly once;
// and each pong after the replies to everything sent before its ping, the
// move of a search that was running when it came included. In analysis: no
// move at all, one stat01 line per `.` (none where there is no legal move),
// and each hint at most one legal Hint line. Pondering must not change what
// is owed: a move per engine turn, whether the reply was the one expected.
import { Position, REFUSED_FEN, emptySquare, randomSetup } from './positions.mjs';
import { BOOK_LINE } from './session.mjs';

const RESULT = /^(?:1-0 \{White mates\}|0-1 \{Black mates\}|1\/2-1\/2 \{Stalemate\})$/;
const THINKING = /^-?\d+ -?\d+ \d+ \d+ (.*)$/;

// A move of a thinking line's pv (e2-e4, e4xd5, O-O, e7-e8q) in coordinates.
function coordinates(text, pos) {
  const rank = pos.turn === 'w' ? '1' : '8';
  if (text === 'O-O') return `e${rank}g${rank}`;
  if (text === 'O-O-O') return `e${rank}c${rank}`;
  return text.replace(/[-x]/, '');
}

function expectedResult(pos) {
  if (!pos.inCheck()) return '1/2-1/2 {Stalemate}';
  return pos.turn === 'w' ? '0-1 {Black mates}' : '1-0 {White mates}';
}

class XboardSession {
  constructor(s, r) {
    this.s = s;
    this.r = r;
    this.force = false;
    this.searches = []; // { line, bound }
    this.results = []; // { text, number }
    this.pings = []; // { id, line, needs }
    this.nextPing = r.int(1, 1000);
    // The game as the engine should have it: ops in the order it runs them,
    // followed as far as the engine's moves are known.
    this.ops = [];
    this.done = 0;
    this.pos = Position.initial();
    this.history = [];
    this.tc = { st: null, level: false, clock: 5 };
    this.analysing = false;
    this.pondering = false;
    this.hints = []; // { line, ping, answer }
    this.lastPv = null; // the pv of the last thinking line
    this.expected = null; // the reply the engine's last move expects, if known
    this.bookBlock = null; // the lines of a bk answer so far
    this.kinds = new Set();
    s.owe('feature done=0'); // at start-up
    s.classify = (line) => this.classify(line);
  }

  send(text) {
    this.s.send(text);
    return this.s.sent.length;
  }

  // ---- the game as far as it is known ----

  advance() {
    while (this.done < this.ops.length) {
      const op = this.ops[this.done];
      if (op.type === 'search' && !this.results[op.index]) return;
      // A hint is settled by the pong of the ping sent right behind it.
      if (op.type === 'hint' && this.s.count('pong') <= this.hints[op.index].ping && !this.s.outputEnded) return;
      this.expected = null;
      this.apply(op);
      this.done++;
    }
  }

  apply(op) {
    if (op.type === 'set') {
      this.pos = op.pos;
      this.history = [];
    } else if (op.type === 'undo') {
      for (let i = 0; i < op.n && this.history.length > 0; i++) this.pos = this.history.pop();
    } else if (!this.pos) {
      // The engine's game left ours on a wrong move; nothing to follow until
      // the next position.
    } else if (op.type === 'move') {
      this.history.push(this.pos);
      this.pos = this.pos.play(op.move);
    } else if (op.type === 'hint') {
      this.judgeHint(op.index);
    } else {
      this.judge(op.index);
    }
  }

  judge(index) {
    const { text, number } = this.results[index];
    const legal = this.pos.legalMoves();
    const where = `line ${number} "${text}" (the turn of sent line ${this.searches[index].line})`;
    if (RESULT.test(text)) {
      if (legal.length > 0) this.wrong(`${where}: a result, but ${this.pos.fen} has legal moves`);
      else if (text !== expectedResult(this.pos)) {
        this.s.fail(`${where}: ${this.pos.fen} is ${expectedResult(this.pos)}`);
      }
      return;
    }
    const move = text.slice(5);
    if (legal.length === 0) this.wrong(`${where}: ${this.pos.fen} has no legal move`);
    else if (!legal.includes(move)) this.wrong(`${where}: not legal in ${this.pos.fen}`);
    else {
      this.history.push(this.pos);
      this.pos = this.pos.play(move);
      const pv = this.results[index].pv;
      if (pv && pv.length >= 2 && coordinates(pv[0], this.history.at(-1)) === move) {
        this.expected = coordinates(pv[1], this.pos);
      }
    }
  }

  judgeHint(index) {
    const { answer, line } = this.hints[index];
    if (!answer) return;
    const legal = this.pos.legalMoves();
    const where = `line ${answer.number} "Hint: ${answer.move}" (for the hint on sent line ${line})`;
    if (legal.length === 0) this.s.fail(`${where}: ${this.pos.fen} has no legal move`);
    else if (!legal.includes(answer.move)) this.s.fail(`${where}: not legal in ${this.pos.fen}`);
  }

  wrong(message) {
    this.s.fail(message);
    this.pos = null;
    this.history = [];
  }

  // The position, when every op before now is settled.
  known() {
    this.advance();
    return this.done === this.ops.length ? this.pos : null;
  }

  // ---- lines ----

  searchBound() {
    if (this.tc.st !== null) return this.tc.st * 1000;
    if (this.tc.level) return (this.tc.clock * 1000) / 3;
    return 10000;
  }

  engineTurn(line) {
    this.searches.push({ line, bound: this.searchBound() });
    this.ops.push({ type: 'search', index: this.searches.length - 1 });
    this.s.owe('move');
  }

  allowance(extraMs = 3000) {
    const open = this.searches.slice(this.s.count('move'));
    return open.reduce((sum, x) => sum + x.bound, 0) + (extraMs + 200 * open.length) * this.s.slow;
  }

  userMove(move) {
    const line = this.send(this.r.chance(0.6) ? `usermove ${move}` : move);
    this.s.owe('user has moved');
    this.ops.push({ type: 'move', move });
    if (!this.force && !this.analysing) this.engineTurn(line);
  }

  // Mostly the reply the engine expects when it ponders, so that its ponder
  // search becomes the search of its turn.
  replyTo(pos) {
    const legal = pos.legalMoves();
    if (this.pondering && this.expected && legal.includes(this.expected) && this.r.chance(0.7)) {
      this.kinds.add('ponder hit');
      return this.expected;
    }
    return this.r.pick(legal);
  }

  illegalMove(pos) {
    const from = emptySquare(this.r, pos);
    const to = `${this.r.pick([...'abcdefgh'])}${this.r.int(1, 8)}`;
    this.send(this.r.chance(0.5) ? `usermove ${from}${to}` : `${from}${to}`);
    this.s.owe('user has moved');
    this.s.owe('Illegal move');
  }

  timeControl() {
    const { r, tc } = this;
    const choice = r.weighted([[5, 'st 0'], [2, 'st 1'], [4, 'level 0 0:05 0']]);
    this.send(choice);
    if (choice === 'level 0 0:05 0') {
      tc.st = null;
      tc.level = true;
      tc.clock = Math.max(tc.clock, 5);
    } else {
      tc.st = Number(choice.slice(3));
    }
  }

  clockReading() {
    const cs = this.r.int(20, 600);
    const which = this.r.pick(['time', 'otim']);
    this.send(`${which} ${cs}`);
    // The hard limit follows the larger of the last reading and the base.
    if (which === 'time') this.tc.clock = Math.max(this.tc.clock, cs / 100);
  }

  ping(hint) {
    const id = this.nextPing++;
    const line = this.send(`ping ${id}`);
    this.pings.push({ id, line, needs: new Map(this.s.owed), hint });
    this.s.owe('pong');
    return this.pings.length - 1;
  }

  // A ping right behind it tells which hint a Hint line answers.
  hint() {
    const line = this.send('hint');
    const index = this.hints.length;
    this.hints.push({ line, ping: this.ping(index), answer: null });
    this.ops.push({ type: 'hint', index });
  }

  // A `.` is answered only where there is something to search.
  stat(pos) {
    this.send('.');
    if (pos.legalMoves().length > 0) this.s.owe('stat01');
  }

  moveNow() {
    this.send(this.r.weighted([[10, '?'], [1, ' ? '], [1, '?\0ignored']]));
  }

  setboard() {
    if (this.r.chance(0.1)) {
      this.send(`setboard ${REFUSED_FEN}`);
      this.s.owe('tellusererror');
      return;
    }
    const { pos } = randomSetup(this.r);
    this.send(`setboard ${pos.fen}`);
    this.ops.push({ type: 'set', pos });
  }

  junk() {
    this.send(
      this.r.pick([
        'hello',
        'ping',
        'usermove',
        '??',
        '? now',
        '?\r',
        'stop',
        'isready',
        'e2e4x',
        'computer',
        'random',
        'accepted setboard',
        'result 1-0 {White mates}',
        'quit\r',
        'go\r',
      ]),
    );
  }

  sync(why) {
    return this.s.settle(this.allowance(), why);
  }

  // ---- the session ----

  async run() {
    const { s, r } = this;
    if (r.chance(0.8)) {
      this.send('xboard');
      this.s.owe('feature done=0');
      this.force = false;
    }
    if (r.chance(0.8)) {
      this.send('protover 2');
      this.s.owe('feature done=1');
    }
    if (r.chance(0.7)) this.newGame();
    this.timeControl();
    const analyses = r.chance(0.35);
    if (analyses) this.kinds.add('analysis');
    if (r.chance(0.3)) {
      this.kinds.add('pondering');
      this.send('hard');
      this.pondering = true;
    }
    const steps = r.int(8, 30);
    for (let i = 0; i < steps && s.failures.length === 0; i++) {
      if (this.searches.length - s.count('move') >= 3) {
        if (!(await this.sync('with three engine turns queued'))) break;
      }
      const pos = this.known();
      const movable = pos !== null && pos.legalMoves().length > 0;
      const action = this.analysing ? this.analysisAction(pos, movable) : r.weighted([
        [movable ? 30 : 0, 'move'],
        [pos ? 1 : 0, 'illegal'],
        [pos ? 5 : 1, 'go'],
        [3, 'force'],
        [2, 'new'],
        [2, 'setboard'],
        [2, 'undo'],
        [1, 'remove'],
        [8, 'ping'],
        [pos ? 2 : 8, '?'],
        [2, 'post'],
        [2, 'time'],
        [1, 'tc'],
        [4, 'junk'],
        [2, 'empty'],
        [pos ? 3 : 10, 'sync'],
        [movable && !this.force ? 4 : 0, 'ping-behind'],
        [analyses && pos ? 4 : 0, 'analyze'],
        [pos ? 2 : 0, 'hint'],
        [1, 'bk'],
        [1, 'hard'],
        [1, 'strength'],
      ]);
      await this.act(action, pos);
      await s.pause(r.pause());
    }
    await this.end();
  }

  // Lines sent while analysing: those the analysis answers itself, and
  // those that change its position or end it.
  analysisAction(pos, movable) {
    return this.r.weighted([
      [movable ? 12 : 0, 'move'],
      [pos ? 1 : 0, 'illegal'],
      [pos ? 12 : 0, '.'],
      [5, 'hint'],
      [3, 'bk'],
      [2, 'new'],
      [3, 'setboard'],
      [3, 'undo'],
      [1, 'remove'],
      [5, 'ping'],
      [2, '?'],
      [1, 'post'],
      [1, 'time'],
      [2, 'junk'],
      [1, 'empty'],
      [pos ? 3 : 8, 'sync'],
      [4, 'exit'],
      [1, 'go'],
    ]);
  }

  newGame() {
    this.send('new');
    this.force = false;
    this.ops.push({ type: 'set', pos: Position.initial() });
  }

  async act(action, pos) {
    const { r } = this;
    switch (action) {
      case 'move':
        return this.userMove(this.replyTo(pos));
      case 'illegal':
        return this.illegalMove(pos);
      case 'go': {
        const line = this.send('go');
        this.force = false;
        this.analysing = false;
        return this.engineTurn(line);
      }
      case 'analyze':
        this.send('analyze');
        this.analysing = true;
        return undefined;
      case 'exit':
        return this.exitAnalysis();
      case '.':
        return this.stat(pos);
      case 'hint':
        return this.hint();
      case 'bk':
        this.send('bk');
        this.s.owe('bk');
        return undefined;
      case 'hard':
        this.pondering = r.chance(0.5);
        this.send(this.pondering ? 'hard' : 'easy');
        return undefined;
      case 'strength':
        // A level changes which move is played, never whether it is legal.
        this.send(r.chance(0.5) ? `option UCI_LimitStrength=${r.pick([0, 1, 1])}` : `option UCI_Elo=${r.int(0, 2000)}`);
        return undefined;
      case 'force':
        this.send('force');
        this.force = true;
        return undefined;
      case 'new':
        return this.newGame();
      case 'setboard':
        return this.setboard();
      case 'undo':
      case 'remove':
        this.send(action);
        this.ops.push({ type: 'undo', n: action === 'undo' ? 1 : 2 });
        return undefined;
      case 'ping':
        this.ping();
        if (r.chance(0.3)) await this.sync('after a ping');
        return undefined;
      case '?':
        return this.moveNow();
      case 'post':
        this.send(r.pick(['post', 'nopost']));
        return undefined;
      case 'time':
        return this.clockReading();
      case 'tc':
        return this.timeControl();
      case 'junk':
        return this.junk();
      case 'empty':
        this.send(r.pick(['', '  ']));
        return undefined;
      case 'sync':
        return this.sync('at a pause');
      case 'ping-behind':
        return this.pingBehind(pos);
      default:
        throw new Error(`driver bug: ${action}`);
    }
  }

  // Pings sent while the engine thinks, around a move-now: each pong must
  // wait for the move.
  async pingBehind(pos) {
    this.kinds.add('ping-behind');
    this.userMove(this.r.pick(pos.legalMoves()));
    await this.s.pause(this.r.int(0, 3));
    this.ping();
    if (this.r.chance(0.5)) this.moveNow();
    this.ping();
    if (this.r.chance(0.7)) await this.sync('after pings sent during a search');
  }

  // Out of analysis into force mode: a move received then gets no answer.
  async exitAnalysis() {
    const { r } = this;
    this.send('exit');
    this.analysing = false;
    this.force = true;
    if (r.chance(0.5)) this.ping();
    const pos = this.known();
    if (pos && pos.legalMoves().length > 0 && r.chance(0.5)) {
      this.userMove(r.pick(pos.legalMoves()));
      this.ping();
    }
    if (r.chance(0.4)) await this.sync('after exit');
  }

  async end() {
    const { s, r } = this;
    if (s.failures.length > 0) {
      s.closeInput();
      await s.finish(2000 * s.slow);
    } else if (r.chance(0.7)) {
      const keepOpen = r.chance(0.3);
      this.kinds.add(keepOpen ? 'quit, input kept open' : 'quit');
      this.send('quit');
      const ok = await s.settle(this.allowance(10000), 'after quit');
      if (!keepOpen || !ok) s.closeInput();
      await s.finish(ok ? 3000 * s.slow : 1000);
    } else {
      this.kinds.add('end of input');
      s.closeInput();
      await s.settle(this.allowance(10000), 'after the end of input');
      await s.finish(3000 * s.slow);
    }
    this.advance();
  }

  // ---- what comes back ----

  classify(line) {
    const { s } = this;
    const text = line.text;
    if (this.bookBlock && text !== '' && !BOOK_LINE.test(text)) {
      s.fail(`line ${line.number} "${text}": inside a bk answer, before its empty line`);
      this.bookBlock = null;
    }
    const thinking = THINKING.exec(text);
    if (thinking) {
      this.lastPv = thinking[1].split(' ').filter(Boolean);
    } else if (text.startsWith('move ') || RESULT.test(text)) {
      const n = s.receive('move');
      this.results.push({ text, number: line.number, pv: this.lastPv });
      this.lastPv = null;
      if (n > this.searches.length) {
        const during = this.analysing ? ' (during analysis)' : '';
        s.fail(`line ${line.number} "${text}": a move nobody asked for${during}`);
      }
    } else if (text.startsWith('stat01: ')) {
      s.receive('stat01');
      const [left, all] = text.split(' ').slice(4, 6).map(Number);
      if (left > all) s.fail(`line ${line.number} "${text}": more root moves left than in all`);
    } else if (text.startsWith('Hint: ')) {
      const ping = this.pings[s.count('pong')];
      const hint = ping && this.hints[ping.hint];
      if (!hint) s.fail(`line ${line.number} "${text}": a Hint line with no hint to answer`);
      else if (hint.answer) s.fail(`line ${line.number} "${text}": a second Hint line for the hint on sent line ${hint.line}`);
      else hint.answer = { move: text.slice(6), number: line.number };
    } else if (BOOK_LINE.test(text)) {
      if (!this.bookBlock) {
        this.bookBlock = [];
        if (s.count('bk') >= s.owedCount('bk')) s.fail(`line ${line.number} "${text}": a book line with no bk to answer`);
      }
      this.bookBlock.push(text);
    } else if (text === '' && this.bookBlock) {
      if (this.bookBlock.length > 1 && this.bookBlock.includes(' no book moves')) {
        s.fail(`line ${line.number}: "no book moves" among the book's moves`);
      }
      this.bookBlock = null;
      s.receive('bk');
    } else if (text.startsWith('pong ')) {
      const n = s.receive('pong');
      const ping = this.pings[n - 1];
      if (!ping) {
        s.fail(`line ${line.number} "${text}": a pong with no ping to answer`);
        return;
      }
      if (text !== `pong ${ping.id}`) s.fail(`line ${line.number} "${text}": the answer to "ping ${ping.id}" was due`);
      for (const [kind, needed] of ping.needs) {
        if (s.count(kind) < needed) {
          s.fail(
            `line ${line.number} "${text}" came before a reply owed to a line sent before ` +
              `its ping (sent line ${ping.line}): ${kind} ${s.count(kind)}/${needed}`,
          );
        }
      }
    } else if (text.startsWith('user has moved:')) {
      s.receive('user has moved');
    } else if (text.startsWith('Illegal move: ')) {
      s.receive('Illegal move');
    } else if (text === 'feature done=1') {
      s.receive('feature done=1');
    } else if (text === 'feature done=0') {
      s.receive('feature done=0');
    } else if (text === 'tellusererror Illegal position') {
      s.receive('tellusererror');
    } else if (text.startsWith('bestmove') || text === 'readyok') {
      s.fail(`line ${line.number} "${text}": a UCI reply in xboard mode`);
    }
  }
}

export async function runXboard(s, r) {
  const session = new XboardSession(s, r);
  s.start();
  await session.run();
  return [...session.kinds];
}
