#!/usr/bin/env python3
"""Usage: tally.py OUTPUT_DIR LEVEL...

Reads the games match.sh saved under OUTPUT_DIR/elo-LEVEL/pair-*/ and prints,
per level, the engine's score and Elo difference with its 95 % interval, how
the games ended, and what went wrong on either side (time forfeits, illegal
moves, crashes), from the PGN files and xboard's debug logs.
"""

import math
import re
import sys
from dataclasses import dataclass, field
from pathlib import Path

ENGINE = "Tolvarine"  # the -sn name match.sh gives the engine
SIDES = ("second", "first")  # how xboard's logs name the engine and stockfish
OPENINGS = Path(__file__).with_name("openings.pgn")


def elo(score):
    """Logistic Elo difference of a score in [0, 1]; infinite at the ends."""
    if math.isnan(score):
        return score
    if score <= 0:
        return -math.inf
    if score >= 1:
        return math.inf
    return -400 * math.log10(1 / score - 1)


def score_interval(wins, draws, losses):
    """Score and its 95 % interval from the per-game scores (1, 1/2, 0).

    At 0 % or 100 % the per-game spread is zero, so the normal interval says
    nothing; there the exact binomial bound of an all-or-nothing run is used.
    Nothing but draws leaves no interval at all (None).
    """
    n = wins + draws + losses
    s = (wins + draws / 2) / n
    if draws == n:
        return s, None, None
    if losses == n:
        return s, 0.0, 1 - 0.025 ** (1 / n)
    if wins == n:
        return s, 0.025 ** (1 / n), 1.0
    var = (wins * (1 - s) ** 2 + draws * (0.5 - s) ** 2 + losses * s**2) / n
    half = 1.96 * math.sqrt(var / n)
    return s, max(0.0, s - half), min(1.0, s + half)


def fmt_elo(x):
    if math.isnan(x):
        return "?"
    if math.isinf(x):
        return "+inf" if x > 0 else "-inf"
    return f"{round(x):+d}" if round(x) else "0"


def san_tokens(movetext):
    """Moves of a PGN movetext, without numbers, comments or the result."""
    text = re.sub(r"\{[^}]*\}", " ", movetext)
    text = re.sub(r"\([^)]*\)", " ", text)
    tokens = [t for t in text.split() if not re.fullmatch(r"\d+\.+", t)]
    tokens = [re.sub(r"^\d+\.+", "", t) for t in tokens]
    return [t for t in tokens if t and t not in ("1-0", "0-1", "1/2-1/2", "*")]


def read_games(path):
    """(tags, movetext) of every game of a PGN file."""
    games = []
    tags, moves = {}, []
    for line in path.read_text(errors="replace").splitlines():
        m = re.match(r'\[(\w+) "(.*)"\]', line)
        if m:
            if moves:
                games.append((tags, " ".join(moves)))
                tags, moves = {}, []
            tags[m.group(1)] = m.group(2)
        elif line.strip():
            moves.append(line)
    if tags:
        games.append((tags, " ".join(moves)))
    return games


def ending(movetext):
    """xboard's reason for the end of a game: the last comment of the movetext."""
    comments = re.findall(r"\{([^}]*)\}", movetext)
    return comments[-1].strip() if comments else ""


def classify(reason):
    r = reason.lower()
    for key, words in (
        ("time", ("on time", "time forfeit", "flag")),
        ("illegal", ("illegal", "invalid move")),
        ("crash", ("crash", "exited", "disconnect", "died")),
        ("stalemate", ("stalemate",)),
        ("material", ("material",)),
        ("mate", ("mate",)),
        ("repetition", ("repetition",)),
        ("50 moves", ("50", "fifty")),
        ("long game", ("long game",)),
        ("resigns", ("resign",)),
    ):
        if any(w in r for w in words):
            return key
    return "other"


def debug_findings(pair):
    """Counts, engine first, of trouble that xboard's logs in a pair's folder show."""
    found = {"rejected": [0, 0], "illegal": [0, 0], "died": [0, 0]}
    debug = pair / "xb.debug"
    lines = debug.read_text(errors="replace").splitlines() if debug.exists() else []
    for line in lines:
        # An engine that answers a move sent to it with "Illegal move".
        m = re.match(r"\d+ <(first|second)\s*: Illegal move", line)
        if m:
            found["rejected"][SIDES.index(m.group(1))] += 1
        elif m := re.search(r"(?:Illegal|invalid) move.* from (first|second)", line, re.I):
            found["illegal"][SIDES.index(m.group(1))] += 1
    # xboard reports a dead engine on its standard error; one death is enough.
    out = pair / "xboard.out"
    text = out.read_text(errors="replace") if out.exists() else ""
    for side, name in enumerate(SIDES):
        died = rf"{name} chess program.*(?:exited|crashed|killed)|writing to {name} chess program"
        found["died"][side] = int(bool(re.search(died, text, re.I)))
    return found


