// Usage: node tests/web/features_test.mjs WEB_DIR ARTEFACT_DIR
// The page's features in headless Chromium, each in a fresh browser context
// (its own localStorage): a reload mid-game, a hidden page that plays on,
// a Chess960 game (its analysis and PGN too),
// the check and last-move marks, a keyboard-only game, clocks and their
// flag, FEN and PGN input, the analysis board, an engine that cannot load,
// random actions, the page without JavaScript, damaged stored games, and
// the contrast of the page's text. Screenshots of failures, and of the
// analysis board, go to ARTEFACT_DIR.
import assert from "node:assert/strict";
import {cpSync, mkdirSync, mkdtempSync, rmSync} from "node:fs";
import {createRequire} from "node:module";
import {tmpdir} from "node:os";
import {dirname, join, resolve} from "node:path";
import {after, before, test} from "node:test";
import {fileURLToPath} from "node:url";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const require = createRequire(join(repo, "web/package.json"));
const puppeteer = require("puppeteer-core");
const {Chess} = require("chess.js");
const {serve} = await import(join(repo, "web/serve.mjs"));
const {Chess960, startFen} = await import(join(repo, "web/src/chess960.js"));

const [webDir, artefacts = "build/web-test"] = process.argv.slice(2);
if (!webDir) {
  console.error("usage: node tests/web/features_test.mjs WEB_DIR ARTEFACT_DIR");
  process.exit(2);
}
mkdirSync(artefacts, {recursive: true});

const ANSWER_MS = 20000;
let browser;
let server;
let url;
let plain; // the same site without the isolation headers

before(async () => {
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu"],
  });
  server = await serve(webDir, {isolation: true});
  url = `http://127.0.0.1:${server.address().port}/`;
  plain = await serve(webDir, {isolation: false});
});
after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (plain) plain.close();
});

// A page of its own, its errors collected, every command the page sends the
// engine recorded (window.sentLines), confirmations answered by `confirm`.
async function openPage(t, {at = url, confirm = () => true, wait = true} = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.on("console", (m) => ["error", "warn"].includes(m.type()) && errors.push(m.text()));
  page.dialogs = [];
  page.on("dialog", async (d) => {
    page.dialogs.push(d.message());
    if (confirm(d.message())) await d.accept();
    else await d.dismiss();
  });
  await page.evaluateOnNewDocument(() => {
    window.sentLines = [];
    const post = Worker.prototype.postMessage;
    Worker.prototype.postMessage = function (message, ...rest) {
      if (message && message.type === "command") window.sentLines.push(message.line);
      return post.call(this, message, ...rest);
    };
  });
  await page.setViewport({width: 1366, height: 900});
  t.after(async () => {
    if (t.passed === false) {
      await page.screenshot({path: join(artefacts, `failure-${t.name.replace(/\W+/g, "-")}.png`)}).catch(() => {});
    }
    await context.close();
  });
  page.errors = errors;
  await page.goto(at, {waitUntil: "load"});
  if (wait) await until(page, "the engine", () => document.body.dataset.engine === "ready");
  return page;
}

async function until(page, what, predicate, timeout = ANSWER_MS, ...args) {
  try {
    await page.waitForFunction(predicate, {timeout, polling: 50}, ...args);
  } catch {
    const state = await page.evaluate(() => ({...document.body.dataset, status: document.getElementById("status").textContent}));
    throw new Error(`timed out waiting for ${what}; page state ${JSON.stringify(state)}`);
  }
}

const data = (page) => page.evaluate(() => ({...document.body.dataset}));
const text = (page, selector) => page.$eval(selector, (e) => e.textContent.trim());
const sans = (page) => page.$$eval("#moves .ply", (b) => b.map((e) => e.textContent));

// The player's turn with `plies` plies played.
const turnAfter = (page, plies) =>
  until(page, `the player's turn after ${plies} plies`, (n) =>
    document.body.dataset.plies === String(n) && ["human", "over"].includes(document.body.dataset.state), ANSWER_MS, plies);

async function typeMove(page, move) {
  await page.$eval("#move-input", (e) => (e.value = ""));
  await page.type("#move-input", move);
  await page.$eval("#move-form", (f) => f.requestSubmit());
}

async function choose(page, id, value) {
  await page.select(`#${id}`, value);
}

// The markers on the board, by class: "marker-check" → ["e8"].
const markers = (page, cls) =>
  page.$$eval(`#board g[data-square] use.${cls}`, (uses) => uses.map((u) => u.parentNode.dataset.square).sort());

