// The gaugebench viewer's page: the panels' windows, each gauge painted on
// a canvas of its own from the placements of its elements the server
// pushes as they change (over bitmaps fetched once), the mouse passed to
// the gauges as the simulator passes it, and the controls around them.
'use strict';

const $ = (id) => document.getElementById(id);
const view = {
  layout: null,
  gauges: new Map(),     // id -> {g, box, canvas, shown}
  scene: new Map(),      // id -> {placements, dirty}: what the server says each element shows
  bitmaps: new Map(),    // handle -> {image, failed}: fetched once, kept
  windows: [],           // {panel, index, el, card, scale, info}
  edits: new Map(),      // id -> {x, y, w, h}: the editor's placement, until saved
  deleted: new Set(),    // ids the editor took away, until saved
  undo: [],              // snapshots of {edits, deleted} to go back to
  redo: [],              // and those undone, to go forward to again
  selected: null,
  tab: null,             // the panel shown
  status: null,
  stats: { paints: new Map(), events: 0 },  // for the benchmark
  keyLines: new Map(),
};
window.viewer = view;

async function post(path, body) {
  const r = await fetch(path, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
  const text = await r.text();
  if (!r.ok) throw new Error(text.trim());
  return JSON.parse(text);
}

function placement(id) {
  const e = view.edits.get(id);
  if (e) return e;
  const g = view.gauges.get(id).g;
  return { x: g.x, y: g.y, w: g.w, h: g.h };
}

// --- the windows ------------------------------------------------------------

// Layout loads go one at a time; a change the stream announces is loaded
// only when this page has not loaded it already.
let layoutChain = Promise.resolve();
function loadLayout(seq) {
  layoutChain = layoutChain.then(() => (seq !== undefined && view.layout && view.layout.seq >= seq ? null : buildLayout()));
  return layoutChain;
}

async function buildLayout() {
  const layout = await (await fetch('/api/layout')).json();
  view.layout = layout;
  view.gauges.clear();
  const holder = $('windows');
  holder.textContent = '';
  view.windows = [];
  fillTabs();
  layout.panels.forEach((panel, p) => {
    // Windows stack as the simulator stacks them: rising zorder, the
    // file's order among equals.
    const stacked = panel.windows.map((w, i) => [w, i]).sort((a, b) => (a[0].zorder || 0) - (b[0].zorder || 0) || a[1] - b[1]);
    stacked.forEach(([w]) => {
      const card = document.createElement('div');
      card.className = 'card';
      card.dataset.ident = w.ident;
      const title = document.createElement('h3');
      const fit = Math.min(1, Math.max(400, holder.clientWidth - 30) / w.width);
      const saved = Number(localStorage.getItem(`scale:${panel.name}:${w.section}`)) || fit;
      title.innerHTML = `<span></span><span class="size"></span>`;
      title.firstChild.textContent = `${panel.name}: ${w.title}`;
      // Where the simulator puts it on the screen, when the file says.
      const sc = w.screen || {};
      const pct = (f) => `${Math.round(f * 100)}%`;
      // position= places a window by a corner or side of the screen.
      const sides = ['top left', 'top', 'top right', 'left', 'centre', 'right', 'bottom left', 'bottom', 'bottom right'];
      let where = `${w.width}×${w.height}`;
      if (sc.x !== null && sc.x !== undefined) where += ` at ${pct(sc.x)}, ${pct(sc.y)}`;
      else if (w.position) where += `, ${sides[w.position]} of the screen`;
      if (sc.w !== null && sc.w !== undefined) where += `, ${pct(sc.w)}×${pct(sc.h)} of the screen`;
      title.lastChild.textContent = where;
      if ((panel.placeholders || []).some((g) => g.window === w.index)) {
        title.lastChild.title = 'Boxes in this window mark gauges of modules the bench does not have: '
          + panel.placeholders.filter((g) => g.window === w.index).map((g) => g.name).join(', ');
      }
      const scale = document.createElement('input');
      scale.type = 'range'; scale.min = 0.2; scale.max = 2; scale.step = 0.05; scale.value = saved;
      scale.title = 'scale';
      title.appendChild(scale);
      const el = document.createElement('div');
      el.className = 'window';
      el.dataset.panel = p; el.dataset.window = w.index;
      // The window's own fill (background_color=) under its bitmap, as
      // the simulator paints it.
      if (w.background_color !== null && w.background_color !== undefined) el.style.backgroundColor = `#${w.background_color.toString(16).padStart(6, '0')}`;
      const bg = document.createElement('img');
      bg.className = 'background';
      bg.dataset.src = `/api/background?panel=${p}&window=${w.index}`;
      el.appendChild(bg);
      card.append(title, el);
      holder.appendChild(card);
      const entry = { panel: p, index: w.index, el, card, bg, scale: saved, info: w, name: panel.name };
      scale.addEventListener('input', () => {
        entry.scale = Number(scale.value);
        localStorage.setItem(`scale:${panel.name}:${w.section}`, scale.value);
        sizeWindow(entry);
      });
      view.windows.push(entry);
      attachMouse(entry);
    });
  });
  for (const g of layout.gauges) {
    const entry = view.windows.find((w) => w.panel === g.panel && w.index === g.window);
    const box = document.createElement('div');
    box.className = 'box';
    box.dataset.gauge = g.id;
    box.dataset.name = `${g.module}!${g.gauge}`;
    const canvas = document.createElement('canvas');
    canvas.width = Math.max(1, g.gw); canvas.height = Math.max(1, g.gh);
    canvas.setAttribute('aria-label', g.gauge);
    box.appendChild(canvas);
    for (const a of g.areas) {
      const r = document.createElement('div');
      r.className = 'area' + (a.drag ? ' drag' : '') + (a.repeat ? ' repeat' : '');
      r.style.left = `${(100 * a.x) / g.gw}%`; r.style.top = `${(100 * a.y) / g.gh}%`;
      r.style.width = `${(100 * a.w) / g.gw}%`; r.style.height = `${(100 * a.h) / g.gh}%`;
      // The area's number as scenarios click it (and inspect and
      // render --areas print it), with the key event it sends.
      const label = document.createElement('span');
      label.className = 'areanumber';
      label.textContent = String(a.n) + (a.event ? ` ${a.event}` : '');
      r.appendChild(label);
      box.appendChild(r);
    }
    const handle = document.createElement('div');
    handle.className = 'handle';
    box.appendChild(handle);
    entry.el.appendChild(box);
    view.gauges.set(g.id, { g, box, canvas, win: entry, shown: null });
    const scene = view.scene.get(g.id);
    if (scene) scene.dirty = true;
    if (view.deleted.has(g.id)) box.hidden = true;
  }
  for (const w of view.windows) sizeWindow(w);
  schedulePaint();
  // The selection outlives a new layout while its gauge does.
  if (view.selected !== null) select(view.gauges.has(view.selected) && !view.deleted.has(view.selected) ? view.selected : null);
  showTab();
  lighting();
  fillSide();
  if (view.status) applyStatus(view.status);
}

// --- the panels' tabs ----------------------------------------------------------

// One panel at a time: the tab remembered by the panel's name, else the first.
function fillTabs() {
  const tabs = $('tabs');
  tabs.textContent = '';
  const names = view.layout.panels.map((p) => p.name);
  if (view.tab === null || view.tab >= names.length) {
    const kept = names.indexOf(localStorage.getItem('tab'));
    view.tab = kept >= 0 ? kept : 0;
  }
  names.forEach((name, p) => {
    const b = document.createElement('button');
    b.textContent = name;
    b.dataset.panel = p;
    b.title = view.layout.panels[p].path;
    b.addEventListener('click', () => {
      view.tab = p;
      localStorage.setItem('tab', name);
      showTab();
      // The editor saves the panel on show unless told otherwise.
      $('savepanel').value = String(p);
    });
    tabs.appendChild(b);
  });
}

function showTab() {
  for (const b of $('tabs').children) b.classList.toggle('current', Number(b.dataset.panel) === view.tab);
  for (const w of view.windows) {
    const shown = !view.status || view.status.windows[w.info.ident] !== false;
    w.card.hidden = w.panel !== view.tab || !shown;
  }
}

function sizeWindow(w) {
  w.el.style.width = `${w.info.width * w.scale}px`;
  w.el.style.height = `${w.info.height * w.scale}px`;
  for (const [id, v] of view.gauges) if (v.win === w) placeBox(id);
}

function placeBox(id) {
  const v = view.gauges.get(id);
  const p = placement(id), s = v.win.scale;
  Object.assign(v.box.style, { left: `${p.x * s}px`, top: `${p.y * s}px`, width: `${p.w * s}px`, height: `${p.h * s}px` });
}

function lighting() {
  const night = view.status ? view.status.night : false;
  for (const w of view.windows) {
    const src = w.bg.dataset.src + (night ? '&night=1' : '&night=0');
    if (w.bg.getAttribute('src') !== src) w.bg.src = src;
  }
}

// --- painting ----------------------------------------------------------------
//
// Each element's placement says where and how it is painted, exactly as the
// compositor paints it: a bitmap (already lit for the hour, transparent
// where it leaves pure black out, or a mask) under translate(x, y),
// rotate(turn), scale(1 / scale), with its pivot pixel at the origin,
// sampled bilinearly only where the element asks for it; through its mask
// when it has one. A string comes as the picture of its box.

function applyScene(changes) {
  for (const id in changes) {
    const change = changes[id];
    let scene = view.scene.get(Number(id));
    if (!scene) { scene = { placements: [], texts: [], dirty: true }; view.scene.set(Number(id), scene); }
    scene.placements.length = change.n;
    scene.texts.length = change.n;
    for (const key in change) {
      if (key === 'n') continue;
      const i = Number(key), p = change[key];
      scene.placements[i] = p;
      if (Array.isArray(p)) { wantBitmap(p[0]); if (p[9]) wantBitmap(p[9]); }
      else if (p && p.png) scene.texts[i] = textPicture(p.png);
    }
    scene.dirty = true;
  }
  schedulePaint();
}

function decoded(blob) {
  return createImageBitmap(blob, { premultiplyAlpha: 'default', colorSpaceConversion: 'none' });
}

function wantBitmap(handle) {
  if (view.bitmaps.has(handle)) return;
  const b = { image: null, failed: false };
  view.bitmaps.set(handle, b);
  fetch(`/api/bitmap?b=${handle}`, { cache: 'no-store' })
    .then((r) => { if (!r.ok) throw new Error(`bitmap ${handle}: ${r.status}`); return r.blob(); })
    .then(decoded)
    .then((image) => { b.image = image; })
    .catch((err) => { console.warn(err); b.failed = true; })
    .finally(schedulePaint);
}

function textPicture(base64) {
  const t = { image: null, failed: false };
  const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  decoded(new Blob([bytes], { type: 'image/png' }))
    .then((image) => { t.image = image; })
    .catch(() => { t.failed = true; })
    .finally(schedulePaint);
  return t;
}

let paintQueued = false;
function schedulePaint() {
  if (paintQueued) return;
  paintQueued = true;
  requestAnimationFrame(() => {
    paintQueued = false;
    for (const [id, scene] of view.scene) if (scene.dirty && paintGauge(id, scene)) scene.dirty = false;
  });
}

// Whether what a gauge needs has arrived: 'ready', 'waiting', or
// 'failed' (the server draws it instead).
function readiness(scene) {
  let state = 'ready';
  const look = (x) => { if (!x || x.failed) state = 'failed'; else if (!x.image && state === 'ready') state = 'waiting'; };
  const bitmap = (handle) => { wantBitmap(handle); look(view.bitmaps.get(handle)); };
  scene.placements.forEach((p, i) => {
    if (Array.isArray(p)) { bitmap(p[0]); if (p[9]) bitmap(p[9]); }
    else if (p && p.png) look(scene.texts[i]);
  });
  return state;
}

const scratch = document.createElement('canvas');

function paintPlacement(ctx, p, text) {
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  if (!p) return;
  if (!Array.isArray(p)) {
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(text.image, p.x, p.y);
    return;
  }
  const [b, smooth, x, y, turn, px, py, sx, sy, mb, mx, my] = p;
  let target = ctx;
  if (mb) {
    if (scratch.width !== ctx.canvas.width || scratch.height !== ctx.canvas.height) {
      scratch.width = ctx.canvas.width; scratch.height = ctx.canvas.height;
    }
    target = scratch.getContext('2d');
    target.setTransform(1, 0, 0, 1, 0, 0);
    target.globalCompositeOperation = 'source-over';
    target.clearRect(0, 0, scratch.width, scratch.height);
  }
  target.translate(x, y);
  if (turn) target.rotate((turn * Math.PI) / 180);
  if (sx !== 1 || sy !== 1) target.scale(1 / sx, 1 / sy);
  target.imageSmoothingEnabled = smooth === 1;
  target.imageSmoothingQuality = 'low';
  target.drawImage(view.bitmaps.get(b).image, -px, -py);
  if (!mb) return;
  target.setTransform(1, 0, 0, 1, 0, 0);
  target.globalCompositeOperation = 'destination-in';
  target.imageSmoothingEnabled = false;
  target.drawImage(view.bitmaps.get(mb).image, mx, my);
  target.globalCompositeOperation = 'source-over';
  ctx.imageSmoothingEnabled = false;
  ctx.drawImage(scratch, 0, 0);
}

// Paints a gauge from its placements; false while a bitmap it needs is
// still on its way.
function paintGauge(id, scene) {
  const v = view.gauges.get(id);
  if (!v) return false;
  const state = readiness(scene);
  if (state === 'waiting') return false;
  const shown = JSON.stringify(scene.placements);
  if (state === 'failed') {
    // What the page cannot paint, the server's compositor draws.
    fetch(`/api/gauge/picture?gauge=${id}&night=${view.status && view.status.night ? 1 : 0}`, { cache: 'no-store' })
      .then((r) => r.blob()).then(decoded)
      .then((image) => {
        const ctx = v.canvas.getContext('2d');
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.clearRect(0, 0, v.canvas.width, v.canvas.height);
        ctx.drawImage(image, 0, 0);
        painted(v, shown);
      }).catch(console.warn);
    return true;
  }
  const ctx = v.canvas.getContext('2d');
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, v.canvas.width, v.canvas.height);
  scene.placements.forEach((p, i) => paintPlacement(ctx, p, scene.texts[i]));
  painted(v, shown);
  return true;
}

