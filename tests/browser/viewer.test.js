// The viewer end to end: `gaugebench serve` over copies of the project's
// panels, driven through Debian's Chromium with Playwright.
'use strict';

const nodeTest = require('node:test');
const { before, after } = nodeTest;
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const net = require('node:net');
const { spawn, execFileSync } = require('node:child_process');
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '..', '..');
const gaugebench = process.env.GAUGEBENCH || path.join(root, 'build', 'native', 'host', 'cli', 'gaugebench');

let server, base, port, browser, page, panels, files;

// The tests fly every panel of the project: they need every module those
// panels name, and are skipped, naming the missing ones, in a build that
// lacks one (its manifest lists what it built).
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

before(async () => {
  if (missing.length > 0) return;
  // The editor saves into the panel files: it gets copies of its own.
  panels = fs.mkdtempSync(path.join(os.tmpdir(), 'viewer-panels-'));
  fs.cpSync(path.join(root, 'panels'), panels, { recursive: true });
  // A designer's panel: no bitmap, its own background colour, a gauge of
  // a module the bench lacks (drawn as a labelled box).
  fs.mkdirSync(path.join(panels, 'plain'));
  fs.writeFileSync(path.join(panels, 'plain', 'panel.cfg'), '[Window Titles]\r\nWindow00=Plain\r\n\r\n[Window00]\r\n'
    + 'size_mm=400,300\r\nbackground_color=30,90,40\r\ngauge00=someone_elses!Clock, 10, 10, 100, 100\r\n');
  files = fs.readdirSync(panels).map((d) => path.join(panels, d, 'panel.cfg')).filter((f) => fs.existsSync(f)).sort();
  server = spawn(gaugebench, ['serve', ...files, '--listen', '127.0.0.1:0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  base = await new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve(m[0].slice(0, -1));
    });
    server.on('exit', (code) => reject(new Error(`gaugebench serve exited with ${code}`)));
  });
  port = Number(base.split(':')[2]);
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await chromium.launch({ executablePath: chromiumPath(), args });
  page = await browser.newPage({ viewport: { width: 1600, height: 1200 } });
  await page.goto(base + '/');
  await page.waitForFunction(() => window.viewer.layout && window.viewer.stats.paints.size > 20, null, { timeout: 20000 });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill('SIGTERM');
  if (panels) fs.rmSync(panels, { recursive: true, force: true });
});

// The tab of the panel a gauge is on, shown as a user shows it.
async function showPanelOf(name) {
  const p = await page.evaluate((n) => {
    for (const v of window.viewer.gauges.values()) if (`${v.g.module}!${v.g.gauge}` === n) return v.g.panel;
    return null;
  }, name);
  await page.click(`#tabs button[data-panel="${p}"]`);
}

// Page coordinates of a point of a gauge's own pixels.
async function gaugePoint(name, gx, gy) {
  await showPanelOf(name);
  const box = page.locator(`.box[data-name="${name}"]`).first();
  await box.scrollIntoViewIfNeeded();
  const b = await box.boundingBox();
  const { gw, gh, id } = await page.evaluate((n) => {
    for (const [id, v] of window.viewer.gauges) if (`${v.g.module}!${v.g.gauge}` === n) return { gw: v.g.gw, gh: v.g.gh, id };
    return null;
  }, name);
  return { x: b.x + ((gx + 0.5) * b.width) / gw, y: b.y + ((gy + 0.5) * b.height) / gh, id, gw, gh };
}

async function areaCentre(name, n) {
  const a = await page.evaluate(([nm, i]) => {
    for (const v of window.viewer.gauges.values()) if (`${v.g.module}!${v.g.gauge}` === nm) return v.g.areas[i];
    return null;
  }, [name, n]);
  return gaugePoint(name, a.x + a.w / 2, a.y + a.h / 2);
}

// What a gauge's canvas shows: the placements it was last painted from.
const picture = (id) => page.evaluate((i) => window.viewer.gauges.get(i).shown, id);
const frame = () => page.evaluate(() => window.viewer.status.frame);
const time = (action, extra) => page.evaluate(([a, e]) => fetch('/api/time', {
  method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ action: a, ...e }),
}).then((r) => r.json()), [action, extra || {}]);
// Steps one frame and waits until the page shows it.
async function step() {
  const before = await frame();
  await time('step');
  await page.waitForFunction((f) => window.viewer.status.frame > f, before);
}

