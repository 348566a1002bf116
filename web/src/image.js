// "Copy image": the board as it is shown, as a PNG, to the clipboard (or
// downloaded where the browser does not take images there). The board's
// pieces and marks are drawn from sprites outside its SVG, which a picture
// cannot reach: they are put into a copy of the board first.
const SIZE = 640;

async function inlined(svg) {
  const copy = svg.cloneNode(true);
  // The page's styles colour the squares and marks: each shape takes its
  // computed fill and stroke (groups pass theirs down; a sprite's use passes
  // its own to what the sprite leaves unset).
  const live = svg.querySelectorAll("*");
  copy.querySelectorAll("*").forEach((e, i) => {
    const source = live[i];
    if (!source || !["rect", "text", "path", "circle", "line", "polygon", "use"].includes(e.tagName)) return;
    const style = getComputedStyle(source);
    e.setAttribute("fill", style.fill);
    e.setAttribute("stroke", style.stroke);
    if (style.opacity !== "1") e.setAttribute("opacity", style.opacity);
    if (style.display === "none") e.setAttribute("display", "none");
    if (style.mixBlendMode !== "normal") e.setAttribute("style", `mix-blend-mode: ${style.mixBlendMode}`);
    if (e.tagName === "text") e.setAttribute("font-family", style.fontFamily);
  });
  // The sprites' pieces and marks, from the page (the board keeps its
  // sprites in the document) or from their files.
  const defs = document.createElementNS("http://www.w3.org/2000/svg", "defs");
  const files = new Map();
  const taken = new Set();
  for (const use of copy.querySelectorAll("use")) {
    const href = use.getAttribute("href") ?? use.getAttribute("xlink:href") ?? "";
    const [file, id] = href.split("#");
    if (!id) continue;
    use.setAttribute("href", `#${id}`);
    use.removeAttribute("xlink:href");
    if (taken.has(id)) continue;
    taken.add(id);
    let source = file ? null : document.getElementById(id);
    if (file) {
      if (!files.has(file)) files.set(file, new DOMParser().parseFromString(await (await fetch(file)).text(), "image/svg+xml"));
      source = files.get(file).getElementById(id);
    }
    if (source) defs.append(document.importNode(source, true));
  }
  copy.prepend(defs);
  const {width, height} = svg.getBoundingClientRect();
  copy.setAttribute("viewBox", `0 0 ${width} ${height}`);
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
