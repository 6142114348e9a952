// What a user waits for on the screens of the seeded shop (shop.mjs), in the
// real page with its styles, each until the new rows are laid out, against
// a baseline in the same run that does the same work bare:
// - the invoices register's first page (plain and credit only) and the
//   credit notes register's: a 50-row cursor on the index plus drawing the
//   same rows;
// - the products screen opened after a sale: the first 200 products by
//   cursor plus drawing the same rows;
// - a products search keystroke: Array.filter over the products plus
//   drawing the same rows; the same for a customers search;
// - a POS search keystroke with the grid of all categories: its input
//   handling plus the delayed grid and search list (the delays are waiting,
//   not work), against Array.filter plus drawing the same cards;
// - the dashboard for today: a bare read of today's invoices.
// Each variant is a host binary and its own copy of the shop's profile, so
// the code of two branches is measured in one run:
//   node bench/screens.bench.mjs [--invoices N] [--products N] NAME=HOST_BIN:PROFILE_DIR ...
import { openShop, seedShop, signIn } from './shop.mjs';
import { measureScreens, printScreens, screensArgs } from './screens-measure.mjs';

const { invoices, products, variants } = screensArgs('screens.bench.mjs', 'profile');
const ROUNDS = 5;
const table = {};
for (const v of variants) {
  const shop = await openShop({ bin: v.bin, profile: v.profile });
  const seeded = await seedShop(shop.page, { invoices, products });
  console.log(`${v.name}: ${JSON.stringify(seeded)}`);
  await signIn(shop.page);
  await shop.page.waitForFunction(() => window.zavBoot.listsReady, null, { timeout: 0 });
  table[v.name] = await shop.page.evaluate(measureScreens, ROUNDS);
  await shop.close();
}
printScreens(table, variants);