function painted(v, shown) {
  v.shown = shown;
  const s = view.stats.paints.get(v.g.id) || { count: 0, last: 0 };
  s.count++; s.last = performance.now();
  view.stats.paints.set(v.g.id, s);
  v.box.dispatchEvent(new Event('paint'));
}

// Resolves once every gauge shows its newest placements.
view.settled = () => new Promise((resolve) => {
  const check = () => {
    const busy = [...view.scene.entries()].some(([id, s]) => s.dirty && view.gauges.has(id));
    if (busy) requestAnimationFrame(check); else resolve();
  };
  requestAnimationFrame(check);
});

// --- the mouse --------------------------------------------------------------

// The gauge under a point of a window as the simulator picks it: the
// topmost one with an area for the event there, else the topmost one with
// a tooltip; with the point in that gauge's own pixels. `want` lists the
// events an area must take (any of them); none: any area.
function hit(win, wx, wy, want) {
  let tipped = null;
  const ids = [...view.gauges.keys()].filter((id) => view.gauges.get(id).win === win && !view.deleted.has(id));
  for (let i = ids.length - 1; i >= 0; --i) {
    const { g } = view.gauges.get(ids[i]);
    const p = placement(ids[i]);
    const gx = ((wx - p.x) * g.gw) / p.w, gy = ((wy - p.y) * g.gh) / p.h;
    if (gx < 0 || gy < 0 || gx >= g.gw || gy >= g.gh) continue;
    const x = Math.floor(gx), y = Math.floor(gy);
    const area = g.areas.find((a) => x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h && (!want || want.some((w) => a[w])));
    if (area) return { g, x, y, area };
    if (!want && !tipped && g.tooltip) tipped = { g, x, y, area: null };
  }
  return tipped;
}

