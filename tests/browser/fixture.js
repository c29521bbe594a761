// What the viewer's browser tests share: Debian's Chromium under
// Playwright, and viewers each with a server, a port, a folder of panels
// and a browser context of their own. node --test runs the test files
// side by side, each in a process of its own; the tests of a file run one
// after another on its viewer, so a file holds the tests that may share a
// simulation, and nothing is shared between files.
'use strict';

const nodeTest = require('node:test');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn, execFileSync } = require('node:child_process');
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '..', '..');
const gaugebench = process.env.GAUGEBENCH || path.join(root, 'build', 'native', 'host', 'cli', 'gaugebench');

// The viewer's tests fly every panel of the project: they need every
// module those panels name, and are skipped, naming the missing ones, in a
// build that lacks one (its manifest lists what it built).
const manifest = process.env.GAUGE_MODULE_MANIFEST || path.join(path.dirname(gaugebench), '..', '..', 'gauges', 'modules.list');
const built = fs.existsSync(manifest)
  ? fs.readFileSync(manifest, 'utf8').split('\n').map((l) => l.trim()).filter((l) => l && !l.startsWith('#'))
  : [];
const needed = new Set();
for (const d of fs.readdirSync(path.join(root, 'panels'))) {
  const cfg = path.join(root, 'panels', d, 'panel.cfg');
  if (!fs.existsSync(cfg)) continue;
  for (const m of fs.readFileSync(cfg, 'utf8').matchAll(/^\s*gauge\d+\s*=\s*([^!\s]+)!/gim)) needed.add(m[1]);
}
const missing = [...needed].filter((m) => !built.includes(m)).sort();
const test = missing.length === 0 ? nodeTest.test
  : (name) => nodeTest.test(name, { skip: `needs ${missing.join(', ')}, not built` }, () => {});

function chromiumPath() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch (e) { /* try the next name */ }
  }
  throw new Error('no chromium on PATH (scripts/bootstrap installs Debian\'s chromium)');
}

function launch() {
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: chromiumPath(), args });
}

// `gaugebench serve ARGS --listen LISTEN`, once it says where it listens.
function serve(args, listen = '127.0.0.1:0') {
  const child = spawn(gaugebench, ['serve', ...args, '--listen', listen], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:(\d+)/);
      if (m) resolve({ child, url: m[0], port: Number(m[1]) });
    });
    child.on('exit', (code) => reject(new Error(`gaugebench serve exited with ${code}`)));
  });
}

// Stops a server and waits until it has gone (its port free again).
function stop(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  const gone = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  return gone;
}

// A viewer of its own: copies of the project's panels (the editor saves
// into them) with a designer's panel beside them (no bitmap, its own
// background colour, a gauge of a module the bench lacks, drawn as a
// labelled box), served on a free port, and a page of a browser context
// of its own showing them.
async function viewer(browser) {
  const panels = fs.mkdtempSync(path.join(os.tmpdir(), 'viewer-panels-'));
  const v = { panels, browser };
  v.close = async () => {
    if (v.context) await v.context.close();
    if (v.server) await stop(v.server);
    fs.rmSync(panels, { recursive: true, force: true });
  };
  try {
    fs.cpSync(path.join(root, 'panels'), panels, { recursive: true });
    fs.mkdirSync(path.join(panels, 'plain'));
    fs.writeFileSync(path.join(panels, 'plain', 'panel.cfg'), '[Window Titles]\r\nWindow00=Plain\r\n\r\n[Window00]\r\n'
      + 'size_mm=400,300\r\nbackground_color=30,90,40\r\ngauge00=someone_elses!Clock, 10, 10, 100, 100\r\n');
    v.files = fs.readdirSync(panels).map((d) => path.join(panels, d, 'panel.cfg')).filter((f) => fs.existsSync(f)).sort();
    const served = await serve(v.files);
    Object.assign(v, { server: served.child, base: served.url, port: served.port });
    v.context = await browser.newContext({ viewport: { width: 1600, height: 1200 } });
    v.page = await v.context.newPage();
    await v.page.goto(v.base + '/');
    await v.page.waitForFunction(() => window.viewer.layout && window.viewer.stats.paints.size > 20, null, { timeout: 20000 });
  } catch (e) {
    await v.close();
    throw e;
  }
  return v;
}