async function tooltipAt(p) {
  await page.mouse.move(p.x - 3, p.y);
  await page.mouse.move(p.x, p.y);
  await page.waitForFunction(() => !document.getElementById('tip').hidden);
  await page.waitForTimeout(300);
  await page.mouse.move(p.x + 1, p.y);
  await page.waitForTimeout(300);
  return page.locator('#tip').innerText();
}

test('hovering the Toral airspeed indicator shows its tooltip at the pointer', async () => {
  const p = await gaugePoint('toral_mainpanel!Brzinomjer', 128, 128);
  const text = await tooltipAt(p);
  assert.match(text, /Indicated Airspeed: \d+ km\/h/);
  const box = await page.locator('#tip').boundingBox();
  assert.ok(Math.abs(box.x - p.x) < 40 && Math.abs(box.y - p.y) < 40, 'the box sits at the pointer');
});

test('the Veska battery switch changes its picture, raises the voltmeter and is logged as the user\'s', async () => {
  const sw = await areaCentre('veska_mainpanel!Acumulator_Switch', 0);
  const volts = await gaugePoint('veska_mainpanel!Voltmetar_Akumulatora', 100, 100);
  assert.match(await tooltipAt(volts), /Acumulator Voltage: 0 V/);
  const before = await picture(sw.id);
  await page.mouse.move(sw.x, sw.y);
  await page.mouse.down();
  await page.mouse.up();
  await page.waitForFunction(([id, src]) => window.viewer.gauges.get(id).shown !== src, [sw.id, before]);
  await page.locator('#keys li.user', { hasText: 'Acumulator_Switch' }).first().waitFor();
  await page.waitForTimeout(1500);
  const reading = await tooltipAt(volts);
  const v = Number(reading.match(/Acumulator Voltage: (\d+) V/)[1]);
  assert.ok(v > 20, `the battery voltmeter reads ${v} V`);
});

test('holding a jet fuel counter\'s button steps it every 3 ticks', async () => {
  await time('pause');
  const name = 'jetgauges!RTMS_1';
  let button = null;
  for (const n of [3, 2, 0, 1]) {
    const p = await areaCentre(name, n);
    const start = await picture(p.id);
    await page.mouse.move(p.x, p.y);
    await page.mouse.down();
    await step();
    if ((await picture(p.id)) !== start) { button = p; break; }
    await page.mouse.up();
  }
  assert.ok(button, 'one of the counter\'s buttons moves it');
  // The press stepped it once; held, it steps again on every third frame.
  const changed = [];
  let last = await picture(button.id);
  for (let i = 2; i <= 9; ++i) {
    await step();
    await page.waitForTimeout(50);
    const now = await picture(button.id);
    if (now !== last) changed.push(i);
    last = now;
  }
  await page.mouse.up();
  assert.deepEqual(changed, [3, 6, 9]);
  await time('run');
});

test('dragging the Toral compass course knob turns the card', async () => {
  const knob = await areaCentre('toral_mainpanel!Kompas', 0);
  const before = await picture(knob.id);
  await page.mouse.move(knob.x, knob.y - 12);
  await page.mouse.down();
  for (let i = 1; i <= 6; ++i) await page.mouse.move(knob.x, knob.y - 12 + i * 4);
  await page.mouse.up();
  await page.waitForFunction(([id, src]) => window.viewer.gauges.get(id).shown !== src, [knob.id, before], { timeout: 5000 });
});

test('pause holds the frame and step moves it by one', async () => {
  await time('run');
  await page.waitForFunction(() => !window.viewer.status.paused);
  await page.click('#run');
  await page.waitForFunction(() => window.viewer.status.paused);
  const held = await frame();
  await page.waitForTimeout(400);
  assert.equal(await frame(), held);
  await page.click('#step');
  await page.waitForFunction((f) => window.viewer.status.frame === f + 1, held);
  await page.waitForTimeout(300);
  assert.equal(await frame(), held + 1);
  await page.click('#run');
  await page.waitForFunction(() => !window.viewer.status.paused);
});

