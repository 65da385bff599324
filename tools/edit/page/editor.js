// The page of `vartab edit`: the form, edited cell by cell through the server (which holds the
// form and answers each edit with the rows the page shows), and the layout panel.
//
// Large forms: only the lines in view are drawn (and a few around them), each of one height
// (--row in editor.css), and only they are asked of the server; the layout's lists are drawn
// the same way. The page keeps the rows it was sent for the form's generation: any change of
// the form (a new generation) drops them, and the next reply brings the view again.
"use strict";

const token = document.querySelector('meta[name="vartab-token"]').content;
const columns = ["name", "type", "dimension", "depth", "io"];
const countNames = [
  ["components", "Components"], ["inlets", "Inlets"], ["material_inlets", "Material inlets"],
  ["heat_inlets", "Heat inlets"], ["work_inlets", "Work inlets"], ["outlets", "Outlets"],
  ["material_outlets", "Material outlets"], ["heat_outlets", "Heat outlets"],
  ["work_outlets", "Work outlets"],
];
const AROUND = 12; // lines drawn beyond the view on each side

let form = null;       // the form's summary, from the last reply
let choices = null;    // the type and IO lists
let limits = { count: 1000000, view: 500 };
let cur = { row: 0, col: 0 };
let editing = null;    // {row, col, element, original}
let stopped = false;
let preview = null;
let check = null;      // the last check's answer, while the form is that generation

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

function px(name) {
  return parseFloat(getComputedStyle(document.documentElement).getPropertyValue(name));
}

// ---------------------------------------------------------------- requests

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
    take(reply);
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

// ---------------------------------------------------------------- the rows the page holds

const rows = new Map(); // position -> row, for generation
let generation = -1;

function rowCount() {
  return form ? form.rows : 0;
}

// What every reply may bring: the form's summary, the rows of a view.
function take(reply) {
  if (reply.form) {
    const changed = reply.form.generation !== generation;
    form = reply.form;
    if (changed) {
      generation = form.generation;
      rows.clear();
      scheduleLayout();
    }
    showForm();
  }
  if (reply.model !== undefined) showModel(reply.model);
  if (reply.rows) for (const r of reply.rows) rows.set(r.row, r);
  if (reply.form || reply.rows) drawRows();
}

function showForm() {
  $("file").textContent = form.file;
  $("kind").textContent = form.kind === "table" ? "TABLE file" + (form.source ? ", source " + form.source : "") : "";
  $("dirty").textContent = form.dirty ? "unsaved changes" : "";
  const fn = $("function-name");
  if (document.activeElement !== fn) fn.value = form.function.name;
  fn.placeholder = form.function.written;
  fn.disabled = !form.function.editable;
  const version = $("version");
  if (document.activeElement !== version) version.value = String(form.version.value);
  version.disabled = !form.version.editable;
  version.title = form.version.editable ? "The version number IVRSN written"
    : "The rows' version: what vartab new and the CMake function write for these rows";
  $("row-count").textContent = `${form.rows} ${form.rows === 1 ? "row" : "rows"}`;
  cur.row = Math.min(cur.row, rowCount());
  if (check && check.generation !== form.generation) showCheck(null);
}

// The positions drawn now: those in view and AROUND more on each side.
function drawnRange() {
  const grid = $("grid");
  const h = px("--row");
  const n = rowCount() + 1;
  const first = Math.max(0, Math.floor(grid.scrollTop / h) - AROUND);
  const last = Math.min(n, Math.ceil((grid.scrollTop + grid.clientHeight) / h) + AROUND);
  return { first, last };
}

function currentView() {
  const { first, last } = drawnRange();
  return { from: first, count: Math.min(limits.view, last - first) };
}

// Asks for the drawn rows the page does not hold, one request at a time.
let asking = false, askAgain = false;
function askRows() {
  if (asking) {
    askAgain = true;
    return;
  }
  asking = true;
  api("rows", { view: currentView() }).catch(failed).finally(() => {
    asking = false;
    if (askAgain) {
      askAgain = false;
      if (missingRows()) askRows();
    }
  });
}

function missingRows() {
  const { first, last } = drawnRange();
  for (let r = first; r < last; r++) if (!rows.has(r)) return true;
  return false;
}

// ---------------------------------------------------------------- the form

