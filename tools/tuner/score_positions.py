#!/usr/bin/env python3
"""Scores positions with stockfish for the tuner: FEN lines in, "FEN;CP" out.

Usage: score_positions.py STOCKFISH NODES < positions > scored
CP is stockfish's score after NODES nodes, from White's view; positions it
scores as mates are left out.
"""
import subprocess
import sys


def main():
    engine, nodes = sys.argv[1], int(sys.argv[2])
    sf = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def send(line):
        sf.stdin.write(line + "\n")
        sf.stdin.flush()

    send("uci")
    while not sf.stdout.readline().startswith("uciok"):
        pass
    for fen in sys.stdin:
        fen = fen.strip()
        if not fen:
            continue
        send(f"position fen {fen}")
        send(f"go nodes {nodes}")
        score = None
        while True:
            line = sf.stdout.readline()
            if line.startswith("bestmove"):
                break
            words = line.split()
            if "score" in words:
                at = words.index("score")
                score = None if words[at + 1] == "mate" else int(words[at + 2])
        if score is None:
            continue
        white = fen.split()[1] == "w"
        print(f"{fen};{score if white else -score}", flush=True)
    send("quit")


if __name__ == "__main__":
    main()
