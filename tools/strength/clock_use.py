#!/usr/bin/env python3
"""Usage: tools/strength/clock_use.py [-p xboard|uci] [-c BASE+INC] [-g GAMES] [-s SKILL] [-e ENGINE]

Plays the engine (no book) under a sudden-death clock against stockfish at a
low Skill Level, timing each of the engine's moves on the wall clock as an
interface would and sending its clock before each one. Prints, per game, the
share of the clock the engine used by the end, its moves and the result, and
over all games the median depth of the engine's moves 10, 30 and 40. A
benchmark, not a test: stockfish's weakness makes each game different.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class Process:
    def __init__(self, argv):
        self.p = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                  bufsize=1)

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def until(self, pattern, seen=None):
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("engine ended")
            line = line.rstrip("\n")
            if seen is not None:
                seen.append(line)
            if re.match(pattern, line):
                return line

    def close(self):
        try:
            self.send("quit")
        except BrokenPipeError:
            pass
        self.p.wait(timeout=10)


class Stockfish(Process):
    def __init__(self, skill):
        super().__init__([shutil.which("stockfish") or "/usr/games/stockfish"])
        self.send("uci")
        self.until("uciok")
        self.send(f"setoption name Skill Level value {skill}")
        self.send("isready")
        self.until("readyok")

    def move(self, moves):
        self.send("position startpos moves " + " ".join(moves))
        self.send("go movetime 20")
        word = self.until("bestmove").split()[1]
        return None if word == "(none)" else word


def xboard_move(engine, clock_cs, other_cs, moves, first):
    """The engine's move (on "go" for its first as White, else in reply to the
    opponent's last), its deepest iteration and the wall time it took."""
    seen = []
    engine.send(f"time {clock_cs}")
    engine.send(f"otim {other_cs}")
    start = time.monotonic()
    engine.send("go" if first else "usermove " + moves[-1])
    line = engine.until(r"(move |1-0|0-1|1/2-1/2|resign)", seen)
    took = time.monotonic() - start
    depths = [int(s.split()[0]) for s in seen if re.match(r"^-?\d+ -?\d+ \d+ \d+ ", s)]
    if not line.startswith("move "):
        return None, 0, took
    return line.split()[1], (max(depths) if depths else 0), took


def uci_move(engine, clocks, inc_ms, moves):
    seen = []
    engine.send("position startpos moves " + " ".join(moves))
    w, b = clocks
    start = time.monotonic()
    engine.send(f"go wtime {w} btime {b} winc {inc_ms} binc {inc_ms}")
    line = engine.until("bestmove", seen)
    took = time.monotonic() - start
    depths = [int(s.split()[2]) for s in seen if s.startswith("info depth ")]
    word = line.split()[1]
    return (None if word == "0000" else word), (max(depths) if depths else 0), took


def play(args, game):
    base_ms, inc_ms = args.base_ms, args.inc_ms
    engine = Process([args.engine])
    sf = Stockfish(args.skill)
    engine_white = game % 2 == 0
    if args.protocol == "xboard":
        engine.send("xboard")
        engine.send("protover 2")
        engine.until("feature done=1")
        engine.send("new")
        engine.send(f"level 0 {base_ms // 60000}:{base_ms % 60000 // 1000:02d} {inc_ms / 1000:g}")
        engine.send("post")
    else:
        engine.send("uci")
        engine.until("uciok")
        engine.send("ucinewgame")
    clock = {True: base_ms, False: base_ms}  # White's, Black's, in ms
    # The engine's deepest iteration and share of the clock left, each move.
    moves, depths, shares, result = [], [], [], "move cap"
    first = True
    while len(moves) < 2 * args.max_moves:
        white_to_move = len(moves) % 2 == 0
        if white_to_move == engine_white:
            own, other = clock[engine_white], clock[not engine_white]
            if args.protocol == "xboard":
                move, depth, took = xboard_move(engine, own // 10, other // 10, moves,
                                               first and engine_white)
            else:
                w, b = (own, other) if engine_white else (other, own)
                move, depth, took = uci_move(engine, (w, b), inc_ms, moves)
            first = False
            shares.append(took * 1000 / max(own, 1))
            clock[engine_white] += inc_ms - int(took * 1000)
            if move is None:
                result = "game over"
                break
            if clock[engine_white] < 0:
                result = "engine lost on time"
                break
            depths.append(depth)
        else:
            move = sf.move(moves)
            if move is None:
                result = "game over"
                break
        moves.append(move)
    engine.close()
    sf.close()
    used = 1 - clock[engine_white] / (base_ms + inc_ms * len(depths))
    return used, depths, result, shares


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("-p", "--protocol", choices=["xboard", "uci"], default="xboard")
    ap.add_argument("-c", "--clock", default="60+0", help="base seconds + increment seconds")
    ap.add_argument("-g", "--games", type=int, default=4)
    ap.add_argument("-s", "--skill", type=int, default=0)
    ap.add_argument("-m", "--max-moves", type=int, default=120)
    ap.add_argument("-e", "--engine", default=os.path.join(ROOT, "build/native/tolvarine"))
    args = ap.parse_args()
    base, inc = args.clock.split("+")
    args.base_ms, args.inc_ms = int(float(base) * 1000), int(float(inc) * 1000)
    at = {10: [], 30: [], 40: []}
    for g in range(args.games):
        used, depths, result, shares = play(args, g)
        print(f"game {g + 1}: engine {'White' if g % 2 == 0 else 'Black'}, {len(depths)} moves, "
              f"{result}, clock used {used * 100:.1f} %, a move took {statistics.mean(shares) * 100:.2f} % "
              f"of the clock left on average", flush=True)
        for k in at:
            if len(depths) >= k:
                at[k].append(depths[k - 1])
    for k, v in at.items():
        if v:
            print(f"move {k}: median depth {statistics.median(v)} over {len(v)} games")
    return 0


if __name__ == "__main__":
    sys.exit(main())
