import { lineToRuns } from '../app/selling/barcode/runs.js';
import { render, blur } from '../test/unit/barcode/frames.js';
let f = blur(await render({bcid:'ean13',text:'4006381333931',scale:2}),1);
const k=4, y=Math.floor(f.height*0.42), src=[];
for (let x=0;x<f.width;x++){ let s=0; for (let a=y-1;a<=y+1;a++){const i=(a*f.width+x)*4; s+=f.data[i];} src.push(s/3);}
const len=f.width*k, g=new Uint8Array(len);
for (let q=0;q<len;q++){ const x=Math.max(0,(q+0.5)/k-0.5), x0=Math.min(f.width-1,Math.floor(x)), x1=Math.min(f.width-1,x0+1), fr=x-x0; g[q]=Math.round(src[x0]*(1-fr)+src[x1]*fr); }
console.log(src.slice(0,30).map(v=>v|0).join(' '));
const r=lineToRuns(g);
console.log(r.lead.toFixed(1), r.w.length, r.w.map(v=>(v/2/k).toFixed(2)).join(' '));
