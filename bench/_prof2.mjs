import { zavDecodeBarcode } from '../app/selling/barcode-decoder.js';
import { textStripes } from '../test/unit/barcode/frames.js';
const f = textStripes(1280, 720, 1);
for (let i=0;i<300;i++) zavDecodeBarcode(f);