test('a failure freezes the gauges it names', async () => {
  const id = (await gaugePoint('toral_mainpanel!Brzinomjer', 0, 0)).id;
  const setSpeed = (v) => page.evaluate((s) => fetch('/api/variable', {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ name: 'airspeed_kmh', value: s }),
  }), v);
  await page.locator('summary', { hasText: 'Failures' }).click();
  const failure = page.locator('#failures label', { hasText: 'Brzinomjer' }).locator('input');
  await failure.check();
  await page.waitForFunction(() => window.viewer.status.failures.length > 0);
  await page.waitForTimeout(200);
  const frozen = await picture(id);
  await setSpeed(180);
  await page.waitForTimeout(800);
  assert.equal(await picture(id), frozen, 'the failed airspeed indicator keeps its picture');
  await failure.uncheck();
  await page.waitForFunction(([i, src]) => window.viewer.gauges.get(i).shown !== src, [id, frozen], { timeout: 5000 });
  await setSpeed(0);
});

test('the editor moves a gauge and saves it into panel.cfg, every other line as it was', async () => {
  const file = path.join(panels, 'veska', 'panel.cfg');
  const original = fs.readFileSync(file, 'utf8');
  await page.check('#edit');
  const g = await gaugePoint('veska_mainpanel!Kut_Snosa', 130, 130);
  await page.mouse.move(g.x, g.y);
  await page.mouse.down();
  await page.mouse.move(g.x - 40, g.y + 20, { steps: 5 });
  await page.mouse.up();
  // Numbers typed in win over the drag; arrow keys nudge.
  await page.fill('#gx', '1300');
  await page.press('#gx', 'Enter');
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('ArrowRight');
  await page.fill('#gy', '310');
  await page.press('#gy', 'Enter');
  await page.evaluate(() => document.activeElement.blur());
  await page.click('#save');
  await page.waitForFunction(() => document.getElementById('savestate').textContent.startsWith('saved'));
  const saved = fs.readFileSync(file, 'utf8');
  const a = original.split('\n'), b = saved.split('\n');
  assert.equal(b.length, a.length);
  for (let i = 0; i < a.length; ++i) {
    if (a[i].includes('!Kut_Snosa,')) assert.equal(b[i], a[i].replace(/!Kut_Snosa,\s*-?\d+,\s*-?\d+/, '!Kut_Snosa, 1301, 310'));
    else assert.equal(b[i], a[i], `line ${i + 1} is untouched`);
  }
  // A file changed on disk meanwhile is not written over silently.
  fs.writeFileSync(file, saved + '// changed by someone else\n');
  page.once('dialog', (d) => d.dismiss());
  await page.keyboard.press('ArrowDown');
  await page.click('#save');
  await page.waitForFunction(() => /changed on disk/.test(document.getElementById('savestate').textContent));
  assert.equal(fs.readFileSync(file, 'utf8'), saved + '// changed by someone else\n');
  await page.uncheck('#edit');
});

test('the editor adds a gauge from the module list, deletes one, undoes, and saves both', async () => {
  const file = path.join(panels, 'fuel', 'panel.cfg');
  const original = fs.readFileSync(file, 'utf8');
  await page.check('#edit');
  const panel = await page.evaluate(() => window.viewer.layout.panels.findIndex((p) => p.name === 'fuel'));
  await page.selectOption('#savepanel', String(panel));
  await page.selectOption('#addmodule', 'fuelsystem');
  await page.selectOption('#addgauge', 'AZS-SKES-2027');
  const before = await page.locator('.box[data-name="fuelsystem!AZS-SKES-2027"]').count();
  await page.click('#add');
  await page.waitForFunction((n) => document.querySelectorAll('.box[data-name="fuelsystem!AZS-SKES-2027"]').length === n + 1, before);
  // Delete a gauge, take it back, then delete another.
  const kran = await gaugePoint('fuelsystem!Kran-SKES-2027', 20, 20);
  await page.mouse.click(kran.x, kran.y);
  await page.click('#delete');
  assert.equal(await page.locator('.box[data-name="fuelsystem!Kran-SKES-2027"]').isHidden(), true);
  await page.click('#undo');
  assert.equal(await page.locator('.box[data-name="fuelsystem!Kran-SKES-2027"]').isHidden(), false);
  const tank = await gaugePoint('fuelsystem!Switch_Right_Tank', 5, 5);
  await page.mouse.click(tank.x, tank.y);
  await page.keyboard.press('Delete');
  await page.click('#save');
  await page.waitForFunction(() => document.getElementById('savestate').textContent.startsWith('saved'));
  const a = original.split('\n'), b = fs.readFileSync(file, 'utf8').split('\n');
  const removed = a.filter((l) => !b.includes(l)), added = b.filter((l) => !a.includes(l));
  assert.equal(removed.length, 1);
  assert.match(removed[0], /^gauge\d+=fuelsystem!Switch_Right_Tank,/);
  assert.equal(added.length, 1);
  assert.match(added[0], /^gauge\d+=fuelsystem!AZS-SKES-2027, 0, 0\b/);
  await page.uncheck('#edit');
});


