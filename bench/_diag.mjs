import { lineToRuns } from '../app/selling/barcode/runs.js';
import { zavDecodeBarcode } from '../app/selling/barcode-decoder.js';
import { render, embed, blur, noise } from '../test/unit/barcode/frames.js';
const [bcid, text] = [process.argv[2], process.argv[3]];
const W = +process.argv[4];
let f = await render({bcid,text,scale:2}); f = embed(f, W, f.height+20, 20, 10); f=blur(f,1);
console.log(JSON.stringify(zavDecodeBarcode(f)));
const y=Math.floor(f.height*0.42), g=new Uint8Array(f.width);
for (let x=0;x<f.width;x++){ let s=0; for (let a=y-1;a<=y+1;a++){const i=(a*f.width+x)*4; s+=(77*f.data[i]+150*f.data[i+1]+29*f.data[i+2])>>8;} g[x]=Math.floor(s/3);}
const r=lineToRuns(g);
console.log(r.lead.toFixed(1), r.w.length, r.w.map(v=>(v/2).toFixed(2)).join(' '));