function windowPoint(win, e) {
  const r = win.el.getBoundingClientRect();
  return [(e.clientX - r.left) / win.scale, (e.clientY - r.top) / win.scale];
}

// Mouse requests go one after another, in order; moves while dragging
// fold into the newest.
let mouseChain = Promise.resolve();
let pendingDrag = null;
function mouse(body) {
  if (body.action === 'drag') {
    if (pendingDrag) { Object.assign(pendingDrag, body); return; }
    pendingDrag = body;
  }
  mouseChain = mouseChain.then(() => {
    if (body === pendingDrag) pendingDrag = null;
    return post('/api/mouse', body);
  }).catch((err) => console.warn(err));
}
// Once the server has every mouse request sent so far.
view.mouseSent = () => mouseChain;

const tip = $('tip');
let tipGauge = null, tipBusy = false, tipAt = 0;
function showTip(e, h) {
  if (!h || !h.g.tooltip) { tip.hidden = true; tipGauge = null; return; }
  tip.style.left = `${e.clientX + 14}px`;
  tip.style.top = `${e.clientY + 18}px`;
  const now = performance.now();
  if (tipBusy || (tipGauge === h.g.id && now - tipAt < 200)) return;
  tipBusy = true; tipAt = now;
  const id = h.g.id;
  fetch(`/api/tooltip?gauge=${id}`).then((r) => r.json()).then((t) => {
    tipBusy = false;
    if (!t.tooltip) { tip.hidden = true; return; }
    tipGauge = id;
    tip.textContent = t.tooltip;
    const small = document.createElement('small');
    small.textContent = `${h.g.module}!${h.g.gauge}`;
    tip.appendChild(small);
    tip.hidden = false;
  }).catch(() => { tipBusy = false; });
}