function cellElement(row, r, c) {
  const typed = c === 0 && row && row.name === "" && row.typed;
  const td = el("td", { class: "cell" + (typed ? " typed" : ""), id: `cell-${r}-${c}`,
                        text: row ? (typed ? row.typed : row[columns[c]]) : "" });
  td.dataset.row = r;
  td.dataset.col = c;
  return td;
}

// The messages of a row on one line; the current row's in full below the form.
function messageLine(row) {
  const parts = [];
  let kind = "";
  for (const b of row.messages || []) {
    const text = b.texts.map((t) => t.replace(/\s*\n+\s*/g, " ")).join(" ");
    parts.push(b.hint ? (text ? `${text} (${b.hint})` : b.hint) : text);
    if (!kind || b.kind === "error") kind = b.kind;
  }
  return { text: parts.join(" \u00b7 "), kind };
}

function rowElement(r) {
  const n = rowCount();
  const row = rows.get(r);
  const blank = r === n;
  const tr = el("tr", { id: `row-${r}`, class: blank ? "blank" : row ? "" : "loading" },
    el("td", { class: "num", text: blank ? "*" : String(r + 1) }));
  for (let c = 0; c < 5; c++) tr.append(cellElement(row, r, c));
  const td = el("td", { class: "messages", id: `msg-${r}` });
  if (row && !blank) {
    const line = messageLine(row);
    td.textContent = line.text;
    td.title = line.text;
    td.className = "messages " + line.kind;
  }
  tr.append(td);
  return tr;
}

let redrawing = false; // the form is being drawn anew: an editor taken out of it stays open

function drawRows() {
  if (!form) return;
  redrawing = true;
  try {
    const h = px("--row");
    $("spacer").style.height = `${(rowCount() + 1) * h}px`;
    const { first, last } = drawnRange();
    const body = $("rows");
    const gridHadFocus = $("grid").contains(document.activeElement);
    body.textContent = "";
    for (let r = first; r < last; r++) body.append(rowElement(r));
    $("form").style.top = `${first * h}px`;
    // A reply that arrives while a cell is being edited keeps that edit as it is.
    const td = editing && $(`cell-${editing.row}-${editing.col}`);
    if (td) {
      td.textContent = "";
      td.append(editing.element);
      editing.element.focus();
    } else {
      markCurrent(gridHadFocus);
    }
  } finally {
    redrawing = false;
  }
  showRowMessages();
  if (!firstRowsMarked && rows.size > 0) {
    firstRowsMarked = true;
    performance.mark("vartab-first-rows");
  }
  if (missingRows()) askRows();
}

function markCurrent(focus) {
  for (const e of document.querySelectorAll("#form .current, #form .current-row"))
    e.classList.remove("current", "current-row");
  const td = $(`cell-${cur.row}-${cur.col}`);
  if (!td) return;
  td.classList.add("current");
  td.parentElement.classList.add("current-row");
  if (focus && !editing) $("grid").focus({ preventScroll: true });
}

// The current row's messages, each failure one block with the editor's hint under it.
// The page's own timings, in the browser's Performance API (bench/bench_edit.py reads them):
// "vartab-first-rows" when the form's first rows are drawn, "vartab-commit" for each cell edit
// from the commit to its answer drawn.
let firstRowsMarked = false;

function showRowMessages() {
  const box = $("row-messages");
  box.textContent = "";
  const row = rows.get(cur.row);
  if (!row || row.blank) return;
  box.append(el("div", { class: "hint", text: `Row ${cur.row + 1}${row.name ? " (" + row.name + ")" : ""}` }));
  for (const b of row.messages || []) {
    const block = el("div", { class: "block " + b.kind });
    for (const t of b.texts) block.append(el("div", { text: t }));
    if (b.hint) block.append(el("div", { class: "hint-line", text: b.hint }));
    box.append(block);
  }
}

// Scrolls so that the row is in view.
function reveal(row) {
  const grid = $("grid");
  const h = px("--row");
  const top = row * h, bottom = top + h;
  if (top < grid.scrollTop) grid.scrollTop = top;
  else if (bottom > grid.scrollTop + grid.clientHeight) grid.scrollTop = bottom - grid.clientHeight;
}

