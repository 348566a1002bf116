// UCI sessions: random lines while searches run, then the checks.
//
// What the engine owes, whatever the timing: one bestmove per go, in order,
// legal where that go searched; one readyok per isready, never ahead of the
// replies to the commands sent before it (the running search's bestmove
// aside, when nothing else waits before the isready); an infinite search's
// bestmove only once its stop, quit or the end of input was sent; and every
// search ends, so that every wait below has a bound. A ponder search is an
// infinite one until its ponderhit, then a timed one. `bestmove X ponder Y`
// only with Ponder on, Y legal after X; a bestmove among the searchmoves;
// MultiPV lines numbered 1.. per depth, on distinct legal first moves.
import { Position, REFUSED_FEN, randomSetup } from './positions.mjs';

const TEN_SECONDS = 10000;

// A stop or quit ends the search of the nearest go before it, if that search
// is still running; so a go sent while an infinite search waits for its stop
// leaves that search to the end of input.
class UciSession {
  constructor(s, r) {
    this.s = s;
    this.r = r;
    this.gos = []; // { line, infinite, bound, endSentAt }
    this.isreadys = []; // { line, needs }
    this.ops = []; // in the order the engine runs them: position / go
    this.bestmoves = []; // { move, at, number }
    this.opaqueSinceGo = true; // a line before the next isready that waits for the move
    this.eofOnly = false;
    this.ponderOption = false;
    this.multipv = 1;
    this.infos = []; // per go: { depth, k, first, number }
    this.kinds = new Set();
    s.classify = (line) => this.classify(line);
  }

  send(text) {
    this.s.send(text);
    return this.s.sent.length; // its line number among those sent
  }

  // Infinite searches still waiting for their stop.
  unstopped() {
    return this.gos.filter((g) => g.infinite && g.endSentAt === undefined);
  }

  // The longest the searches not yet answered may still take.
  pendingBound() {
    return this.gos.slice(this.s.count('bestmove')).reduce((sum, g) => sum + g.bound, 0);
  }

  allowance(extraMs = 3000) {
    const open = this.gos.length - this.s.count('bestmove');
    return this.pendingBound() + (extraMs + 200 * open) * this.s.slow;
  }

  // ---- lines ----

  position(setup = randomSetup(this.r)) {
    const moves = setup.moves.length ? ` moves ${setup.moves.join(' ')}` : '';
    const head = setup.start && this.r.chance(0.7) ? 'position startpos' : `position fen ${setup.fen}`;
    this.send(`${head}${moves}`);
    this.ops.push({ type: 'position', pos: setup.pos });
    this.opaqueSinceGo = true;
  }

  refusedPosition() {
    this.send(`position fen ${REFUSED_FEN}`);
    this.s.owe('illegal-position');
    this.ops.push({ type: 'position', pos: null });
    this.opaqueSinceGo = true;
  }

