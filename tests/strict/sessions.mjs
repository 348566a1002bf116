// The games played through the engine. Searches stay short: xboard `st 0`
// stops at depth 3, while a plain UCI `go` starts iterations for 1.25 s of
// processor time and may finish the last one well after, so it is kept to
// book moves, positions without a legal move and a few endings with very few
// men; whole UCI games run on clocks of a second or two.

// Our move in an xboard game: the first of these that is legal, else the
// first legal move, so the game goes on whatever the engine answered.
const reply = (...preferred) => ({ reply: preferred });

// A step that starts the engine's turn, with commands sent while it searches
// (a ping's pong must follow the move).
const duringSearch = (step, ...commands) => ({ step, during: commands });

// A step whose engine move must come from the book.
const fromBook = (step) => ({ step, book: true });

const RUY_LOPEZ = 'e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6';
// Castling both ways for both sides, en passant and promotions a few moves off.
const MIDDLE_GAME = 'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1';
const KINGS_INDIAN = 'd2d4 g8f6 c2c4 g7g6 b1c3 f8g7 e2e4 d7d6 g1f3';

// Positions for one xboard `go` each, at depth 3 at most. Mates and
// stalemates must be reported with the right result line.
const XBOARD_POSITIONS = [
  ['castling both ways for both sides', 'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1'],
  ['castling, Black to move', 'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1'],
  ['rooks and castling rights only', 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1'],
  ['queen side castling mates', '2rkr3/2p1p3/8/8/8/8/8/R3K3 w Q - 0 1'],
  ['in check, so no castling', '4k3/8/8/4r3/8/8/8/R3K2R w KQ - 0 1'],
  ['f1 attacked: only the queen side castles', 'r3k2r/8/8/8/4b3/7b/8/R3K2R w KQkq - 0 1'],
  ['d8 attacked: only the king side castles', 'r3k2r/8/1B6/8/8/8/8/R3K2R b KQkq - 0 1'],
  ['check by an adjacent queen', '4k3/8/8/8/8/8/3q4/4K3 w - - 0 1'],
  ['double check', '4k3/8/8/8/8/5n2/8/r3K3 w - - 0 1'],
  ['check through a pin', '4k3/4r3/8/8/8/8/4B3/4K2q w - - 0 1'],
  ['under-promotion mates, promotion by capture', '6br/5Ppk/7p/8/8/8/8/K7 w - - 0 1'],
  ['Black promotes, with and without capture', 'K7/8/8/8/8/7P/1p6/R1N4k b - - 0 1'],
  ['en passant and castling rights', 'rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3'],
  ['en passant is the only move', '5r1k/8/1bp5/3pP3/4K3/r7/8/8 w - d6 0 2'],
  ['White mated', '8/8/8/8/8/1k6/1q6/K7 w - - 0 1'],
  ['Black mated', '7k/6Q1/6K1/8/8/8/8/8 b - - 0 1'],
  ['White stalemated', '8/8/8/8/8/1k6/2q5/K7 w - - 0 1'],
  ['Black stalemated', '7k/5Q2/6K1/8/8/8/8/8 b - - 0 1'],
  // Several kings: one checked and one not, each way round, since a report
  // that looks at a single king gets one of them wrong.
  ['two black kings, the high one mated', '7k/6Q1/6K1/8/8/2N5/8/k1B5 b - - 0 1'],
  ['two black kings, the low one mated', 'k1B5/8/2N5/8/8/6K1/6Q1/7k b - - 0 1'],
  ['two white kings, the high one mated', '7K/6q1/6k1/8/8/2n5/8/K1b5 w - - 0 1'],
  ['two white kings, the low one mated', 'K1b5/8/2n5/8/8/6k1/6q1/7K w - - 0 1'],
  ['two black kings stalemated', '7k/5Q2/6K1/8/8/2N5/8/k1B5 b - - 0 1'],
];

// Few-men endings for one UCI search each.
const UCI_SEARCHES = [
  ['queen against king', '8/8/8/8/8/2k5/8/K6Q w - - 0 1'],
  ['pawn to promote', '8/4P3/8/8/8/2k5/8/K7 w - - 0 1'],
  ['under-promotion mates', '6br/5Ppk/7p/8/8/8/8/K7 w - - 0 1'],
  ['castling rights in the pv', 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1'],
  ['en passant after a double push', '5r1k/3p4/1bp5/4P3/4K3/r7/8/8 b - - 0 1 moves d7d5'],
];

// A book line played in force mode, for the engine to go on from.
const forced = (line) => ['force', ...line.split(' ').map((m) => `usermove ${m}`)];

// Takebacks from a set position, in force mode until a `go`. `showmoves`
// holds the engine's legal moves against ours, and a move taken back and
// played again must be accepted: both see the castling rights and the en
// passant state the takeback has to restore.
const TAKEBACKS = [
  ['our castling both ways, a king move, a rook taking a rook',
    'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1',
    ['usermove e1g1', 'undo', 'showmoves', 'usermove e1c1', 'undo', 'usermove e1e2', 'undo',
      'usermove h1h8', 'showmoves', 'undo', 'showmoves', 'usermove e1g1', 'go', 'force', 'undo',
      'showmoves', 'go']],
  ['our en passant, then remove and undo past the start',
    'rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3',
    ['usermove e5f6', 'undo', 'showmoves', 'usermove e5f6', 'usermove e7f6', 'remove', 'undo',
      'showmoves', 'usermove e5f6', 'go']],
  ['the engine takes en passant, is taken back, and takes again',
    '5r1k/8/1bp5/3pP3/4K3/r7/8/8 w - d6 0 2',
    ['go', 'force', 'undo', 'showmoves', 'go']],
  ['a double push taken back leaves no en passant',
    'k7/3p4/8/4P3/8/8/8/K7 b - - 0 1',
    ['usermove d7d5', 'showmoves', 'undo', 'usermove a8b8', 'showmoves', 'go']],
  ['promotions with and without capture, ours and the engine\'s',
    'K7/8/8/8/8/7P/1p6/R1N4k b - - 0 1',
    ['usermove b2a1q', 'undo', 'showmoves', 'usermove b2b1n', 'undo', 'go', 'force', 'undo',
      'showmoves', 'go']],
  ['our under-promotion, the engine\'s reply and ours taken back',
    '8/4P3/8/8/8/2k5/8/K7 w - - 0 1',
    ['usermove e7e8n', 'go', 'force', 'undo', 'undo', 'showmoves', 'usermove e7e8r', 'go']],
  ['our mate taken back',
    '7k/8/6K1/8/8/8/8/R7 w - - 0 1',
    ['usermove a1a8', 'undo', 'showmoves', 'go']],
];

// UCI games, the engine on small clocks against a large one of ours (see
// playGame), each clock as [ms, increment in ms].
const UCI_GAMES = [
  ['engine White, 2 s + 0.1 s', {
    side: 'w', plies: 60, clock: { engine: [2000, 100], ours: [60000, 5000] },
  }],
  ['engine Black, 1.5 s + 0.05 s', {
    side: 'b', plies: 60, clock: { engine: [1500, 50], ours: [60000, 5000] },
  }],
  ['engine Black, 5 moves in 1.5 s', {
    side: 'b', plies: 40, movesToGo: 5, clock: { engine: [1500, 0], ours: [60000, 0] },
  }],
  ['engine White from a middle game with every special move, 1 s + 0.1 s', {
    side: 'w', plies: 50, fen: MIDDLE_GAME, clock: { engine: [1000, 100], ours: [60000, 5000] },
  }],
  // A minute would give the engine seconds a move: only movetime or depth
  // keeps these short.
  ['movetime 100 ms with a minute each', {
    side: 'w', plies: 40, movetime: 100, clock: { engine: [60000, 0], ours: [60000, 0] },
  }],
  ['depth 1 to 5 with a minute each', {
    side: 'b', plies: 50, depths: [1, 2, 3, 4, 5],
    clock: { engine: [60000, 1000], ours: [60000, 1000] },
  }],
];

// Under the full rules a queen down, with a perpetual check: Qe8+ Kh7 Qh5+
// Kg8 comes round again.
const PERPETUAL = '6k1/6p1/8/8/8/r7/q4PPP/4Q1K1 w - - 0 1';
const PERPETUAL_ONCE = forced('e1e8 g8h7 e8h5 h7g8');

// xboard sessions under the full rules: every draw the game reaches must be
// claimed, and every claim be one chess.js confirms.
const FULL_RULES = [
  ['the engine repeats into a threefold repetition and claims it after its move',
    ['st 0', `setboard ${PERPETUAL}`, ...PERPETUAL_ONCE, 'go', reply('g8h7'), reply('h7g8')]],
  ['our move makes the threefold repetition, claimed instead of a move',
    ['st 0', `setboard ${PERPETUAL}`, ...forced('e1e8 g8h7 e8h5 h7g8 h5e8 g8h7 e8h5'), 'go',
      'usermove h5e8']],
  ['the fifty-move rule from the halfmove field',
    ['st 0', 'setboard 7k/8/6K1/8/8/8/8/R7 b - - 99 80', 'usermove h8g8',
      'setboard 7k/8/6K1/8/8/8/P7/R7 w - - 99 80', 'go',
      'setboard 6k1/8/6K1/8/8/8/8/R7 w - - 99 80', 'go']],
  ['a game from the initial position, our knights going back and forth',
    ['st 0', 'new', 'usermove g1f3', ...Array(8).fill(reply('f3g1', 'g1f3'))]],
  ['a game as Black, our knight going back and forth',
    ['st 0', 'new', 'go', ...Array(8).fill(reply('g8f6', 'f6g8'))]],
];

export const sessions = [
  {
    name: 'xboard book, engine White from the first move',
    protocol: 'xboard',
    args: ['-book'],
    steps: [
      'xboard', 'st 0', 'new', 'go',
      reply('e7e5'), reply('e5f4'), reply('g7g5'), reply('f8g7'), reply('d7d6'), reply('g8f6'),
    ],
  },
  {
    name: 'xboard book, engine Black after force',
    protocol: 'xboard',
    args: ['-book'],
    steps: [
      'xboard', 'st 0', 'new', 'force', 'usermove d2d4', 'go',
      reply('c2c4'), reply('b1c3'), reply('e2e3'), reply('f1d3'), reply('g1f3'), reply('e1g1'),
    ],
  },
  {
    name: 'xboard book castles, as White and as Black',
    protocol: 'xboard',
    args: ['-book'],
    steps: [
      'xboard', 'st 0', 'new', ...forced(RUY_LOPEZ), 'go',
      reply('f8e7'), reply('b7b5'), reply('e8g8'), reply('d7d6'),
      'new', ...forced(KINGS_INDIAN), 'go',
      reply('f1e2'), reply('e1g1'), reply('d4d5'),
    ],
  },
  {
    name: 'xboard without book, searching from the initial position',
    protocol: 'xboard',
    steps: [
      'xboard', 'st 0', 'new', 'usermove e2e4',
      reply('g1f3'), reply('f1c4'), reply('e1g1'), reply('d2d4'), 'nopost',
      reply('b1c3'), reply('c1g5'), 'post', 'level 40 0:30 0', 'time 3000', reply('d1d2'),
    ],
  },
  {
    name: 'xboard, our move gives mate',
    protocol: 'xboard',
    steps: ['xboard', 'st 0', 'setboard 7k/8/6K1/8/8/8/8/Q7 w - - 0 1', 'usermove a1a8'],
  },
  {
    name: 'xboard, our move stalemates',
    protocol: 'xboard',
    steps: ['xboard', 'st 0', 'setboard 7k/8/6K1/8/8/8/8/5Q2 w - - 0 1', 'usermove f1f7'],
  },
  {
    name: 'xboard, en passant right after our double push',
    protocol: 'xboard',
    steps: [
      'xboard', 'st 0', 'setboard rnbqkbnr/ppppp1pp/8/4P3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2',
      'force', 'usermove d7d5', 'go', reply('g8f6'), reply('e7e5'),
      'setboard 5r1k/3p4/1bp5/4P3/4K3/r7/8/8 b - - 0 1', 'usermove d7d5',
    ],
  },
  ...XBOARD_POSITIONS.map(([what, fen]) => ({
    name: `xboard setboard: ${what}`,
    protocol: 'xboard',
    steps: ['xboard', 'st 0', `setboard ${fen}`, 'go'],
  })),
  {
    name: 'uci book: the first moves of known lines',
    protocol: 'uci',
    steps: [
      'uci', 'setoption name useInternalOpeningBook value true',
      'position startpos', 'go',
      'position startpos moves e2e4 e7e5', 'go',
      'position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves d2d4', 'go',
      `position startpos moves ${RUY_LOPEZ}`, 'go',
      `position startpos moves ${KINGS_INDIAN}`, 'go',
    ],
  },
  {
    name: 'uci, no legal move',
    protocol: 'uci',
    steps: [
      'uci', 'setoption name useInternalOpeningBook value false',
      'position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1', 'go',
      'position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1', 'go',
      'position fen 7k/8/5K2/8/8/8/8/6Q1 w - - 0 1 moves g1g7', 'go',
      'position fen 8/8/8/8/8/1k6/2q5/K7 w - - 0 1', 'go',
      'position fen 7k/6Q1/6K1/8/8/2N5/8/k1B5 b - - 0 1', 'go',
      'position fen K1b5/8/2n5/8/8/6k1/6q1/7K w - - 0 1', 'go',
    ],
  },
  ...UCI_SEARCHES.map(([what, fen]) => ({
    name: `uci search: ${what}`,
    protocol: 'uci',
    steps: ['uci', `position fen ${fen}`, 'go'],
  })),
  {
    name: 'xboard takebacks: remove in a game, undo in force mode and past the start',
    protocol: 'xboard',
    steps: [
      'xboard', 'st 0', 'new', 'remove', 'showmoves', 'usermove e2e4', 'remove', 'showmoves',
      'usermove d2d4', reply('c2c4'), 'remove', 'showmoves', 'usermove g1f3',
      'force', 'undo', 'showmoves', 'undo', 'undo', 'undo', 'undo', 'undo', 'showmoves',
      'usermove e2e4', 'go', reply('g1f3'), reply('f1c4'), reply('e1g1'), 'remove', 'showmoves',
      reply('d2d3'), reply('e1g1'), reply('c2c3'),
    ],
  },
  ...TAKEBACKS.map(([what, fen, steps]) => ({
    name: `xboard takebacks: ${what}`,
    protocol: 'xboard',
    steps: ['xboard', 'st 0', `setboard ${fen}`, 'force', ...steps],
  })),
  // A game taken back to is answered as before, from the book or by a search
  // (check.mjs keeps each game's answer).
  {
    name: 'xboard book takebacks: out of the book and back in',
    protocol: 'xboard',
    args: ['-book'],
    steps: [
      'xboard', 'st 0', 'new', fromBook('go'), 'force', 'undo', fromBook('go'),
      reply('e7e5', 'd7d5'), reply('h7h6'), 'remove', reply('h7h6'), 'remove', 'remove',
      'showmoves', reply('e7e5', 'd7d5'), reply('a7a6'),
      'new', ...forced(RUY_LOPEZ), fromBook('go'), reply('h7h6'), 'undo', 'undo', 'undo',
      'showmoves', 'go', reply('f8e7'), reply('e8g8'), 'force', 'undo', 'undo', 'go',
      'new', ...forced(KINGS_INDIAN), fromBook('go'), 'force', 'undo', 'showmoves', 'go',
    ],
  },
  // st 1 keeps a search going long enough for the lines sent with it to come
  // during it; st 5 leaves `?` to end it.
  {
    name: 'xboard ping and ?, in and out of a search',
    protocol: 'xboard',
    steps: [
      'ping 1', 'xboard', 'ping 2', 'st 1', 'new', 'force', 'usermove e2e4', 'ping 3',
      duringSearch('go', 'ping 4'), duringSearch(reply('d2d4'), 'ping 5', 'ping 6'),
      'st 5', duringSearch('go', '?'), duringSearch(reply('g8f6'), '?', 'ping 7'), 'ping 8',
    ],
  },
  {
    name: 'uci analysis: go infinite answers isready and plays at stop',
    protocol: 'uci',
    steps: [
      'uci', 'position startpos moves e2e4', 'go infinite',
      `position fen ${MIDDLE_GAME}`, 'go infinite',
      'position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1', 'go infinite',
      'position startpos', 'go infinite depth 2',
    ],
  },
  ...FULL_RULES.map(([what, steps]) => ({
    name: `xboard full rules: ${what}`,
    protocol: 'xboard',
    args: ['-rules'],
    steps: ['xboard', ...steps],
  })),
  {
    name: 'uci game under the full rules: depth 1 to 5 with a minute each',
    protocol: 'uci',
    args: ['-rules'],
    steps: ['uci', { game: { side: 'w', plies: 60, depths: [1, 2, 3, 4, 5],
      clock: { engine: [60000, 1000], ours: [60000, 1000] } } }],
  },
  ...UCI_GAMES.map(([what, game]) => ({
    name: `uci game: ${what}`,
    protocol: 'uci',
    steps: ['uci', { game }],
  })),
  {
    name: 'uci game: the book on, engine White, 1.5 s + 0.02 s',
    protocol: 'uci',
    steps: [
      'uci', 'setoption name useInternalOpeningBook value true',
      { game: { side: 'w', plies: 40, clock: { engine: [1500, 20], ours: [60000, 5000] } } },
    ],
  },
];