function moveTo(row, col) {
  cur.row = Math.max(0, Math.min(row, rowCount()));
  cur.col = Math.max(0, Math.min(col, 4));
  reveal(cur.row);
  drawRows();
  markCurrent(true);
}

function pageRows() {
  return Math.max(1, Math.floor($("grid").clientHeight / px("--row")) - 1);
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
  if (editing || starting || stopped || !form) return;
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
  if (col === 1) list = choices.type;
  else if (col === 4) list = choices.io;
  else if (col === 2) list = (await api("choices", { row, column: col })).choices;
  await queue; // every reply asked for before this edit has been shown
  if (!rows.has(row)) await api("rows", { view: currentView() });
  const cells = rows.get(row);
  if (!cells) return;
  const original = col === 0 && cells.name === "" && cells.typed ? cells.typed : cells[columns[col]];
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
  editing = { row, col, element: editor, original, shown: cells[columns[col]] };
  reveal(row);
  const td = $(`cell-${row}-${col}`);
  if (!td) {
    editing = null;
    return;
  }
  td.textContent = "";
  td.classList.remove("typed");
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
  editing = null;
  drawRows();
  markCurrent(true);
}

// Commits the cell being edited through the cell setter, then moves as asked.
async function commit(move) {
  if (!editing) return;
  const { row, col, element, original } = editing;
  const text = element.value;
  editing = null;
  if (text === original && !(row === rowCount() && text !== "")) {
    drawRows();
    if (move) move();
    else markCurrent(true);
    return;
  }
  try {
    const started = performance.now();
    const reply = await api("cell", { row, column: col, text, view: currentView() });
    performance.measure("vartab-commit", { start: started, end: performance.now() });
    status(reply.cell.message ? reply.cell.message.replace(/\n+/g, " ") : "", !!reply.cell.message);
  } catch (error) {
    failed(error);
    drawRows();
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
  const ctrl = e.ctrlKey || e.metaKey;
  if (e.altKey && (e.key === "ArrowUp" || e.key === "ArrowDown")) {
    e.preventDefault();
    moveRow(e.key === "ArrowUp" ? -1 : 1);
    return;
  }
  if (e.key === "Insert" || (ctrl && e.key === "i")) {
    e.preventDefault();
    insertRow();
    return;
  }
  if (ctrl && e.key === "Delete") {
    e.preventDefault();
    deleteRow();
    return;
  }
  if (ctrl && (e.key === "f" || e.key === "g")) {
    e.preventDefault();
    const box = $(e.key === "f" ? "find" : "goto");
    box.focus();
    box.select();
    return;
  }
  const moves = { ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1], ArrowRight: [0, 1] };
  if (moves[e.key]) {
    e.preventDefault();
    moveTo(cur.row + moves[e.key][0], cur.col + moves[e.key][1]);
  } else if (e.key === "PageDown" || e.key === "PageUp") {
    e.preventDefault();
    moveTo(cur.row + (e.key === "PageDown" ? pageRows() : -pageRows()), cur.col);
  } else if (e.key === "Home" || e.key === "End") {
    e.preventDefault();
    if (ctrl) moveTo(e.key === "Home" ? 0 : rowCount(), cur.col);
    else moveTo(cur.row, e.key === "Home" ? 0 : 4);
  } else if (e.key === "Tab") {
    e.preventDefault();
    step(!e.shiftKey);
  } else if (e.key === "Enter" || e.key === "F2") {
    e.preventDefault();
    startEdit();
  } else if (e.key.length === 1 && !ctrl && !e.altKey) {
    e.preventDefault();
    startEdit(e.key);
  }
}

function insertRow() {
  const row = Math.min(cur.row, rowCount());
  api("insert", { row, view: currentView() }).then(() => moveTo(row, cur.col), failed);
}

function deleteRow() {
  if (cur.row >= rowCount()) return;
  api("delete", { row: cur.row, view: currentView() }).then(() => moveTo(cur.row, cur.col), failed);
}

function moveRow(by) {
  const to = cur.row + by;
  if (cur.row >= rowCount() || to < 0 || to >= rowCount()) return;
  api("move", { from: cur.row, to, view: currentView() }).then(() => moveTo(to, cur.col), failed);
}

// ---------------------------------------------------------------- find and go to

