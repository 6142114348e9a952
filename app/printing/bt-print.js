// The thermal rasteriser: the print container drawn by the page-to-canvas
// library at the printer's dot width, turned into an ESC/POS raster and sent
// to the receipt printer as raw bytes.

import { getPrintSettings } from './print-settings.js';
import { zavRasterGeometry, encodeEscPosImage, bytesToBase64 } from '../lib/escpos.js';
import { zavSendRasterJob } from './raster-job.js';

const bridge = () => globalThis.ZAVStorage || null;

/** A copy of the container's content at the layout width, off screen. */
function rasterHost(container, paperSize, layoutWidth) {
  const host = document.createElement('div');
  host.className = 'zav-bt-host';
  host.dataset.paper = paperSize;
  Object.assign(host.style, {
    position: 'fixed',
    left: '-9999px',
    top: '0',
    width: `${layoutWidth}px`,
    background: '#ffffff',
    color: '#000000',
  });
  for (const child of container.childNodes) host.appendChild(child.cloneNode(true));
  for (const el of host.querySelectorAll('.no-print')) el.remove();
  document.body.appendChild(host);
  return host;
}

/** Renders the container and resolves with the job's base64 text. */
async function renderJob(container, paperSize, geometry) {
  const host = rasterHost(container, paperSize, geometry.layoutWidth);
  try {
    const draw = globalThis.html2canvas;
    if (typeof draw !== 'function') throw new Error('the page renderer is not loaded');
    const canvas = await draw(host, {
      scale: geometry.dots / geometry.layoutWidth,
      backgroundColor: '#ffffff',
      useCORS: true,
      logging: false,
    });
    const w = geometry.dots;
    const h = Math.max(1, Math.round((canvas.height * w) / canvas.width));
    const out = document.createElement('canvas');
    out.width = w;
    out.height = h;
    const ctx = out.getContext('2d');
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(0, 0, w, h);
    ctx.drawImage(canvas, 0, 0, w, h);
    const pixels = ctx.getImageData(0, 0, w, h).data;
    return bytesToBase64(encodeEscPosImage(pixels, w, h));
  } finally {
    host.remove();
  }
}

/** Prints the container on the receipt printer; resolves true when the printer took it. */
export async function zavBtPrint(container) {
  const paperSize = getPrintSettings().paperSize;
  const geometry = zavRasterGeometry(paperSize);
  const b = bridge();
  if (!geometry || !container || !b || typeof b.btPrint !== 'function') return false;
  let base64;
  try {
    base64 = await renderJob(container, paperSize, geometry);
  } catch (err) {
    console.error('Receipt raster failed:', err);
    return false;
  }
  return zavSendRasterJob(b, base64);
}

/** True when the bridge names a Bluetooth printer (other hosts; never on the desktop host). */
export function zavBtConfigured() {
  const b = bridge();
  if (!b || typeof b.getBtPrinter !== 'function') return false;
  try {
    return Boolean(b.getBtPrinter());
  } catch {
    return false;
  }
}