function attachMouse(win) {
  let dragging = null;
  win.el.addEventListener('pointermove', (e) => {
    const [wx, wy] = windowPoint(win, e);
    if (document.body.classList.contains('editing')) return editorMove(win, e, wx, wy);
    if (dragging) {
      const { g } = dragging;
      const p = placement(g.id);
      mouse({ action: 'drag', gauge: g.id, x: Math.floor(((wx - p.x) * g.gw) / p.w), y: Math.floor(((wy - p.y) * g.gh) / p.h) });
      return;
    }
    const h = hit(win, wx, wy, null);
    win.el.style.cursor = h && h.area ? h.area.cursor : 'default';
    showTip(e, h && h.g.tooltip ? h : hit(win, wx, wy, null));
  });
  win.el.addEventListener('pointerleave', () => { tip.hidden = true; tipGauge = null; });
  win.el.addEventListener('pointerdown', (e) => {
    const [wx, wy] = windowPoint(win, e);
    if (document.body.classList.contains('editing')) return editorDown(win, e, wx, wy);
    if (e.button !== 0) return;
    const h = hit(win, wx, wy, ['left', 'drag']);
    if (!h) return;
    win.el.setPointerCapture(e.pointerId);
    dragging = h;
    mouse({ action: 'press', gauge: h.g.id, x: h.x, y: h.y, button: 'left' });
  });
  const up = (e) => {
    if (document.body.classList.contains('editing')) return editorUp();
    if (!dragging) return;
    dragging = null;
    mouse({ action: 'release' });
  };
  win.el.addEventListener('pointerup', up);
  win.el.addEventListener('pointercancel', up);
  win.el.addEventListener('contextmenu', (e) => {
    e.preventDefault();
    if (document.body.classList.contains('editing')) return;
    const [wx, wy] = windowPoint(win, e);
    const h = hit(win, wx, wy, ['right']);
    if (h) mouse({ action: 'click', gauge: h.g.id, x: h.x, y: h.y, button: 'right' });
  });
}