const layoutOf = (name) => page.evaluate((n) => {
  for (const [id, v] of window.viewer.gauges) {
    if (`${v.g.module}!${v.g.gauge}` !== n) continue;
    const box = v.box.style;
    return { id, x: v.g.x, y: v.g.y, left: parseFloat(box.left) / v.win.scale, top: parseFloat(box.top) / v.win.scale,
             panel: v.g.panel, hidden: v.box.hidden };
  }
  return null;
}, name);
const saveState = () => page.locator('#savestate').textContent();

test('save as writes NAME.cfg beside the panel, says its full path, and the next save goes there as shown', async () => {
  const own = path.join(panels, 'navigation', 'panel.cfg');
  const copy = path.join(panels, 'navigation', 'copy.cfg');
  const original = fs.readFileSync(own, 'utf8');
  await page.check('#edit');
  const g = await gaugePoint('navcompass!GMK_Ext', 20, 20);
  await page.mouse.click(g.x, g.y);
  await page.fill('#gx', '360');
  await page.press('#gx', 'Enter');
  await page.evaluate(() => document.activeElement.blur());
  await page.fill('#saveas', 'copy.cfg');
  await page.click('#save');
  await page.waitForFunction(() => document.getElementById('savestate').textContent.startsWith('saved'));
  assert.equal(await saveState(), `saved ${copy}`);
  assert.match(fs.readFileSync(copy, 'utf8'), /^gauge01=navcompass!GMK_Ext, 360, 20, 300, 120$/m);
  assert.equal(fs.readFileSync(own, 'utf8'), original, 'the panel file itself is left as it was');
  // The screen keeps the edit, now as the panel's own, and follows the copy.
  const shown = await layoutOf('navcompass!GMK_Ext');
  assert.deepEqual([shown.x, shown.left], [360, 360]);
  assert.equal(await page.inputValue('#saveas'), '');
  assert.match(await page.locator('#savepanel option:checked').textContent(), /copy\.cfg/);
  await page.keyboard.press('ArrowRight');
  await page.click('#save');
  await page.waitForFunction((id) => /^saved .*copy\.cfg$/.test(document.getElementById('savestate').textContent)
    && !window.viewer.edits.has(id), shown.id);
  assert.match(fs.readFileSync(copy, 'utf8'), /^gauge01=navcompass!GMK_Ext, 361, 20, 300, 120$/m);
  assert.equal(fs.readFileSync(own, 'utf8'), original);
  assert.equal((await layoutOf('navcompass!GMK_Ext')).left, 361);
  // Outside the panel's folder is refused, and nothing is written.
  await page.fill('#saveas', '../elsewhere.cfg');
  await page.click('#save');
  await page.waitForFunction(() => /is saved to its panel file/.test(document.getElementById('savestate').textContent));
  assert.equal(fs.existsSync(path.join(panels, 'elsewhere.cfg')), false);
  await page.fill('#saveas', '');
  await page.uncheck('#edit');
});

