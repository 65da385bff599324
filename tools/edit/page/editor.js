// The page of `vartab edit`: the form, one line per row, edited cell by cell through the server
// (which holds the form and answers every edit with the whole view), and the layout panel.
"use strict";

const token = document.querySelector('meta[name="vartab-token"]').content;
const columns = ["name", "type", "dimension", "depth", "io"];
const listColumns = new Set([1, 2, 4]); // chosen from the layer's choice lists
const countNames = [
  ["components", "Components"], ["inlets", "Inlets"], ["material_inlets", "Material inlets"],
  ["heat_inlets", "Heat inlets"], ["work_inlets", "Work inlets"], ["outlets", "Outlets"],
  ["material_outlets", "Material outlets"], ["heat_outlets", "Heat outlets"],
  ["work_outlets", "Work outlets"],
];

let state = null;
let cur = { row: 0, col: 0 };
let editing = null; // {row, col, element, original}
let stopped = false;
let preview = null;

const $ = (id) => document.getElementById(id);

function el(tag, props, ...children) {
  const e = document.createElement(tag);
  if (props) for (const [k, v] of Object.entries(props)) {
    if (k === "class") e.className = v;
    else if (k === "text") e.textContent = v;
    else e.setAttribute(k, v);
  }
  for (const c of children) if (c !== null && c !== undefined) e.append(c);
  return e;
}

// Requests run one after another, in the order they were made.
let queue = Promise.resolve();
function api(route, body) {
  const run = async () => {
    const response = await fetch("/api/" + route, {
      method: "POST",
      headers: { "Content-Type": "application/json", "X-Vartab-Token": token },
      body: JSON.stringify(body || {}),
    });
    const reply = await response.json();
    if (!response.ok) {
      const error = new Error(reply.message || response.statusText);
      error.reply = reply;
      throw error;
    }
    if (reply.rows) show(reply);
    return reply;
  };
  const next = queue.then(run, run);
  queue = next.catch(() => {});
  return next;
}

function status(text, bad) {
  $("status").textContent = text;
  $("status").className = bad ? "bad" : "";
}

function failed(error) {
  status(error.message, true);
}

// ---------------------------------------------------------------- the form

function rowCount() {
  return state ? state.rows.length : 0;
}

function show(next) {
  state = next;
  $("file").textContent = state.file;
  $("dirty").textContent = state.dirty ? "unsaved changes" : "";
  if (document.activeElement !== $("function-name"))
    $("function-name").value = state.function.name;
  $("function-name").placeholder = state.function.written;
  if (document.activeElement !== $("version")) $("version").value = String(state.version);
  cur.row = Math.min(cur.row, rowCount());
  renderRows();
  renderLayout();
}

function cellCell(cells, r, c) {
  const td = el("td", { class: "cell", id: `cell-${r}-${c}`, text: cells[columns[c]] });
  td.dataset.row = r;
  td.dataset.col = c;
  return td;
}

let redrawing = false; // the form is being drawn anew: an editor taken out of it stays open

function renderRows() {
  redrawing = true;
  try {
    drawRows();
  } finally {
    redrawing = false;
  }
}

function rowElement(r, blank, cells) {
  const tr = el("tr", { id: `row-${r}`, class: blank ? "blank" : "" },
    el("td", { class: "num", text: blank ? "*" : String(r + 1) }));
  for (let c = 0; c < 5; c++) tr.append(cellCell(cells, r, c));
  const messages = el("td", { class: "messages", id: `msg-${r}` });
  if (!blank) {
    if (cells.cell_message) messages.append(el("div", { class: "cell-message", text: cells.cell_message }));
    if (cells.row_message) messages.append(el("div", { class: "row-message", text: cells.row_message }));
    if (cells.problem) messages.append(el("div", { class: "problem", text: cells.problem }));
  }
  tr.append(messages);
  return tr;
}

// What each line of the form shows, as drawn last: only lines that change are drawn again, so
// that an edit in a large form costs the lines it changes.
let drawn = [];