async function findName(backward) {
  const text = $("find").value.trim();
  if (!text) return;
  const n = rowCount();
  const from = backward ? (cur.row - 1 + n) % Math.max(n, 1) : (cur.row + 1) % Math.max(n, 1);
  try {
    const reply = await api("find", { text, from, backward });
    if (reply.found < 0) status(`No row's name holds ${text.toUpperCase()}.`, true);
    else {
      status("");
      moveTo(reply.found, 0);
      $("find").focus();
    }
  } catch (error) {
    failed(error);
  }
}

function goToRow() {
  const n = Number($("goto").value);
  if (!Number.isInteger(n) || n < 1) return;
  moveTo(Math.min(n, rowCount() + 1) - 1, cur.col);
}

// ---------------------------------------------------------------- the layout panel

const lists = [
  { key: "integer", title: "integer array", unit: ["slot", "slots"] },
  { key: "real", title: "real array", unit: ["slot", "slots"] },
  { key: "string", title: "string array", unit: ["slot", "slots"] },
  { key: "inputs", title: "inputs", unit: ["entry", "entries"] },
  { key: "outputs", title: "outputs", unit: ["entry", "entries"] },
];
const PAGE = 200; // entries asked for at once
let panel = { counts: null, settings: {}, layout: null, key: "" };
const entries = new Map(); // list -> Map(position -> entry), for panel.key
let integerFilter = "";

function counted(n, one, many) {
  return `${n} ${n === 1 ? one : many}`;
}

// The layout is asked for once the form or the panel's values changed and the author paused:
// the longer the form, the longer the pause (the server builds a layout of 10^5 rows in about a
// tenth of a second, and an edit sent meanwhile waits for it).
let layoutTimer = null;
function scheduleLayout(extra) {
  clearTimeout(layoutTimer);
  const pause = 60 + Math.min(600, Math.floor(rowCount() / 200));
  layoutTimer = setTimeout(() => refreshLayout(extra), pause);
}

function pagesInView() {
  const pages = {};
  for (const list of lists) {
    const box = $(`list-${list.key}`);
    const h = px("--entry");
    const first = box ? Math.floor(box.scrollTop / h) : 0;
    pages[list.key] = { from: Math.max(0, first - 20), count: PAGE };
  }
  return pages;
}

function refreshLayout(extra) {
  if (stopped) return Promise.resolve();
  const body = Object.assign({ pages: pagesInView(), integer_filter: integerFilter }, extra || {});
  return api("layout", body).then(showPanel, failed);
}

function showPanel(reply) {
  const key = `${reply.form.generation}/${JSON.stringify(reply.counts)}/${JSON.stringify(reply.settings)}`;
  if (key !== panel.key) {
    for (const list of lists) entries.set(list.key, new Map());
    if (model && panel.key) scheduleModel(); // the form, or the counts and values, changed
  }
  panel = { counts: reply.counts, settings: reply.settings, layout: reply.layout, key };
  limits.count = reply.limits.count;
  for (const [name, page] of Object.entries(reply.pages || {}))
    page.entries.forEach((e, i) => entries.get(name).set(page.from + i, e));
  renderCounts();
  renderIntegers(reply.integers);
  $("layout-error").textContent = reply.layout_error || "";
  renderLists();
}

function renderCounts() {
  const box = $("counts");
  if (!box.querySelector("input")) {
    for (const [key, label] of countNames) {
      const input = el("input", { id: `count-${key}`, type: "number", min: "0", max: String(limits.count) });
      input.addEventListener("change", () => {
        const value = Number(input.value);
        if (!Number.isInteger(value)) return;
        refreshLayout({ counts: { [key]: value } });
      });
      box.append(el("label", null, label, input));
    }
  }
  for (const [key] of countNames) {
    const input = $(`count-${key}`);
    input.max = String(limits.count);
    if (document.activeElement !== input) input.value = String(panel.counts[key]);
  }
}

