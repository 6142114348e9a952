import { zavDecodeBarcode } from '../app/selling/barcode-decoder.js';
import { render, embed, blur, noise, shade, rotate180, textStripes, randomBars, fromGrey, seeded, darkBox } from '../test/unit/barcode/frames.js';
let fp = 0, n = 0;
for (let seed = 1; seed <= 150; seed++) {
  const rnd = seeded(seed * 77);
  const frames = [textStripes(800, 400, seed), randomBars(900, 200, seed), blur(randomBars(900, 200, seed+1000), 1),
    fromGrey(400, 300, () => Math.floor(rnd() * 256)), blur(fromGrey(400,300,()=>Math.floor(rnd()*256)),1)];
  for (const f of frames) { n++; const r = zavDecodeBarcode(f); if (r) { fp++; console.log('FP', seed, JSON.stringify(r)); } }
}
console.log('false reads', fp, 'of', n);