test("a reload mid-game keeps the moves, the side and the settings; New game asks", async (t) => {
  let answer = false;
  const page = await openPage(t, {confirm: () => answer});
  await choose(page, "movetime", "500");
  await choose(page, "level", "1500");
  await page.click("#book");
  await page.click("#hide-thinking");
  await choose(page, "side", "b");
  await turnAfter(page, 1);
  const first = (await sans(page))[0];
  const reply = new Chess();
  reply.move(first);
  await typeMove(page, reply.moves()[0]);
  await turnAfter(page, 3);
  const before = await sans(page);
  // White at the bottom, though the player is Black: three turns in a row,
  // each asked for before the last is drawn.
  await page.evaluate(() => [1, 2, 3].forEach(() => document.getElementById("flip").click()));

  await page.reload({waitUntil: "load"});
  await until(page, "the engine after the reload", () => document.body.dataset.engine === "ready");
  await turnAfter(page, 3);
  assert.deepEqual(await sans(page), before);
  const kept = await page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    return {
      side: $("side").value, movetime: $("movetime").value, level: $("level").value, book: $("book").checked,
      hide: $("hide-thinking").checked, thinkingHidden: $("thinking-area").hidden,
    };
  });
  assert.deepEqual(kept, {side: "b", movetime: "500", level: "1500", book: false, hide: true, thinkingHidden: true});
  const rowOf = (square) => page.$eval(`#board rect[data-square="${square}"]`, (r) => r.getBoundingClientRect().y);
  assert.ok((await rowOf("a1")) > (await rowOf("h8")), "after the reload the board is not flipped as it was");
  const lastGo = await page.evaluate(() => window.sentLines.filter((l) => l.startsWith("setoption") || l.startsWith("go")));
  assert.equal(lastGo.length, 0, "a reload on the player's turn started a search");

  // New game and a change of side ask; refused, the game stays.
  await page.click("#new-game");
  await choose(page, "side", "w");
  assert.equal(page.dialogs.length, 2, `dialogs: ${page.dialogs}`);
  assert.deepEqual(await sans(page), before);
  assert.equal(await page.$eval("#side", (s) => s.value), "b");
  answer = true;
  await page.click("#new-game");
  await turnAfter(page, 1);
  assert.equal(page.dialogs.length, 3);
  await until(page, "the board turned for Black again", () => {
    const y = (s) => document.querySelector(`#board rect[data-square="${s}"]`).getBoundingClientRect().y;
    return y("h8") > y("a1");
  }, 3000);
  assert.deepEqual(page.errors, []);
});

// The pieces the board shows, square → "wp", and the same of a position.
const shownPieces = (page) =>
  page.$$eval("#board g[data-piece][data-square]", (gs) =>
    Object.fromEntries(gs.filter((g) => g.getAttribute("visibility") !== "hidden").map((g) => [g.dataset.square, g.dataset.piece])));
const piecesOf = (chess) =>
  Object.fromEntries(chess.board().flat().filter(Boolean).map((c) => [c.square, c.color + c.type]));

