// The panel drawn from the state: the controls' values, the status, the move
// list, the clocks, the thinking and analysis lines, the buttons that may be
// pressed, and the notes. Nothing here changes the state.
import * as Clock from "./clock.js";
import {colorName, gameResult, mayResign, mayTakeBack, other, plies, sanLine, scoreFor} from "./model.js";
import {SETTINGS} from "./settings.js";
import {phase, shownGame, shownPly, shownPosition, statusText} from "./state.js";
import {pgnText} from "./pgn.js";
import {drawReview} from "./review-view.js";

export const $ = (id) => document.getElementById(id);

function showControls(settings) {
  for (const [id, value] of Object.entries(settings)) {
    const el = $(id);
    if (!el) continue;
    if (typeof SETTINGS[id][0] === "boolean") el.checked = value;
    else if (el.value !== value) el.value = value;
  }
  $("start-number").disabled = settings.variant !== "960";
  $("movetime").disabled = settings.clock !== "";
  $("custom-clock").hidden = settings.clock !== "custom";
}

export function showClocks(state) {
  const game = state.game;
  const clock = game && state.mode === "play" ? game.clock : null;
  $("clock-top").hidden = $("clock-bottom").hidden = !clock;
  if (!clock) return;
  const turn = game.chess.turn();
  // The engine's clock above the board, the player's below it.
  for (const [id, color] of [["clock-top", other(game.human)], ["clock-bottom", game.human]]) {
    const el = $(id);
    const left = Clock.timeLeft(clock, color, turn);
    el.querySelector(".name").textContent = `${colorName(color)}${color === game.human ? " (you)" : ""}`;
    el.querySelector(".time").textContent = Clock.format(left);
    el.classList.toggle("running", clock.since !== null && color === turn);
    el.classList.toggle("low", left < 10000);
    el.dataset.ms = String(Math.max(0, Math.round(left)));
  }
}

function span(cls, text) {
  const s = document.createElement("span");
  s.className = cls;
  s.textContent = text;
  return s;
}

function showMoves(state, onView) {
  const game = shownGame(state);
  const moves = game.chess.history({verbose: true});
  const list = $("moves");
  list.replaceChildren();
  const ply = shownPly(state);
  const shown = ply === null ? moves.length : ply;
  const marks = state.review?.judged ?? [];
  let item = null;
  moves.forEach((m, i) => {
    if (m.color === "w" || !item) {
      item = document.createElement("li");
      item.value = Number(m.before.split(" ")[5] ?? 1);
      list.append(item);
      // A game from a position with Black to move starts on Black's half.
      if (m.color === "b") item.append("… ");
    } else {
      item.append(" ");
    }
    const button = document.createElement("button");
    button.type = "button";
    button.className = "ply";
    button.textContent = m.san;
    button.dataset.ply = String(i + 1);
    const mark = state.mode === "play" ? marks[i]?.mark : null;
    if (mark) {
      button.classList.add(`mark-${mark.name}`);
      button.append(span("mark", mark.sign));
      button.title = mark.name;
    }
    if (i + 1 === shown) button.setAttribute("aria-current", "step");
    button.addEventListener("click", () => onView(i + 1));
    item.append(button);
  });
  // The list scrolls to the move shown; the page itself stays where it is.
  const current = list.querySelector("[aria-current]");
  if (current) list.scrollTop = current.offsetTop - list.clientHeight / 2;
}

function showThinking(state) {
  const list = $("thinking");
  list.replaceChildren(
    ...state.thinking.map(({info, fen}) => {
      const item = document.createElement("li");
      const depth = info.depth === undefined ? "book" : `d${info.depth}`;
      const turn = fen.split(" ")[1];
      const score = info.mate === undefined && info.score === undefined ? "" : scoreFor(info, turn).text;
      item.append(span("depth", depth), span("score", score), span("pv", sanLine(fen, info.pv, state.game.chess960)));
      return item;
    }),
  );
}

