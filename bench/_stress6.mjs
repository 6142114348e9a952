import { zavDecodeBarcode } from '../app/selling/barcode-decoder.js';
import { render, renderRaw, embed, blur, noise } from '../test/unit/barcode/frames.js';
const kinds=[['ean13','4006381333931'],['ean8','96385074'],['code128','Zav-Pos 42'],['code39','SKU-7781'],['upca','036000291452']];
let line='';
for (const scale of [1,2]) for (const [br,na] of [[0,0],[0,30],[1,0],[1,20],[1,40]]) {
  let ok=0;
  for (const [bcid,text] of kinds) { let f = await render({bcid,text,scale}); f = embed(f, f.width+40, f.height+20, 20, 10); if (br) f=blur(f,br); if (na) f=noise(f,na,5); if (zavDecodeBarcode(f)?.text.endsWith(text)) ok++; }
  line += `s${scale} b${br} n${na}: ${ok}/5  `;
}
let raw=0; for (const [bcid,text] of kinds) if (zavDecodeBarcode(await renderRaw({bcid,text,scale:1}))?.text.endsWith(text)) raw++;
console.log(line, 'raw s1', raw);