  go(kind = this.r.weighted([[3, 'depth'], [3, 'movetime'], [2, 'clock'], [2, 'infinite'], [2, 'nodes'], [2, 'ponder']]), ms) {
    const r = this.r;
    let text;
    let bound;
    let hitBound;
    if (kind === 'depth') {
      text = `go depth ${r.int(1, 5)}`;
      bound = TEN_SECONDS; // a depth alone keeps the fixed budget
    } else if (kind === 'movetime') {
      ms ??= r.weighted([[3, r.int(5, 60)], [2, r.int(61, 300)]]);
      text = `go movetime ${ms}`;
      bound = ms;
    } else if (kind === 'nodes') {
      text = `go nodes ${r.weighted([[2, r.int(1, 3000)], [2, r.int(3001, 100000)]])}`;
      bound = TEN_SECONDS;
    } else if (kind === 'clock' || kind === 'ponder') {
      const w = r.int(50, kind === 'ponder' ? 2000 : 5000);
      const b = r.int(50, kind === 'ponder' ? 2000 : 5000);
      const inc = r.chance(0.5) ? r.int(0, 200) : 0;
      const togo = r.chance(0.25) ? r.int(1, 20) : 0;
      text = `go wtime ${w} btime ${b} winc ${inc} binc ${inc}${togo ? ` movestogo ${togo}` : ''}`;
      const t = Math.max(w, b);
      const n = togo || 39;
      const budget = ((n >= 10 ? 2.5 : 5 / 3) * t) / n + inc;
      bound = Math.min(budget, t / 3, TEN_SECONDS);
      if (kind === 'ponder') {
        // Counted from the ponderhit; `ponder` anywhere among the figures.
        hitBound = bound;
        bound = 0;
        const words = text.split(' ');
        words.splice(1 + 2 * r.int(0, (words.length - 1) / 2), 0, 'ponder');
        text = words.join(' ');
      }
    } else {
      text = 'go infinite';
      bound = 0; // counted from its stop
    }
    const searchmoves = kind !== 'ponder' && r.chance(0.25) ? this.searchmoves() : null;
    if (searchmoves) {
      const words = `searchmoves ${searchmoves.join(' ')}`;
      text = r.chance(0.5) ? `${text} ${words}` : text.replace(/^go/, `go ${words}`);
    }
    if (r.chance(0.1)) text = text.replace(/ /g, '  ');
    if (this.unstopped().length > 0) this.eofOnly = true;
    const line = this.send(text);
    const infinite = kind === 'infinite' || kind === 'ponder';
    this.gos.push({
      line,
      infinite,
      ponder: kind === 'ponder',
      hitBound,
      bound,
      searchmoves,
      ponderOption: this.ponderOption,
      multipv: this.multipv,
    });
    this.ops.push({ type: 'go', index: this.gos.length - 1 });
    this.s.owe('bestmove');
    this.opaqueSinceGo = false;
  }

  // A few legal moves of the position the go will search, when that is known
  // now: a position sent since the last go.
  searchmoves() {
    const op = this.ops.at(-1);
    if (op?.type !== 'position' || !op.pos) return null;
    const legal = op.pos.legalMoves();
    if (legal.length === 0) return null;
    const picked = new Set(Array.from({ length: this.r.int(1, 3) }, () => this.r.pick(legal)));
    this.kinds.add('searchmoves');
    return [...picked];
  }

  ponderhit() {
    this.send(this.r.chance(0.9) ? 'ponderhit' : ' ponderhit ');
    const last = this.gos.at(-1);
    last.endSentAt = Date.now();
    last.bound = last.hitBound;
    this.kinds.add('ponderhit');
  }

  // The last go is a ponder search still waiting for its ponderhit or stop.
  ponderWaiting() {
    const last = this.gos.at(-1);
    return last?.ponder && last.endSentAt === undefined;
  }

  // The stop or quit, as the command loop reads it: extra spaces, or a NUL
  // byte that ends the line's text, do not change what it is.
  endingWord(word) {
    return this.r.weighted([
      [12, word],
      [1, ` ${word}  `],
      [1, `${word}\0ignored`],
    ]);
  }

  stop() {
    this.send(this.endingWord('stop'));
    this.endLastSearch();
  }

  endLastSearch() {
    const last = this.gos.at(-1);
    if (last?.infinite && last.endSentAt === undefined) last.endSentAt = Date.now();
  }

  isready() {
    const text = this.r.chance(0.1) ? this.endingWord('isready') : 'isready';
    const line = this.send(text);
    // The search running when it arrives may still be busy; every other
    // command before it must have been served.
    const running = !this.opaqueSinceGo && this.gos.length > 0 ? 1 : 0;
    this.isreadys.push({
      line,
      needs: {
        bestmove: this.gos.length - running,
        uciok: this.s.owedCount('uciok'),
        'illegal-position': this.s.owedCount('illegal-position'),
      },
    });
    this.s.owe('readyok');
  }

  uci() {
    this.send('uci');
    this.s.owe('uciok');
    this.opaqueSinceGo = true;
  }

