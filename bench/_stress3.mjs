import { zavDecodeBarcode } from '../app/selling/barcode-decoder.js';
import { render, embed, blur, noise } from '../test/unit/barcode/frames.js';
for (const scale of [2,3,4]) for (const br of [0,1,2,3]) for (const na of [0,20,40,60]) {
  let ok=0; const kinds=[['ean13','4006381333931'],['ean8','96385074'],['code128','Zav-Pos 42'],['code39','SKU-7781']];
  for (const [bcid,text] of kinds) { let f = embed(await render({bcid,text,scale}), 1000, 200, 40, 40); if (br) f=blur(f,br); if (na) f=noise(f,na,5); if (zavDecodeBarcode(f)?.text===text) ok++; }
  process.stdout.write(`s${scale} b${br} n${na}: ${ok}/4   `);
  if (na===60) console.log();
}
