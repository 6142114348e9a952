import { lineToRuns, reverseRuns } from '../app/selling/barcode/runs.js';
import { decodeEan } from '../app/selling/barcode/ean.js';
import { decodeCode128 } from '../app/selling/barcode/code128.js';
import { decodeCode39 } from '../app/selling/barcode/code39.js';
import { textStripes } from '../test/unit/barcode/frames.js';
const f = textStripes(1280, 720, 1);
const lines=[]; for (let p=12;p<90;p+=5){ const y=Math.floor(720*p/100); const g=new Uint8Array(1280); for(let x=0;x<1280;x++){const i=(y*1280+x)*4; g[x]=f.data[i];} lines.push(g);}
const T=(name,fn)=>{ for(let i=0;i<20;i++)fn(); const t=performance.now(); for(let i=0;i<100;i++) fn(); console.log(name, ((performance.now()-t)/100).toFixed(3),'ms'); };
const runs = lines.map(g=>lineToRuns(g)).filter(Boolean);
console.log('lines with runs', runs.length, 'avg runs', runs.reduce((a,r)=>a+r.w.length,0)/runs.length);
T('runs', ()=>lines.forEach(g=>lineToRuns(g)));
T('ean', ()=>runs.forEach(r=>decodeEan(r)));
T('c128', ()=>runs.forEach(r=>decodeCode128(r)));
T('c39', ()=>runs.forEach(r=>decodeCode39(r)));
T('rev', ()=>runs.forEach(r=>reverseRuns(r)));