// --- the layout editor ------------------------------------------------------

let editDrag = null;
function snap(v) {
  const grid = Math.max(1, Number($('grid').value) || 1);
  return $('snap').checked ? Math.round(v / grid) * grid : Math.round(v);
}

function select(id) {
  if (view.selected !== null && view.gauges.has(view.selected)) view.gauges.get(view.selected).box.classList.remove('selected');
  view.selected = id;
  if (id === null || !view.gauges.has(id)) { $('selection').textContent = 'No gauge selected.'; return; }
  const v = view.gauges.get(id);
  v.box.classList.add('selected');
  $('selection').textContent = `${v.g.module}!${v.g.gauge} ${v.g.key ? '(' + v.g.key + ')' : '(new)'} on ${v.win.info.title}`;
  $('savepanel').value = v.g.panel;
  showFields();
}

function showFields() {
  if (view.selected === null) return;
  const p = placement(view.selected);
  $('gx').value = p.x; $('gy').value = p.y; $('gw').value = Math.round(p.w); $('gh').value = Math.round(p.h);
}

function snapshot() {
  return { edits: new Map([...view.edits].map(([k, v]) => [k, { ...v }])), deleted: new Set(view.deleted) };
}

// Before each change: what undo goes back to. A new change forgets what
// was undone.
function remember() {
  view.undo.push(snapshot());
  if (view.undo.length > 200) view.undo.shift();
  view.redo = [];
}

function restore(state) {
  view.edits = state.edits;
  view.deleted = state.deleted;
  for (const [id, v] of view.gauges) { v.box.hidden = view.deleted.has(id); placeBox(id); }
  if (view.selected !== null && view.deleted.has(view.selected)) select(null);
  showFields();
  $('savestate').textContent = unsaved() ? 'unsaved changes' : '';
}

function undo() {
  const last = view.undo.pop();
  if (!last) return;
  view.redo.push(snapshot());
  restore(last);
}

function redo() {
  const next = view.redo.pop();
  if (!next) return;
  view.undo.push(snapshot());
  restore(next);
}

// Whether the page has edits of a panel (any panel) not yet saved.
function unsaved(panel) {
  const on = (id) => panel === undefined || view.gauges.get(id)?.g.panel === panel;
  return [...view.edits.keys()].some(on) || [...view.deleted].some(on)
    || [...view.gauges.values()].some((v) => !v.g.key && !view.deleted.has(v.g.id) && on(v.g.id));
}

function setPlacement(id, p) {
  view.edits.set(id, p);
  placeBox(id);
  if (id === view.selected) showFields();
  $('savestate').textContent = 'unsaved changes';
}

function editorDown(win, e, wx, wy) {
  if (e.button !== 0) return;
  const ids = [...view.gauges.keys()].filter((id) => view.gauges.get(id).win === win && !view.deleted.has(id));
  let chosen = null;
  for (let i = ids.length - 1; i >= 0; --i) {
    const p = placement(ids[i]);
    if (wx >= p.x && wy >= p.y && wx < p.x + p.w + 6 / win.scale && wy < p.y + p.h + 6 / win.scale) { chosen = ids[i]; break; }
  }
  // The selected gauge's corner handle wins over what lies above it.
  if (view.selected !== null && view.gauges.get(view.selected)?.win === win) {
    const p = placement(view.selected);
    if (Math.abs(wx - (p.x + p.w)) * win.scale < 8 && Math.abs(wy - (p.y + p.h)) * win.scale < 8) chosen = view.selected;
  }
  select(chosen);
  if (chosen === null) return;
  const p = placement(chosen);
  const resize = Math.abs(wx - (p.x + p.w)) * win.scale < 8 && Math.abs(wy - (p.y + p.h)) * win.scale < 8;
  remember();
  editDrag = { id: chosen, resize, start: [wx, wy], from: { ...p } };
  win.el.setPointerCapture(e.pointerId);
}

function editorMove(win, e, wx, wy) {
  tip.hidden = true;
  if (!editDrag) return;
  const dx = wx - editDrag.start[0], dy = wy - editDrag.start[1];
  const f = editDrag.from;
  if (editDrag.resize) setPlacement(editDrag.id, { x: f.x, y: f.y, w: Math.max(4, snap(f.w + dx)), h: Math.max(4, snap(f.h + dy)) });
  else setPlacement(editDrag.id, { x: snap(f.x + dx), y: snap(f.y + dy), w: f.w, h: f.h });
}

function editorUp() {
  // A click that moved nothing is no step to undo.
  if (editDrag) {
    const p = placement(editDrag.id), f = editDrag.from;
    if (p.x === f.x && p.y === f.y && p.w === f.w && p.h === f.h) view.undo.pop();
  }
  editDrag = null;
}

