// Usage: node tests/web/browser_test.mjs WEB_DIR ARTEFACT_DIR
// The page in headless Chromium, served once with the cross-origin isolation
// headers and once without: a game of 20 moves played by clicking squares,
// every engine move checked against chess.js from the board the page shows,
// takebacks, Move now during a 30-second think, the thinking lines, the
// result at the end of a game, playing Black, the phone layout. Screenshots
// go to ARTEFACT_DIR. The run fails, never hangs, when the engine does not answer.
import {mkdirSync} from "node:fs";
import {createRequire} from "node:module";
import {dirname, join, resolve} from "node:path";
import {fileURLToPath} from "node:url";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const require = createRequire(join(repo, "web/package.json"));
const puppeteer = require("puppeteer-core");
const {Chess} = require("chess.js");
const {serve} = await import(join(repo, "web/serve.mjs"));

const [webDir, artefacts] = process.argv.slice(2);
if (!webDir || !artefacts) {
  console.error("usage: node tests/web/browser_test.mjs WEB_DIR ARTEFACT_DIR");
  process.exit(2);
}
mkdirSync(artefacts, {recursive: true});

const OVERALL_SECONDS = 240;
const ENGINE_ANSWER_MS = 20000; // a 0.5-second move, with a slow machine's margin
const MOVE_NOW_MS = 1000;

let browser;
const overall = setTimeout(() => {
  console.error(`FAILED: no end after ${OVERALL_SECONDS} s`);
  process.exit(1);
}, OVERALL_SECONDS * 1000);

// A reproducible choice of the player's moves.
function random(seed) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function check(condition, message) {
  if (!condition) throw new Error(message);
}

// The pieces the page's board shows, as square → piece ("e2" → "wp").
const shownBoard = (page) =>
  page.$$eval("#board g[data-piece][data-square]", (pieces) =>
    Object.fromEntries(
      pieces.filter((p) => p.getAttribute("visibility") !== "hidden")
        .map((p) => [p.dataset.square, p.dataset.piece]),
    ),
  );

function boardOf(game) {
  const pieces = {};
  for (const row of game.board()) {
    for (const cell of row) if (cell) pieces[cell.square] = cell.color + cell.type;
  }
  return pieces;
}

const sameBoard = (a, b) =>
  Object.keys(a).length === Object.keys(b).length && Object.keys(a).every((s) => a[s] === b[s]);

const dataset = (page) => page.evaluate(() => ({...document.body.dataset}));

async function waitFor(page, what, predicate, timeout = ENGINE_ANSWER_MS, ...args) {
  try {
    await page.waitForFunction(predicate, {timeout, polling: 50}, ...args);
  } catch {
    throw new Error(`timed out waiting for ${what}; page state ${JSON.stringify(await dataset(page))}`);
  }
}

const waitForTurn = (page, plies) =>
  waitFor(
    page,
    `the player's turn after ${plies} plies`,
    (n) => document.body.dataset.plies === String(n) &&
      ["human", "over"].includes(document.body.dataset.state),
    ENGINE_ANSWER_MS,
    plies,
  );