// What the tests do on a viewer's page as a user does it, and what they
// read back from it; page() gives the page of the file's viewer.
function helpers(page) {
  const h = {};

  // The tab of the panel a gauge is on, shown as a user shows it.
  h.showPanelOf = async (name) => {
    const p = await page().evaluate((n) => {
      for (const v of window.viewer.gauges.values()) if (`${v.g.module}!${v.g.gauge}` === n) return v.g.panel;
      return null;
    }, name);
    await page().click(`#tabs button[data-panel="${p}"]`);
  };

  // Page coordinates of a point of a gauge's own pixels.
  h.gaugePoint = async (name, gx, gy) => {
    await h.showPanelOf(name);
    const box = page().locator(`.box[data-name="${name}"]`).first();
    await box.scrollIntoViewIfNeeded();
    const b = await box.boundingBox();
    const { gw, gh, id } = await page().evaluate((n) => {
      for (const [id, v] of window.viewer.gauges) if (`${v.g.module}!${v.g.gauge}` === n) return { gw: v.g.gw, gh: v.g.gh, id };
      return null;
    }, name);
    return { x: b.x + ((gx + 0.5) * b.width) / gw, y: b.y + ((gy + 0.5) * b.height) / gh, id, gw, gh };
  };

  h.areaCentre = async (name, n) => {
    const a = await page().evaluate(([nm, i]) => {
      for (const v of window.viewer.gauges.values()) if (`${v.g.module}!${v.g.gauge}` === nm) return v.g.areas[i];
      return null;
    }, [name, n]);
    return h.gaugePoint(name, a.x + a.w / 2, a.y + a.h / 2);
  };

  // What a gauge's canvas shows: the placements it was last painted from.
  h.picture = (id) => page().evaluate((i) => window.viewer.gauges.get(i).shown, id);
  // Once every gauge shows the newest placements the page has heard of.
  h.settled = () => page().evaluate(() => window.viewer.settled());
  h.frame = () => page().evaluate(() => window.viewer.status.frame);
  h.time = (action, extra) => page().evaluate(([a, e]) => fetch('/api/time', {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ action: a, ...e }),
  }).then((r) => r.json()), [action, extra || {}]);
  // Steps one frame and waits until the page shows it: the stream sends a
  // frame's placements before its status, so once the status is in, what
  // is left is to paint them. A press the page is still sending goes
  // first: the mouse and the clock are separate requests, and the step
  // could otherwise overtake it.
  h.step = async () => {
    await page().evaluate(() => window.viewer.mouseSent());
    const before = await h.frame();
    await h.time('step');
    await page().waitForFunction((f) => window.viewer.status.frame > f, before);
    await h.settled();
  };

  // Where the page has a gauge: its placement, its box on the page (in the
  // panel's pixels), its panel, and whether the editor took it away.
  h.layoutOf = (name) => page().evaluate((n) => {
    for (const [id, v] of window.viewer.gauges) {
      if (`${v.g.module}!${v.g.gauge}` !== n) continue;
      const box = v.box.style;
      return { id, x: v.g.x, y: v.g.y, left: parseFloat(box.left) / v.win.scale, top: parseFloat(box.top) / v.win.scale,
               panel: v.g.panel, hidden: v.box.hidden };
    }
    return null;
  }, name);
  h.saveState = () => page().locator('#savestate').textContent();

  // The tooltip at a point as the pointer brings it: the pointer leaves
  // the windows first (over the bar, which stays at the top), so that the
  // page asks the server afresh when it comes in, and the text is read
  // once that answer is shown.
  h.tooltipAt = async (p) => {
    await page().mouse.move(2, 2);
    await page().waitForFunction(() => document.getElementById('tip').hidden);
    const asked = page().waitForRequest((r) => r.url().endsWith(`/api/tooltip?gauge=${p.id}`));
    await page().mouse.move(p.x - 3, p.y);
    await page().mouse.move(p.x, p.y);
    await (await asked).response();
    await page().waitForFunction(() => !document.getElementById('tip').hidden);
    return page().locator('#tip').innerText();
  };

  return h;
}

// A test file's viewer, made before its tests (and handed to made) and
// closed after them, in a browser of the file's own; with the helpers over
// its page.
function viewerFile(made) {
  const v = {};
  nodeTest.before(async () => {
    if (missing.length > 0) return;
    v.browser = await launch();
    Object.assign(v, await viewer(v.browser));
    made(v);
  });
  nodeTest.after(async () => {
    if (v.close) await v.close();
    if (v.browser) await v.browser.close();
  });
  return Object.assign(v, helpers(() => v.page));
}

module.exports = { root, gaugebench, missing, test, chromiumPath, launch, serve, stop, viewer, helpers, viewerFile };
