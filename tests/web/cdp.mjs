import puppeteer from 'puppeteer-core';
const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox','--disable-gpu','--no-first-run','--disable-background-networking','--disable-component-update','--disable-sync']});
const page = await browser.newPage();
await page.setViewport({width: 1280, height: 960});
await page.goto('http://127.0.0.1:8765/' + (process.argv[2]||''), {waitUntil: 'load'});
await new Promise(r => setTimeout(r, 1500));
const c = await page.createCDPSession();
await c.send('Profiler.enable'); await c.send('Profiler.setSamplingInterval', {interval: 200});
await c.send('Profiler.start');
await new Promise(r => setTimeout(r, 5000));
const {profile} = await c.send('Profiler.stop');
const self = new Map(); const dt = profile.timeDeltas; const byId = new Map(profile.nodes.map(n=>[n.id,n]));
const counts = new Map(); profile.samples.forEach((s,i)=>counts.set(s,(counts.get(s)||0)+(dt[i]||0)));
for (const [id,t] of counts){const n=byId.get(id); const k=n.callFrame.functionName+' '+(n.callFrame.url.split('/').pop())+':'+n.callFrame.lineNumber; self.set(k,(self.get(k)||0)+t);}
const tot=[...self.values()].reduce((a,b)=>a+b,0);
console.log('total ms', (tot/1000).toFixed(0));
for (const [k,t] of [...self.entries()].sort((a,b)=>b[1]-a[1]).slice(0,15)) console.log((t/1000).toFixed(1).padStart(8), k);
await browser.close();