function editorSetup() {
  $('edit').addEventListener('change', () => {
    document.body.classList.toggle('editing', $('edit').checked);
    $('editor').hidden = !$('edit').checked;
    tip.hidden = true;
  });
  for (const [field, key] of [['gx', 'x'], ['gy', 'y'], ['gw', 'w'], ['gh', 'h']]) {
    $(field).addEventListener('change', () => {
      if (view.selected === null) return;
      remember();
      setPlacement(view.selected, { ...placement(view.selected), [key]: Number($(field).value) });
    });
  }
  document.addEventListener('keydown', (e) => {
    if (!$('edit').checked || e.target.tagName === 'INPUT') return;
    // Undo and redo, with a gauge selected or not (Delete leaves none).
    const key = e.key.toLowerCase();
    if ((e.ctrlKey || e.metaKey) && ((key === 'z' && e.shiftKey) || key === 'y')) { redo(); e.preventDefault(); return; }
    if ((e.ctrlKey || e.metaKey) && key === 'z') { undo(); e.preventDefault(); return; }
    if (view.selected === null) return;
    const step = e.shiftKey ? 10 : 1;
    const d = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step], ArrowDown: [0, step] }[e.key];
    if (e.key === 'Delete') { $('delete').click(); e.preventDefault(); return; }
    if (!d) return;
    e.preventDefault();
    remember();
    const p = placement(view.selected);
    setPlacement(view.selected, { ...p, x: p.x + d[0], y: p.y + d[1] });
  });
  $('delete').addEventListener('click', () => {
    if (view.selected === null) return;
    remember();
    view.deleted.add(view.selected);
    view.gauges.get(view.selected).box.hidden = true;
    select(null);
    $('savestate').textContent = 'unsaved changes';
  });
  $('undo').addEventListener('click', undo);
  $('redo').addEventListener('click', redo);
  $('reload').addEventListener('click', reloadFromDisk);
  $('follow').checked = localStorage.getItem('follow') === '1';
  $('follow').addEventListener('change', () => localStorage.setItem('follow', $('follow').checked ? '1' : '0'));
  $('addmodule').addEventListener('change', fillGaugeChoice);
  $('add').addEventListener('click', async () => {
    const panel = Number($('savepanel').value) || 0;
    const sel = view.selected !== null ? view.gauges.get(view.selected) : null;
    const win = sel && sel.g.panel === panel ? sel.win : view.windows.find((w) => w.panel === panel);
    try {
      const r = await post('/api/gauge/add', { panel, window: win.index, module: $('addmodule').value, gauge: $('addgauge').value, x: 0, y: 0 });
      remember();
      view.deleted.delete(r.id);
      await loadLayout(r.seq);
      view.tab = panel;
      showTab();
      // Undo of an addition takes the gauge away again.
      view.undo[view.undo.length - 1].deleted.add(r.id);
      select(r.id);
      $('savestate').textContent = 'unsaved changes';
    } catch (err) { $('savestate').textContent = String(err.message || err); }
  });
  $('save').addEventListener('click', () => save(false));
}

async function save(force) {
  const panel = Number($('savepanel').value) || 0;
  const gauges = [];
  for (const [id, v] of view.gauges) {
    if (v.g.panel !== panel || view.deleted.has(id)) continue;
    const p = placement(id);
    gauges.push({ id, x: Math.round(p.x), y: Math.round(p.y), w: Math.round(p.w), h: Math.round(p.h) });
  }
  // What this save writes: edits made while it is on their way stay edits.
  const sent = snapshot();
  try {
    const r = await post('/api/layout/save', { panel, path: $('saveas').value.trim(), force, gauges });
    if (r.conflict) {
      $('savestate').textContent = `${r.error}\n(Reload from disk takes the file as it is now.)`;
      if (confirm(r.error + '\n\nOK saves over it; Cancel keeps your edits unsaved (Reload from disk takes the file as it is).')) return save(true);
      return;
    }
    // The panel now follows the file written: the page takes its layout,
    // which is what the screen showed, and a later Save goes to that file.
    await loadLayout(r.seq);
    // Gauges the save took out of the file are gone from the layout too.
    const saved = (id) => !view.gauges.has(id) || view.gauges.get(id).g.panel === panel;
    for (const [id, e] of [...view.edits]) {
      const was = sent.edits.get(id);
      if (saved(id) && was && was.x === e.x && was.y === e.y && was.w === e.w && was.h === e.h) view.edits.delete(id);
    }
    for (const id of [...view.deleted]) if (sent.deleted.has(id) && saved(id)) view.deleted.delete(id);
    view.undo = [];
    view.redo = [];
    for (const id of view.gauges.keys()) placeBox(id);
    showFields();
    $('saveas').value = '';
    $('savestate').textContent = `saved ${r.saved}`;
  } catch (err) { $('savestate').textContent = String(err.message || err); }
}

