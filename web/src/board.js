// The board on the page: cm-chessboard drawn from the state (the position
// shown, its marks, the analysis arrow, the player's own arrows and circles,
// a queued premove), its theme and coordinates, and its orientation.
import {Chessboard, COLOR, FEN} from "cm-chessboard/src/Chessboard.js";
import {Markers, MARKER_TYPE} from "cm-chessboard/src/extensions/markers/Markers.js";
import {Arrows, ARROW_TYPE} from "cm-chessboard/src/extensions/arrows/Arrows.js";
import {PromotionDialog} from "cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js";
import {Accessibility} from "cm-chessboard/src/extensions/accessibility/Accessibility.js";
import {other, positionKey} from "./model.js";
import {shownPosition} from "./state.js";

const LAST_MOVE = {class: "marker-last-move", slice: "markerSquare"};
const CHECK = {class: "marker-check", slice: "markerCircleFilled"};
const PREMOVE = {class: "marker-premove", slice: "markerSquare"};
const CIRCLE = {class: "marker-drawn", slice: "markerCircle"};
const DRAWN = {class: "arrow-drawn"};

// The promotion dialog is in the accessibility tree only while it is shown:
// hidden, its group is an empty modal dialog to a screen reader.
class PromotionChoice extends PromotionDialog {
  constructor(chessboard, props) {
    super(chessboard, props);
    this.promotionDialogGroup.removeAttribute("role");
    this.promotionDialogGroup.setAttribute("aria-hidden", "true");
  }

  setDisplayState(displayState) {
    const group = this.promotionDialogGroup;
    if (displayState === "hidden") {
      group.removeAttribute("role");
      group.setAttribute("aria-hidden", "true");
    } else {
      group.setAttribute("role", "dialog");
      group.removeAttribute("aria-hidden");
    }
    super.setDisplayState(displayState);
  }
}

export function createBoard(element) {
  const board = new Chessboard(element, {
    position: FEN.start,
    assetsUrl: "./assets/",
    style: {cssClass: "default", borderType: "none", animationDuration: 150},
    extensions: [
      {class: Markers, props: {autoMarkers: MARKER_TYPE.square}},
      {class: Arrows},
      {class: PromotionChoice},
      {class: Accessibility, props: {language: "en", keyboardMoveInput: true, movePieceForm: false, piecesAsList: false}},
    ],
  });
  board.view.svg.setAttribute("aria-label", "Chessboard: arrow keys choose a square, Enter picks a piece up and puts it down");
  // A move is drawn at once; the board's own move input, finishing a moment
  // later, has by then reset its target square and would reveal the piece
  // on no square at all.
  const revealPiece = board.view.setPieceVisibility.bind(board.view);
  board.view.setPieceVisibility = (square, visible) => {
    if (square) revealPiece(square, visible);
  };
  // The board's table for screen readers has an empty corner header cell;
  // an empty cell it is.
  const table = element.querySelector(".cm-chessboard-accessibility") ?? element;
  const mendCorner = () => {
    for (const th of table.querySelectorAll("tr:first-child th:first-child:empty")) th.replaceWith(document.createElement("td"));
  };
  new MutationObserver(mendCorner).observe(table, {childList: true, subtree: true});
  mendCorner();

  const view = {
    board,
    sliding: 0, // pieces sliding or the board turning: a pointer move then is refused
    drawn: false,

    // Counts an animation of the board's while it runs.
    moving(animation) {
      view.sliding++;
      document.body.dataset.board = "moving";
      return animation.finally(() => {
        if (--view.sliding === 0) document.body.dataset.board = "still";
      });
    },

    // The player's side at the bottom (the other, flipped). Turning redraws
    // the squares, and a move being picked there is lost: only on a change,
    // and one turn at a time.
    orient(state) {
      const bottom = state.flipped ? other(state.game.human) : state.game.human;
      const wanted = bottom === "w" ? COLOR.white : COLOR.black;
      if (board.boardTurning) return;
      if (board.getOrientation() !== wanted) view.moving(board.setOrientation(wanted)).then(() => view.orient(state));
    },

    draw(state) {
      const {chess} = shownPosition(state);
      // The first position of a page load is put down at once, not slid to.
      view.moving(board.setPosition(chess.fen(), view.drawn && !document.hidden));
      view.drawn = true;
      for (const type of [LAST_MOVE, CHECK, PREMOVE, CIRCLE]) board.removeMarkers(type);
      const last = chess.history({verbose: true}).at(-1);
      if (last) for (const square of [last.from, last.to]) board.addMarker(LAST_MOVE, square);
      if (chess.inCheck()) board.addMarker(CHECK, chess.findPiece({type: "k", color: chess.turn()})[0]);
      if (state.premove) for (const square of [state.premove.from, state.premove.to]) board.addMarker(PREMOVE, square);
      board.removeArrows();
      const best = state.mode === "analysis" && state.analysis?.lines[0]?.pv[0];
      if (best) board.addArrow(ARROW_TYPE.default, best.slice(0, 2), best.slice(2, 4));
      for (const shape of state.shapes[positionKey(chess.fen())] ?? []) {
        if (shape.from === shape.to) board.addMarker(CIRCLE, shape.from);
        else board.addArrow(DRAWN, shape.from, shape.to);
      }
      element.dataset.theme = state.settings.theme;
      element.classList.toggle("no-coordinates", !state.settings.coordinates);
    },
  };
  return view;
}

// The square under a point of the page, or null.
export function squareAt(x, y) {
  const hit = document.elementsFromPoint(x, y).find((e) => e.closest && e.closest("#board [data-square]"));
  return hit ? hit.closest("[data-square]").dataset.square : null;
}
