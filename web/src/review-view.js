// The game review on the page: its progress, the evaluation graph under the
// board (a point per position, to go there), and the marked moves with the
// engine's better move.
import {graphPoints} from "./review.js";
import {playUci, rulesAt} from "./model.js";

const SVG = "http://www.w3.org/2000/svg";
const WIDTH = 400;
const HEIGHT = 100;
const $ = (id) => document.getElementById(id);

function svg(name, attributes) {
  const e = document.createElementNS(SVG, name);
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, String(v));
  return e;
}

export function drawReview(state, onView) {
  const review = state.mode === "play" ? state.review : null;
  $("review-area").hidden = !review;
  document.body.dataset.review = review ? (review.running ? "running" : "done") : "";
  if (!review) {
    $("review-marks").replaceChildren();
    return;
  }
  $("review-progress").textContent = review.running
    ? `Reviewing: ${review.done} of ${review.total} positions analysed…`
    : `Reviewed: ${review.done} of ${review.total} positions${review.searchMs ? `, in ${(review.searchMs / 1000).toFixed(1)} s` : ""}.`;
  const graph = $("review-graph");
  graph.replaceChildren();
  graph.setAttribute("viewBox", `0 0 ${WIDTH} ${HEIGHT}`);
  graph.append(svg("rect", {x: 0, y: 0, width: WIDTH, height: HEIGHT, class: "graph-black"}));
  const points = graphPoints(review.evals, WIDTH, HEIGHT);
  if (points.length) {
    // White's share of the box from the bottom, as the bar does from the left.
    const area = `M0,${HEIGHT} ` + points.map((p) => `L${p.x.toFixed(1)},${p.y.toFixed(1)}`).join(" ") + ` L${points.at(-1).x.toFixed(1)},${HEIGHT} Z`;
    graph.append(svg("path", {d: area, class: "graph-white"}));
  }
  graph.append(svg("line", {x1: 0, y1: HEIGHT / 2, x2: WIDTH, y2: HEIGHT / 2, class: "graph-middle"}));
  const shown = state.viewPly ?? review.evals.length - 1;
  const judged = review.judged ?? [];
  for (const p of points) {
    const mark = p.ply > 0 ? judged[p.ply - 1]?.mark : null;
    const dot = svg("circle", {cx: p.x, cy: p.y, r: p.ply === shown ? 5 : 3.5, class: `graph-point${mark ? ` mark-${mark.name}` : ""}${p.ply === shown ? " current" : ""}`, "data-ply": p.ply});
    const title = svg("title", {});
    title.textContent = p.ply === 0 ? "The start" : `After move ${p.ply}${mark ? `: ${mark.name}` : ""}`;
    dot.append(title);
    dot.addEventListener("click", () => onView(p.ply));
    graph.append(dot);
  }
  const list = $("review-marks");
  list.replaceChildren();
  const moves = state.game.chess.history({verbose: true});
  for (const j of judged) {
    if (!j.mark) continue;
    const move = moves[j.ply - 1];
    const entry = review.positions[j.ply - 1];
    const item = document.createElement("li");
    const button = document.createElement("button");
    button.type = "button";
    button.className = `mark-${j.mark.name}`;
    const number = move.before.split(" ")[5];
    button.textContent = `${number}${move.color === "w" ? "." : "…"} ${move.san}${j.mark.sign}`;
    button.addEventListener("click", () => onView(j.ply - 1));
    const better = entry?.best && entry.best !== move.lan ? playUci(rulesAt(move.before, state.game.chess960), entry.best)?.san : "";
    item.append(button, ` ${j.mark.name} (${j.loss.toFixed(0)}% of the winning chances)${better ? `; better was ${better}` : ""}`);
    list.append(item);
  }
  if (!list.children.length && !review.running) list.append(Object.assign(document.createElement("li"), {textContent: "No inaccuracy, mistake or blunder found."}));
}