  setoption() {
    const r = this.r;
    const which = r.weighted([[3, 'book'], [2, 'ponder'], [2, 'multipv'], [2, 'strength']]);
    if (which === 'book') {
      this.send(`setoption name useInternalOpeningBook value ${r.pick(['true', 'false', 'TRUE'])}`);
    } else if (which === 'ponder') {
      this.ponderOption = r.chance(0.7);
      this.send(`setoption name ${r.pick(['Ponder', 'ponder'])} value ${this.ponderOption ? 'true' : 'false'}`);
      this.kinds.add('Ponder option');
    } else if (which === 'strength') {
      if (r.chance(0.5)) {
        this.send(`setoption name UCI_LimitStrength value ${r.pick(['true', 'true', 'false'])}`);
        this.kinds.add('strength level');
      } else {
        this.send(`setoption name UCI_Elo value ${r.int(0, 2000)}`);
      }
    } else {
      this.multipv = r.weighted([[1, 1], [3, r.int(2, 4)]]);
      this.send(`setoption name MultiPV value ${this.multipv}`);
      if (this.multipv > 1) this.kinds.add('MultiPV');
    }
    this.opaqueSinceGo = true;
  }

  junk() {
    // Near misses of the commands heard during a search, which must stay
    // plain unknown lines.
    this.send(
      this.r.pick([
        'hello',
        'stopp',
        'Stop',
        'stop\r',
        'isready\r',
        'quit\r',
        'go\tdepth 1',
        'isreadyy',
        '?',
        'debug off',
        'position',
        'setoption name',
        'xyzzy 1 2 3',
      ]),
    );
  }

  sync(why) {
    return this.s.settle(this.allowance(), why);
  }

  // ---- the session ----

  async run() {
    const { s, r } = this;
    this.uci(); // the engine starts in xboard mode
    if (r.chance(0.5)) this.isready();
    if (r.chance(0.3)) await this.sync('after uci');
    const steps = r.int(6, 30);
    for (let i = 0; i < steps && s.failures.length === 0; i++) {
      if (this.gos.length - s.count('bestmove') >= 4 && this.unstopped().length === 0) {
        if (!(await this.sync('with four searches queued'))) break;
      }
      const waiting = this.unstopped().length > 0;
      const action = r.weighted([
        [this.ponderWaiting() ? 25 : 0, 'ponderhit'],
        [18, 'position'],
        [2, 'refused'],
        [waiting ? 1 : 18, 'go'],
        [waiting ? 30 : 6, 'stop'],
        [10, 'isready'],
        [3, 'setoption'],
        [3, 'ucinewgame'],
        [1, 'uci'],
        [5, 'junk'],
        [3, 'empty'],
        // A sync or a burst's own go would wait on a search nobody stops.
        ...[
          [6, 'sync'],
          [3, 'stop-ahead'],
          [2, 'quit-ahead'],
          [3, 'ready-behind'],
        ].map(([w, a]) => [waiting || this.eofOnly ? 0 : w, a]),
      ]);
      if (action === 'quit-ahead') {
        await this.quitAhead();
        return;
      }
      await this.act(action);
      await s.pause(r.pause());
    }
    await this.end();
  }

  async act(action) {
    const { r } = this;
    switch (action) {
      case 'position':
        return this.position();
      case 'refused':
        return this.refusedPosition();
      case 'go':
        return this.go();
      case 'stop': {
        const ending = this.unstopped().length > 0;
        this.stop();
        if (ending && this.unstopped().length === 0 && r.chance(0.5)) {
          await this.sync('after the stop of an infinite search');
        }
        return undefined;
      }
      case 'isready':
        this.isready();
        if (r.chance(0.3) && this.unstopped().length === 0) await this.sync('after isready');
        return undefined;
      case 'setoption':
        return this.setoption();
      case 'ucinewgame':
        this.send('ucinewgame');
        return undefined;
      case 'uci':
        return this.uci();
      case 'junk':
        return this.junk();
      case 'empty':
        this.send(r.pick(['', ' ', '   ']));
        return undefined;
      case 'sync':
        return this.sync('at a pause');
      case 'ponderhit':
        this.ponderhit();
        // An earlier infinite search without its stop holds every reply
        // behind it until the end of input.
        if (r.chance(0.5) && this.unstopped().length === 0) await this.sync('after a ponderhit');
        return undefined;
      case 'stop-ahead':
        return this.stopAhead();
      case 'ready-behind':
        return this.readyBehind();
      default:
        throw new Error(`driver bug: ${action}`);
    }
  }