function drawRows() {
  const body = $("rows");
  const gridHadFocus = body.contains(document.activeElement) ||
    document.activeElement === $("form");
  const n = rowCount();
  for (let r = 0; r <= n; r++) {
    const blank = r === n;
    const cells = blank ? state.blank : state.rows[r];
    const shows = (blank ? "*" : "") + JSON.stringify(cells);
    const old = body.children[r];
    if (old && drawn[r] === shows) continue;
    const tr = rowElement(r, blank, cells);
    if (old) body.replaceChild(tr, old);
    else body.append(tr);
    drawn[r] = shows;
  }
  while (body.children.length > n + 1) body.lastChild.remove();
  drawn.length = n + 1;
  // A reply that arrives while another cell is being edited keeps that edit as it is.
  const td = editing && $(`cell-${editing.row}-${editing.col}`);
  if (td) {
    if (!td.contains(editing.element)) {
      td.textContent = "";
      td.append(editing.element);
    }
    editing.element.focus();
    return;
  }
  markCurrent(gridHadFocus);
}

function markCurrent(focus) {
  for (const e of document.querySelectorAll("#form .current, #form .current-row"))
    e.classList.remove("current", "current-row");
  const td = $(`cell-${cur.row}-${cur.col}`);
  if (!td) return;
  td.classList.add("current");
  td.parentElement.classList.add("current-row");
  if (focus) $("form").focus({ preventScroll: true });
  td.scrollIntoView({ block: "nearest", inline: "nearest" });
}

function moveTo(row, col) {
  cur.row = Math.max(0, Math.min(row, rowCount()));
  cur.col = Math.max(0, Math.min(col, 4));
  markCurrent(true);
}

// Tab order: along the line, then on to the next line.
function step(forward) {
  if (forward) {
    if (cur.col < 4) moveTo(cur.row, cur.col + 1);
    else if (cur.row < rowCount()) moveTo(cur.row + 1, 0);
  } else if (cur.col > 0) moveTo(cur.row, cur.col - 1);
  else if (cur.row > 0) moveTo(cur.row - 1, 4);
}

let starting = false; // a list being fetched for an edit

async function startEdit(initial) {
  if (editing || starting || stopped || !state) return;
  starting = true;
  try {
    await beginEdit(initial);
  } finally {
    starting = false;
  }
}

async function beginEdit(initial) {
  const { row, col } = cur;
  let list = null;
  if (col === 1) list = state.choices.type;
  else if (col === 4) list = state.choices.io;
  else if (col === 2) list = (await api("choices", { row, column: col })).choices;
  await queue; // every reply asked for before this edit has been shown
  const cells = row < rowCount() ? state.rows[row] : row === rowCount() ? state.blank : null;
  if (!cells) return;
  const original = cells[columns[col]];
  let editor;
  if (list) {
    editor = el("select", { id: "editor", "aria-label": columns[col] });
    for (const choice of list) editor.append(el("option", { value: choice, text: choice }));
    if (!list.includes(original)) editor.append(el("option", { value: original, text: original }));
    editor.value = original;
    // A character typed to start the edit picks the first choice it begins.
    if (initial !== undefined) {
      const first = list.find((c) => c.toLowerCase().startsWith(initial.toLowerCase()));
      if (first !== undefined) editor.value = first;
    }
  } else {
    editor = el("input", { id: "editor", type: "text", spellcheck: "false",
                           autocomplete: "off", "aria-label": columns[col] });
    editor.value = initial !== undefined ? initial : original;
  }
  editing = { row, col, element: editor, original };
  drawn[row] = null; // the line no longer shows what was drawn: draw it again after the edit
  const td = $(`cell-${row}-${col}`);
  td.textContent = "";
  td.append(editor);
  editor.addEventListener("keydown", editorKey);
  editor.addEventListener("blur", () => {
    if (!redrawing && editing && editing.element === editor) commit(null);
  });
  editor.focus();
  if (editor.tagName === "INPUT") editor.setSelectionRange(editor.value.length, editor.value.length);
}

function cancelEdit() {
  if (!editing) return;
  const { row, col, original } = editing;
  editing = null;
  const td = $(`cell-${row}-${col}`);
  td.textContent = original;
  markCurrent(true);
}

