import { lineToRuns } from '../app/selling/barcode/runs.js';
import { decodeEan } from '../app/selling/barcode/ean.js';
import { render, blur, embed } from '../test/unit/barcode/frames.js';
for (const W of [300, 700]) {
let f = blur(embed(await render({bcid:'ean13',text:'4006381333931',scale:2}), W, 100, 40, 10),1);
const y=50, g=new Uint8Array(f.width);
for (let x=0;x<f.width;x++){ let s=0; for (let a=y-1;a<=y+1;a++){const i=(a*f.width+x)*4; s+=f.data[i];} g[x]=Math.floor(s/3);}
const r=lineToRuns(g);
console.log(W, r.lead.toFixed(1), r.w.length, JSON.stringify(decodeEan(r)), r.w.map(v=>(v/2).toFixed(2)).join(' '));
}