async function clickAt(page, square) {
  const box = await page.$eval(`#board rect[data-square="${square}"]`, (r) => r.getBoundingClientRect().toJSON());
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

test("a Chess960 game to move 20: castling clicked, every engine move legal, kept over a reload", async (t) => {
  const page = await openPage(t);
  await choose(page, "movetime", "500");
  // A weak engine, so that the seeded player's game lasts.
  await choose(page, "level", "500");
  await choose(page, "variant", "960");
  await turnAfter(page, 0);
  // bbnrqnkr: castling with the h-rook once the f-knight is out, with the
  // d-rook (already on its square) once c1, e1 and f1 are clear.
  const number = 128;
  await page.$eval("#start-number", (e, n) => {
    e.value = String(n);
    e.dispatchEvent(new Event("change"));
  }, number);
  await until(page, "the numbered start", (n) => document.body.dataset.chess960 === String(n), 5000, number);
  await turnAfter(page, 0);
  const model = new Chess960(startFen(number));
  const rnd = random(960);
  const castled = {w: 0, b: 0};
  for (let move = 1; move <= 20 && !model.isGameOver(); move++) {
    await until(page, "the pieces to stop", () => document.body.dataset.board === "still", 3000);
    assert.deepEqual(await shownPieces(page), piecesOf(model), `before move ${move}`);
    const legal = model.moves({verbose: true}).filter((m) => !m.promotion || m.promotion === "q");
    const castles = legal.filter((m) => m.kingTo);
    // Castling when it can; else, more often than not, a piece off the back rank.
    // and never onto a square Black attacks unless taking.
    const board = new Chess(model.fen().replace(/ \S+ (\S+ \d+ \d+)$/, " - $1"));
    // and none after which Black mates at once (castling aside: it seldom mates).
    const mated = (m) => {
      const after = new Chess(board.fen());
      after.move({from: m.from, to: m.to, promotion: m.promotion});
      return after.moves({verbose: true}).some((r) => {
        after.move(r);
        const mate = after.isCheckmate();
        after.undo();
        return mate;
      });
    };
    const safe = legal.filter((m) => !m.kingTo && (m.captured || !board.isAttacked(m.to, "b")) && !mated(m));
    const developing = safe.filter((m) => m.from[1] === "1" && m.piece !== "k" && m.piece !== "r");
    const pool = castles.length ? castles : developing.length && rnd() < 0.7 ? developing : safe.length ? safe : legal;
    const chosen = pool[Math.floor(rnd() * pool.length)];
    // The first castling drops the king on its square where that is no other king move; the rest, on the rook.
    const onTarget = chosen.kingTo && chosen.kingTo !== chosen.from && castled.w === 0 && !legal.some((m) => m.from === chosen.from && m.to === chosen.kingTo);
    await clickAt(page, chosen.from);
    await clickAt(page, onTarget ? chosen.kingTo : chosen.to);
    if (chosen.promotion) await page.click(`#board .promotion-dialog-button[data-piece="wq"]`);
    model.move({from: chosen.from, to: chosen.to, promotion: chosen.promotion});
    if (chosen.kingTo) castled.w++;
    if (model.isGameOver()) break;
    await turnAfter(page, model.history().length + 1);
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("tolvarine.page")).game);
    const reply = stored.moves.at(-1);
    // The engine's move, by the page's rules, and the board showing it.
    const done = model.move({from: reply.slice(0, 2), to: reply.slice(2, 4), promotion: reply[4]});
    if (done.kingTo) castled.b++;
    assert.deepEqual(await sans(page), model.history());
    assert.deepEqual(stored.moves, model.history({verbose: true}).map((m) => m.lan));
  }
  t.diagnostic(`castlings: the player ${castled.w}, the engine ${castled.b}; ${model.history().join(" ")}`);
  if (model.isGameOver()) {
    await turnAfter(page, model.history().length);
    assert.equal((await data(page)).state, "over", `the page missed the end: ${model.fen()}`);
  }
  assert.ok(castled.w > 0, "the player never castled");
  const sent = await page.evaluate(() => window.sentLines);
  assert.ok(sent.includes("setoption name UCI_Chess960 value true"));
  assert.ok(sent.some((l) => l.startsWith(`position fen ${startFen(number)} moves `)));
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("tolvarine.page")).game);
  assert.equal(stored.chess960, number);
  assert.equal(stored.startFen, startFen(number));
  assert.match(await text(page, "#start-note"), new RegExp(`Chess960, start position ${number}`));

  await page.reload({waitUntil: "load"});
  await until(page, "the engine after the reload", () => document.body.dataset.engine === "ready");
  await until(page, "the restored game", (n) => document.body.dataset.plies === String(n), 5000, model.history().length);
  assert.deepEqual(await sans(page), model.history());
  assert.equal((await data(page)).chess960, String(number));
  await until(page, "the pieces to stop", () => document.body.dataset.board === "still", 3000);
  assert.deepEqual(await shownPieces(page), piecesOf(model));
  // Analysed, its lines are read by the same rules; its PGN is not taken back in.
  await page.click("#analysis-mode");
  await page.click("#step-first"); // the game may have ended: its start has lines
  await until(page, "the analysis lines", () => document.querySelectorAll("#lines li").length > 0);
  assert.ok((await text(page, "#lines li .pv")).length > 0);
  await page.click("#analysis-mode");
  const pgn = await page.$eval("#pgn-text", (e) => e.value);
  assert.match(pgn, /\[Variant "Chess960"\]/);
  await page.click("#import summary");
  await page.$eval("#pgn-input", (e, v) => (e.value = v), pgn);
  await page.click("#pgn-import");
  assert.match(await text(page, "#import-status"), /Chess960 games cannot be imported/);
  assert.equal((await data(page)).plies, String(model.history().length));
  // A standard game again says so to the engine.
  await choose(page, "variant", "standard");
  await turnAfter(page, 0);
  assert.equal((await data(page)).chess960, "");
  await typeMove(page, "e4");
  await turnAfter(page, 2);
  const last = await page.evaluate(() => window.sentLines.filter((l) => l.startsWith("setoption name UCI_Chess960")).at(-1));
  assert.equal(last, "setoption name UCI_Chess960 value false");
  assert.deepEqual(page.errors, []);
});

test("a page that is hidden records the move and plays the reply", async (t) => {
  const page = await openPage(t);
  await choose(page, "movetime", "500");
  await page.click("#book"); // a search, not a book move: its own time
  const other = await page.browserContext().newPage();
  await other.goto("about:blank");
  await other.bringToFront();
  assert.equal(await page.evaluate(() => document.visibilityState), "hidden");
  await typeMove(page, "e4");
  await turnAfter(page, 2);
  const hidden = await page.evaluate(() => ({visible: document.visibilityState, moves: document.querySelectorAll("#moves .ply").length}));
  assert.deepEqual(hidden, {visible: "hidden", moves: 2});
  await page.bringToFront();
  // Shown again, the board catches up with the game.
  const game = new Chess();
  for (const san of await sans(page)) game.move(san);
  await until(page, "the board to show the reply", (square) => !!document.querySelector(`#board g[data-square="${square}"][data-piece]`), 5000, game.history({verbose: true})[1].to);
  assert.deepEqual(page.errors, []);
});

