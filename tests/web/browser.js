// The system's Chromium through puppeteer-core, and a static server for a
// folder: what the browser test and the measuring script share.
'use strict';
const { spawn } = require('child_process');
const puppeteer = require('puppeteer-core');

const CHROMIUM = process.env.ZEB4_CHROMIUM || '/usr/bin/chromium';

// A fresh profile; no network beyond localhost, no updates, no sync.
// Chromium refuses to run as root with its sandbox on.
function launchBrowser(profile, extraArgs = []) {
  const flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile,
                 ...extraArgs];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  return puppeteer.launch({ executablePath: CHROMIUM, ignoreDefaultArgs: true, args: flags });
}

// python3 -m http.server on a free port of localhost, as a reader would run it.
function serve(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
                                     '--directory', folder], { stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    server.stdout.on('data', (data) => {
      output += data;
      const port = /port (\d+)/.exec(output);
      if (port) {
        resolve({ url: `http://127.0.0.1:${port[1]}/`, stop: () => server.kill() });
      }
    });
    server.stderr.on('data', () => {});
    server.on('exit', (code) => reject(new Error('the web server ended with status ' + code)));
  });
}

module.exports = { launchBrowser, serve };
