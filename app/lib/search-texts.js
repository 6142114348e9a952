// Lower-cased search texts of a list's records, kept in step with the list
// by position: a keystroke then costs one substring test per record. (A map
// from record to text costs more per lookup than the test itself once the
// list holds tens of thousands of products.) A record replaced in the list
// gets its text made again the next time it is looked at.

/**
 * @param {(item: any) => string} textOf the searched text of one record
 * @returns {(item: any, index: number) => string} the text of `item`, found at `index` of its list
 */
export function makeTextIndex(textOf) {
  const items = [];
  const texts = [];
  return (item, index) => {
    if (items[index] !== item || texts[index] === undefined) {
      items[index] = item;
      texts[index] = textOf(item);
    }
    return texts[index];
  };
}