  // A stop meant for a search queued behind a long one: it must wait for
  // that search rather than end the one running. The lines between the
  // searches start none, so they do not keep the stop from the second.
  async stopAhead() {
    this.kinds.add('stop-ahead');
    this.go('movetime', this.r.weighted([[3, this.r.int(200, 600)], [1, 3000]]));
    const between = this.r.weighted([[6, 'position'], [1, 'setoption'], [1, 'isready'], [2, 'uci']]);
    await this.act(between);
    this.go('infinite');
    if (this.r.chance(0.3)) await this.act(this.r.pick(['position', 'isready', 'uci', 'junk']));
    await this.s.pause(this.r.int(0, 3));
    this.stop();
    if (this.r.chance(0.8)) await this.sync('after a stop sent behind a timed search');
  }

  // A quit behind a timed search and an infinite one: the infinite search
  // must hear it. Input stays open, so the end of input cannot stand in.
  async quitAhead() {
    this.kinds.add('quit-ahead');
    this.go(this.r.pick(['movetime', 'clock']), this.r.int(100, 1500));
    if (this.r.chance(0.7)) this.position();
    this.go('infinite');
    await this.s.pause(this.r.int(0, 3));
    await this.quit(true);
  }

  // An isready behind commands that wait for the running search.
  async readyBehind() {
    this.kinds.add('ready-behind');
    this.go('movetime', this.r.int(100, 800));
    const behind = this.r.weighted([[2, 'setoption'], [3, 'position'], [2, 'go']]);
    if (behind === 'go') this.go('depth');
    else await this.act(behind);
    this.isready();
    if (this.r.chance(0.6)) await this.sync('after an isready behind a search');
  }

  async end() {
    const { r } = this;
    if (this.s.failures.length > 0) {
      // Already failed, perhaps on a search that never ends: no more waiting.
      this.s.closeInput();
      await this.s.finish(2000 * this.s.slow);
      return;
    }
    const unstopped = this.unstopped();
    // A quit ends only the search of the nearest go before it.
    const quitCan = !this.eofOnly && unstopped.every((g) => g === this.gos.at(-1));
    if (unstopped.length > 0 && quitCan && r.chance(0.4)) this.stop();
    if (quitCan && r.chance(0.7)) await this.quit(r.chance(0.3));
    else await this.endOfInput();
  }

  async quit(keepOpen) {
    this.send(this.endingWord('quit'));
    this.endLastSearch();
    this.kinds.add(keepOpen ? 'quit, input kept open' : 'quit');
    // Input stays open until every reply is in: a search that does not hear
    // the quit must not be rescued by the end of input.
    const allowance = this.allowance(10000);
    const ok = await this.s.settle(allowance, 'after quit, input still open');
    if (!keepOpen || !ok) this.s.closeInput();
    await this.s.finish(ok ? 3000 * this.s.slow : 1000);
  }

  async endOfInput() {
    this.kinds.add('end of input');
    this.s.closeInput();
    for (const g of this.gos) if (g.infinite && g.endSentAt === undefined) g.endSentAt = this.s.closedAt;
    await this.s.settle(this.allowance(10000), 'after the end of input');
    await this.s.finish(3000 * this.s.slow);
  }

  // ---- what comes back ----

  classify(line) {
    const { s } = this;
    const text = line.text;
    if (text.startsWith('bestmove ')) {
      const n = s.receive('bestmove');
      const [, move, , ponder] = text.split(' ');
      this.bestmoves.push({ move, ponder, at: line.at, number: line.number });
      const go = this.gos[n - 1];
      if (!go) s.fail(`line ${line.number} "${text}": a bestmove with no go to answer`);
      else if (go.infinite && (go.endSentAt === undefined || line.at < go.endSentAt)) {
        const what = go.ponder ? 'ponder search' : 'infinite search';
        s.fail(`line ${line.number} "${text}": the ${what} of sent line ${go.line} answered before its ${go.ponder ? 'ponderhit or ' : ''}stop`);
      }
    } else if (text.startsWith('info depth ')) {
      const m = /^info depth (\d+) (?:multipv (\d+) )?.* pv ?(\S*)/.exec(text);
      const index = s.count('bestmove');
      (this.infos[index] ??= []).push({ depth: Number(m[1]), k: m[2] && Number(m[2]), first: m[3], number: line.number });
    } else if (text === 'readyok') {
      const n = s.receive('readyok');
      const ready = this.isreadys[n - 1];
      if (!ready) {
        s.fail(`line ${line.number}: a readyok with no isready to answer`);
        return;
      }
      for (const [kind, needed] of Object.entries(ready.needs)) {
        if (s.count(kind) < needed) {
          const which = kind === 'bestmove' ? ` (of the go on sent line ${this.gos[s.count(kind)].line})` : '';
          s.fail(
            `line ${line.number}: readyok for the isready on sent line ${ready.line} came before ` +
              `${kind}${which}, a reply to a command sent before it`,
          );
        }
      }
    } else if (text === 'uciok') {
      s.receive('uciok');
    } else if (text === 'info string illegal position') {
      s.receive('illegal-position');
    } else if (/^(usermove:|Illegal move|tellusererror)/.test(text)) {
      s.fail(`line ${line.number} "${text}": the engine refused a legal move or position`);
    }
  }