function renderIntegers(integers) {
  const box = $("integer-inputs");
  const names = integers.names;
  $("integer-filter-label").hidden = integers.total <= names.length && !integerFilter;
  $("integer-more").textContent = integers.total > names.length
    ? `${integers.total - names.length} more: filter by name to find them` : "";
  const shown = [...box.querySelectorAll("input")].map((i) => i.dataset.name);
  if (shown.join("\n") !== names.join("\n")) {
    box.textContent = "";
    if (names.length === 0) box.append(el("span", { class: "hint", text: integerFilter ? "No Integer variable of that name." : "No Integer variables." }));
    for (const name of names) {
      const input = el("input", { id: `value-${name}`, type: "number", placeholder: "none" });
      input.dataset.name = name;
      input.addEventListener("change", () => {
        const settings = { ...panel.settings };
        if (input.value === "") delete settings[name];
        else settings[name] = Number(input.value);
        refreshLayout({ settings });
      });
      box.append(el("label", null, name, input));
    }
  }
  for (const name of names) {
    const input = $(`value-${name}`);
    if (input && document.activeElement !== input)
      input.value = name in panel.settings ? String(panel.settings[name]) : "";
  }
}

function entryCells(list, e) {
  if (list.key === "inputs" || list.key === "outputs")
    return [[String(e.entry), "right"], [e.path, ""], [e.array, "kind"], [String(e.index), "right"]];
  return [[String(e.index), "right"], [e.path, ""], [e.io, "io"]];
}

function renderLists() {
  const box = $("layout");
  const l = panel.layout;
  if (!l) {
    box.textContent = "";
    return;
  }
  for (const list of lists) {
    const total = list.key === "inputs" || list.key === "outputs" ? l[list.key] : l.arrays[list.key];
    let head = $(`head-${list.key}`);
    if (!head) {
      head = el("h3", { id: `head-${list.key}` });
      const scroller = el("div", { class: "list", id: `list-${list.key}` },
        el("div", { class: "spacer" }, el("table", { id: `slots-${list.key}` })));
      scroller.addEventListener("scroll", () => drawList(list, true));
      box.append(head, scroller);
    }
    head.textContent = `${list.title}: ${counted(total, ...list.unit)}`;
    $(`list-${list.key}`).hidden = total === 0;
    drawList(list, false);
  }
}

// Draws the entries of a list in view; those not held yet are asked for.
function drawList(list, scrolled) {
  const l = panel.layout;
  if (!l) return;
  const total = list.key === "inputs" || list.key === "outputs" ? l[list.key] : l.arrays[list.key];
  const box = $(`list-${list.key}`);
  const h = px("--entry");
  box.firstChild.style.height = `${total * h + 1}px`;
  const first = Math.max(0, Math.floor(box.scrollTop / h) - 5);
  const last = Math.min(total, Math.ceil((box.scrollTop + (box.clientHeight || 10 * h)) / h) + 5);
  const table = $(`slots-${list.key}`);
  table.style.top = `${first * h}px`;
  table.textContent = "";
  const held = entries.get(list.key);
  let missing = false;
  for (let i = first; i < last; i++) {
    const e = held.get(i);
    if (!e) {
      missing = true;
      table.append(el("tr", null, el("td", { text: "\u2026" })));
      continue;
    }
    table.append(el("tr", null, ...entryCells(list, e).map(([t, c]) => el("td", { class: c, text: t }))));
  }
  if (missing && scrolled) scheduleLayout();
}

// ---------------------------------------------------------------- check, save, close

function showCheck(c) {
  check = c;
  const box = $("check-result");
  box.textContent = "";
  box.className = "";
  if (!c) return;
  box.className = c.passes ? "pass" : "fail";
  if (c.passes) {
    box.textContent = `Form check passes (${counted(c.rows, "row", "rows")}).`;
    return;
  }
  box.append(el("div", { text: c.failing > 0
    ? `Form check fails (${c.failing} of ${counted(c.rows, "row", "rows")}):`
    : "Form check fails:" }));
  const ul = el("ul");
  c.problems.forEach((p, i) => {
    const li = el("li", { text: p });
    const row = c.problem_rows[i];
    if (row >= 0) li.addEventListener("click", () => moveTo(row, cur.col));
    ul.append(li);
  });
  if (c.more > 0) ul.append(el("li", { class: "hint", text: `and ${c.more} more` }));
  box.append(ul);
}

