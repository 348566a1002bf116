// Usage: node tests/web/features_test.mjs WEB_DIR ARTEFACT_DIR
// The page's features in headless Chromium, each in a fresh browser context
// (its own storage): a reload mid-game, a hidden page that plays on,
// a Chess960 game (its analysis and PGN too),
// the check and last-move marks, a keyboard-only game, clocks and their
// flag, FEN and PGN input, the analysis board, an engine that cannot load,
// random actions, the page without JavaScript, damaged stored games, the
// contrast of the page's text; take back and resign after the end, the
// analysis board's question on leaving, premoves, the draw offer, the game
// review, drawn arrows and circles, FEN export, a custom clock, themes,
// coordinates, the board's picture, a two-game PGN, a game per tab, offline
// reloads, and axe-core's checks. Screenshots of failures, of the analysis
// board, the review and the drawn arrows go to ARTEFACT_DIR.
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
  // Found where it is now, in view: a button pressed lower down may have scrolled the page.
  const box = await page.$eval(`#board rect[data-square="${square}"]`, (r) => {
    const b = r.getBoundingClientRect();
    if (b.top < 0 || b.bottom > innerHeight) r.scrollIntoView({block: "center"});
    return r.getBoundingClientRect().toJSON();
  });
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
    const stored = await page.evaluate(() => JSON.parse(sessionStorage.getItem("tolvarine.game")).game);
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
  const stored = await page.evaluate(() => JSON.parse(sessionStorage.getItem("tolvarine.game")).game);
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
      localStorage.setItem("tolvarine.settings", JSON.stringify({version: 2, settings}));
      sessionStorage.setItem("tolvarine.game", JSON.stringify({version: 2, mode: "play", viewPly: null,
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
    {field: "#fen-input", button: "#fen-start", value: "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1", message: /^This is not a position: /},
    {field: "#fen-input", button: "#fen-start", value: "", message: /^This is not a position: the field is empty\. The game goes on\.$/},
    {field: "#pgn-input", button: "#pgn-import", value: "1. e4 e5 2. Ke3", message: /^This is not a game that can be imported: the move Ke3 is not legal there\. The game goes on\.$/},
    {field: "#pgn-input", button: "#pgn-import", value: "", message: /^This is not a game that can be imported: the field is empty\./},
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
  for (const missing of ["tolvarine.wasm", "engine-worker.js"]) {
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
test("200 random actions leave the page consistent, the board showing the stored game", async (t) => {
  const rnd = random(7);
  const pick = (items) => items[Math.floor(rnd() * items.length)];
  const page = await openPage(t, {confirm: () => rnd() < 0.7});
  await choose(page, "movetime", "500");
  const shown = () =>
    page.evaluate(() => ({
      sans: [...document.querySelectorAll("#moves .ply")].map((e) => e.firstChild.textContent),
      plies: document.body.dataset.plies,
      state: document.body.dataset.state,
      view: document.body.dataset.view,
      stored: JSON.parse(sessionStorage.getItem("tolvarine.game") || "null"),
    }));
  // The game shown: the analysis board's line while it is on.
  const storedGame = (stored) => (stored.mode === "analysis" ? stored.analysis.game : stored.game);
  const gameOf = ({sans, stored}) => {
    const startFen = stored?.game?.startFen;
    const game = startFen ? new Chess(startFen) : new Chess();
    for (const san of sans) game.move(san);
    return game;
  };
  const actions = {
    async press() {
      const id = pick(["new-game", "take-back", "resign", "offer-draw", "review", "flip", "move-now", "analysis-mode", "step-first", "step-back", "step-forward", "step-last"]);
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
    // A right-button drag between two squares, or a click on one.
    async draw() {
      const squares = ["a1", "e4", "e4", "h8", "d5"];
      const [from, to] = [pick(squares), pick(squares)];
      const at = (sq) => page.$eval(`#board rect[data-square="${sq}"]`, (r) => {
        const b = r.getBoundingClientRect();
        return [b.x + b.width / 2, b.y + b.height / 2];
      });
      await page.mouse.move(...(await at(from)));
      await page.mouse.down({button: "right"});
      await page.mouse.move(...(await at(to)));
      await page.mouse.up({button: "right"});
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
  const names = ["press", "press", "choose", "tick", "move", "move", "move", "move", "draw", "key", "pause", "pause", "reload"];
  for (let i = 0; i < 200; i++) {
    const name = pick(names);
    await actions[name]();
    const now = await shown();
    const where = `after action ${i} (${name})`;
    assert.doesNotThrow(() => gameOf(now), `the move list ${now.sans.join(" ")} is no game ${where}`);
    assert.equal(now.plies, String(now.sans.length), where);
    const stored = storedGame(now.stored);
    assert.equal(stored.moves.length, now.sans.length, `the stored game is not the listed one ${where}`);
    // The board, once still, shows the stored game at the ply shown.
    const replayed = stored.startFen ? new Chess(stored.startFen) : new Chess();
    const ply = now.view === "live" ? stored.moves.length : Number(now.view);
    for (const m of stored.moves.slice(0, ply)) replayed.move({from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4]});
    await until(page, `the board to stop ${where}`, () => document.body.dataset.board === "still", 3000);
    const board = await shownPieces(page);
    const sorted = (pieces) => JSON.stringify(Object.entries(pieces).sort());
    if (sorted(board) !== sorted(piecesOf(replayed))) {
      // A move made meanwhile (the engine's): the stored game again.
      const again = storedGame((await shown()).stored);
      assert.ok(again.moves.length !== stored.moves.length, `the board is not the stored game ${where}`);
    }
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

// What the tab's storage holds may be from an older page or damaged: a new game then.
test("a damaged stored game gives way to a new one", async (t) => {
  const page = await openPage(t);
  const stored = [
    "{not json",
    JSON.stringify({version: 2, game: {startFen: null, moves: ["e2e4", "e2e4"], human: "w", clock: null, ended: null}}),
    JSON.stringify({version: 2, game: {startFen: "not a fen", moves: [], human: "w"}}),
    JSON.stringify({version: 2, mode: "analysis", game: {startFen: null, moves: [], human: "w"}, analysis: {game: {moves: ["e2e5"]}}}),
    JSON.stringify({version: 99, game: {}}),
  ];
  for (const value of stored) {
    await page.evaluate((v) => sessionStorage.setItem("tolvarine.game", v), value);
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

// ---- the game's end, the analysis board's question, premoves, draws ----

const enabled = (page, ids) => page.evaluate((list) => Object.fromEntries(list.map((id) => [id, !document.getElementById(id).disabled])), ids);

test("take back and resign only while a game runs", async (t) => {
  const page = await openPage(t);
  await choose(page, "movetime", "500");
  assert.deepEqual(await enabled(page, ["take-back", "resign"]), {"take-back": false, resign: false}, "before any move");
  await typeMove(page, "e4");
  await turnAfter(page, 2);
  assert.deepEqual(await enabled(page, ["take-back", "resign"]), {"take-back": true, resign: true});
  const ends = [
    ["resign", async () => page.click("#resign"), "0-1"],
    // A flag: the stored clock of this tab runs out while the page is away.
    ["flag", async () => {
      await page.evaluate(() => {
        const kept = JSON.parse(sessionStorage.getItem("tolvarine.game"));
        kept.game.clock = {base: 60000, inc: 0, w: 50, b: 60000, since: Date.now()};
        sessionStorage.setItem("tolvarine.game", JSON.stringify(kept));
      });
      await page.reload({waitUntil: "load"});
    }, "0-1"],
  ];
  for (const [name, end, result] of ends) {
    await end();
    await until(page, `the end by ${name}`, () => document.body.dataset.state === "over", 5000);
    assert.equal((await data(page)).result, result, name);
    assert.deepEqual(await enabled(page, ["take-back", "resign"]), {"take-back": false, resign: false}, `after ${name}`);
    const moves = await sans(page);
    await page.$eval("#take-back", (b) => b.click()); // a disabled button's click does nothing
    assert.deepEqual([await sans(page), (await data(page)).result], [moves, result], `take back after ${name}`);
    if (name === "resign") {
      // Back to a running game for the flag.
      await page.reload({waitUntil: "load"});
      await page.evaluate(() => {
        const kept = JSON.parse(sessionStorage.getItem("tolvarine.game"));
        kept.game.ended = null;
        sessionStorage.setItem("tolvarine.game", JSON.stringify(kept));
      });
    }
  }
  assert.deepEqual(page.errors, []);
});

test("leaving the analysis board with other moves asks; a clocked game is never changed", async (t) => {
  const cases = [
    // [clock, answer, the game afterwards]
    ["", true, ["a3"]],
    ["", false, ["e4", "e5"]],
    ["5+3", true, ["e4", "e5"]],
  ];
  for (const [clock, answer, after] of cases) {
    const page = await openPage(t, {confirm: () => answer});
    await choose(page, "movetime", "500");
    if (clock) await choose(page, "clock", clock);
    await page.click("#book");
    await page.click("#import summary");
    await page.$eval("#pgn-input", (e) => (e.value = "1. e4 e5"));
    await page.click("#pgn-import");
    await turnAfter(page, 2);
    await page.click("#analysis-mode");
    await page.click("#step-first");
    await typeMove(page, "a3");
    assert.equal((await data(page)).plies, "1");
    const asked = page.dialogs.length;
    await page.click("#analysis-mode");
    assert.equal(page.dialogs.length, asked + 1, `no question leaving the analysis (${clock || "no clock"})`);
    if (clock) assert.match(page.dialogs.at(-1), /clock/);
    // Made the game, a3 is the player's move and the engine answers it:
    // two plies either way.
    await turnAfter(page, 2);
    assert.deepEqual((await sans(page)).slice(0, after.length), after, `${clock || "no clock"}, answered ${answer}`);
    assert.equal((await data(page)).mode, "play");
    assert.deepEqual(page.errors, []);
  }
});

test("a premove is shown, played at once after the engine's move, and a click cancels one", async (t) => {
  const page = await openPage(t);
  await choose(page, "movetime", "2000");
  await page.click("#book");
  await typeMove(page, "e4");
  await until(page, "the engine to think", () => document.body.dataset.state === "thinking");
  // A pointer move is refused while the player's own move still slides.
  await until(page, "the board to settle", () => document.body.dataset.board === "still");
  await clickAt(page, "d2");
  await clickAt(page, "d4");
  assert.equal((await data(page)).premove, "d2d4");
  assert.deepEqual(await markers(page, "marker-premove"), ["d2", "d4"]);
  // A click cancels it; a second one is queued and played.
  await clickAt(page, "h5");
  assert.equal((await data(page)).premove, "");
  await clickAt(page, "g1");
  await clickAt(page, "f3");
  assert.equal((await data(page)).premove, "g1f3");
  await until(page, "the premove played", () => document.body.dataset.plies === "3" || document.body.dataset.plies === "4", ANSWER_MS);
  assert.equal((await sans(page))[2], "Nf3");
  assert.equal((await data(page)).premove, "");
  assert.deepEqual(page.errors, []);
});

test("a draw offer: declined early, accepted in a level ending past move 30", async (t) => {
  const page = await openPage(t);
  await choose(page, "movetime", "500");
  await page.click("#book");
  await typeMove(page, "e4");
  await turnAfter(page, 2);
  await page.click("#offer-draw");
  assert.match(await text(page, "#draw-status"), /^Tolvarine declines the draw \(not before move 31\)\.$/);
  assert.equal((await data(page)).result, "");
  await page.click("#import summary");
  await page.$eval("#fen-input", (e) => (e.value = "4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 40"));
  await page.click("#fen-start");
  await typeMove(page, "Kd2");
  await turnAfter(page, 2);
  await page.click("#offer-draw");
  assert.equal((await data(page)).result, "1/2-1/2");
  assert.match(await text(page, "#status"), /Draw by agreement/);
  assert.match(await text(page, "#draw-status"), /accepts/);
  assert.deepEqual(page.errors, []);
});

// ---- the review, drawn shapes, and the small features ----

test("a game review: progress, a point per position, the blunder marked with the better move", async (t) => {
  const page = await openPage(t);
  await page.click("#import summary");
  await page.$eval("#pgn-input", (e) => (e.value = "1. e4 e5 2. Qh5 Ke7 3. Qxe5#"));
  await page.click("#pgn-import");
  await until(page, "the imported mate", () => document.body.dataset.state === "over");
  await page.click("#review");
  await until(page, "the review running", () => document.body.dataset.review === "running", 3000);
  assert.match(await text(page, "#review-progress"), /^Reviewing: \d of 6 positions/);
  await until(page, "the review done", () => document.body.dataset.review === "done", 30000);
  assert.equal(await page.$$eval("#review-graph .graph-point", (p) => p.length), 6);
  const marks = await page.$$eval("#review-marks li", (l) => l.map((e) => e.textContent));
  assert.ok(marks.some((m) => /^2… Ke7\?\? blunder .*better was /.test(m)), marks.join(" | "));
  assert.ok(await page.$('#moves .ply.mark-blunder[data-ply="4"]'));
  await page.click('#review-graph .graph-point[data-ply="2"]');
  assert.equal((await data(page)).view, "2");
  await page.screenshot({path: join(artefacts, "review.png")});
  await page.setViewport({width: 390, height: 844, isMobile: true, hasTouch: true});
  // The page reloads at a phone's width: the review is kept with the game.
  await until(page, "the review after the reload", () => document.body.dataset.review === "done" && document.body.dataset.engine === "ready");
  assert.equal(await page.$$eval("#review-graph .graph-point", (p) => p.length), 6);
  await page.screenshot({path: join(artefacts, "review-phone.png"), fullPage: true});
  assert.deepEqual(page.errors, []);
});

test("arrows and circles drawn by right-drag, kept per position, cleared by a click", async (t) => {
  const page = await openPage(t);
  const centre = (square) => page.$eval(`#board rect[data-square="${square}"]`, (r) => {
    const b = r.getBoundingClientRect();
    return [b.x + b.width / 2, b.y + b.height / 2];
  });
  const rightDrag = async (from, to) => {
    await page.mouse.move(...(await centre(from)));
    await page.mouse.down({button: "right"});
    await page.mouse.move(...(await centre(to)), {steps: 4});
    await page.mouse.up({button: "right"});
  };
  await rightDrag("e2", "e4");
  await rightDrag("d5", "d5");
  const shapes = () => page.evaluate(() => ({
    arrows: [...document.querySelectorAll("#board .arrow-drawn")].map((a) => a.closest("[data-arrow]")?.dataset.arrow ?? a.dataset.arrow),
    circles: [...document.querySelectorAll("#board use.marker-drawn")].map((u) => u.parentNode.dataset.square),
  }));
  await until(page, "the shapes", () => document.querySelectorAll("#board use.marker-drawn").length === 1, 3000);
  assert.deepEqual(await shapes(), {arrows: ["e2e4"], circles: ["d5"]});
  await page.screenshot({path: join(artefacts, "arrows.png")});
  // Another position has none; back, they are there again, and over a reload.
  await choose(page, "movetime", "500");
  await typeMove(page, "e4");
  await turnAfter(page, 2);
  assert.deepEqual(await shapes(), {arrows: [], circles: []});
  await page.click("#step-first");
  await until(page, "the shapes again", () => document.querySelectorAll("#board use.marker-drawn").length === 1, 3000);
  await page.reload({waitUntil: "load"});
  await until(page, "the shapes after a reload", () => document.querySelectorAll("#board use.marker-drawn").length === 1, 5000);
  await page.setViewport({width: 390, height: 844, isMobile: true, hasTouch: true});
  await until(page, "the shapes at a phone's width", () => document.querySelectorAll("#board use.marker-drawn").length === 1, 5000);
  await page.screenshot({path: join(artefacts, "arrows-phone.png")});
  await page.setViewport({width: 1366, height: 900});
  await until(page, "the shapes at a desktop's width", () => document.querySelectorAll("#board use.marker-drawn").length === 1, 5000);
  await clickAt(page, "h6");
  assert.deepEqual(await shapes(), {arrows: [], circles: []});
  assert.deepEqual(page.errors, []);
});

test("FEN export, a custom clock, board themes, coordinates off, the opening's name, a picture of the board", async (t) => {
  const page = await openPage(t);
  await choose(page, "side", "b"); // the imported game's next move is the player's
  await page.click("#import summary");
  await page.$eval("#pgn-input", (e) => (e.value = "1. e4 e5 2. Nf3 Nc6 3. Bb5"));
  await page.click("#pgn-import");
  await until(page, "the opening's name", () => /Ruy Lopez/.test(document.getElementById("opening").textContent));
  await page.click("#copy-fen");
  await until(page, "the FEN", () => document.getElementById("pgn-status").textContent !== "", 3000);
  assert.equal(await page.$eval("#fen-text", (e) => e.value), "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3");
  await choose(page, "side", "w");
  await turnAfter(page, 0);
  await choose(page, "clock", "custom");
  await page.$eval("#custom-minutes", (e) => {
    e.value = "2.5";
    e.dispatchEvent(new Event("change"));
  });
  await page.$eval("#custom-increment", (e) => {
    e.value = "7";
    e.dispatchEvent(new Event("change"));
  });
  await turnAfter(page, 0);
  assert.equal(await page.$eval("#clock-bottom .time", (e) => e.textContent), "2:30");
  await typeMove(page, "d4");
  await until(page, "the increment", () => Number(document.querySelector("#clock-bottom").dataset.ms) > 150000, 5000);
  for (const theme of ["green", "blue"]) {
    await choose(page, "theme", theme);
    assert.equal(await page.$eval("#board", (e) => e.dataset.theme), theme);
    assert.deepEqual((await lowContrast(page)).found, [], theme);
  }
  await page.click("#coordinates");
  await until(page, "the coordinates hidden", () => getComputedStyle(document.querySelector("#board .coordinates")).display === "none", 3000);
  await page.reload({waitUntil: "load"});
  assert.deepEqual(await page.evaluate(() => [document.getElementById("theme").value, document.getElementById("coordinates").checked]), ["blue", false]);
  await page.click("#copy-image");
  await until(page, "the picture", () => document.getElementById("image-status").textContent !== "", 5000);
  assert.ok(Number((await data(page)).imageBytes) > 5000, `a picture of ${(await data(page)).imageBytes} bytes`);
  assert.deepEqual(page.errors, []);
});

test("a PGN of two games imports the first and says so", async (t) => {
  const page = await openPage(t);
  await page.click("#import summary");
  await page.$eval("#pgn-input", (e) => (e.value = '[Event "a"]\n\n1. e4 e5 2. Nf3 *\n\n[Event "b"]\n\n1. d4 d5 *\n'));
  await page.click("#pgn-import");
  await until(page, "the first game", () => document.body.dataset.plies === "3" || document.body.dataset.plies === "4");
  assert.deepEqual((await sans(page)).slice(0, 3), ["e4", "e5", "Nf3"]);
  assert.match(await text(page, "#import-status"), /^Imported 3 moves \(plies\), the first game of the text; the others were left out\.$/);
});

test("each tab keeps its own game over a reload, and offers the other's", async (t) => {
  const page = await openPage(t);
  await choose(page, "movetime", "500");
  await typeMove(page, "e4");
  await turnAfter(page, 2);
  const second = await page.browserContext().newPage();
  await second.goto(url, {waitUntil: "load"});
  await until(second, "the second tab's engine", () => document.body.dataset.engine === "ready");
  assert.equal((await data(second)).plies, "0", "a new tab took the other's game");
  await typeMove(second, "d4");
  await turnAfter(second, 2);
  for (const [tab, first] of [[page, "e4"], [second, "d4"]]) {
    await tab.reload({waitUntil: "load"});
    await turnAfter(tab, 2);
    assert.equal((await sans(tab))[0], first);
  }
  assert.match(await page.$eval("#recent", (s) => s.options[0]?.textContent ?? ""), /2 plies/);
  assert.equal(await page.$eval("#recent-area", (e) => e.hidden), false);
});

// The site from the service worker's cache, the network off, in both modes:
// a reload opens and plays, and Move now (a fresh worker without the headers) works.
for (const isolated of [true, false]) {
  test(`offline after a reload (${isolated ? "isolated" : "plain"})`, async (t) => {
    const page = await openPage(t, {at: isolated ? url : `http://127.0.0.1:${plain.address().port}/`});
    await until(page, "the service worker", () => navigator.serviceWorker.controller !== null || navigator.serviceWorker.ready.then(() => true), 10000);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload({waitUntil: "load"}); // now under the worker's control
    await until(page, "the engine", () => document.body.dataset.engine === "ready");
    const cdp = await page.createCDPSession();
    await cdp.send("Network.emulateNetworkConditions", {offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
    await page.reload({waitUntil: "load"});
    await until(page, "the engine offline", () => document.body.dataset.engine === "ready");
    assert.equal(await page.evaluate(() => window.crossOriginIsolated), isolated);
    await choose(page, "movetime", "30000");
    await page.click("#book");
    await typeMove(page, "e4");
    await until(page, "the engine to think offline", () => document.body.dataset.state === "thinking");
    await until(page, "a thinking line", () => document.querySelectorAll("#thinking li").length > 0);
    await page.click("#move-now");
    await turnAfter(page, 2);
    await typeMove(page, "d4");
    await until(page, "the engine thinking again", () => document.body.dataset.state === "thinking");
    assert.equal((await data(page)).engine, "ready");
    assert.deepEqual(page.errors, []);
  });
}

// axe-core in the page's main states.
test("no accessibility violations, and no hidden dialog in the tree", async (t) => {
  const page = await openPage(t);
  await page.addScriptTag({path: join(repo, "web/node_modules/axe-core/axe.min.js")});
  const violations = async (what) => {
    const found = await page.evaluate(async () => (await window.axe.run(document)).violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(", ")}`));
    assert.deepEqual(found, [], what);
  };
  assert.equal(await page.$$eval('#board [role="dialog"]', (d) => d.length), 0, "a hidden dialog in the tree");
  await violations("as the page opens");
  await page.click("#import summary");
  await page.$eval("#pgn-input", (e) => (e.value = "1. e4 e5 2. Qh5 Ke7 3. Qxe5#"));
  await page.click("#pgn-import");
  await until(page, "the mate", () => document.body.dataset.state === "over");
  await page.click("#review");
  await until(page, "the review done", () => document.body.dataset.review === "done", 30000);
  await violations("with the review");
  await page.click("#analysis-mode");
  await until(page, "the analysis", () => document.querySelectorAll("#lines li").length > 0 || document.body.dataset.state === "analysis");
  await violations("on the analysis board");
  await page.click("#analysis-mode");
  await page.$eval("#fen-input", (e) => (e.value = "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1"));
  await page.click("#fen-start");
  await turnAfter(page, 0);
  await until(page, "the pieces to stop", () => document.body.dataset.board === "still", 3000);
  await clickAt(page, "b7");
  await clickAt(page, "b8");
  await page.waitForSelector('#board [role="dialog"]', {timeout: 3000});
  await violations("with the promotion dialog");
});