  // Replays the lines in the order the engine runs them: each bestmove must
  // be legal where its go searched, and is then played there.
  checkMoves() {
    const { s } = this;
    let pos = Position.initial();
    for (const op of this.ops) {
      if (op.type === 'position') {
        if (op.pos) pos = op.pos;
        continue;
      }
      const answer = this.bestmoves[op.index];
      if (!answer) return; // lost; counted already
      if (!pos) continue; // after a wrong move, until the next position
      const legal = pos.legalMoves();
      const go = this.gos[op.index];
      const where = `bestmove ${answer.move} (line ${answer.number}, for the go on sent line ${go.line})`;
      this.checkLines(go, this.infos[op.index] ?? [], pos);
      if (answer.ponder && !go.ponderOption) s.fail(`${where}: a ponder move with Ponder off`);
      if (legal.length === 0) {
        if (answer.move !== '0000') s.fail(`${where}: the position ${pos.fen} has no legal move`);
      } else if (answer.move === '0000') {
        s.fail(`${where}: 0000, but ${pos.fen} has legal moves`);
      } else if (!legal.includes(answer.move)) {
        s.fail(`${where}: not legal in ${pos.fen}`);
        pos = null;
      } else {
        if (go.searchmoves && !go.searchmoves.includes(answer.move)) {
          s.fail(`${where}: not one of the searchmoves ${go.searchmoves.join(' ')}`);
        }
        pos = pos.play(answer.move);
        if (answer.ponder && !pos.legalMoves().includes(answer.ponder)) {
          s.fail(`${where}: its ponder move ${answer.ponder} is not legal in ${pos.fen}`);
        }
      }
    }
  }

  // The info lines of one go: numbered lines only under MultiPV, and per
  // depth numbered 1, 2, ... on distinct first moves of those searched.
  checkLines(go, infos, pos) {
    const { s } = this;
    const legal = pos.legalMoves();
    const candidates = go.searchmoves ?? legal;
    const byDepth = new Map();
    for (const info of infos) {
      const where = `line ${info.number} (for the go on sent line ${go.line})`;
      if ((info.k !== undefined) !== (go.multipv > 1)) {
        s.fail(`${where}: ${info.k === undefined ? 'no multipv' : 'multipv'} with MultiPV ${go.multipv}`);
        return;
      }
      if (info.first && !candidates.includes(info.first)) {
        s.fail(`${where}: its pv starts with ${info.first}, not a move searched in ${pos.fen}`);
      }
      if (info.k === undefined) continue;
      const lines = byDepth.get(info.depth) ?? [];
      byDepth.set(info.depth, lines);
      if (info.k !== lines.length + 1 || info.k > go.multipv) {
        s.fail(`${where}: multipv ${info.k} after ${lines.length} lines at depth ${info.depth} (MultiPV ${go.multipv})`);
      }
      if (info.first && lines.includes(info.first)) s.fail(`${where}: ${info.first} twice at depth ${info.depth}`);
      lines.push(info.first);
    }
  }
}

export async function runUci(s, r) {
  const session = new UciSession(s, r);
  s.start();
  await session.run();
  session.checkMoves();
  return [...session.kinds];
}