// Found and measured in one step: the board may redraw its squares between
// two calls (a new game turns it).
async function clickSquare(page, square) {
  const box = await page.$eval(`#board rect[data-square="${square}"]`, (rect) => {
    const {x, y, width, height} = rect.getBoundingClientRect();
    return {x, y, width, height};
  });
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

// Plays `move` on the page by clicking its squares (and the queen of the
// promotion dialog).
async function clickMove(page, move, game) {
  // A click while the pieces still move to the last position is refused.
  check(await showsBoard(page, boardOf(game)), "the board does not show the game");
  await waitFor(page, "the pieces to stop", () => document.body.dataset.board === "still", 3000);
  await clickSquare(page, move.from);
  await clickSquare(page, move.to);
  if (move.promotion) {
    const queen = `#board .promotion-dialog-button[data-piece="${move.color}q"]`;
    await page.waitForSelector(queen, {visible: true, timeout: 5000});
    await page.click(queen);
  }
}

// The board as the page shows it once `accept` takes it, or the last one
// seen after `timeout` ms: the pieces may still be moving.
async function settledBoard(page, accept, timeout = 3000) {
  const until = Date.now() + timeout;
  for (;;) {
    const shown = await shownBoard(page);
    if (accept(shown) || Date.now() > until) return shown;
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The legal move of `game` that leads to the board the page shows; fails
// when the engine's move is none of them.
async function engineMoveShown(page, game) {
  const successors = game.moves({verbose: true}).map((m) => {
    const after = new Chess(game.fen());
    after.move(m);
    return {move: m, board: boardOf(after)};
  });
  const match = (shown) => successors.find((s) => sameBoard(s.board, shown));
  const shown = await settledBoard(page, (b) => match(b) !== undefined);
  const found = match(shown);
  check(found, `the engine's move is not legal: board ${JSON.stringify(shown)} after ${game.fen()}`);
  game.move(found.move);
  return found.move.san;
}

const showsBoard = async (page, expected) =>
  sameBoard(await settledBoard(page, (b) => sameBoard(b, expected)), expected);

function expectedResult(game) {
  if (game.isCheckmate()) return game.turn() === "w" ? "0-1" : "1-0";
  if (game.isDraw()) return "1/2-1/2";
  return "";
}

async function setOption(page, id, value) {
  await page.select(`#${id}`, value);
}

// One human move and the engine's reply, both checked; false at the end of a
// game (the page's result checked too).
async function playMove(page, game, pick) {
  const moves = game.moves({verbose: true});
  const quiet = moves.filter((m) => !m.promotion);
  const move = (quiet.length ? quiet : moves)[Math.floor(pick() * (quiet.length || moves.length))];
  await clickMove(page, move, game);
  game.move(move);
  await waitForTurn(page, game.history().length + (game.isGameOver() ? 0 : 1));
  if (!game.isGameOver()) await engineMoveShown(page, game);
  const state = await dataset(page);
  if (game.isGameOver()) {
    check(state.state === "over", `the game is over (${game.fen()}) but the page says ${state.state}`);
    check(state.result === expectedResult(game), `result ${state.result}, expected ${expectedResult(game)}`);
    return false;
  }
  check(state.state === "human", `expected the player's turn, the page says ${state.state}`);
  return true;
}

async function newGame(page) {
  await page.click("#new-game");
  await waitForTurn(page, 0);
  return new Chess();
}

async function runOn(page, url, isolated, label) {
  await page.setViewport({width: 1200, height: 900});
  const errors = [];
  page.on("dialog", (d) => d.accept());
  page.on("pageerror", (e) => errors.push(e.message));
  // Warnings too: the board warned of a missing piece when the page set it
  // inside the validation of the player's own move.
  page.on("console", (m) => ["error", "warn"].includes(m.type()) && errors.push(`${m.type()}: ${m.text()}`));

  const opened = Date.now();
  await page.goto(url, {waitUntil: "load"});
  await waitFor(page, "the engine to load", () => document.body.dataset.engine === "ready");
  const startup = await page.evaluate(() => ({
    ready: window.tolvarineEngineReadyAt,
    isolated: window.crossOriginIsolated,
  }));
  console.log(`${label}: engine ready ${startup.ready.toFixed(0)} ms after navigation (${Date.now() - opened} ms as the test saw it)`);
  check(startup.isolated === isolated, `crossOriginIsolated is ${startup.isolated}, expected ${isolated}`);

  await setOption(page, "movetime", "500");
  let game = await newGame(page);
  const pick = random(isolated ? 7 : 11);
  let humanMoves = 0;
  let games = 1;
  let sawSearchLine = false;
  let pv = null;
  while (humanMoves < 20) {
    const more = await playMove(page, game, pick);
    humanMoves++;
    sawSearchLine ||= await page.$$eval("#thinking .depth", (d) => d.some((e) => /^d\d+$/.test(e.textContent)));
    // Read before a game that ended makes way for a new one, which clears the lines.
    pv = (await page.$$eval("#thinking li", (items) => items.map((li) => li.textContent)))[0] ?? pv;
    const sans = await page.$$eval("#moves li", (items) => items.map((i) => i.textContent).join(" "));
    check(sans === game.history().join(" "), `move list "${sans}", expected "${game.history().join(" ")}"`);
    if (!more) {
      games++;
      game = await newGame(page);
    }
  }
  check(sawSearchLine, "no thinking line with a depth was shown");
  console.log(`${label}: 20 moves played in ${games} game(s), every engine move legal; last thinking line "${pv}"`);

  // Take back after the engine's reply: the position before the player's
  // move, in a new game (after an end there is no take back).
  game = await newGame(page);
  const before = boardOf(game);
  const plies = game.history().length;
  await playMove(page, game, pick);
  await page.click("#take-back");
  await waitForTurn(page, plies);
  check(await showsBoard(page, before), "take back did not restore the position");
  // ... and while the engine thinks, which drops its search: from a new
  // game without the book, where no quick mate or book move ends the
  // search before it is seen.
  game = await newGame(page);
  await page.click("#book");
  const fresh = boardOf(game);
  await setOption(page, "movetime", "5000");
  const move = game.moves({verbose: true}).find((m) => m.san === "e4");
  await clickMove(page, move, game);
  await waitFor(page, "the engine to think", () => document.body.dataset.state === "thinking");
  await page.click("#take-back");
  await waitForTurn(page, 0);
  check(await showsBoard(page, fresh), "take back during a search did not restore the position");
  await new Promise((r) => setTimeout(r, 300));
  check((await dataset(page)).plies === "0", "the abandoned search's move was played");
  console.log(`${label}: take back restores the position, after the reply and during the search`);

  // Move now during a 30-second think, the book still off.
  await setOption(page, "movetime", "30000");
  await clickMove(page, move, game);
  game.move(move);
  await waitFor(page, "the engine to think", () => document.body.dataset.state === "thinking");
  await waitFor(page, "a deep thinking line", () =>
    [...document.querySelectorAll("#thinking .depth")].some((e) => Number(e.textContent.slice(1)) >= 5),
  );
  // The median of a few probes: a page the engine blocks misses every one,
  // a loaded machine only some.
  const probes = [];
  for (let i = 0; i < 5; i++) {
    const asked = Date.now();
    await page.evaluate(() => 1);
    probes.push(Date.now() - asked);
    await new Promise((r) => setTimeout(r, 100));
  }
  const answer = [...probes].sort((a, b) => a - b)[2];
  check(answer < 250, `the page took ${probes.join(", ")} ms to answer while the engine thinks`);
  await page.screenshot({path: join(artefacts, `page-${label}.png`)});
  const clicked = Date.now();
  await page.click("#move-now");
  await waitFor(page, "the move after Move now", (n) => document.body.dataset.plies === String(n), MOVE_NOW_MS, game.history().length + 1);
  const took = Date.now() - clicked;
  await engineMoveShown(page, game);
  console.log(`${label}: Move now answered in ${took} ms (page answered in ${probes.join(", ")} ms while thinking)`);

  // Playing Black at the lowest strength, the book still off: the engine
  // opens, on a board turned round, and its search stops at the level's one
  // or two plies.
  await setOption(page, "movetime", "500");
  await setOption(page, "level", "500");
  await page.select("#side", "b");
  await waitForTurn(page, 1);
  game = new Chess();
  await engineMoveShown(page, game);
  const depths = await page.$$eval("#thinking .depth", (d) => d.map((e) => e.textContent));
  check(depths.length > 0 && depths.every((d) => d === "d1" || d === "d2"), `at level 500 the thinking went to ${depths.join(" ")}`);
  const rowOf = (square) =>
    page.$eval(`#board rect[data-square="${square}"]`, (r) => r.getBoundingClientRect().y);
  check((await rowOf("h8")) > (await rowOf("a1")), "playing Black, the board is not turned round");
  check(await playMove(page, game, pick), "the game as Black ended at once");
  console.log(`${label}: as Black the engine opens and the game goes on: ${game.history().join(" ")}`);

  // Phone width: the board and the panel fit without sideways scrolling.
  // (A change to a mobile viewport reloads the page.)
  await page.setViewport({width: 390, height: 844, isMobile: true, hasTouch: true});
  await waitFor(page, "the engine to load again", () => document.body.dataset.engine === "ready");
  const layout = await page.evaluate(() => ({
    scroll: document.documentElement.scrollWidth,
    width: window.innerWidth,
    board: document.getElementById("board").getBoundingClientRect().width,
  }));
  check(layout.scroll <= layout.width, `the phone layout scrolls sideways (${layout.scroll} > ${layout.width})`);
  check(layout.board > 300, `the board is ${layout.board} px wide on a phone`);
  await page.screenshot({path: join(artefacts, `page-${label}-phone.png`), fullPage: true});

  check(errors.length === 0, `errors on the page: ${errors.join("; ")}`);
}

let status = 0;
const servers = [];
try {
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu"],
  });
  for (const isolation of [true, false]) {
    const server = await serve(webDir, {isolation});
    servers.push(server);
    const label = isolation ? "isolated" : "plain";
    const page = await browser.newPage();
    try {
      await runOn(page, `http://127.0.0.1:${server.address().port}/`, isolation, label);
    } catch (e) {
      await page.screenshot({path: join(artefacts, `failure-${label}.png`)}).catch(() => {});
      throw new Error(`${label}: ${e.stack}`);
    }
    await page.close();
  }
  console.log("the page passed in Chromium, with and without the isolation headers");
} catch (e) {
  console.error(`FAILED: ${e.message}`);
  status = 1;
} finally {
  clearTimeout(overall);
  if (browser) await browser.close();
  for (const s of servers) s.close();
}
process.exit(status);
