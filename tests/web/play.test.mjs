// The web build played in Debian's chromium as a phone: a touch screen of 390 x 844 CSS pixels
// at a pixel ratio of 3. The page is served from 127.0.0.1 only. Level 1 is played with a
// finger stroke on the board to the end screen, NEXT is tapped, the page is reloaded and must
// keep the coins and the level. Screenshots of each step are written to build-web/browser-test/
// and read: the board drawn, the walker given legs, the end panel's labels there.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';
import { decodePng, pixelsIn, dominantAndOutliers, changedShare } from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const site = process.env.INKSTRIDE_SITE || path.join(root, 'build-web/site');
const shots = process.env.INKSTRIDE_SHOTS || path.join(root, 'build-web/browser-test');
const modules = process.env.INKSTRIDE_NODE_MODULES || path.join(root, 'build-web/npm/node_modules');
const { chromium } = createRequire(path.join(modules, 'x.js'))('playwright-core');

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.json': 'application/json',
};

function serve(folder) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(folder, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(folder) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Waits are generous: software GL on a two-core machine may draw a frame a second, and a wait
// says what must happen, not how fast.
async function until(what, probe, seconds) {
  const end = Date.now() + seconds * 1000;
  let last;
  while (Date.now() < end) {
    last = await probe();
    if (last) return last;
    await sleep(200);
  }
  throw new Error(`${what}: not within ${seconds} s`);
}

// The game's report (scene, race state, coins, level) of its last frame.
const report = (page) =>
  page.evaluate(() => window.Module && Module.calledRun && Module.ccall
    ? JSON.parse(Module.ccall('inkstride_page_report', 'string', [], [])) : null);
// A canvas element's rectangle in CSS pixels, or null while it does not show.
const element = (page, name) =>
  page.evaluate((n) => window.Module && Module.calledRun && Module.ccall
    ? JSON.parse(Module.ccall('inkstride_page_element', 'string', ['string'], [n])) : null, name);

async function shot(page, name) {
  const file = path.join(shots, name);
  await page.screenshot({ path: file });
  return decodePng(fs.readFileSync(file));
}

const scaled = (r, s) => ({ x: r.x * s, y: r.y * s, width: r.width * s, height: r.height * s });

// A label on a control: neither a flat fill (a label missing) nor noise.
function assertLabelled(image, rect, what) {
  const { outlierShare } = dominantAndOutliers(pixelsIn(image, scaled(rect, 3)));
  assert.ok(outlierShare > 0.02 && outlierShare < 0.6,
            `${what} shows no readable label (${(outlierShare * 100).toFixed(1)}% of it differs from its fill)`);
}

async function tap(page, name) {
  const r = await until(`${name} on the screen`, () => element(page, name), 30);
  await page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
  return r;
}

test('the page plays level 1 as a phone, and a reload keeps what was won', { timeout: 600000 }, async (t) => {
  fs.mkdirSync(shots, { recursive: true });
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
  const problems = [];
  try {
    const context = await browser.newContext({
      viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
    });
    const page = await context.newPage();
    page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
    page.on('pageerror', (e) => problems.push(`page: ${e.message}`));
    const started = Date.now();
    await page.goto(url);
    const firstFrame = await until('the first frame', () => page.evaluate(() => window.inkstrideFirstFrameMs), 60);
    t.diagnostic(`first frame ${Math.round(firstFrame)} ms after the page began to load (${Date.now() - started} ms here)`);

    await t.test('the first start asks about adverts, readably', async () => {
      const no = await until('the consent dialog', () => element(page, 'ConsentGeneralButton'), 60);
      await sleep(500);
      const image = await shot(page, '01-consent.png');
      assert.equal(image.width, 390 * 3, 'the page is shown at the device pixel ratio');
      assert.equal(image.height, 844 * 3);
      // The game draws at two pixels to a CSS pixel at most (fewer while frames come slowly),
      // the browser scales it up; the canvas keeps the page's shape.
      const canvas = await page.evaluate(() => {
        const c = document.getElementById('canvas');
        return { width: c.width, height: c.height };
      });
      assert.ok(canvas.width >= 390 && canvas.width <= 390 * 2, `the canvas is ${canvas.width} wide`);
      assert.ok(Math.abs(canvas.height / canvas.width - 844 / 390) < 0.01, `the canvas is ${canvas.width} x ${canvas.height}`);
      assertLabelled(image, no, 'the consent dialog\'s button');
      await tap(page, 'ConsentGeneralButton');
      await until('the dialog gone', async () => !(await element(page, 'ConsentGeneralButton')), 20);
      // The first touch lets the page's sound start.
      const sound = await until('the sound running', () => page.evaluate(
        () => window.Module && Module.SDL2 && Module.SDL2.audioContext &&
              Module.SDL2.audioContext.state === 'running'), 10);
      assert.ok(sound);
    });

    let before;
    let board;
    await t.test('level 1 shows its course and the drawing board', async () => {
      board = await until('the drawing board', () => element(page, 'DrawingBox'), 30);
      const state = await report(page);
      assert.equal(state.scene, 1, 'level 1 is on');
      assert.equal(state.gameState, 'Pre');
      await sleep(1000);
      before = await shot(page, '02-level1.png');
      const paper = dominantAndOutliers(pixelsIn(before, scaled(board, 3)));
      const above = dominantAndOutliers(pixelsIn(before, { x: 0, y: 0, width: before.width, height: board.y * 3 }));
      assert.ok(Math.hypot(...paper.colour.map((c, i) => c - above.colour[i])) > 30,
                'the board stands out from the course above it');
      assert.ok(paper.outlierShare > 0.002 && paper.outlierShare < 0.6, 'the board shows its guide');
      assert.ok(above.outlierShare > 0.05, 'the course is drawn, not a flat colour');
    });

    await t.test('a finger stroke on the board gives the walker legs', async () => {
      // A loop as a finger draws it, through the browser's touch events.
      const cdp = await context.newCDPSession(page);
      const cx = board.x + board.width * 0.5, cy = board.y + board.height * 0.5;
      const rx = board.width * 0.28, ry = board.height * 0.3;
      const points = [];
      for (let i = 0; i <= 40; ++i) {
        const a = (i / 40) * 2 * Math.PI * 1.1 - Math.PI / 2;
        points.push({ x: cx + rx * Math.cos(a), y: cy + ry * Math.sin(a) });
      }
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [points[0]] });
      for (const p of points.slice(1)) {
        await sleep(16);
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [p] });
      }
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await until('the walker ready on its legs', async () => (await report(page))?.playerReady, 60);
      await sleep(600);
      const after = await shot(page, '03-legs.png');
      const view = { x: 0, y: 0, width: after.width, height: board.y * 3 };
      const changed = changedShare(before, after, view);
      assert.ok(changed > 0.003, `legs show on the course (${(changed * 100).toFixed(2)}% changed)`);
    });

    await t.test('the page hidden is the app\'s pause: the data folder is stored, and play goes on after', async () => {
      const stored = await page.evaluate(() => Module.dataFolderStored || 0);
      const setHidden = (hidden) => page.evaluate((h) => {
        Object.defineProperty(document, 'hidden', { value: h, configurable: true });
        Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
      await setHidden(true);
      await until('the data folder stored on hiding', () => page.evaluate((n) => (Module.dataFolderStored || 0) > n, stored), 30);
      const frames = (await report(page)).frames;
      await setHidden(false);
      await until('frames again', async () => (await report(page)).frames > frames + 10, 60);
    });

    let ended;
    await t.test('the race runs to the end screen, and its panel is readable', async () => {
      ended = await until('the end of the race', async () => {
        const s = await report(page);
        return s && s.gameState === 'Ended' ? s : null;
      }, 240);
      const next = await until('the NEXT button', () => element(page, 'NextButton'), 60);
      await sleep(1500);
      const image = await shot(page, '04-end.png');
      assertLabelled(image, await element(page, 'NextButton') || next, 'NEXT');
      assert.match(ended.placement, /\S/, 'the placing is written');
      if (ended.soundDevice)
        assert.ok(ended.sounds.some((c) => c.sound === 'music'), 'the race had its music');
      const heap = await page.evaluate(() => Module.HEAP8.length);
      t.diagnostic(`race ended: ${ended.placement.replace(/[-\s]+/g, ' ').trim()}; wasm heap ${(heap / 1048576).toFixed(1)} MB`);
      const drawn = await page.evaluate(() => ({
        fps: Module.framesPerSecond, width: document.getElementById('canvas').width }));
      t.diagnostic(`drawing ${drawn.width} pixels wide at ${(drawn.fps || 0).toFixed(1)} frames a second`);
    });

    let saved;
    await t.test('NEXT goes on to level 2', async () => {
      await tap(page, 'NextButton');
      saved = await until('level 2', async () => {
        const s = await report(page);
        return s && s.scene === 2 && s.gameState === 'Pre' ? s : null;
      }, 60);
      await until('the board of level 2', () => element(page, 'DrawingBox'), 30);
      await sleep(800);
      await shot(page, '05-level2.png');
      assert.ok(saved.levelLeftOffIndex >= ended.levelLeftOffIndex);
    });

    await t.test('a reload keeps the coins and the level', async () => {
      await until('the data folder stored', () => page.evaluate(() => !Module.dataFolderBusy()), 20);
      await page.reload();
      await until('the first frame after the reload', () => page.evaluate(() => window.inkstrideFirstFrameMs), 60);
      const back = await until('the level left off', async () => {
        const s = await report(page);
        return s && s.scene >= 1 && (await element(page, 'DrawingBox')) ? s : null;
      }, 60);
      await sleep(800);
      await shot(page, '06-reload.png');
      assert.equal(back.playerCoins, saved.playerCoins, 'the coins are kept');
      assert.equal(back.levelLeftOffIndex, saved.levelLeftOffIndex, 'the level is kept');
      assert.equal(back.scene, saved.scene, 'the game opens on the level where it was left');
      assert.equal(await element(page, 'ConsentGeneralButton'), null, 'the consent answer is kept');
    });

    await t.test('after the first visit the page plays offline', async () => {
      await until('the offline copy stored', () => page.evaluate(async () => {
        const r = await navigator.serviceWorker.ready;
        return !!r.active && !!navigator.serviceWorker.controller;
      }), 30);
      await until('the data folder stored', () => page.evaluate(() => !Module.dataFolderBusy()), 20);
      await context.setOffline(true);
      await page.reload();
      await until('the first frame offline', () => page.evaluate(() => window.inkstrideFirstFrameMs), 60);
      await until('the board offline', () => element(page, 'DrawingBox'), 60);
      await shot(page, '07-offline.png');
      await context.setOffline(false);
    });

    await t.test('no console error', () => {
      assert.deepEqual(problems, []);
    });
  } finally {
    await browser.close();
    server.close();
  }
});
