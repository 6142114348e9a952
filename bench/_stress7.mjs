import { zavDecodeBarcode } from '../app/selling/barcode-decoder.js';
import { render, blur, noise, rotate180, mirror } from '../test/unit/barcode/frames.js';
const kinds=[['ean13','4006381333931'],['ean8','96385074'],['code128','Zav-Pos 42'],['code39','SKU-7781'],['upca','036000291452']];
for (const scale of [2,3]) for (const it of [false,true]) for (const [br,na] of [[1,0],[1,25],[2,0],[2,25]]) {
  const bad=[]; 
  for (const [bcid,text] of kinds) for (const tr of [f=>f, rotate180]) { let f = tr(await render({bcid,text,scale,includetext:it})); if (br) f=blur(f,br); if (na) f=noise(f,na,5); if (!zavDecodeBarcode(f)?.text.endsWith(text)) bad.push(bcid); }
  console.log(`tight s${scale} text=${it} b${br} n${na}: fail ${bad.length}/10 ${bad.join(',')}`);
}