// Commits the cell being edited through the cell setter, then moves as asked.
async function commit(move) {
  if (!editing) return;
  const { row, col, element, original } = editing;
  const text = element.value;
  editing = null;
  if (text === original && !(row === rowCount() && text !== "")) {
    renderRows();
    if (move) move();
    else markCurrent(true);
    return;
  }
  try {
    const reply = await api("cell", { row, column: col, text });
    status(reply.cell.message ? reply.cell.message.replace(/\n+/g, " ") : "", !!reply.cell.message);
  } catch (error) {
    failed(error);
    renderRows();
  }
  if (move) move();
  else markCurrent(true);
}

function editorKey(e) {
  const select = e.target.tagName === "SELECT";
  if (e.key === "Enter") {
    e.preventDefault();
    commit(() => moveTo(cur.row + 1, cur.col));
  } else if (e.key === "Tab") {
    e.preventDefault();
    const forward = !e.shiftKey;
    commit(() => step(forward));
  } else if (e.key === "Escape") {
    e.preventDefault();
    cancelEdit();
  } else if (!select && (e.key === "ArrowUp" || e.key === "ArrowDown")) {
    e.preventDefault();
    const down = e.key === "ArrowDown";
    commit(() => moveTo(cur.row + (down ? 1 : -1), cur.col));
  }
  e.stopPropagation();
}

function gridKey(e) {
  if (editing || starting || stopped) return;
  if (e.altKey && (e.key === "ArrowUp" || e.key === "ArrowDown")) {
    e.preventDefault();
    moveRow(e.key === "ArrowUp" ? -1 : 1);
    return;
  }
  if (e.key === "Insert" || (e.ctrlKey && e.key === "i")) {
    e.preventDefault();
    insertRow();
    return;
  }
  if (e.ctrlKey && e.key === "Delete") {
    e.preventDefault();
    deleteRow();
    return;
  }
  const moves = { ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1], ArrowRight: [0, 1] };
  if (moves[e.key]) {
    e.preventDefault();
    moveTo(cur.row + moves[e.key][0], cur.col + moves[e.key][1]);
  } else if (e.key === "Tab") {
    e.preventDefault();
    step(!e.shiftKey);
  } else if (e.key === "Enter" || e.key === "F2") {
    e.preventDefault();
    startEdit();
  } else if (e.key.length === 1 && !e.ctrlKey && !e.metaKey && !e.altKey) {
    e.preventDefault();
    startEdit(e.key);
  }
}

function insertRow() {
  const row = Math.min(cur.row, rowCount());
  api("insert", { row }).then(() => moveTo(row, cur.col), failed);
}

function deleteRow() {
  if (cur.row >= rowCount()) return;
  api("delete", { row: cur.row }).then(() => moveTo(cur.row, cur.col), failed);
}

function moveRow(by) {
  const to = cur.row + by;
  if (cur.row >= rowCount() || to < 0 || to >= rowCount()) return;
  api("move", { from: cur.row, to }).then(() => moveTo(to, cur.col), failed);
}

// ---------------------------------------------------------------- the layout panel

function renderCounts() {
  const box = $("counts");
  if (box.querySelector("input")) {
    for (const [key] of countNames) {
      const input = $(`count-${key}`);
      if (document.activeElement !== input) input.value = String(state.counts[key]);
    }
    return;
  }
  for (const [key, label] of countNames) {
    const input = el("input", { id: `count-${key}`, type: "number", min: "0", max: "10000" });
    input.value = String(state.counts[key]);
    input.addEventListener("change", () => {
      const value = Number(input.value);
      if (!Number.isInteger(value)) return;
      api("layout", { counts: { [key]: value } }).catch(failed);
    });
    box.append(el("label", null, label + " ", input));
  }
}

