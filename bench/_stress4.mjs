import { zavDecodeBarcode } from '../app/selling/barcode-decoder.js';
import { render, embed, blur, seeded } from '../test/unit/barcode/frames.js';
function sp(f, p, seed){ const r=seeded(seed); const d=new Uint8ClampedArray(f.data); for(let i=0;i<d.length;i+=4){ if(r()<p){const v=r()<0.5?0:255; d[i]=d[i+1]=d[i+2]=v;} } return {...f,data:d}; }
function gauss(f, sd, seed){ const r=seeded(seed); const d=new Uint8ClampedArray(f.data); for(let i=0;i<d.length;i+=4){ const n=Math.sqrt(-2*Math.log(r()+1e-12))*Math.cos(2*Math.PI*r())*sd; for(let c=0;c<3;c++) d[i+c]+=n+ (r()-0.5)*sd*0.3; } return {...f,data:d}; }
for (const scale of [2,3]) for (const br of [0,1]) for (const [nm,fn] of [['sp2%',f=>sp(f,0.02,3)],['sp5%',f=>sp(f,0.05,3)],['g10',f=>gauss(f,10,4)],['g20',f=>gauss(f,20,4)],['g30',f=>gauss(f,30,4)]]) {
  let ok=0; const kinds=[['ean13','4006381333931'],['ean8','96385074'],['code128','Zav-Pos 42'],['code39','SKU-7781'],['upca','036000291452']];
  for (const [bcid,text] of kinds) { let f = embed(await render({bcid,text,scale}), 1000, 200, 40, 40); if (br) f=blur(f,br); f=fn(f); const r=zavDecodeBarcode(f); if (r?.text.endsWith(text)) ok++; }
  console.log(`s${scale} b${br} ${nm}: ${ok}/5`);
}
