// The page: a game against the engine, an analysis board and a game review.
// One state object (state.js) is changed by every action (play.js,
// analysis.js, input.js) and the page is drawn from it (view.js, board.js);
// the engine runs in a worker (engine.js); each tab keeps its game
// (storage.js). Here the parts are put together and the controls wired.
import {Engine} from "./engine.js";
import {createState, phase, shownGame, shownPly, shownPosition} from "./state.js";
import {allowed, SETTINGS} from "./settings.js";
import * as Storage from "./storage.js";
import {createBoard} from "./board.js";
import {$, render, showClocks} from "./view.js";
import {boardInput, stepKeys, typedMove} from "./input.js";
import {afterChange, checkFlag, confirmDiscard, heardThinking, newGame, offerDraw, resign, startGame, takeBack} from "./play.js";
import {heardAnalysis, heardReview, review, setMode, view} from "./analysis.js";
import {pgnText, readFen, readPgn} from "./pgn.js";
import {buildGame} from "./model.js";
import {openingName} from "./openings.js";
import {copyBoardImage} from "./image.js";

const state = createState();
const boardView = createBoard($("board"));

// The page's parts; what changes is in `state` but for these handles.
const app = {
  state,
  flagTimer: null,
  openings: null, // the named openings' table, once loaded
  audio: null,
  boardDue: false,
  confirm: (text) => window.confirm(text),
  // After every change: kept, and drawn (the board once the current event is
  // done: the player's own move puts its piece down itself after it is
  // validated, and a board set before that finds no piece to move).
  update() {
    Storage.save(state);
    app.draw();
  },
  // The page drawn again, nothing changed (a tab shown again).
  draw() {
    const opening = openingName(app.openings, shownGame(state), shownPly(state));
    render(state, {onView: (ply) => view(app, ply), opening});
    if (phase(state) === "human") window.tolvarinePlayableAt ??= performance.now();
    boardView.orient(state);
    if (app.boardDue) return;
    app.boardDue = true;
    queueMicrotask(() => {
      app.boardDue = false;
      boardView.draw(state);
    });
  },
  announce(text) {
    const region = $("announce");
    region.textContent = "";
    // A fresh node, a moment later: a screen reader reads a repeated text again.
    setTimeout(() => (region.textContent = text), 30);
    if (state.settings.sound) beep(app);
  },
};

app.engine = new Engine({
  onInfo: (info, tag) => {
    if (tag === "analysis") heardAnalysis(app, info);
    else if (tag === "review") return heardReview(app, info);
    else heardThinking(app, info);
    app.draw();
  },
  onReady: () => {
    state.engine.status = "ready";
    if (state.engine.readyAt === undefined) setTimeout(afterReady);
    state.engine.readyAt ??= performance.now();
    window.tolvarineEngineReadyAt ??= state.engine.readyAt;
    app.update();
  },
  onError: (message) => {
    // A crash after a good start is told apart from a site without its engine.
    const started = state.engine.readyAt !== undefined;
    state.engine.status = "error";
    state.engine.message = started ? "The engine stopped" : "The engine could not be loaded";
    state.engine.detail = started
      ? `The engine stopped (${message}). Reload the page to go on: the game is kept.`
      : `The engine could not be loaded (${message}). Reload the page to try again; ` +
        "if that does not help, the site may be missing its tolvarine.wasm.";
    app.announce(`${state.engine.message}.`);
    if (state.game) app.update();
  },
});

function beep(app) {
  try {
    const audio = (app.audio ??= new AudioContext());
    const tone = audio.createOscillator();
    const gain = audio.createGain();
    tone.frequency.value = 660;
    gain.gain.setValueAtTime(0.08, audio.currentTime);
    gain.gain.exponentialRampToValueAtTime(0.001, audio.currentTime + 0.12);
    tone.connect(gain).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.12);
  } catch {
    // No audio here: the move is still announced in words.
  }
}

// ---- the settings: a control changes the state; the view sets the control ----

// Settings that start a new game once confirmed; a refusal leaves the state,
// and so the control, as it was.
const GAME_SETTINGS = new Set(["side", "variant", "clock", "custom-minutes", "custom-increment"]);

function changeSetting(id, value) {
  if (!allowed(id, value) || state.settings[id] === value) return app.update();
  const starts = GAME_SETTINGS.has(id) || (id === "start-number" && state.settings.variant === "960");
  if (starts && !confirmDiscard(app)) return app.update();
  state.settings[id] = value;
  if (starts) newGame(app);
  else if (id === "multipv" && state.mode === "analysis") afterChange(app);
  else app.update();
}