test('Ctrl+Z brings back a deleted gauge; Ctrl+Shift+Z, Ctrl+Y and Redo take it again', async () => {
  await page.check('#edit');
  const name = 'navcompass!COM_1';
  const g = await gaugePoint(name, 30, 30);
  const hidden = async () => (await layoutOf(name)).hidden;
  await page.mouse.click(g.x, g.y);
  await page.keyboard.press('Delete');
  assert.equal(await hidden(), true);
  const steps = [
    [() => page.keyboard.press('Control+z'), false],
    [() => page.keyboard.press('Control+Shift+z'), true],
    [() => page.keyboard.press('Control+z'), false],
    [() => page.keyboard.press('Control+y'), true],
    [() => page.click('#undo'), false],
    [() => page.click('#redo'), true],
    [() => page.keyboard.press('Control+z'), false],
  ];
  for (const [act, gone] of steps) {
    await act();
    assert.equal(await hidden(), gone);
  }
  // A move undone and redone; a new edit after an undo leaves nothing to redo.
  await page.mouse.click(g.x, g.y);
  const at = (await layoutOf(name)).left;
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowRight');
  assert.equal((await layoutOf(name)).left, at + 1);
  await page.keyboard.press('Control+z');
  assert.equal((await layoutOf(name)).left, at);
  await page.keyboard.press('Control+y');
  assert.equal((await layoutOf(name)).left, at + 1);
  await page.keyboard.press('Control+z');
  await page.keyboard.press('Control+z');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Control+y');
  assert.equal((await layoutOf(name)).left, at - 1);
  await page.keyboard.press('Control+z');
  assert.equal(await page.evaluate((id) => window.viewer.edits.has(id) || window.viewer.deleted.has(id), g.id), false);
  await page.uncheck('#edit');
});

test('Reload from disk takes the panel file as a text editor left it, asking first when edits are unsaved', async () => {
  const file = path.join(panels, 'jet', 'panel.cfg');
  const text = fs.readFileSync(file, 'utf8');
  const line = text.split(/\r?\n/).find((l) => /^gauge\d+=/.test(l));
  const name = line.slice(line.indexOf('=') + 1, line.indexOf(','));
  const x = Number(line.split(',')[1]) + 7;
  fs.writeFileSync(file, text.replace(line, line.replace(/,\s*-?\d+/, `, ${x}`)));
  await page.check('#edit');
  // An edit not saved: Cancel keeps it and the page as it was.
  const other = await gaugePoint('navcompass!ADF', 30, 30);
  await page.mouse.click(other.x, other.y);
  await page.keyboard.press('ArrowUp');
  page.once('dialog', (d) => d.dismiss());
  await page.click('#reload');
  assert.equal(await page.evaluate((id) => window.viewer.edits.has(id), other.id), true);
  assert.notEqual((await layoutOf(name)).x, x);
  page.once('dialog', (d) => d.accept());
  await page.click('#reload');
  await page.waitForFunction(() => document.getElementById('savestate').textContent === 'reloaded from disk');
  const now = await layoutOf(name);
  assert.deepEqual([now.x, now.left], [x, x]);
  assert.equal(await page.evaluate(() => window.viewer.edits.size), 0);
  // The next save finds no conflict: the page has what the disk has.
  await page.selectOption('#savepanel', String(now.panel));
  await page.click('#save');
  await page.waitForFunction(() => document.getElementById('savestate').textContent.startsWith('saved'));
  assert.equal(fs.readFileSync(file, 'utf8'), text.replace(line, line.replace(/,\s*-?\d+/, `, ${x}`)));
  await page.uncheck('#edit');
});

test('following the files, a panel changed on disk is read again by itself, never over unsaved edits', async () => {
  const file = path.join(panels, 'jet', 'panel.cfg');
  const text = fs.readFileSync(file, 'utf8');
  const line = text.split(/\r?\n/).find((l) => /^gauge\d+=/.test(l));
  const name = line.slice(line.indexOf('=') + 1, line.indexOf(','));
  const x = Number(line.split(',')[1]) + 5;
  await page.check('#edit');
  await page.check('#follow');
  // With an edit not saved the page only says so.
  const other = await gaugePoint('navcompass!ADF', 30, 30);
  await page.mouse.click(other.x, other.y);
  await page.keyboard.press('ArrowUp');
  fs.writeFileSync(file, text.replace(line, line.replace(/,\s*-?\d+/, `, ${x}`)));
  await page.waitForFunction(() => /jet changed on disk/.test(document.getElementById('diskstate').textContent), null, { timeout: 10000 });
  assert.notEqual((await layoutOf(name)).x, x);
  assert.equal(await page.evaluate((id) => window.viewer.edits.has(id), other.id), true);
  // Without it, the file is taken as it is.
  await page.keyboard.press('Control+z');
  await page.waitForFunction(([n, want]) => [...window.viewer.gauges.values()].some((v) => `${v.g.module}!${v.g.gauge}` === n && v.g.x === want),
    [name, x], { timeout: 10000 });
  await page.waitForFunction(() => document.getElementById('diskstate').textContent === '', null, { timeout: 10000 });
  await page.uncheck('#follow');
  await page.uncheck('#edit');
});

