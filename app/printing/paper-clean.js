// What a printed paper leaves out: controls are no use on paper, and a
// receipt printer's one-bit raster turns colour emoji into smudges.

// Pictographs with their variation selector, joiners and one space after;
// the signs a plain font draws (© ® ™) stay.
const PICTOGRAPH = /(?![©®™])[\p{Extended_Pictographic}\u{1F1E6}-\u{1F1FF}][\uFE0F\u200D]*\s?|[\uFE0F\u200D]/gu;

/** `text` without emoji, for a thermal printer. */
export const plainSymbols = (text) => String(text ?? '').replace(PICTOGRAPH, '');

/** Whether a paper size is a receipt printer's roll. */
export const isThermalPaper = (paperSize) => String(paperSize || '').startsWith('Thermal');

const CONTROLS = 'button, input, select, textarea, [role="button"], .no-print';

/** Takes the controls out of a filled print container; on thermal paper the emoji too. */
export function cleanForPaper(container, paperSize) {
  for (const el of container.querySelectorAll(CONTROLS)) el.remove();
  if (!isThermalPaper(paperSize)) return;
  const walker = document.createTreeWalker(container, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const plain = plainSymbols(node.nodeValue);
    if (plain !== node.nodeValue) node.nodeValue = plain;
  }
}