function renderIntegers() {
  const box = $("integer-inputs");
  const names = state.integers;
  const shown = [...box.querySelectorAll("input")].map((i) => i.dataset.name);
  if (shown.join("\n") !== names.join("\n")) {
    box.textContent = "";
    if (names.length === 0) box.append(el("span", { class: "hint", text: "No Integer variables." }));
    for (const name of names) {
      const input = el("input", { id: `value-${name}`, type: "number", placeholder: "none" });
      input.dataset.name = name;
      input.addEventListener("change", () => {
        const settings = { ...state.settings };
        if (input.value === "") delete settings[name];
        else settings[name] = Number(input.value);
        api("layout", { settings }).catch(failed);
      });
      box.append(el("label", null, name + " ", input));
    }
  }
  for (const name of names) {
    const input = $(`value-${name}`);
    if (input && document.activeElement !== input)
      input.value = name in state.settings ? String(state.settings[name]) : "";
  }
}

// A table of the layout panel, kept from one reply to the next: only the lines that change are
// drawn again, so that a large layout costs what changes in it.
function updateTable(box, id, head, rows, right) {
  let t = $(id);
  if (!rows.length) {
    if (t) t.remove();
    return null;
  }
  if (!t) {
    t = el("table", { id });
    t.append(el("tr", null, ...head.map((h) => el("th", { text: h }))));
  }
  box.append(t); // in panel order
  for (let i = 0; i < rows.length; i++) {
    const shows = rows[i].join("\u0000");
    const old = t.rows[i + 1];
    if (old && old.dataset.shows === shows) continue;
    const tr = el("tr", null, ...rows[i].map((v, c) =>
      el("td", { class: right[c] ? "right" : "", text: String(v) })));
    tr.dataset.shows = shows;
    if (old) t.replaceChild(tr, old);
    else t.append(tr);
  }
  while (t.rows.length > rows.length + 1) t.lastChild.remove();
  return t;
}

function heading(box, id, text) {
  let h = $(id);
  if (!h) h = el("h3", { id });
  h.textContent = text;
  box.append(h);
}

function counted(n, one, many) {
  return `${n} ${n === 1 ? one : many}`;
}

function renderLayout() {
  renderCounts();
  renderIntegers();
  $("layout-error").textContent = state.layout_error || "";
  const box = $("layout");
  const l = state.layout;
  if (!l || !l.arrays) {
    box.textContent = "";
    return;
  }
  for (const kind of ["integer", "real", "string"]) {
    const slots = l.arrays[kind];
    heading(box, `head-${kind}`, `${kind} array: ${counted(slots.length, "slot", "slots")}`);
    updateTable(box, `slots-${kind}`, ["index", "path", "io"],
      slots.map((s) => [s.index, s.path, s.io]), [true, false, false]);
  }
  for (const key of ["inputs", "outputs"]) {
    const list = l[key];
    heading(box, `head-${key}`, `${key}: ${counted(list.length, "entry", "entries")}`);
    updateTable(box, `list-${key}`, ["row", "path", "array", "index"],
      list.map((v) => [v.entry, v.path, v.array, v.index]), [true, false, false, true]);
  }
}

// ---------------------------------------------------------------- check, save, close

async function checkForm() {
  try {
    const reply = await api("check");
    const c = reply.check;
    const box = $("check-result");
    box.textContent = "";
    box.className = c.passes ? "pass" : "fail";
    if (c.passes) box.textContent = `Form check passes (${counted(c.rows, "row", "rows")}).`;
    else {
      box.append(el("div", { text: `Form check fails (${c.failing} of ${counted(c.rows, "row", "rows")}):` }));
      const ul = el("ul");
      for (const p of c.problems) ul.append(el("li", { text: p }));
      box.append(ul);
    }
  } catch (error) {
    failed(error);
  }
}

function setButtons(shown) {
  for (const id of ["save-confirm", "save-overwrite", "save-reload"])
    $(id).hidden = !shown.includes(id);
}