function showAnalysis(state) {
  const on = state.mode === "analysis" && state.analysis;
  $("analysis").hidden = !on;
  $("eval-bar").hidden = !on;
  const list = $("lines");
  list.replaceChildren();
  if (!on) return;
  const {fen, lines} = state.analysis;
  if (!lines[0] || !fen) {
    $("eval-fill").style.width = "50%";
    $("eval-text").textContent = "";
    $("eval-bar").setAttribute("aria-valuenow", "50");
    $("eval-bar").setAttribute("aria-valuetext", "No evaluation yet");
  }
  if (!fen) return;
  const toMove = fen.split(" ")[1];
  lines.forEach((info, i) => {
    if (!info) return;
    const score = scoreFor(info, toMove);
    const item = document.createElement("li");
    item.append(span("score", score.text), span("depth", info.depth === undefined ? "" : `d${info.depth}`), span("pv", sanLine(fen, info.pv, state.game.chess960)));
    list.append(item);
    if (i === 0) {
      $("eval-fill").style.width = `${score.bar.toFixed(1)}%`;
      $("eval-text").textContent = score.text;
      $("eval-bar").setAttribute("aria-valuenow", score.bar.toFixed(0));
      $("eval-bar").setAttribute("aria-valuetext", `Evaluation ${score.text}`);
    }
  });
  document.body.dataset.lines = String(list.children.length);
}

function showRecent(state) {
  const select = $("recent");
  $("recent-area").hidden = state.recent.length === 0;
  // Drawn again only when the list changes: the choice made in it stays.
  const key = state.recent.map((r) => `${r.tab}@${r.saved}`).join(" ");
  if (select.dataset.key === key) return;
  select.dataset.key = key;
  const options = state.recent.map((r, i) => {
    const o = document.createElement("option");
    o.value = String(i);
    o.textContent = `${new Date(r.saved).toLocaleString()}: ${r.label}`;
    return o;
  });
  select.replaceChildren(...options);
}

export function render(state, {onView, opening}) {
  const game = state.game;
  const now = phase(state);
  const body = document.body.dataset;
  body.state = now;
  body.mode = state.mode;
  body.plies = String(plies(shownGame(state)));
  const ply = shownPly(state);
  body.view = ply === null ? "live" : String(ply);
  const result = gameResult(game);
  body.result = result ? result.score : "";
  body.engine = state.engine.status;
  body.premove = state.premove ? state.premove.from + state.premove.to : "";
  body.chess960 = game.chess960 === null ? "" : String(game.chess960);
  showControls(state.settings);
  showMoves(state, onView);
  showClocks(state);
  showAnalysis(state);
  showThinking(state);
  showRecent(state);
  drawReview(state, onView);
  $("status").textContent = statusText(state);
  $("start-note").hidden = game.chess960 === null;
  $("start-note").textContent = game.chess960 === null ? "" : `Chess960, start position ${game.chess960}`;
  $("opening").textContent = opening ?? "";
  $("opening").hidden = !opening;
  const playing = state.mode === "play";
  $("move-now").disabled = now !== "thinking";
  $("resign").disabled = !playing || !mayResign(game);
  $("take-back").disabled = !playing || !mayTakeBack(game);
  $("offer-draw").disabled = !playing || !mayResign(game) || now !== "human";
  $("review").disabled = !playing || plies(game) === 0 || now === "thinking" || state.engine.status !== "ready" || Boolean(state.review?.running);
  $("analysis-mode").setAttribute("aria-pressed", String(state.mode === "analysis"));
  $("analysis-mode").textContent = state.mode === "analysis" ? "Back to the game" : "Analysis board";
  const hide = state.settings["hide-thinking"] && playing && !result;
  $("thinking-area").hidden = hide || !playing;
  $("thinking-hidden").hidden = !hide;
  for (const [id, text] of Object.entries({"pgn-status": state.notes.pgn, "draw-status": state.notes.draw, "image-status": state.notes.image})) $(id).textContent = text;
  const imported = state.notes.import;
  $("import-status").textContent = imported ? imported.text : "";
  $("import-status").className = imported ? (imported.ok ? "ok" : "bad") : "";
  $("move-error").textContent = state.notes.move;
  $("pgn-text").value = pgnText(game);
  $("fen-text").value = shownPosition(state).chess.fen();
  if (state.engine.status === "error") {
    $("engine-error").textContent = state.engine.detail;
    $("engine-error").hidden = false;
  }
}
