// The report of `gaugebench run` as a reader sees it at 1280 x 800 in
// Debian's Chromium: no column cut, a timeline row takes the videos to
// its moment, and the sounds play at theirs.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '..', '..');
const gaugebench = process.env.GAUGEBENCH || path.join(root, 'build', 'native', 'host', 'cli', 'gaugebench');
const modules = path.join(path.dirname(path.dirname(path.dirname(gaugebench))), 'gauges');

let dir, browser, page;

before(async (t) => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'report-'));
  if (!fs.existsSync(path.join(modules, 'powerplant.so'))) return;
  // Two windows of the power plant's switches (and a starter switch of
  // a long name, when its module is built); clicks at 3 and 5 s, and a
  // click on a gauge the panel lacks.
  const starter = fs.existsSync(path.join(modules, 'toral_mainpanel.so'));
  fs.writeFileSync(path.join(dir, 'p.cfg'), '[Window Titles]\nWindow00=Main\nWindow01=Start\n' +
    '[Window00]\nsize_mm=600,300\ngauge00=powerplant!Fire_Kran1, 0, 0\ngauge01=powerplant!Battery_Switch, 200, 0\n' +
    (starter ? 'gauge02=toral_mainpanel!Prekidac_Startera_Motora, 300, 0\n' : '') +
    '[Window01]\nsize_mm=400,300\nident=10\nvisible=1\ngauge00=powerplant!Panel_Zapuska, 0, 0\n');
  fs.writeFileSync(path.join(dir, 's.json'), JSON.stringify({
    duration: 6, snapshots: [{ at: 2, label: 'before' }, { at: 4, label: 'after' }],
    events: [{ at: 3, click: 'powerplant!Battery_Switch', area: 0, note: 'battery on' },
             { at: 3.5, click: 'powerplant!Gen1_Switch', area: 0 },
             { at: 5, click: 'powerplant!Battery_Switch', area: 0, note: 'battery off' },
             ...(starter ? [{ at: 4.5, click: 'toral_mainpanel!Prekidac_Startera_Motora', area: 0 }] : [])],
  }));
  execFileSync(gaugebench, ['run', path.join(dir, 's.json'), '--panel', path.join(dir, 'p.cfg'), '--video-fps', '6',
    '--out', path.join(dir, 'run')], { stdio: ['ignore', 'ignore', 'inherit'] });
  const args = ['--disable-gpu', '--no-first-run', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args });
  page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.goto('file://' + path.join(dir, 'run', 'index.html'));
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

test('the report fits 1280 px and its timeline rows seek every video of the panel', async (t) => {
  if (!page) return t.skip('needs the powerplant module, not built');
  const widths = await page.evaluate(() => ({
    page: document.documentElement.scrollWidth,
    timelines: [...document.querySelectorAll('.timeline')].map((e) => [e.scrollWidth, e.clientWidth]),
    cells: [...document.querySelectorAll('.timeline td')].filter((td) => td.scrollWidth > td.clientWidth + 1).length,
  }));
  assert.ok(widths.page <= 1280, `the page is ${widths.page} px wide`);
  for (const [scroll, client] of widths.timelines) assert.ok(scroll <= client, `a timeline of ${scroll} px in ${client}`);
  assert.equal(widths.cells, 0, 'no timeline cell is cut');

  const videos = page.locator('section video');
  assert.equal(await videos.count(), 2, 'a video a window');
  await page.locator('tr.missing', { hasText: 'Gen1_Switch area 0: not on this panel' }).waitFor();
  const row = page.locator('tr[data-t="3.00"]').first();
  await row.scrollIntoViewIfNeeded();
  await row.click();
  await page.waitForFunction(() => [...document.querySelectorAll('section video')].every((v) => Math.abs(v.currentTime - 3) < 0.01),
    null, { timeout: 5000 });
  // The videos last the flight, so their time is the flight's.
  await page.waitForFunction(() => [...document.querySelectorAll('section video')].every((v) => v.readyState >= 1), null,
    { timeout: 5000 });
  for (const d of await page.evaluate(() => [...document.querySelectorAll('section video')].map((v) => v.duration)))
    assert.ok(Math.abs(d - 6) < 0.5, `a video of ${d} s`);
});

test('the page plays each sound at its moment, from its own player and with a video', async (t) => {
  if (!page) return t.skip('needs the powerplant module, not built');
  const sound = await page.evaluate(async () => {
    const s = document.querySelector('section .sound[data-plays]');
    const clips = [...s.querySelectorAll('a.clip')].map((a) => a.href);
    // Every clip is a file the browser plays.
    const lengths = await Promise.all(clips.map((src) => new Promise((resolve, reject) => {
      const a = new Audio(src);
      a.addEventListener('loadedmetadata', () => resolve(a.duration), { once: true });
      a.addEventListener('error', () => reject(new Error(`${src} failed: code ${a.error && a.error.code}`)), { once: true });
    })));
    return { plays: JSON.parse(s.dataset.plays), clips, lengths };
  });
  assert.ok(sound.plays.length > 0, 'the clicks played sounds');
  for (const l of sound.lengths) assert.ok(l > 0 && l < 5, `a clip of ${l} s`);
  // Each clip started is recorded with the time of the clock it followed.
  await page.evaluate(() => {
    window.started = [];
    window.clockOf = () => (performance.now() - window.clickedAt) / 1000 + window.from;
    const play = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function () {
      if (!(this instanceof HTMLVideoElement)) {
        const v = document.querySelector('section video');
        window.started.push({ src: this.src, volume: this.volume, at: v.paused ? window.clockOf() : v.currentTime });
      }
      return play.call(this);
    };
  });
  // From between the clicks: the first stays silent.
  const from = 4, expected = sound.plays.filter(([at]) => at >= from);
  assert.ok(expected.length > 0 && expected.length < sound.plays.length, 'sounds before and after the start');
  const heard = async () => {
    await page.waitForFunction((n) => window.started.length >= n, expected.length, { timeout: 10000 });
    const started = await page.evaluate(() => window.started);
    assert.equal(started.length, expected.length, 'each play once, none before the start');
    started.forEach((s, i) => {
      const [at, clip, volume] = expected[i];
      assert.equal(s.src, sound.clips[clip]);
      assert.ok(Math.abs(s.volume - Math.min(1, 10 ** (volume / 2000))) < 1e-6, `volume ${s.volume}`);
      assert.ok(s.at >= at - 1e-3, `a sound of ${at} s started at ${s.at} s`);
    });
  };
  // The player on its own, from its position.
  await page.evaluate((t) => {
    const at = document.querySelector('section .sound input');
    at.value = t;
    at.dispatchEvent(new Event('input'));
    window.from = t;
    window.clickedAt = performance.now();
    document.querySelector('section .sound button').click();
  }, from);
  await heard();
  await page.evaluate(() => { document.querySelector('section .sound button').click(); window.started = []; });
  // A video of the panel, from the same moment.
  await page.evaluate(async (t) => {
    const v = document.querySelector('section video');
    v.currentTime = t;
    await new Promise((resolve) => v.addEventListener('seeked', resolve, { once: true }));
    v.muted = true;
    await v.play();
  }, from);
  await heard();
  await page.evaluate(() => document.querySelector('section video').pause());
});
