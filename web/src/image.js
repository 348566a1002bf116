// "Copy image": the board as it is shown, as a PNG, to the clipboard (or
// downloaded where the browser does not take images there). The board's
// pieces and marks are drawn from sprite files, which a picture cannot
// load: their symbols are put into a copy of the board first.
const SIZE = 640;

async function inlined(svg) {
  const copy = svg.cloneNode(true);
  const sprites = new Map();
  for (const use of copy.querySelectorAll("use")) {
    const href = use.getAttribute("href") ?? use.getAttribute("xlink:href") ?? "";
    const [file, id] = href.split("#");
    if (!file || !id) continue;
    if (!sprites.has(file)) {
      const text = await (await fetch(file)).text();
      sprites.set(file, new DOMParser().parseFromString(text, "image/svg+xml"));
    }
    use.setAttribute("href", `#${id}`);
    use.removeAttribute("xlink:href");
  }
  // The page's styles colour the squares and marks: each element takes its computed fill and stroke.
  const live = svg.querySelectorAll("*");
  copy.querySelectorAll("*").forEach((e, i) => {
    const source = live[i];
    // Groups and sprite uses pass their colours down: only the shapes take them.
    if (!source || !["rect", "text", "path", "circle", "line", "polygon"].includes(e.tagName)) return;
    const style = getComputedStyle(source);
    e.setAttribute("fill", style.fill);
    e.setAttribute("stroke", style.stroke);
    if (style.opacity !== "1") e.setAttribute("opacity", style.opacity);
  });
  const defs = document.createElementNS("http://www.w3.org/2000/svg", "defs");
  for (const sprite of sprites.values()) {
    for (const symbol of sprite.querySelectorAll("symbol, svg > g[id], defs > *[id]")) defs.append(document.importNode(symbol, true));
  }
  copy.prepend(defs);
  copy.setAttribute("width", String(SIZE));
  copy.setAttribute("height", String(SIZE));
  return new XMLSerializer().serializeToString(copy);
}

// The board's picture as a PNG blob.
export async function boardPng(boardElement) {
  const text = await inlined(boardElement.querySelector("svg"));
  const url = URL.createObjectURL(new Blob([text], {type: "image/svg+xml"}));
  try {
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = canvas.height = SIZE;
    canvas.getContext("2d").drawImage(image, 0, 0, SIZE, SIZE);
    return await new Promise((done) => canvas.toBlob(done, "image/png"));
  } finally {
    URL.revokeObjectURL(url);
  }
}

export async function copyBoardImage(app, boardElement) {
  const {state} = app;
  let png;
  try {
    png = await boardPng(boardElement);
  } catch (e) {
    state.notes.image = `The picture could not be made (${e.message}).`;
    return app.update();
  }
  document.body.dataset.imageBytes = String(png.size);
  try {
    await navigator.clipboard.write([new ClipboardItem({"image/png": png})]);
    state.notes.image = "Picture of the board copied";
  } catch {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(png);
    link.download = "tolvarine-position.png";
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    state.notes.image = "The clipboard takes no pictures here: the picture was downloaded";
  }
  app.update();
}
