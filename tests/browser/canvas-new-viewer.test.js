// A page open across a viewer started anew on its port: the new viewer
// names its bitmaps afresh, and what the page kept of the old one's must
// not stand for them.
'use strict';

const { test, before, after } = require('node:test');
const path = require('node:path');
const { root, launch, serve, stop } = require('./fixture');
const { holdAndCompare } = require('./compositor');

let server, port, browser, page;

before(async () => {
  let base;
  ({ child: server, url: base, port } = await serve(['--flight']));
  browser = await launch();
  page = await browser.newPage({ viewport: { width: 1600, height: 1200 } });
  await page.goto(base + '/');
  await page.waitForFunction(() => window.viewer.layout && window.viewer.gauges.size > 0 &&
    window.viewer.stats.paints.size === window.viewer.gauges.size, null, { timeout: 20000 });
});

after(async () => {
  if (browser) await browser.close();
  if (server) await stop(server);
});

test('a page open across a viewer started anew on its port paints the new viewer\'s gauges', async () => {
  await stop(server);
  ({ child: server } = await serve([path.join(root, 'panels', 'veska', 'panel.cfg')], `127.0.0.1:${port}`));
  await page.waitForFunction(() => window.viewer.layout.panels.length === 1 && window.viewer.status &&
    window.viewer.stats.paints.size > 0, null, { timeout: 20000 });
  await holdAndCompare(page, false, 'after the viewer was started anew');
});