for (const [id, [initial]] of Object.entries(SETTINGS)) {
  const el = $(id);
  if (!el) continue;
  el.addEventListener("change", () => changeSetting(id, typeof initial === "boolean" ? el.checked : el.value));
}

// ---- text in and out ----

async function copyText(text, noteId, done, field) {
  try {
    await navigator.clipboard.writeText(text);
    state.notes[noteId] = done;
  } catch {
    // No clipboard access (a plain http address, a refused permission): the
    // text is selected for the user to copy.
    $(field).hidden = false;
    $(field).select();
    state.notes[noteId] = "Select and copy the text below";
  }
  app.update();
}

function startFromFen() {
  const read = readFen($("fen-input").value);
  if (read.ok && confirmDiscard(app)) {
    newGame(app, {startFen: read.fen});
    state.notes.import = {ok: true, text: "A new game from the FEN position."};
  } else if (!read.ok) {
    state.notes.import = {ok: false, text: read.message};
  }
  app.update();
}

function importPgn() {
  const read = readPgn($("pgn-input").value);
  if (read.ok && confirmDiscard(app)) {
    newGame(app, {startFen: read.startFen, moves: read.moves});
    state.notes.import = {ok: true, text: read.message};
  } else if (!read.ok) {
    state.notes.import = {ok: false, text: read.message};
  }
  app.update();
}

function resumeRecent() {
  const chosen = state.recent[Number($("recent").value)];
  if (!chosen || !confirmDiscard(app)) return;
  try {
    startGame(app, buildGame(chosen.game));
  } catch {
    // A game kept by an older page: not offered again.
    state.recent = state.recent.filter((r) => r !== chosen);
    app.update();
  }
}

// ---- wiring ----

boardView.board.enableMoveInput(boardInput(app, boardView));
const click = (id, action) => $(id).addEventListener("click", action);
click("new-game", () => confirmDiscard(app) && newGame(app));
click("take-back", () => takeBack(app));
click("resign", () => resign(app));
click("offer-draw", () => offerDraw(app));
click("review", () => review(app));
click("flip", () => {
  state.flipped = !state.flipped;
  app.update();
});
click("move-now", () => app.engine.moveNow());
click("analysis-mode", () => setMode(app, state.mode === "analysis" ? "play" : "analysis"));
click("copy-pgn", () => copyText(pgnText(state.game), "pgn", "PGN copied", "pgn-text"));
click("copy-fen", () => copyText(shownPosition(state).chess.fen(), "pgn", "FEN copied", "fen-text"));
click("copy-image", () => copyBoardImage(app, $("board")));
click("fen-start", startFromFen);
click("pgn-import", importPgn);
click("resume", resumeRecent);
$("move-form").addEventListener("submit", (e) => typedMove(app, e));
for (const [id, ply] of [["first", () => 0], ["back", (at) => at - 1], ["forward", (at) => at + 1], ["last", (at, total) => total]]) {
  click(`step-${id}`, () => {
    const holder = state.mode === "analysis" ? state.analysis : state;
    const total = shownGame(state).chess.history().length;
    view(app, ply(holder.viewPly ?? total, total));
  });
}
document.addEventListener("keydown", (e) => stepKeys(app, e));
// A tab shown again redraws at once; its timers were slowed while hidden.
document.addEventListener("visibilitychange", () => state.game && !checkFlag(app) && app.draw());
setInterval(() => state.game && showClocks(state), 100);
$("isolation").textContent = app.engine.stopFlag
  ? "Move now stops the search in place (cross-origin isolated)."
  : "Move now restarts the engine (the page is not cross-origin isolated).";

state.settings = Storage.restoreSettings();
state.recent = Storage.recentGames();
if (Storage.restoreGame(state)) {
  // A flag that fell while the page was closed falls now.
  if (!checkFlag(app)) afterChange(app);
} else {
  newGame(app);
}

// The named openings and the offline copy of the site come once the engine
// is ready: neither is needed to play, and on a slow line they would share
// it with the engine.
function afterReady() {
  fetch("openings.json")
    .then((r) => (r.ok ? r.json() : null))
    .then((table) => {
      app.openings = table;
      document.body.dataset.openings = table ? "loaded" : "none";
      app.draw();
    })
    .catch(() => (document.body.dataset.openings = "none"));
  if ("serviceWorker" in navigator) navigator.serviceWorker.register("sw.js").catch(() => {});
}