async function openSave() {
  try {
    const reply = await api("preview");
    preview = reply.diff;
  } catch (error) {
    failed(error);
    return;
  }
  const d = preview;
  const body = $("save-body");
  body.textContent = "";
  $("save-error").textContent = "";
  if (d.problems.length) {
    body.append(el("p", { class: "problem", text: "The form cannot be saved:" }));
    const ul = el("ul");
    for (const p of d.problems) ul.append(el("li", { text: p }));
    body.append(ul);
    setButtons([]);
  } else {
    body.append(el("p", { id: "save-what",
      text: `Writes function ${d.function}, version ${d.version}, to ${state.file}.` }));
    if (!d.on_disk) body.append(el("p", { text: "The file does not exist yet: it is created." }));
    else if (!d.readable) body.append(el("p", { class: "problem",
      text: `The file on disk is no configuration source (${d.read_error}); saving replaces it.` }));
    else if (d.lines.length === 0) body.append(el("p", { text: "Nothing changes for a block." }));
    else {
      body.append(el("p", { text: "What changes for a block, as vartab diff prints it:" }));
      const pre = el("pre", { id: "diff" });
      for (const line of d.lines)
        pre.append(el("span", { class: line.startsWith("moved") ? "moved" : "", text: line + "\n" }));
      body.append(pre);
      if (d.lines.some((l) => l.startsWith("moved")))
        body.append(el("p", { class: "moved",
          text: "Slots that move hold values the host stored for other variables." }));
    }
    if (d.version_warning)
      body.append(el("p", { class: "moved", id: "version-warning", text: d.version_warning }));
    if (d.stale) {
      body.append(el("p", { class: "problem", id: "stale",
        text: "The file was changed on disk since it was opened." }));
      setButtons(["save-overwrite", "save-reload"]);
    } else setButtons(["save-confirm"]);
  }
  $("save-dialog").showModal();
}

async function doSave(overwrite) {
  try {
    const reply = await api("save", { revision: preview.revision, overwrite });
    $("save-dialog").close();
    status(`Saved ${state.file}: function ${reply.saved.function}, version ${reply.saved.version}.`);
  } catch (error) {
    $("save-error").textContent = error.message;
  }
}

async function doReload() {
  try {
    await api("reload");
    $("save-dialog").close();
    status(`Loaded ${state.file} from disk.`);
  } catch (error) {
    $("save-error").textContent = error.message;
  }
}

async function closeEditor() {
  let discard = false;
  if (state && state.dirty) {
    if (!window.confirm("The form has unsaved changes. Close the editor and drop them?")) return;
    discard = true;
  }
  try {
    await api("quit", { discard });
    stopped = true;
    document.querySelector("header").hidden = true;
    document.querySelector("main").hidden = true;
    $("stopped").hidden = false;
  } catch (error) {
    failed(error);
  }
}

function setFunction() {
  const name = $("function-name").value.trim();
  const body = {};
  if (name !== "" && name !== state.function.name) body.name = name;
  const version = Number($("version").value);
  if ($("version").value.trim() !== "" && Number.isInteger(version) && version !== state.version)
    body.version = version;
  if (Object.keys(body).length) api("function", body).then(() => status(""), failed);
}

// ---------------------------------------------------------------- start

window.addEventListener("beforeunload", (e) => {
  if (state && state.dirty && !stopped) {
    e.preventDefault();
    e.returnValue = "";
  }
});

document.addEventListener("DOMContentLoaded", () => {
  $("form").addEventListener("keydown", gridKey);
  $("rows").addEventListener("mousedown", (e) => {
    const td = e.target.closest("td.cell");
    if (!td || (editing && td.contains(editing.element))) return;
    e.preventDefault();
    if (editing) commit(() => moveTo(Number(td.dataset.row), Number(td.dataset.col)));
    else moveTo(Number(td.dataset.row), Number(td.dataset.col));
  });
  $("rows").addEventListener("dblclick", (e) => {
    if (e.target.closest("td.cell")) startEdit();
  });
  $("insert").addEventListener("click", insertRow);
  $("delete").addEventListener("click", deleteRow);
  $("up").addEventListener("click", () => moveRow(-1));
  $("down").addEventListener("click", () => moveRow(1));
  $("check").addEventListener("click", checkForm);
  $("save").addEventListener("click", openSave);
  $("save-confirm").addEventListener("click", () => doSave(false));
  $("save-overwrite").addEventListener("click", () => doSave(true));
  $("save-reload").addEventListener("click", doReload);
  $("save-cancel").addEventListener("click", () => $("save-dialog").close());
  $("close").addEventListener("click", closeEditor);
  $("function-name").addEventListener("change", setFunction);
  $("version").addEventListener("change", setFunction);
  api("state").then(() => markCurrent(true), failed);
});
