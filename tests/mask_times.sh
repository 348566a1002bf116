#!/bin/sh
# Replaces the figures of the engine's output that depend on the clock with "#".
exec sed -E \
  -e 's/^(-?[0-9]+ -?[0-9]+ )[0-9]+( [0-9]+ )/\1#\2/' \
  -e 's/^(info depth -?[0-9]+ score (cp|mate) -?[0-9]+ time )[0-9]+/\1#/' \
  -e 's/^(info depth -?[0-9]+ multipv [0-9]+ score (cp|mate) -?[0-9]+ time )[0-9]+/\1#/' \
  -e 's/^stat01: [0-9]+ /stat01: # /' \
  -e 's/^Search time: [^ ]+ Speed: [0-9]+ nodes\/s\.$/Search time: # Speed: # nodes\/s./' \
  -e 's/^info time [0-9]+ nps [0-9]+$/info time # nps #/' \
  -e 's/^(Benchmark completed in  : )[^ ]+( seconds)$/\1#\2/' \
  -e 's/^(Average searching speed : )[0-9]+( nodes\/second)$/\1#\2/'