// The panel files as they are on disk now (after an edit in a text
// editor, or to give up the page's edits).
async function reloadFromDisk() {
  if (unsaved() && !confirm('Reload from disk drops the edits not saved yet (the simulation starts again). Reload?')) return;
  try {
    const r = await post('/api/layout/reload', {});
    view.edits.clear();
    view.deleted.clear();
    view.undo = [];
    view.redo = [];
    select(null);
    await loadLayout(r.seq);
    $('savestate').textContent = 'reloaded from disk';
  } catch (err) { $('savestate').textContent = String(err.message || err); }
}

function fillGaugeChoice() {
  const names = (view.layout.modules || {})[$('addmodule').value] || [];
  $('addgauge').textContent = '';
  for (const n of names) $('addgauge').add(new Option(n, n));
}

// --- the side panels --------------------------------------------------------

function fillSide() {
  const L = view.layout;
  const mod = $('addmodule'), keep = mod.value;
  mod.textContent = '';
  for (const m of Object.keys(L.modules || {}).sort()) mod.add(new Option(m, m));
  if (keep) mod.value = keep;
  fillGaugeChoice();
  const sp = $('savepanel'), keepPanel = sp.value;
  sp.textContent = '';
  L.panels.forEach((p, i) => sp.add(new Option(`${p.name} (${p.path})`, i)));
  sp.value = keepPanel || String(view.tab || 0);

  const vars = $('variables');
  vars.textContent = '';
  const groups = new Map();
  L.variables.forEach((v, i) => { if (!groups.has(v.group)) groups.set(v.group, []); groups.get(v.group).push([v, i]); });
  for (const [group, list] of [...groups].sort()) {
    const h = document.createElement('h4');
    h.textContent = group;
    vars.appendChild(h);
    for (const [v, i] of list) {
      const row = document.createElement('div');
      row.className = 'var';
      row.title = v.meaning;
      const name = document.createElement('span');
      name.textContent = `${v.name}${v.unit ? ' (' + v.unit + ')' : ''}`;
      const value = document.createElement('span');
      value.className = 'value'; value.id = `value${i}`;
      row.append(name, value);
      const input = document.createElement('input');
      input.dataset.variable = v.name;
      if (v.range) {
        input.type = 'range';
        input.min = v.range.min; input.max = v.range.max; input.step = v.range.step;
      } else {
        input.type = 'number';
        input.step = 'any';
      }
      input.id = `input${i}`;
      input.addEventListener('change', () => post('/api/variable', { name: v.name, value: Number(input.value) }).catch(console.warn));
      row.appendChild(input);
      vars.appendChild(row);
    }
  }

  const fails = $('failures');
  fails.textContent = '';
  if (!L.failures.length) fails.textContent = 'No gauge on these panels reacts to a failure.';
  for (const f of L.failures) {
    const label = document.createElement('label');
    label.style.display = 'block';
    const box = document.createElement('input');
    box.type = 'checkbox'; box.dataset.failure = f.key;
    box.addEventListener('change', () => post('/api/failure', { key: f.key, active: box.checked }).catch(console.warn));
    label.append(box, ` ${f.name ? `${f.name} (${f.key})` : `failure ${f.key}`}: ${f.gauges.join(', ')}`);
    fails.appendChild(label);
  }

  const wl = $('windowlist');
  wl.textContent = '';
  const note = document.createElement('div');
  note.style.fontSize = '12px';
  note.textContent = "Gauges show and hide windows with their window keys; the boxes follow them.";
  wl.appendChild(note);
  for (const w of view.windows) {
    const label = document.createElement('label');
    label.style.display = 'block';
    const box = document.createElement('input');
    box.type = 'checkbox'; box.dataset.ident = w.info.ident; box.checked = true;
    box.disabled = w.info.ident === 0;
    box.addEventListener('change', () => post('/api/window', { ident: w.info.ident, visible: box.checked }).catch(console.warn));
    label.append(box, ` ${w.name}: ${w.info.title} (ident ${w.info.ident})`);
    wl.appendChild(label);
  }
}

function applyStatus(s) {
  const nightChanged = !view.status || view.status.night !== s.night;
  view.status = s;
  $('time').textContent = `t = ${s.t.toFixed(1)} s, frame ${s.frame}`;
  $('clock').textContent = s.clock + (s.finished ? ' (scenario over)' : '');
  // FlightGear's stream, when the viewer flies with it: never a held
  // reading shown as live.
  const fg = $('flightgear');
  fg.hidden = !s.flightgear;
  if (s.flightgear) {
    fg.textContent = `FlightGear: ${s.flightgear.message}`;
    fg.className = s.flightgear.state === 'live' ? 'fg-live' : 'fg-warn';
  }
  $('run').textContent = s.paused ? 'Run' : 'Pause';
  $('speed').value = String(s.speed);
  $('night').checked = s.night;
  showTab();
  for (const box of document.querySelectorAll('#windowlist input')) box.checked = s.windows[box.dataset.ident] !== false;
  for (const box of document.querySelectorAll('#failures input')) box.checked = s.failures.includes(Number(box.dataset.failure));
  if (nightChanged) lighting();
  diskChanged(s.changed_on_disk || []);
}

