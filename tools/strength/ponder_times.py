#!/usr/bin/env python3
"""Usage: tools/strength/ponder_times.py [-p xboard|uci] [-c BASE+INC] [-g GAMES] [-l ELO] [-m MOVES] [--no-ponder] [-e ENGINE]

Plays the engine (no book) with pondering on (xboard "hard", UCI "Ponder"
and "go ponder" on the reply it names) against stockfish at UCI_Elo ELO
(default 1500), from the initial position, the engine's colour alternating,
on wall clocks kept as an interface keeps them (default 3+2). Each of the
engine's replies is timed from the opponent's move to the engine's answer
and marked a hit when that move was the one the engine pondered on. Prints,
per game and over all, the ponder-hit rate and the mean reply after hits and
after misses. A game ends at a mate, a time forfeit or after MOVES moves of
each side (default 50); no other end is told, so no score is given. A
benchmark, not a test.
"""
import argparse
import os
import queue
import shutil
import statistics
import subprocess
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class Process:
    """A child on pipes whose lines are read, with their arrival times, by a thread."""

    def __init__(self, argv):
        self.p = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.p.stdout:
            self.lines.put((time.time(), line.rstrip("\n")))
        self.lines.put((time.time(), None))

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def until(self, wanted, patience=900):
        """Reads up to the first line `wanted` accepts: (its time, it, all lines read)."""
        seen = []
        end = time.time() + patience
        while True:
            at, line = self.lines.get(timeout=max(0.01, end - time.time()))
            if line is None:
                return at, None, seen
            seen.append(line)
            if wanted(line):
                return at, line, seen

    def quit(self):
        try:
            self.send("quit")
            self.p.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            self.p.kill()


def last_thinking_reply(lines):
    """The second move of the last xboard thinking line: the reply expected."""
    reply = None
    for line in lines:
        words = line.split()
        if len(words) >= 6 and words[0].isdigit():
            move = words[5].replace("-", "").replace("x", "")
            reply = move if len(move) in (4, 5) else None
    return reply


def play(args, engine_white):
    base, inc = (float(x) for x in args.clock.split("+"))
    stockfish = Process([shutil.which("stockfish") or "/usr/games/stockfish"])
    stockfish.send("uci")
    stockfish.until(lambda l: l == "uciok")
    for option in ("Threads value 1", "Hash value 16", "UCI_LimitStrength value true",
                   "UCI_Elo value %d" % args.elo):
        stockfish.send("setoption name " + option)
    stockfish.send("isready")
    stockfish.until(lambda l: l == "readyok")

    engine = Process([args.engine])
    xboard = args.protocol == "xboard"
    if xboard:
        for line in ("xboard", "protover 2", "easy" if args.no_ponder else "hard", "post", "new",
                     "level 0 %d:%02d %g" % (base // 60, base % 60, inc), "ping 1"):
            engine.send(line)
        engine.until(lambda l: l == "pong 1")
    else:
        engine.send("uci")
        engine.send("setoption name Ponder value %s" % ("false" if args.no_ponder else "true"))
        engine.send("isready")
        engine.until(lambda l: l == "readyok")

    moves, replies, end = [], [], None
    clock = {True: base, False: base}
    expected = None  # the reply the engine ponders on
    pondering = False  # UCI: a "go ponder" runs
    white = True
    ms = lambda seconds: int(max(seconds, 0.001) * 1000)
    while len(moves) < 2 * args.moves and end is None:
        engine_moves = white == engine_white
        start = time.time()
        if engine_moves and xboard:
            if moves:
                engine.send("time %d" % (ms(clock[white]) // 10))
                engine.send("otim %d" % (ms(clock[not white]) // 10))
                start = time.time()
                engine.send("usermove " + moves[-1])
            else:
                engine.send("time %d" % (ms(clock[white]) // 10))
                engine.send("otim %d" % (ms(clock[not white]) // 10))
                engine.send("go")
            at, line, seen = engine.until(
                lambda l: l.startswith(("move ", "1-0", "0-1", "1/2", "resign")))
            if line is None or not line.startswith("move "):
                end = line or "the engine ended"
                break
            move = line[5:]
            if moves:
                replies.append((expected is not None and moves[-1] == expected, at - start))
            expected = None if args.no_ponder else last_thinking_reply(seen)
        elif engine_moves:
            figures = "wtime %d btime %d winc %d binc %d" % (ms(clock[True]), ms(clock[False]),
                                                            ms(inc), ms(inc))
            hit = pondering and moves[-1] == expected
            if hit:
                start = time.time()
                engine.send("ponderhit")
            else:
                if pondering:
                    engine.send("stop")
                    engine.until(lambda l: l.startswith("bestmove"))
                engine.send("position startpos moves " + " ".join(moves))
                start = time.time()
                engine.send("go " + figures)
            at, line, _ = engine.until(lambda l: l.startswith("bestmove"))
            words = line.split()
            if words[1] == "0000":
                end = "the engine has no move"
                break
            move = words[1]
            if moves:
                replies.append((hit, at - start))
            expected = words[3] if len(words) >= 4 else None
            pondering = expected is not None and not args.no_ponder
            if pondering:
                # On the clock as it stands once this move is played.
                left = dict(clock)
                left[white] += inc - (at - start)
                engine.send("position startpos moves " + " ".join(moves + [move, expected]))
                engine.send("go ponder wtime %d btime %d winc %d binc %d" % (
                    ms(left[True]), ms(left[False]), ms(inc), ms(inc)))
        else:
            stockfish.send("position startpos moves " + " ".join(moves))
            start = time.time()
            stockfish.send("go wtime %d btime %d winc %d binc %d" % (
                ms(clock[True]), ms(clock[False]), ms(inc), ms(inc)))
            at, line, _ = stockfish.until(lambda l: l.startswith("bestmove"))
            move = line.split()[1]
            if move == "(none)":
                end = "stockfish has no move"
                break
        clock[white] += inc - (at - start)
        if clock[white] < 0:
            end = ("the engine" if engine_moves else "stockfish") + " lost on time"
            break
        moves.append(move)
        white = not white
    engine.quit()
    stockfish.quit()
    return moves, replies, end or "unfinished after %d moves" % args.moves


def summary(replies):
    hits = [s for hit, s in replies if hit]
    misses = [s for hit, s in replies if not hit]
    mean = lambda v: "%.2f s" % statistics.mean(v) if v else "-"
    rate = 100.0 * len(hits) / len(replies) if replies else 0.0
    return "%d replies, %d hits (%.0f %%): after a hit %s, after a miss %s" % (
        len(replies), len(hits), rate, mean(hits), mean(misses))


def main():
    parser = argparse.ArgumentParser(usage=__doc__.split("\n\n")[0][len("Usage: "):])
    parser.add_argument("-p", "--protocol", choices=("xboard", "uci"), default="xboard")
    parser.add_argument("-c", "--clock", default="180+2")
    parser.add_argument("-g", "--games", type=int, default=2)
    parser.add_argument("-l", "--elo", type=int, default=1500)
    parser.add_argument("-m", "--moves", type=int, default=50)
    parser.add_argument("--no-ponder", action="store_true")
    parser.add_argument("-e", "--engine", default=os.path.join(ROOT, "build/native/tolvarine"))
    args = parser.parse_args()
    every = []
    for game in range(args.games):
        engine_white = game % 2 == 0
        moves, replies, end = play(args, engine_white)
        every += replies
        print("game %d (engine %s): %d plies, %s; %s" % (
            game + 1, "white" if engine_white else "black", len(moves), end, summary(replies)),
            flush=True)
    print("all: " + summary(every))


if __name__ == "__main__":
    main()