// The Model field: the lint of the model's sources against the form, which puts each row's
// calls and findings among its messages; linted again when the form or the layout panel's
// counts and values change.
let model = null;
let modelTimer = null;
function showModel(m) {
  model = m;
  const box = $("model-result");
  box.textContent = "";
  box.className = "";
  if (!m) return;
  if (document.activeElement !== $("model")) $("model").value = m.sources.join(" ");
  const failing = m.errors > 0 || m.unreadable > 0;
  box.className = failing ? "fail" : "pass";
  const parts = [`${counted(m.checked, "call", "calls")} checked in ${counted(m.files.length, "file", "files")}`];
  if (m.errors) parts.push(counted(m.errors, "error", "errors"));
  if (m.warnings) parts.push(counted(m.warnings, "warning", "warnings"));
  if (m.not_literal) parts.push(`${m.not_literal} not checked (names that are not literals)`);
  box.append(el("div", { text: `Model: lint ${failing ? "fails" : "passes"}: ${parts.join(", ")}.` }));
  const ul = el("ul");
  for (const f of m.findings) ul.append(el("li", { text: f }));
  if (m.findings.length) box.append(ul);
  if (!m.current) scheduleModel();
}

function scheduleModel() {
  clearTimeout(modelTimer);
  modelTimer = setTimeout(() => api("model", { view: currentView() }).catch(failed), 300);
}

function lintModel() {
  const sources = $("model").value.split(/\s+/).filter((t) => t);
  api("model", { sources, view: currentView() }).catch(failed);
}

async function checkForm() {
  try {
    const reply = await api("check", { view: currentView() });
    showCheck(reply.check);
  } catch (error) {
    failed(error);
  }
}

function setButtons(shown) {
  for (const id of ["save-confirm", "save-overwrite", "save-reload"])
    $(id).hidden = !shown.includes(id);
}

function list(items, more) {
  const ul = el("ul");
  for (const p of items) ul.append(el("li", { text: p }));
  if (more > 0) ul.append(el("li", { class: "hint", text: `and ${more} more` }));
  return ul;
}

function whatIsWritten(d) {
  if (form.kind !== "table") return `Writes function ${d.function}, version ${d.version}, to ${form.file}.`;
  let text = `Writes the rows to ${form.file}`;
  if (d.source) text += `, and function ${d.function}, version ${d.version} (the rows' version), to ${d.source}`;
  return text + ".";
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
  if (d.replaced) {
    // Nothing is written there; the file now at FILE can still be taken as FILE.
    body.append(el("p", { class: "problem", id: "replaced", text: d.replaced }));
    setButtons(["save-reload"]);
  } else if (d.problems.length) {
    body.append(el("p", { class: "problem", text: "The form cannot be saved:" }), list(d.problems, d.more_problems));
    setButtons([]);
  } else {
    body.append(el("p", { id: "save-what", text: whatIsWritten(d) }));
    if (!d.on_disk) body.append(el("p", { text: "The file does not exist yet: it is created." }));
    else if (!d.readable) body.append(el("p", { class: "problem",
      text: `The file on disk cannot be compared (${d.read_error}); saving replaces it.` }));
    else if (d.lines.length === 0) body.append(el("p", { text: "Nothing changes for a block." }));
    else {
      body.append(el("p", { text: "What changes for a block, as vartab diff prints it:" }));
      const pre = el("pre", { id: "diff" });
      for (const line of d.lines)
        pre.append(el("span", { class: line.startsWith("moved") ? "moved" : "", text: line + "\n" }));
      if (d.more_lines > 0) pre.append(el("span", { class: "hint", text: `... and ${d.more_lines} more lines\n` }));
      body.append(pre);
      if (d.lines.some((l) => l.startsWith("moved")))
        body.append(el("p", { class: "moved",
          text: "Slots that move hold values the host stored for other variables." }));
    }
    if (d.version_warning)
      body.append(el("p", { class: "moved", id: "version-warning", text: d.version_warning }));
    if (d.new_version !== undefined) {
      const choose = el("fieldset", { id: "version-choice" }, el("legend", { text: "Version" }));
      const option = (value, label, checked) => {
        const input = el("input", { type: "radio", name: "version", value: String(value), id: `version-${value}` });
        input.checked = checked;
        return el("label", null, input, " " + label);
      };
      choose.append(option(d.new_version, `${d.new_version}: the rows' version, as vartab new writes it (hosts that check the version see the new layout)`, true),
                    option(d.version, `${d.version}: keep the old version (a host that checked it takes the new layout for the old one)`, false));
      body.append(choose);
    }
    if (d.stale) {
      body.append(el("p", { class: "problem", id: "stale",
        text: `The file was changed on disk since it was ${d.since}.` }));
      setButtons(["save-overwrite", "save-reload"]);
    } else setButtons(["save-confirm"]);
  }
  $("save-dialog").showModal();
}