test('one panel at a time, in tabs; the tab chosen stays over a reload of the page', async () => {
  const shownPanels = () => page.evaluate(() => [...new Set(window.viewer.windows.filter((w) => !w.card.hidden).map((w) => w.name))]);
  await page.click('#tabs button:text-is("fuel")');
  assert.deepEqual(await shownPanels(), ['fuel']);
  await page.click('#tabs button:text-is("toral")');
  assert.deepEqual(await shownPanels(), ['toral']);
  await page.reload();
  await page.waitForFunction(() => window.viewer.layout && window.viewer.status);
  assert.deepEqual(await shownPanels(), ['toral']);
});

test('the overlay numbers each mouse area as gaugebench inspect (and a scenario) does', async () => {
  const name = 'jetgauges!RTMS_1';
  const printed = execFileSync(gaugebench, ['inspect', name]).toString();
  const listed = [...printed.matchAll(/^ {2}area (\d+): child \((-?\d+), (-?\d+), (\d+), (\d+)\)/gm)].map((m) => m.slice(1, 6).map(Number));
  assert.ok(listed.length > 1, printed);
  await page.check('#overlay');
  await showPanelOf(name);
  const shown = await page.evaluate((n) => {
    const v = [...window.viewer.gauges.values()].find((e) => `${e.g.module}!${e.g.gauge}` === n);
    return [...v.box.querySelectorAll('.area')].map((el) => {
      const pct = (p) => parseFloat(el.style[p]) / 100;
      return [Number(el.querySelector('.areanumber').textContent.split(' ')[0]),
        Math.round(pct('left') * v.g.gw), Math.round(pct('top') * v.g.gh), Math.round(pct('width') * v.g.gw), Math.round(pct('height') * v.g.gh)];
    });
  }, name);
  assert.deepEqual(shown, listed);
  assert.ok(await page.locator(`.box[data-name="${name}"] .areanumber`).first().isVisible());
  await page.uncheck('#overlay');
});

test('a window without a bitmap is filled with its background_color', async () => {
  await page.click('#tabs button:text-is("plain")');
  const pixel = await page.evaluate(async () => {
    const w = window.viewer.windows.find((e) => e.name === 'plain');
    if (!w.bg.complete) await new Promise((r) => w.bg.addEventListener('load', r, { once: true }));
    const c = document.createElement('canvas');
    c.width = w.info.width; c.height = w.info.height;
    const ctx = c.getContext('2d');
    ctx.drawImage(w.bg, 0, 0);
    return [...ctx.getImageData(350, 280, 1, 1).data.slice(0, 3), getComputedStyle(w.el).backgroundColor];
  });
  assert.deepEqual(pixel, [30, 90, 40, 'rgb(30, 90, 40)']);
});

test('with sound on, the fuel system\'s switch click plays in the browser', async () => {
  await page.check('#sound');
  const sw = await areaCentre('fuelsystem!Switch_Left_Tank', 0);
  const played = page.waitForResponse((r) => r.url().includes('/api/sound?n=') && r.status() === 200, { timeout: 5000 });
  await page.mouse.move(sw.x, sw.y);
  await page.mouse.down();
  await page.mouse.up();
  const wav = await (await played).body();
  assert.equal(wav.subarray(0, 4).toString(), 'RIFF');
  assert.equal(wav.subarray(8, 12).toString(), 'WAVE');
  await page.uncheck('#sound');
});