test("check, the last move and the result, once, in words", async (t) => {
  const page = await openPage(t);
  await page.click("#import summary");
  await page.type("#fen-input", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
  await page.click("#fen-start");
  await turnAfter(page, 0);
  await typeMove(page, "Ra8");
  await until(page, "the mate", () => document.body.dataset.state === "over");
  assert.equal((await data(page)).result, "1-0");
  assert.deepEqual(await markers(page, "marker-check"), ["g8"]);
  assert.deepEqual(await markers(page, "marker-last-move"), ["a1", "a8"]);
  // Shown once; the screen reader's region says it too, unseen.
  const shown = await page.evaluate(() => {
    const copy = document.querySelector("main").cloneNode(true);
    for (const e of copy.querySelectorAll(".visually-hidden, [hidden]")) e.remove();
    return copy.textContent;
  });
  assert.equal(shown.split("White wins by checkmate").length - 1, 1, "the result is not shown exactly once");
  await until(page, "the mate announced", () => document.getElementById("announce").textContent === "You played rook to a8, checkmate. White wins by checkmate.");
  // A check that is not mate, seen by stepping back through a game.
  await page.$eval("#pgn-input", (e) => (e.value = "1. e4 f5 2. Qh5+ g6"));
  await page.click("#pgn-import");
  await turnAfter(page, 4);
  await page.click('#moves .ply[data-ply="3"]');
  assert.equal((await data(page)).view, "3");
  assert.deepEqual(await markers(page, "marker-check"), ["e8"]);
  assert.deepEqual(await markers(page, "marker-last-move"), ["d1", "h5"]);
  await page.keyboard.press("End");
  assert.deepEqual(await markers(page, "marker-check"), []);
  assert.deepEqual(await markers(page, "marker-last-move"), ["g6", "g7"]);
});

test("stepping back while the engine thinks: the game goes on, a move returns to it", async (t) => {
  const page = await openPage(t);
  await choose(page, "movetime", "1000");
  await page.click("#book");
  await typeMove(page, "d4");
  await until(page, "the engine to think", () => document.body.dataset.state === "thinking");
  // In the move field Home is the field's; outside it, the game's.
  await page.keyboard.press("Home");
  assert.equal((await data(page)).view, "live");
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press("Home");
  assert.equal((await data(page)).view, "0");
  await turnAfter(page, 2);
  assert.equal((await data(page)).view, "0", "the engine's move took the view back to the game");
  await until(page, "the first position shown", () => document.body.dataset.board === "still" &&
    document.querySelectorAll("#board g[data-piece]").length === 32 && !!document.querySelector('#board g[data-square="d2"][data-piece="wp"]'), 3000);
  assert.match(await text(page, "#status"), /showing move 0 of 2/);
  await page.keyboard.press("ArrowRight");
  assert.equal((await data(page)).view, "1");
  assert.deepEqual(await markers(page, "marker-last-move"), ["d2", "d4"]);
  // A typed move is played on the game, not on the position shown.
  const game = new Chess();
  for (const san of await sans(page)) game.move(san);
  await typeMove(page, game.moves()[0]);
  await turnAfter(page, 4);
  assert.equal((await data(page)).view, "live");
  assert.deepEqual(page.errors, []);
});

test("a keyboard-only game: ten moves, the engine's announced, no mouse", async (t) => {
  const page = await openPage(t);
  await page.evaluate(() => {
    window.pointerEvents = 0;
    for (const type of ["pointerdown", "mousedown", "pointerup", "mouseup"]) {
      window.addEventListener(type, () => window.pointerEvents++, true);
    }
  });
  // Settings by keyboard too: the time a move, then the board by Tab.
  await page.focus("#movetime");
  await page.keyboard.press("Home"); // up to 0.5 s
  let tabs = 0;
  while (!(await page.evaluate(() => document.activeElement?.closest?.("#board") !== null && document.activeElement?.getAttribute("aria-label")?.startsWith("Chessboard")))) {
    await page.keyboard.press("Tab");
    assert.ok(++tabs < 60, "Tab never reaches the board");
  }
  const game = new Chess();
  let focus = {file: 0, rank: 0}; // the board's first square, a1
  const goTo = async (square) => {
    const file = square.charCodeAt(0) - 97;
    const rank = Number(square[1]) - 1;
    for (; focus.file < file; focus.file++) await page.keyboard.press("ArrowRight");
    for (; focus.file > file; focus.file--) await page.keyboard.press("ArrowLeft");
    for (; focus.rank < rank; focus.rank++) await page.keyboard.press("ArrowUp");
    for (; focus.rank > rank; focus.rank--) await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
  };
  for (let n = 0; n < 10; n++) {
    const moves = game.moves({verbose: true}).filter((m) => !m.promotion);
    const move = moves[(n * 7) % moves.length];
    if (n < 5) {
      await goTo(move.from);
      await goTo(move.to);
    } else {
      if (n === 5) {
        while (await page.evaluate(() => document.activeElement.id !== "move-input")) {
          await page.keyboard.press("Tab");
          assert.ok(++tabs < 100, "Tab never reaches the move field");
        }
      }
      await page.keyboard.type(n % 2 ? move.lan : move.san);
      await page.keyboard.press("Enter");
    }
    game.move(move);
    if (game.isGameOver()) break;
    await turnAfter(page, game.history().length + 1);
    const played = game.move((await sans(page)).at(-1));
    const square = played.san.startsWith("O-O") ? "castles" : played.to;
    await until(page, `the engine's ${played.san} announced`, (words) => {
      const said = document.getElementById("announce").textContent;
      return said.startsWith("Tolvarine played ") && said.includes(words);
    }, ANSWER_MS, square);
    if (game.isGameOver()) break;
  }
  assert.deepEqual(await sans(page), game.history());
  assert.ok(game.history().length >= 19, `only ${game.history().length} plies`);
  assert.equal(await page.evaluate(() => window.pointerEvents), 0, "a pointer event was sent");
  assert.deepEqual(page.errors, []);
});

// A stored 1+0 game whose player's clock is nearly out: the page's own
// clock runs it down after the load.
const FLAGS = [
  {name: "with mating material left", fen: null, result: "0-1", words: "Black wins on time"},
  {name: "against a bare king", fen: "4k3/8/8/8/8/8/8/3QK3 w - - 0 1", result: "1/2-1/2", words: "Draw on time: Black cannot mate"},
];
test("a 1+0 game where the player never moves ends on time", async (t) => {
  const page = await openPage(t);
  for (const c of FLAGS) {
    await page.evaluate((fen) => {
      const settings = {side: "w", clock: "1+0", movetime: "2000", level: "", multipv: "3", book: true, rules: true, "hide-thinking": false, sound: false};
      const clock = {base: 60000, inc: 0, w: 1500, b: 60000, since: Date.now()};
      localStorage.setItem("tolvarine.page", JSON.stringify({version: 1, settings, mode: "play", viewPly: null,
        game: {startFen: fen, moves: [], human: "w", clock, ended: null}}));
    }, c.fen);
    await page.reload({waitUntil: "load"});
    const running = Number(await page.$eval("#clock-bottom", (e) => e.dataset.ms));
    assert.ok(running > 0 && running <= 1500, `${c.name}: the clock shows ${running} ms`);
    await until(page, `${c.name}: the flag`, () => document.body.dataset.state === "over", 5000);
    assert.equal((await data(page)).result, c.result, c.name);
    assert.match(await text(page, "#status"), new RegExp(c.words), c.name);
    assert.equal(await page.$eval("#clock-bottom .time", (e) => e.textContent), "0:00.0", c.name);
  }
});

test("a clock game sends the clocks to the engine and adds the increment", async (t) => {
  const page = await openPage(t);
  await choose(page, "side", "b");
  await choose(page, "clock", "3+2");
  await turnAfter(page, 1);
  let gos = await page.evaluate(() => window.sentLines.filter((l) => l.startsWith("go ")));
  assert.match(gos.at(-1), /^go wtime (\d+) btime 180000 winc 2000 binc 2000$/);
  assert.ok(Number(/wtime (\d+)/.exec(gos.at(-1))[1]) <= 180000);
  const game = new Chess();
  game.move((await sans(page))[0]);
  await typeMove(page, game.moves()[0]);
  await turnAfter(page, 3);
  gos = await page.evaluate(() => window.sentLines.filter((l) => l.startsWith("go ")));
  const [, wtime, btime] = /^go wtime (\d+) btime (\d+) winc 2000 binc 2000$/.exec(gos.at(-1)).map(Number);
  assert.ok(wtime > 180000 && wtime <= 182000, `the engine's clock, ${wtime} ms, did not get its increment`);
  assert.ok(btime > 180000 && btime <= 182000, `the player's clock, ${btime} ms, did not get its increment`);
  assert.equal(await page.$eval("#movetime", (e) => e.disabled), true);
  // The book's choices vary from game to game.
  assert.ok(await page.evaluate(() => window.sentLines.includes("setoption name Book Variety value true")));
});

test("FEN and PGN input: good ones start a game, bad ones say why and keep the game", async (t) => {
  const page = await openPage(t);
  await choose(page, "movetime", "500");
  await page.click("#import summary");
  await typeMove(page, "d4");
  await turnAfter(page, 2);
  const kept = await sans(page);
  const cases = [
    {field: "#fen-input", button: "#fen-start", value: "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1", message: /^Not a valid FEN/},
    {field: "#fen-input", button: "#fen-start", value: "", message: /^Not a valid FEN: the field is empty/},
    {field: "#pgn-input", button: "#pgn-import", value: "1. e4 e5 2. Ke3", message: /^Not a valid PGN/},
    {field: "#pgn-input", button: "#pgn-import", value: "", message: /^Not a valid PGN: the field is empty/},
  ];
  for (const c of cases) {
    await page.$eval(c.field, (e, v) => (e.value = v), c.value);
    await page.click(c.button);
    assert.match(await text(page, "#import-status"), c.message, JSON.stringify(c.value));
    assert.deepEqual(await sans(page), kept, `the game changed after ${JSON.stringify(c.value)}`);
  }
  assert.equal(page.dialogs.length, 0);
  await page.$eval("#pgn-input", (e) => (e.value = '[Event "x"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *'));
  await page.click("#pgn-import");
  await turnAfter(page, 6);
  assert.deepEqual(await sans(page), ["e4", "e5", "Nf3", "Nc6", "Bb5", "a6"]);
  assert.equal(page.dialogs.length, 1, "the game in progress was dropped without asking");
  // A PGN from a set-up position starts there.
  await page.$eval("#pgn-input", (e) => (e.value = '[SetUp "1"]\n[FEN "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"]\n\n1. e4 Kd7 *'));
  await page.click("#pgn-import");
  await turnAfter(page, 2);
  assert.deepEqual(await sans(page), ["e4", "Kd7"]);
  await until(page, "the pieces to stop", () => document.body.dataset.board === "still", 3000);
  const pieces = await page.$$eval("#board g[data-piece]", (g) => g.map((e) => e.dataset.piece + e.dataset.square).sort());
  assert.deepEqual(pieces, ["bkd7", "wke1", "wpe4"]);
  // A FEN with Black to move, the player White: the engine starts.
  await page.$eval("#fen-input", (e) => (e.value = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 2 2"));
  await page.click("#fen-start");
  await turnAfter(page, 1);
  assert.match(await text(page, "#import-status"), /FEN/);
  assert.ok(await page.evaluate(() => window.sentLines.some((l) => l.startsWith("position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 2 2"))));
  assert.deepEqual(page.errors, []);
});

// Isolated, a new position stops the search through the shared flag;
// without the headers, by a fresh worker.
for (const isolated of [true, false]) {
  test(`the analysis board: three lines, a bar, an arrow; stepping back analyses again (${isolated ? "isolated" : "plain"})`, async (t) => {
    const page = await openPage(t, {at: isolated ? url : `http://127.0.0.1:${plain.address().port}/`});
    assert.equal(await page.evaluate(() => window.crossOriginIsolated), isolated);
    await page.click("#import summary");
    await page.$eval("#pgn-input", (e) => (e.value = "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6"));
    await page.click("#pgn-import");
    await turnAfter(page, 6);
    await page.click("#analysis-mode");
    await choose(page, "multipv", "3");
    const analysed = async (what, firstMove) => {
      await until(page, what, (prefix) => {
        const lines = [...document.querySelectorAll("#lines li .pv")].map((e) => e.textContent);
        return lines.length === 3 && lines.every((l) => l.startsWith(prefix)) &&
          [...document.querySelectorAll("#lines li .depth")].every((d) => Number(d.textContent.slice(1)) >= 4);
      }, ANSWER_MS, firstMove);
      const view = await page.evaluate(() => ({
        bar: !document.getElementById("eval-bar").hidden && document.getElementById("eval-fill").style.width,
        score: document.getElementById("eval-text").textContent,
        arrows: [...document.querySelectorAll("#board [data-arrow]")].map((a) => a.dataset.arrow),
        best: document.querySelector("#lines li .pv").textContent,
      }));
      assert.match(view.bar, /^\d+(\.\d)?%$/, what);
      assert.match(view.score, /^([+-]\d+\.\d\d|#-?\d+)$/, what);
      assert.equal(view.arrows.length, 1, what);
      return view;
    };
    const atEnd = await analysed("three lines for White's 4th move", "4. ");
    assert.equal((await data(page)).state, "analysis");
    assert.ok(await page.evaluate(() => window.sentLines.includes("setoption name MultiPV value 3") && window.sentLines.includes("go infinite")));
    await page.keyboard.press("ArrowLeft");
    assert.equal((await data(page)).view, "5");
    const back = await analysed("three lines for Black's 3rd move", "3… ");
    assert.notEqual(back.best, atEnd.best);
    // Both sides move on the analysis board: here Black, from the earlier
    // position, which replaces the rest of the game.
    await typeMove(page, "Nf6");
    await analysed("three lines after Black's move", "4. ");
    assert.deepEqual(await sans(page), ["e4", "e5", "Nf3", "Nc6", "Bb5", "Nf6"]);
    // A mate is told as #N.
    await page.$eval("#fen-input", (e) => (e.value = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1"));
    await page.click("#fen-start");
    await until(page, "the mate's score", () => document.querySelector("#lines li .score")?.textContent === "#1");
    assert.deepEqual(await page.$$eval("#board [data-arrow]", (a) => a.map((e) => e.dataset.arrow)), ["a1a8"]);
    await page.screenshot({path: join(artefacts, `analysis-${isolated ? "isolated" : "plain"}.png`)});
    if (isolated) {
      // At a phone's width (the page reloads), the board and its bar still fit.
      await page.setViewport({width: 390, height: 844, isMobile: true, hasTouch: true});
      await until(page, "the analysis after the reload", () => document.querySelectorAll("#lines li").length === 3);
      const fit = await page.evaluate(() => ({
        scroll: document.documentElement.scrollWidth,
        width: innerWidth,
        bar: document.getElementById("eval-bar").getBoundingClientRect().left,
        board: document.getElementById("board").getBoundingClientRect().width,
      }));
      assert.ok(fit.scroll <= fit.width && fit.bar >= 0, `the analysis board does not fit a phone: ${JSON.stringify(fit)}`);
      assert.ok(fit.board > 300, `the board is ${fit.board} px wide on a phone`);
      await page.screenshot({path: join(artefacts, "analysis-phone.png"), fullPage: true});
    }
    assert.deepEqual(page.errors, []);
  });
}

test("an engine that cannot load is said so in words", async (t) => {
  for (const missing of ["tolvarine.wasm", "tolvarine.js"]) {
    const site = mkdtempSync(join(tmpdir(), "broken-site-"));
    cpSync(webDir, site, {recursive: true});
    rmSync(join(site, missing));
    const broken = await serve(site);
    try {
      const page = await openPage(t, {at: `http://127.0.0.1:${broken.address().port}/`, wait: false});
      const start = Date.now();
      await until(page, `the load error without ${missing}`, () => document.body.dataset.engine === "error", 5000);
      assert.ok(Date.now() - start < 5000);
      assert.match(await text(page, "#engine-error"), /could not be loaded/);
      assert.equal(await text(page, "#status"), "The engine could not be loaded");
      assert.equal(await page.$eval("#engine-error", (e) => e.hidden), false);
    } finally {
      broken.close();
      rmSync(site, {recursive: true, force: true});
    }
  }
});

// A click move while the board turns, then a click elsewhere: the board
// finished such a move late, on a square it had forgotten, and warned.
test("a click move while the board turns leaves it consistent", async (t) => {
  const page = await openPage(t);
  await choose(page, "movetime", "500");
  const center = async (square) => {
    const box = await page.$eval(`#board rect[data-square="${square}"]`, (r) => r.getBoundingClientRect().toJSON());
    return [box.x + box.width / 2, box.y + box.height / 2];
  };
  // White at the bottom: e2 and e4 where they are before the turn.
  const [from, to] = [await center("e2"), await center("e4")];
  await page.evaluate(() => document.getElementById("flip").click());
  await page.mouse.click(...from);
  await page.mouse.click(...to);
  await page.click("#copy-pgn");
  await until(page, "the board to stop", () => document.body.dataset.board === "still", 3000);
  await new Promise((r) => setTimeout(r, 300));
  const plies = Number((await data(page)).plies);
  assert.ok(plies === 0 || plies === 2, `${plies} plies`);
  assert.deepEqual(page.errors, []);
});

// A reproducible stream of numbers in [0, 1).
function random(seed) {
  return () => {
    seed = (seed * 16807) % 2147483647;
    return seed / 2147483647;
  };
}

// Random presses, choices, moves (typed and clicked), keys, pauses and
// reloads, confirmations accepted or refused; after each, the move list is a
// legal game from the stored start, the stored game is the listed one, and
// nothing is warned of.
test("200 random actions leave the page consistent", async (t) => {
  const rnd = random(7);
  const pick = (items) => items[Math.floor(rnd() * items.length)];
  const page = await openPage(t, {confirm: () => rnd() < 0.7});
  await choose(page, "movetime", "500");
  const shown = () =>
    page.evaluate(() => ({
      sans: [...document.querySelectorAll("#moves .ply")].map((e) => e.textContent),
      plies: document.body.dataset.plies,
      state: document.body.dataset.state,
      stored: JSON.parse(localStorage.getItem("tolvarine.page") || "null"),
    }));
  const gameOf = ({sans, stored}) => {
    const game = stored?.game?.startFen ? new Chess(stored.game.startFen) : new Chess();
    for (const san of sans) game.move(san);
    return game;
  };
  const actions = {
    async press() {
      const id = pick(["new-game", "take-back", "resign", "flip", "move-now", "analysis-mode", "step-first", "step-back", "step-forward", "step-last"]);
      if (await page.$eval(`#${id}`, (b) => !b.disabled)) await page.click(`#${id}`);
    },
    async choose() {
      const [id, values] = pick([["side", ["w", "b", "random"]], ["clock", ["", "1+0", "3+2"]], ["movetime", ["500", "1000"]], ["level", ["", "900"]], ["multipv", ["1", "3", "5"]]]);
      if (await page.$eval(`#${id}`, (e) => !e.disabled && e.checkVisibility())) await choose(page, id, pick(values));
    },
    async tick() {
      await page.click(pick(["#book", "#rules", "#hide-thinking"]));
    },
    async move() {
      const moves = gameOf(await shown()).moves({verbose: true});
      if (!moves.length) return;
      const move = pick(moves);
      if (rnd() < 0.5) {
        await typeMove(page, rnd() < 0.5 ? move.san : move.lan);
        return;
      }
      for (const square of [move.from, move.to]) {
        const box = await page.$eval(`#board rect[data-square="${square}"]`, (r) => r.getBoundingClientRect().toJSON());
        await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      }
      const queen = `#board .promotion-dialog-button[data-piece="${move.color}q"]`;
      if (move.promotion && (await page.$(queen))) await page.click(queen);
    },
    async key() {
      await page.evaluate(() => document.activeElement.blur());
      await page.keyboard.press(pick(["ArrowLeft", "ArrowRight", "Home", "End"]));
    },
    async pause() {
      await new Promise((r) => setTimeout(r, rnd() * 800));
    },
    async reload() {
      await page.reload({waitUntil: "load"});
      await until(page, "the engine after a reload", () => document.body.dataset.engine === "ready");
    },
  };
  const names = ["press", "press", "choose", "tick", "move", "move", "move", "move", "key", "pause", "pause", "reload"];
  for (let i = 0; i < 200; i++) {
    const name = pick(names);
    await actions[name]();
    const now = await shown();
    const where = `after action ${i} (${name})`;
    assert.doesNotThrow(() => gameOf(now), `the move list ${now.sans.join(" ")} is no game ${where}`);
    assert.equal(now.plies, String(now.sans.length), where);
    assert.equal(now.stored.game.moves.length, now.sans.length, `the stored game is not the listed one ${where}`);
    assert.notEqual(now.state, "error", where);
    assert.deepEqual(page.errors, [], where);
  }
});

test("without JavaScript the page says it needs it", async (t) => {
  const context = await browser.createBrowserContext();
  t.after(() => context.close());
  const page = await context.newPage();
  await page.setJavaScriptEnabled(false);
  await page.goto(url, {waitUntil: "load"});
  const shown = await page.evaluate(() => document.body.innerText.trim());
  assert.match(shown, /needs JavaScript/);
  assert.doesNotMatch(shown, /Loading/);
});

// What localStorage holds may be from an older page or damaged: a new game then.
test("a damaged stored game gives way to a new one", async (t) => {
  const page = await openPage(t);
  const stored = [
    "{not json",
    JSON.stringify({version: 1, settings: {side: "w"}, game: {startFen: null, moves: ["e2e4", "e2e4"], human: "w", clock: null, ended: null}}),
    JSON.stringify({version: 1, settings: {movetime: "no such"}, game: {startFen: "not a fen", moves: [], human: "w"}}),
    JSON.stringify({version: 99, game: {}}),
  ];
  for (const value of stored) {
    await page.evaluate((v) => localStorage.setItem("tolvarine.page", v), value);
    await page.reload({waitUntil: "load"});
    await turnAfter(page, 0);
    assert.equal(await page.$eval("#movetime", (e) => e.value), "2000", value);
    await typeMove(page, "e4");
    await turnAfter(page, 2);
  }
  assert.deepEqual(page.errors, []);
});

// Every visible text on the page, and the board's coordinates, against what
// is behind them: the ratios under 4.5:1, and how many texts were seen.
const lowContrast = (page) =>
  page.evaluate(() => {
    const rgb = (css) => css.match(/[\d.]+/g).map(Number);
    const lum = ([r, g, b]) => {
      const c = [r, g, b].map((v) => {
        v /= 255;
        return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
    };
    const ratio = (a, b) => {
      const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p);
      return (x + 0.05) / (y + 0.05);
    };
    const background = (el) => {
      for (let e = el; e; e = e.parentElement) {
        const c = getComputedStyle(e).backgroundColor;
        const v = rgb(c);
        if (v.length === 3 || v[3] > 0) return v.slice(0, 3);
      }
      return [255, 255, 255];
    };
    const found = [];
    let seen = 0;
    for (const el of document.querySelectorAll("body *:not(svg *)")) {
      const own = [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim());
      if (!own || !el.checkVisibility() || el.closest(".visually-hidden")) continue;
      seen++;
      const r = ratio(rgb(getComputedStyle(el).color).slice(0, 3), background(el));
      if (r < 4.5) found.push(`${el.tagName}#${el.id}.${el.className} "${el.textContent.trim().slice(0, 20)}" ${r.toFixed(2)}`);
    }
    const squares = {
      white: rgb(getComputedStyle(document.querySelector("#board .square.white")).fill),
      black: rgb(getComputedStyle(document.querySelector("#board .square.black")).fill),
    };
    for (const c of document.querySelectorAll("#board .coordinate")) {
      const on = c.classList.contains("white") ? squares.white : squares.black;
      const r = ratio(rgb(getComputedStyle(c).fill), on);
      if (r < 4.5) found.push(`coordinate ${c.textContent} ${r.toFixed(2)}`);
    }
    return {found, seen};
  });

test("the page's text has a contrast of 4.5:1 at least", async (t) => {
  const page = await openPage(t);
  await page.click("#import summary");
  const opened = await lowContrast(page);
  assert.deepEqual(opened.found, [], "as the page opens");
  assert.ok(opened.seen > 25, `only ${opened.seen} texts seen`);
  // A clock game's move list, the analysis' lines, bar and clocks.
  await choose(page, "clock", "3+2");
  await typeMove(page, "e4");
  await turnAfter(page, 2);
  await page.click("#analysis-mode");
  await until(page, "the analysis", () => document.querySelectorAll("#lines li").length === 3);
  const analysing = await lowContrast(page);
  assert.deepEqual(analysing.found, [], "on the analysis board");
  assert.ok(analysing.seen > opened.seen, `${analysing.seen} texts seen on the analysis board`);
});
