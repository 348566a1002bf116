#!/usr/bin/env python3
"""Usage: tools/strength/clock_use.py [-p xboard|uci] [-c BASE+INC] [-g GAMES] [-s SKILL] [-e ENGINE]
       tools/strength/clock_use.py --self [-p xboard|uci] [-c BASE+INC] [-n CONTROL] [-g GAMES] [-m MOVES] [-e ENGINE]

Plays the engine (no book) under a sudden-death clock against stockfish at a
low Skill Level, timing each of the engine's moves on the wall clock as an
interface would and sending its clock before each one. Prints, per game, the
share of the clock the engine used by the end, its moves and the result, and
over all games the median depth of the engine's moves 10, 30 and 40. A
benchmark, not a test: stockfish's weakness makes each game different.

With --self the engine plays itself, each side with its own clock and
process, from a few short opening lines in turn (the clock starts after
them), for at most MOVES moves each (default 60). Prints, per game and side,
the share of its clock used by its move 60 and the share left after its move
40, and the medians over all games. With -n CONTROL the clock is a
conventional one of CONTROL moves (xboard "level CONTROL ...", UCI
movestogo), refilled by the base at each control; then it prints the share
left at the first control, just before the refill.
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


# Short lines, so that self-play games differ; played before the clocks start.
SELF_OPENINGS = [
    "e2e4 e7e5 g1f3 b8c6",
    "d2d4 d7d5 c2c4 e7e6",
    "e2e4 c7c5 g1f3 d7d6",
    "d2d4 g8f6 c2c4 g7g6",
    "c2c4 e7e5 b1c3 g8f6",
    "e2e4 e7e6 d2d4 d7d5",
]


class SelfSide:
    """One side of a self-play game: its own engine process and clock."""

    def __init__(self, args):
        self.engine = Process([args.engine])
        self.protocol = args.protocol
        base = args.base_ms
        self.level = f"level {args.control} {base // 60000}:{base % 60000 // 1000:02d} {args.inc_ms / 1000:g}"
        self.clock = args.base_ms
        self.left = []  # the clock after each of its moves, in ms
        if self.protocol == "xboard":
            self.engine.send("xboard")
            self.engine.send("protover 2")
            self.engine.until("feature done=1")
            self.engine.send("new")
            self.engine.send("force")
        else:
            self.engine.send("uci")
            self.engine.until("uciok")
            self.engine.send("ucinewgame")

    def move(self, moves, other_ms, inc_ms, white, control=0):
        """Its move after `moves` (the game so far) and the wall time it took."""
        start = 0.0
        if self.protocol == "xboard":
            # Force mode between its moves: the game's moves are replayed to
            # it on a fresh clock, which counts its own moves off the control,
            # then "go" starts its turn.
            self.engine.send("force")
            self.engine.send("new")
            self.engine.send(self.level)
            self.engine.send("force")
            for m in moves:
                self.engine.send("usermove " + m)
            self.engine.send(f"time {self.clock // 10}")
            self.engine.send(f"otim {other_ms // 10}")
            start = time.monotonic()
            self.engine.send("go")
            line = self.engine.until(r"(move |1-0|0-1|1/2-1/2|resign)")
            took = time.monotonic() - start
            return (line.split()[1] if line.startswith("move ") else None), took
        self.engine.send("position startpos moves " + " ".join(moves))
        w, b = (self.clock, other_ms) if white else (other_ms, self.clock)
        start = time.monotonic()
        to_go = f" movestogo {control - len(self.left) % control}" if control else ""
        self.engine.send(f"go wtime {w} btime {b} winc {inc_ms} binc {inc_ms}{to_go}")
        word = self.engine.until("bestmove").split()[1]
        took = time.monotonic() - start
        return (None if word == "0000" else word), took


def play_self(args, game):
    moves = SELF_OPENINGS[game % len(SELF_OPENINGS)].split()
    sides = {True: SelfSide(args), False: SelfSide(args)}
    result = "move cap"
    while min(len(sides[True].left), len(sides[False].left)) < args.max_moves:
        white = len(moves) % 2 == 0
        side, other = sides[white], sides[not white]
        move, took = side.move(moves, other.clock, args.inc_ms, white, args.control)
        if move is None:
            result = "game over"
            break
        side.clock += args.inc_ms - int(took * 1000)
        side.left.append(side.clock)
        if side.clock < 0:
            result = ("White" if white else "Black") + " lost on time"
            break
        if args.control and len(side.left) % args.control == 0:
            side.clock += args.base_ms
        moves.append(move)
    for s in sides.values():
        s.engine.close()
    return sides, result


def main_self(args):
    if args.control:
        return main_control(args)
    used60, left40 = [], []
    for g in range(args.games):
        sides, result = play_self(args, g)
        parts = []
        for white, s in sides.items():
            name = "White" if white else "Black"
            text = f"{name} {len(s.left)} moves"
            if len(s.left) >= 60:
                u = 1 - s.left[59] / (args.base_ms + 60 * args.inc_ms)
                used60.append(u)
                text += f", used {u * 100:.1f} % by move 60"
            if len(s.left) >= 40:
                l = s.left[39] / (args.base_ms + 40 * args.inc_ms)
                left40.append(l)
                text += f", {l * 100:.1f} % left at move 40"
            parts.append(text)
        print(f"game {g + 1}: {result}; " + "; ".join(parts), flush=True)
    if used60:
        print(f"used by move 60: median {statistics.median(used60) * 100:.1f} % "
              f"({min(used60) * 100:.1f}-{max(used60) * 100:.1f}) over {len(used60)} sides")
    if left40:
        print(f"left at move 40: median {statistics.median(left40) * 100:.1f} % "
              f"({min(left40) * 100:.1f}-{max(left40) * 100:.1f}) over {len(left40)} sides")
    return 0


def main_control(args):
    left = []
    n = args.control
    for g in range(args.games):
        sides, result = play_self(args, g)
        parts = []
        for white, s in sides.items():
            text = f"{'White' if white else 'Black'} {len(s.left)} moves"
            if len(s.left) >= n:
                share = s.left[n - 1] / (args.base_ms + n * args.inc_ms)
                left.append(share)
                text += f", {share * 100:.1f} % left at the control (move {n})"
            parts.append(text)
        print(f"game {g + 1}: {result}; " + "; ".join(parts), flush=True)
    if left:
        print(f"left at the control: median {statistics.median(left) * 100:.1f} % "
              f"({min(left) * 100:.1f}-{max(left) * 100:.1f}) over {len(left)} sides")
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("-p", "--protocol", choices=["xboard", "uci"], default="xboard")
    ap.add_argument("-c", "--clock", default="60+0", help="base seconds + increment seconds")
    ap.add_argument("-g", "--games", type=int, default=4)
    ap.add_argument("-s", "--skill", type=int, default=0)
    ap.add_argument("-m", "--max-moves", type=int, default=None)
    ap.add_argument("--self", action="store_true", help="the engine plays itself")
    ap.add_argument("-n", "--control", type=int, default=0, help="with --self: moves per control")
    ap.add_argument("-e", "--engine", default=os.path.join(ROOT, "build/native/tolvarine"))
    args = ap.parse_args()
    base, inc = args.clock.split("+")
    args.base_ms, args.inc_ms = int(float(base) * 1000), int(float(inc) * 1000)
    if args.max_moves is None:
        args.max_moves = max(60, args.control) if args.self else 120
    if args.self:
        return main_self(args)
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
