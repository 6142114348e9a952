import { zavDecodeBarcode } from '../app/selling/barcode-decoder.js';
import { render, embed, blur, noise, shade, rotate180, seeded } from '../test/unit/barcode/frames.js';
const rnd = seeded(42);
const digits = (k) => Array.from({length:k}, () => Math.floor(rnd()*10)).join('');
const chk = (body) => { let s=0; [...body].reverse().forEach((d,k)=>{s+=Number(d)*(k%2===0?3:1)}); return body+((10-s%10)%10); };
const A39='0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%';
const s39=(k)=>Array.from({length:k},()=>A39[Math.floor(rnd()*A39.length)]).join('').trim()||'X';
const s128=(k)=>Array.from({length:k},()=>String.fromCharCode(33+Math.floor(rnd()*94))).join('');
const stats = {};
for (const scale of [2,3]) for (const [br, na] of [[0,0],[1,30],[1,60],[2,40]]) {
  for (let t=0;t<40;t++) {
    const kind = ['ean13','ean8','code128','code39','upca'][t%5];
    let text = kind==='ean13'?chk(digits(12)):kind==='ean8'?chk(digits(7)):kind==='upca'?chk(digits(11)):kind==='code128'?s128(3+Math.floor(rnd()*12)):s39(3+Math.floor(rnd()*10));
    let f = await render({bcid:kind, text, scale, parse:false});
    f = embed(f, f.width+120, f.height+60, 60, 30);
    if (t%2) f = rotate180(f);
    if (br) f = blur(f, br);
    if (na) f = noise(f, na, t+1);
    const r = zavDecodeBarcode(f);
    const want = kind==='upca' ? '0'+text : text;
    const key = `s${scale} blur${br} noise${na} ${kind}`;
    stats[key] ??= [0,0,0]; stats[key][1]++;
    if (r && r.text===want) stats[key][0]++; else if (r) { stats[key][2]++; console.log('WRONG', key, JSON.stringify(text), JSON.stringify(r)); }
  }
}
for (const [k,v] of Object.entries(stats)) console.log(k, v.join('/'));