@dataclass
class Level:
    """What the games of one level came to; pairs of counts are engine first."""

    wins: int = 0
    draws: int = 0
    losses: int = 0
    expected: int = 0
    wrong_opening: int = 0
    lost_on_time: list = field(default_factory=lambda: [0, 0])
    illegal: list = field(default_factory=lambda: [0, 0])
    rejected: list = field(default_factory=lambda: [0, 0])
    died: list = field(default_factory=lambda: [0, 0])
    ends: dict = field(default_factory=dict)
    plies: list = field(default_factory=list)


def count_level(folder, openings):
    level = Level()
    pairs = sorted(folder.glob("pair-*"))
    level.expected = 2 * len(pairs)
    for pair in pairs:
        line = int((pair / "opening").read_text()) if (pair / "opening").exists() else 0
        found = debug_findings(pair)
        died = found["died"]
        unexplained_illegal = found["illegal"]
        pgn = pair / "xb.pgn"
        for tags, movetext in read_games(pgn) if pgn.exists() else []:
            if ENGINE not in (tags.get("White"), tags.get("Black")):
                continue
            moves = san_tokens(movetext)
            if line and moves[: len(openings[line - 1])] != openings[line - 1]:
                level.wrong_opening += 1
            result = tags.get("Result", "*")
            if result not in ("1-0", "0-1", "1/2-1/2"):
                continue
            level.plies.append(len(moves))
            kind = classify(ending(movetext))
            level.ends[kind] = level.ends.get(kind, 0) + 1
            if result == "1/2-1/2":
                level.draws += 1
                continue
            engine_won = (result == "1-0") == (tags.get("White") == ENGINE)
            level.wins += engine_won
            level.losses += not engine_won
            loser = 1 if engine_won else 0
            if kind == "time":
                level.lost_on_time[loser] += 1
            elif kind == "illegal":
                level.illegal[loser] += 1
                unexplained_illegal[loser] = max(0, unexplained_illegal[loser] - 1)
            elif kind == "crash":
                died[loser] = 1
        for side in (0, 1):
            # Illegal moves the log shows that did not end a game as a forfeit.
            level.illegal[side] += unexplained_illegal[side]
            level.rejected[side] += found["rejected"][side]
            level.died[side] += died[side]
    return level


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out = Path(sys.argv[1])
    openings = [san_tokens(m) for _, m in read_games(OPENINGS)]

    # match.sh -t plays the engine's own levels instead of stockfish's.
    kind = out / "opponent"
    opponent = "stockfish"
    if kind.exists() and kind.read_text().strip() == "self":
        opponent = f"{ENGINE} level"
    rows, trouble, endings = [], [], []
    for name in sys.argv[2:]:
        level = count_level(out / f"elo-{name}", openings)
        played = level.wins + level.draws + level.losses
        if played:
            s, lo, hi = score_interval(level.wins, level.draws, level.losses)
            if lo is None:
                lo, hi = math.nan, math.nan
            diff, elo_lo, elo_hi = elo(s), elo(lo), elo(hi)
            rows.append(
                (
                    name,
                    played,
                    f"{level.wins} / {level.draws} / {level.losses}",
                    f"{100 * s:.1f} %",
                    fmt_elo(diff),
                    f"[{fmt_elo(elo_lo)}, {fmt_elo(elo_hi)}]",
                    fmt_level(int(name), diff, elo_lo, elo_hi),
                )
            )
        else:
            rows.append((name, 0, "-", "-", "-", "-", "-"))
        pair = "{0[0]} / {0[1]}".format
        trouble.append(
            (
                name,
                pair(level.lost_on_time),
                pair(level.illegal),
                pair(level.rejected),
                pair(level.died),
                level.expected - played,
                level.wrong_opening,
            )
        )
        mean = f"{sum(level.plies) / len(level.plies) / 2:.0f}" if level.plies else "-"
        endings.append((name, mean, ", ".join(f"{k} {v}" for k, v in sorted(level.ends.items()))))

    table(
        [
            "stockfish UCI_Elo" if opponent == "stockfish" else opponent,
            "games",
            "wins / draws / losses",
            "score",
            "Elo difference",
            "95 % interval",
            f"{ENGINE} at",
        ],
        rows,
    )
    print()
    print(f"Per side, {ENGINE} / {opponent}:")
    table(
        [
            "level",
            "lost on time",
            "illegal moves",
            "moves rejected",
            "crashes",
            "unfinished",
            "opening not played",
        ],
        trouble,
    )
    print()
    table(["level", "mean moves", "how the games ended"], endings)


def fmt_level(level, diff, lo, hi):
    """The engine's rating on the level's scale, level + difference."""

    def one(x):
        return fmt_elo(x) if not math.isfinite(x) else f"{level + x:.0f}"

    return f"{one(diff)} [{one(lo)}, {one(hi)}]"


def table(header, rows):
    print("| " + " | ".join(header) + " |")
    print("|" + "|".join("---" for _ in header) + "|")
    for row in rows:
        print("| " + " | ".join(str(c) for c in row) + " |")


if __name__ == "__main__":
    main()
