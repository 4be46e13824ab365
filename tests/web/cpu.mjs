import puppeteer from 'puppeteer-core';
import { readFileSync, readdirSync } from 'node:fs';
const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox','--disable-gpu','--no-first-run','--disable-background-networking','--disable-component-update','--disable-sync']});
function cpu(pid){const f=readFileSync(`/proc/${pid}/stat`,'utf8').split(')').pop().trim().split(/\s+/);return (+f[11]+ +f[12])/100;}
function kids(pid){const o=[];for(const e of readdirSync('/proc')){if(!/^\d+$/.test(e))continue;try{const s=readFileSync(`/proc/${e}/stat`,'utf8').split(')').pop().trim().split(/\s+/);if(+s[1]===pid)o.push(+e,...kids(+e));}catch{}}return o;}
function kind(pid){try{const c=readFileSync(`/proc/${pid}/cmdline`,'utf8');const m=c.match(/--type=([a-z-]+)/);return m?m[1]:'browser';}catch{return 'gone'}}
for (const q of process.argv.slice(2)) {
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 960});
  await page.goto('http://127.0.0.1:8765/' + q, {waitUntil: 'load'});
  await new Promise(r => setTimeout(r, 1500));
  const pids = kids(browser.process().pid);
  const b = new Map(pids.map(p=>[p,cpu(p)]));
  await new Promise(r => setTimeout(r, 6000));
  const by={}; for(const p of pids){try{by[kind(p)]=(by[kind(p)]||0)+(cpu(p)-b.get(p))/6*100;}catch{}}
  console.log(q, JSON.stringify(Object.fromEntries(Object.entries(by).map(([k,v])=>[k,v.toFixed(1)]))));
  await page.close();
}
await browser.close();