// A panel file changed on disk (a designer's text editor saved it): said
// on the page, and with "follow the files" read again by itself unless
// the page has edits not saved (those are never dropped unasked).
let reloading = false;
function diskChanged(panels) {
  const names = panels.map((p) => view.layout?.panels[p]?.name).filter(Boolean);
  $('diskstate').textContent = names.length ? `${names.join(', ')} changed on disk` : '';
  if (!names.length || !$('follow').checked || reloading || unsaved()) return;
  reloading = true;
  post('/api/layout/reload', {}).then((r) => {
    view.edits.clear(); view.deleted.clear(); view.undo = []; view.redo = [];
    select(null);
    return loadLayout(r.seq);
  }).then(() => { $('savestate').textContent = `read ${names.join(', ')} again from disk`; })
    .catch((err) => { $('savestate').textContent = String(err.message || err); })
    .finally(() => { reloading = false; });
}

function addKeys(lines) {
  const list = $('keys');
  for (const l of lines) {
    let li = view.keyLines.get(l.n);
    if (!li) { li = document.createElement('li'); view.keyLines.set(l.n, li); }
    li.className = l.user ? 'user' : '';
    li.textContent = '';
    const when = document.createElement('span');
    when.textContent = `${l.t.toFixed(2)} `;
    const what = document.createElement('b');
    what.textContent = l.name || l.id;
    const rest = document.createElement('span');
    rest.textContent = ` = ${l.value}` + (l.name ? ` (${l.id})` : '');
    li.append(when, what, rest);
    if (l.sender) { const s = document.createElement('span'); s.className = 'sender'; s.textContent = ` from ${l.sender}`; li.appendChild(s); }
    if (l.repeat > 1) { const r = document.createElement('span'); r.className = 'repeat'; r.textContent = ` ×${l.repeat}`; li.appendChild(r); }
    li.dataset.text = li.textContent.toLowerCase();
    list.prepend(li);
  }
  while (list.children.length > 300) { const last = list.lastChild; view.keyLines.forEach((v, k) => { if (v === last) view.keyLines.delete(k); }); last.remove(); }
  filterKeys();
}

function filterKeys() {
  const f = $('filter').value.trim().toLowerCase();
  for (const li of $('keys').children) li.hidden = f !== '' && !li.dataset.text.includes(f);
}

// --- the stream ---------------------------------------------------------------

function connect() {
  const es = new EventSource('/api/stream');
  let opened = false;
  es.onopen = () => {
    $('connection').textContent = 'live';
    // Connected again, perhaps to a viewer started anew: its bitmaps and
    // gauges are its own, and every placement comes again.
    if (opened) { view.bitmaps.clear(); loadLayout(); }
    opened = true;
  };
  es.onerror = () => { $('connection').textContent = 'reconnecting…'; };
  es.addEventListener('scene', (e) => {
    view.stats.events++;
    applyScene(JSON.parse(e.data));
  });
  es.addEventListener('status', (e) => applyStatus(JSON.parse(e.data)));
  es.addEventListener('values', (e) => {
    const values = JSON.parse(e.data);
    values.forEach((v, i) => {
      const out = $(`value${i}`);
      if (!out) return;
      out.textContent = v === null ? '–' : String(Math.round(v * 100) / 100);
      const input = $(`input${i}`);
      if (input && document.activeElement !== input && v !== null) input.value = v;
    });
  });
  es.addEventListener('keys', (e) => addKeys(JSON.parse(e.data)));
  es.addEventListener('notes', (e) => {
    for (const n of JSON.parse(e.data)) {
      const li = document.createElement('li');
      li.textContent = `${n.t.toFixed(1)} s  ${n.text}` + (n.applied ? '' : ' (not on these panels)');
      $('notes').prepend(li);
    }
  });
  es.addEventListener('sound', (e) => {
    if (!$('sound').checked) return;
    const s = JSON.parse(e.data);
    const audio = new Audio(`/api/sound?n=${s.n}`);
    audio.volume = Math.min(1, Math.pow(10, (s.volume || 0) / 2000));
    audio.play().catch(() => {});
  });
  es.addEventListener('layout', (e) => loadLayout(Number(e.data)));
}

function controls() {
  $('run').addEventListener('click', () => post('/api/time', { action: view.status && view.status.paused ? 'run' : 'pause' }));
  $('step').addEventListener('click', () => post('/api/time', { action: 'step' }));
  $('speed').addEventListener('change', () => post('/api/time', { action: 'speed', speed: Number($('speed').value) }));
  $('restart').addEventListener('click', () => post('/api/time', { action: 'restart' }));
  $('night').addEventListener('change', () => post('/api/night', { night: $('night').checked }));
  $('overlay').addEventListener('change', () => document.body.classList.toggle('overlay', $('overlay').checked));
  $('filter').addEventListener('input', filterKeys);
  editorSetup();
}

controls();
loadLayout().then(connect);
