import { zavDecodeBarcode } from '../app/selling/barcode-decoder.js';
import { render, blur, embed } from '../test/unit/barcode/frames.js';
let f = blur(await render({bcid:'ean13',text:'4006381333931',scale:2}),1);
console.log('tight', JSON.stringify(zavDecodeBarcode(f)));
console.log('embed 700 (no upscale)', JSON.stringify(zavDecodeBarcode(blur(embed(await render({bcid:'ean13',text:'4006381333931',scale:2}), 700, 100, 40, 10),1))));
console.log('embed 300 (upscale)', JSON.stringify(zavDecodeBarcode(blur(embed(await render({bcid:'ean13',text:'4006381333931',scale:2}), 300, 100, 40, 10),1))));
