// The page's frame rate at each drawing pixel ratio, in Debian's chromium as a phone (390 x 844
// CSS pixels at a device pixel ratio of 3, software GL): level 1 from the first start, the
// consent answered, a loop drawn on the board, then frames counted while the race runs. Each
// ratio is fixed through the page's ?ratio=N; "auto" is the page as shipped (at most 2, lowered
// while frames come slowly).
//
//   node bench/web_frame_rate.mjs [RATIO...]      (after scripts/web-test.sh; default 3 2 1.5 1 auto)
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const site = process.env.INKSTRIDE_SITE || path.join(root, 'build-web/site');
const modules = process.env.INKSTRIDE_NODE_MODULES || path.join(root, 'build-web/npm/node_modules');
const { chromium } = createRequire(path.join(modules, 'x.js'))('playwright-core');
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const server = await new Promise((resolve) => {
  const s = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(site, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(site) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  s.listen(0, '127.0.0.1', () => resolve(s));
});
const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args });

async function until(probe, seconds) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const v = await probe();
    if (v) return v;
    await sleep(200);
  }
  throw new Error('timed out');
}

async function measure(ratio) {
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  const query = ratio === 'auto' ? '' : `?ratio=${ratio}`;
  await page.goto(`http://127.0.0.1:${server.address().port}/${query}`);
  const element = (n) => page.evaluate((name) => window.Module && Module.calledRun && Module.ccall
    ? JSON.parse(Module.ccall('inkstride_page_element', 'string', ['string'], [name])) : null, n);
  const consent = await until(() => element('ConsentGeneralButton'), 120);
  await page.touchscreen.tap(consent.x + consent.width / 2, consent.y + consent.height / 2);
  const board = await until(() => element('DrawingBox'), 120);
  const cdp = await context.newCDPSession(page);
  const points = [];
  for (let i = 0; i <= 40; ++i) {
    const a = (i / 40) * 2 * Math.PI * 1.1 - Math.PI / 2;
    points.push({ x: board.x + board.width * (0.5 + 0.28 * Math.cos(a)),
                  y: board.y + board.height * (0.5 + 0.3 * Math.sin(a)) });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [points[0]] });
  for (const p of points.slice(1)) {
    await sleep(16);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [p] });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  // The race's frames: counted in the page over 12 s once the walker has legs.
  await sleep(3000);
  const counted = await page.evaluate(() => new Promise((resolve) => {
    let frames = 0;
    const start = performance.now();
    function tick(now) {
      ++frames;
      if (now - start < 12000) requestAnimationFrame(tick);
      else resolve({ fps: frames * 1000 / (now - start), width: document.getElementById('canvas').width,
                     height: document.getElementById('canvas').height });
    }
    requestAnimationFrame(tick);
  }));
  console.log(`ratio ${ratio}: canvas ${counted.width} x ${counted.height}, ${counted.fps.toFixed(2)} frames a second`);
  await context.close();
}

try {
  const ratios = process.argv.slice(2);
  for (const r of ratios.length ? ratios : ['3', '2', '1.5', '1', 'auto']) await measure(r);
} finally {
  await browser.close();
  server.close();
}