async function doSave(overwrite) {
  const body = { revision: preview.revision, overwrite };
  const chosen = document.querySelector('#version-choice input[name="version"]:checked');
  if (chosen) body.version = Number(chosen.value);
  try {
    const reply = await api("save", body);
    $("save-dialog").close();
    const s = reply.saved;
    status(form.kind === "table"
      ? `Saved ${form.file}` + (s.source ? `; ${s.source}: function ${s.function}, version ${s.version}.` : ".")
      : `Saved ${form.file}: function ${s.function}, version ${s.version}.`);
  } catch (error) {
    $("save-error").textContent = error.message;
  }
}

async function doReload() {
  try {
    await api("reload", { view: currentView() });
    $("save-dialog").close();
    status(`Loaded ${form.file} from disk.`);
  } catch (error) {
    $("save-error").textContent = error.message;
  }
}

async function closeEditor() {
  let discard = false;
  if (form && form.dirty) {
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
  const body = { view: currentView() };
  if (name !== "" && name !== form.function.name) body.name = name;
  const version = Number($("version").value);
  if (form.version.editable && $("version").value.trim() !== "" && Number.isInteger(version) &&
      version !== form.version.value)
    body.version = version;
  if (Object.keys(body).length > 1) api("function", body).then(() => status(""), failed);
}

// ---------------------------------------------------------------- start

window.addEventListener("beforeunload", (e) => {
  if (form && form.dirty && !stopped) {
    e.preventDefault();
    e.returnValue = "";
  }
});

document.addEventListener("DOMContentLoaded", () => {
  const grid = $("grid");
  grid.addEventListener("keydown", gridKey);
  grid.addEventListener("scroll", () => {
    if (!editing) drawRows();
  });
  window.addEventListener("resize", () => drawRows());
  $("rows").addEventListener("mousedown", (e) => {
    const td = e.target.closest("td.cell");
    if (!td || (editing && td.contains(editing.element))) return;
    e.preventDefault();
    const row = Number(td.dataset.row), col = Number(td.dataset.col);
    if (editing) commit(() => moveTo(row, col));
    else moveTo(row, col);
  });
  $("rows").addEventListener("dblclick", (e) => {
    if (e.target.closest("td.cell")) startEdit();
  });
  $("insert").addEventListener("click", insertRow);
  $("delete").addEventListener("click", deleteRow);
  $("up").addEventListener("click", () => moveRow(-1));
  $("down").addEventListener("click", () => moveRow(1));
  $("find").addEventListener("keydown", (e) => {
    if (e.key === "Enter") {
      e.preventDefault();
      findName(e.shiftKey);
    } else if (e.key === "Escape") grid.focus();
  });
  $("goto").addEventListener("keydown", (e) => {
    if (e.key === "Enter") {
      e.preventDefault();
      goToRow();
    } else if (e.key === "Escape") grid.focus();
  });
  $("integer-filter").addEventListener("input", () => {
    integerFilter = $("integer-filter").value.trim();
    scheduleLayout();
  });
  $("check").addEventListener("click", checkForm);
  $("save").addEventListener("click", openSave);
  $("save-confirm").addEventListener("click", () => doSave(false));
  $("save-overwrite").addEventListener("click", () => doSave(true));
  $("save-reload").addEventListener("click", doReload);
  $("save-cancel").addEventListener("click", () => $("save-dialog").close());
  $("close").addEventListener("click", closeEditor);
  $("function-name").addEventListener("change", setFunction);
  $("version").addEventListener("change", setFunction);
  $("model").addEventListener("change", lintModel);
  api("state", { view: { from: 0, count: Math.min(500, Math.ceil(grid.clientHeight / px("--row")) + AROUND) } })
    .then((reply) => {
      choices = reply.choices;
      limits.view = reply.limits.view;
      limits.count = reply.limits.count;
      markCurrent(true);
    }, failed);
});
