import { zavDecodeBarcode } from '../app/selling/barcode-decoder.js';
import { render, embed, blur, noise, tilt } from '../test/unit/barcode/frames.js';
for (const scale of [2,3]) for (const deg of [5,10,15,20,25,30]) {
  let ok=0; const kinds=[['ean13','4006381333931'],['ean8','96385074'],['code128','Zav-Pos 42'],['code39','SKU-7781'],['upca','036000291452']];
  for (const [bcid,text] of kinds) { let f = await render({bcid,text,scale,height:20}); f = tilt(embed(f, f.width+300, f.width+100, 150, 50+(f.width-f.height)/2|0), deg); f=noise(blur(f,1),45,3); const r=zavDecodeBarcode(f); if (r?.text.endsWith(text)) ok++; }
  console.log(`s${scale} ${deg}°: ${ok}/5`);
}
