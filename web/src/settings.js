// The page's settings, what each may be, and the engine options they make.
// A setting is read from the page's state, never from its control; a new
// engine option is one row of ENGINE_OPTIONS (and, if the person chooses it,
// one row of SETTINGS and a control in index.html with the same id).

// id → [default, the values it may take (a list, or a test)].
export const SETTINGS = {
  side: ["w", ["w", "b", "random"]],
  variant: ["standard", ["standard", "960"]],
  "start-number": ["", (v) => v === "" || (/^\d{1,3}$/.test(v) && Number(v) <= 959)],
  clock: ["", ["", "1+0", "3+2", "5+3", "10+5", "15+10", "custom"]],
  "custom-minutes": ["5", (v) => /^\d{1,3}(\.\d+)?$/.test(v) && Number(v) > 0 && Number(v) <= 600],
  "custom-increment": ["3", (v) => /^\d{1,3}$/.test(v) && Number(v) <= 180],
  movetime: ["2000", ["500", "1000", "2000", "5000", "10000", "30000"]],
  level: ["", ["", "2100", "1900", "1700", "1500", "1300", "1100", "900", "700", "500"]],
  multipv: ["3", ["1", "2", "3", "4", "5"]],
  theme: ["default", ["default", "green", "blue"]],
  book: [true],
  rules: [true],
  "hide-thinking": [false],
  sound: [false],
  coordinates: [true],
};

export function defaultSettings() {
  return Object.fromEntries(Object.entries(SETTINGS).map(([id, [value]]) => [id, value]));
}

// Whether `value` may be setting `id`'s.
export function allowed(id, value) {
  const entry = SETTINGS[id];
  if (!entry) return false;
  const [initial, values] = entry;
  if (typeof initial === "boolean") return typeof value === "boolean";
  if (typeof value !== "string") return false;
  return Array.isArray(values) ? values.includes(value) : values(value);
}

// Stored settings over the defaults, each one checked.
export function readSettings(stored) {
  const settings = defaultSettings();
  for (const id of Object.keys(settings)) {
    if (stored && allowed(id, stored[id])) settings[id] = stored[id];
  }
  return settings;
}

// The clock asked for: "M+I" from the list, or the custom one (minutes may
// be a fraction); the text for Clock.parseControl.
export function clockControl(settings) {
  if (settings.clock !== "custom") return settings.clock;
  return `${settings["custom-minutes"]}+${settings["custom-increment"]}`;
}

// Every option the page sets, in the order sent (UCI_Chess960 before the
// position: its castling field and moves are read by it), as a value from
// the settings and the search's purpose: "play", "analysis" or "review".
// undefined: not sent.
const full = (purpose) => purpose !== "play";
export const ENGINE_OPTIONS = [
  // The strong search in every search; a level up to 1570 plays by its own
  // search, one above on the strong search with fewer nodes.
  // 32 MB of table sit well within a browser tab.
  ["Hash", () => 32],
  ["Strong Search", () => true],
  ["useInternalOpeningBook", (s, p) => !full(p) && s.book],
  ["Book Variety", () => true],
  ["Full Rules", (s, p) => full(p) || s.rules],
  ["UCI_LimitStrength", (s, p) => !full(p) && s.level !== ""],
  ["UCI_Elo", (s, p) => (!full(p) && s.level !== "" ? Number(s.level) : undefined)],
  ["MultiPV", (s, p) => (p === "analysis" ? Number(s.multipv) : 1)],
  ["UCI_Chess960", (s, p, chess960) => chess960],
];

// name → value for a search, from the settings.
export function engineOptions(settings, purpose, chess960 = false) {
  const options = {};
  for (const [name, value] of ENGINE_OPTIONS) {
    const v = value(settings, purpose, chess960);
    if (v !== undefined) options[name] = v;
  }
  return options;
}