test('a page of another site cannot change anything', async () => {
  const other = await browser.newPage();
  await other.route('http://elsewhere.test/**', (r) => r.fulfill({ contentType: 'text/html', body: '<p>a page</p>' }));
  await other.goto('http://elsewhere.test/');
  const results = await other.evaluate(async (target) => {
    const out = [];
    for (const body of ['{"action":"pause"}', 'action=pause']) {
      try {
        await fetch(target + '/api/time', { method: 'POST', mode: 'no-cors', body, headers: { 'Content-Type': 'text/plain' } });
        out.push('sent');
      } catch (e) { out.push('blocked'); }
    }
    return out;
  }, base);
  assert.equal(results.length, 2);
  await other.close();
  // Straight from a client that claims another origin, or a GET that would change state.
  const post = (headers) => fetch(base + '/api/time', { method: 'POST', headers: { 'Content-Type': 'application/json', ...headers }, body: '{"action":"pause"}' });
  assert.equal((await post({ Origin: 'http://elsewhere.test' })).status, 403);
  assert.equal((await post({})).status, 403);
  assert.equal((await fetch(base + '/api/time?action=pause')).status, 405);
  const status = await (await fetch(base + '/api/status')).json();
  assert.equal(status.paused, false, 'nothing paused the simulation');
});

test('a client sending a byte every 1.5 s is dropped and holds up no one', async () => {
  const slow = net.connect(port, '127.0.0.1');
  await new Promise((r) => slow.on('connect', r));
  let closed = false;
  slow.on('close', () => { closed = true; });
  slow.on('error', () => {});
  const request = `GET /api/status HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`;
  let sent = 0;
  const drip = setInterval(() => { if (!closed && sent < request.length) slow.write(request[sent++]); }, 1500);
  slow.write(request[sent++]);
  const started = await (await fetch(base + '/api/status')).json();
  // Meanwhile every other request is answered and the frames go on.
  for (let i = 0; i < 5; ++i) {
    const r = await fetch(base + '/api/layout');
    assert.equal(r.status, 200);
    await new Promise((res) => setTimeout(res, 300));
  }
  const later = await (await fetch(base + '/api/status')).json();
  assert.ok(later.frame > started.frame, 'the simulation went on');
  await new Promise((res) => { const t = setInterval(() => { if (closed) { clearInterval(t); res(); } }, 100); setTimeout(() => { clearInterval(t); res(); }, 8000); });
  clearInterval(drip);
  assert.ok(closed, 'the slow client was dropped');
  assert.ok(sent < request.length, 'before it finished its request');
  slow.destroy();
});

test('hundreds of connections that never finish a request hold up no one', async () => {
  // Each sends a byte of its head twice a second: never a pause long
  // enough to be dropped for, never a whole request.
  const held = [];
  const drip = setInterval(() => { for (const c of held) if (c.started && !c.destroyed) c.write('x'); }, 500);
  await Promise.all(Array.from({ length: 300 }, () => new Promise((connected) => {
    const c = net.connect(port, '127.0.0.1');
    c.on('error', connected);
    c.on('connect', () => {
      c.write(`GET /api/status HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nX-Drip: `);
      c.started = true;
      connected();
    });
    held.push(c);
  })));
  try {
    await new Promise((res) => setTimeout(res, 1500));
    // On a connection of its own, not one the client keeps from before.
    const reply = await new Promise((resolve) => {
      const c = net.connect(port, '127.0.0.1');
      let text = '';
      const give_up = setTimeout(() => { c.destroy(); resolve(text); }, 3000);
      c.on('error', () => {});
      c.on('data', (d) => { text += d; if (/\r\n\r\n/.test(text)) { clearTimeout(give_up); c.destroy(); resolve(text); } });
      c.on('connect', () => c.write(`GET /api/status HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nConnection: close\r\n\r\n`));
    });
    assert.match(reply, /^HTTP\/1\.1 200/, 'answered while the others drip');
  } finally {
    clearInterval(drip);
    for (const c of held) c.destroy();
  }
});

test('a second viewer on the port the first holds fails, and the first goes on', async () => {
  const second = spawn(gaugebench, ['serve', ...files, '--listen', `127.0.0.1:${port}`], { stdio: ['ignore', 'pipe', 'pipe'] });
  let said = '';
  second.stderr.on('data', (d) => { said += d; });
  const code = await new Promise((resolve) => second.on('exit', resolve));
  assert.notEqual(code, 0);
  assert.match(said, /in use/);
  assert.equal((await fetch(base + '/api/status')).status, 200);
});
