// A page open across a viewer started anew on its port: the new viewer
// names its bitmaps afresh, and what the page kept of the old one's must
// not stand for them.
'use strict';

const { test, before, after } = require('node:test');
const path = require('node:path');
const { root, serve, stop } = require('./fixture');
const { holdAndCompare, flightPage } = require('./compositor');

let server, port, browser, page;

before(async () => {
  ({ server, port, browser, page } = await flightPage());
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
