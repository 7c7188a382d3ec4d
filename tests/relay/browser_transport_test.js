'use strict';
// The browser transport against a real relay: two pages of the check page built by
// scripts/build-web.sh (engine/net/web_check.cpp) in headless Chromium, one creating a room and
// one joining it by the code the first prints, exchange 600 inputs each way through a
// brawlora-relay started here on loopback, in order, then ping the relay.
//
//   node tests/relay/browser_transport_test.js --relay build/relay/brawlora-relay
//        [--page build-web-cache/game/engine/net/net_web_check.html]
// Exit 77 (skipped) without the page or Chromium, unless BRAWLORA_WEB_REQUIRED=1.
const fs = require('fs');
const http = require('http');
const net = require('net');
const path = require('path');
const { spawn, execFileSync } = require('child_process');

const SKIP = 77;
const root = path.join(__dirname, '..', '..');
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const page = path.resolve(option('--page', path.join(root, 'build-web-cache', 'game', 'engine', 'net', 'net_web_check.html')));
const relayProgram = path.resolve(option('--relay', path.join(root, 'build', 'relay', 'brawlora-relay')));
const modules = path.join(root, 'build-web-cache', 'node', 'node_modules');

function skip(message) {
  if (process.env.BRAWLORA_WEB_REQUIRED === '1') {
    console.log(`FAIL: ${message} (BRAWLORA_WEB_REQUIRED=1)`);
    process.exit(1);
  }
  console.log(`SKIPPED: ${message}`);
  process.exit(SKIP);
}

if (!fs.existsSync(page)) skip(`no check page at ${page} (bash scripts/build-web.sh makes it)`);
let chromium;
try {
  ({ chromium } = require(path.join(modules, 'playwright-core')));
} catch (e) {
  skip(`playwright-core is missing from ${modules} (scripts/build-web.sh installs it)`);
}
let executable = '';
try {
  executable = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
} catch (e) { /* below */ }
if (!executable) skip('no chromium');

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

// Resolves with the first console line of `page` that starts with `prefix`.
function consoleLine(p, prefix, timeoutMs) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no "${prefix}" line in ${timeoutMs} ms`)), timeoutMs);
    p.on('console', (message) => {
      const text = message.text();
      if (text.startsWith('net-check: failed')) {
        clearTimeout(timer);
        reject(new Error(text));
      } else if (text.startsWith(prefix)) {
        clearTimeout(timer);
        resolve(text);
      }
    });
  });
}

// Serves the page's folder on loopback (a page from file:// may not fetch its .wasm).
function servePage() {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const dir = path.dirname(page);
  const server = http.createServer((req, res) => {
    const name = path.basename(new URL(req.url, 'http://x').pathname);
    const file = path.join(dir, name);
    if (!types[path.extname(name)] || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': types[path.extname(name)] });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function main() {
  const port = await freePort();
  const site = await servePage();
  const relay = spawn(relayProgram, ['--port', String(port), '--bind', '127.0.0.1'], { stdio: ['ignore', 'ignore', 'pipe'] });
  let relayLog = '';
  relay.stderr.on('data', (d) => { relayLog += d; });
  const listening = new Promise((resolve) => relay.stderr.on('data', () => { if (relayLog.includes('listening')) resolve(); }));
  await Promise.race([listening, new Promise((r) => setTimeout(r, 5000))]);

  const browser = await chromium.launch({ executablePath: executable, args: ['--no-sandbox'] });
  let failed = false;
  try {
    const url = `http://127.0.0.1:${site.address().port}/${path.basename(page)}?relay=${encodeURIComponent(`ws://127.0.0.1:${port}/`)}`;
    const creator = await browser.newPage();
    const created = consoleLine(creator, 'net-check: room ', 30000);
    const creatorDone = consoleLine(creator, 'net-check: ok', 60000);
    await creator.goto(url);
    const code = (await created).split(' ').pop();
    console.log(`room created in the first page (code not shown)`);
    const joiner = await browser.newPage();
    const joinerDone = consoleLine(joiner, 'net-check: ok', 60000);
    await joiner.goto(`${url}&join=${code}`);
    const results = await Promise.all([creatorDone, joinerDone]);
    console.log(`creator: ${results[0]}`);
    console.log(`joiner: ${results[1]}`);
    for (const r of results) if (!r.includes('received 600 in order')) failed = true;
  } catch (e) {
    console.log(`FAIL: ${e.message}`);
    failed = true;
  } finally {
    await browser.close();
    relay.kill('SIGTERM');
    site.close();
  }
  if (failed) console.log(`relay log:\n${relayLog}`);
  console.log(failed ? '0 passed, 1 failed' : '1 passed, 0 failed');
  process.exit(failed ? 1 : 0);
}

main().catch((e) => { console.log(`FAIL: ${e.stack}`); process.exit(1); });
