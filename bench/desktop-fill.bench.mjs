// The desktop window's database past 1.5 GB: 8 MiB filler records go into the
// application's own database (recycle-bin entries, removed at the end) until
// it holds more than 1.5 GB, then a sale is committed through zavCommitSale
// and timed against a bare transaction writing the same invoice.
// Run under the repository's Xvfb support: node bench/desktop-fill.bench.mjs [GB]
import { startDesktop } from '../test/support/desktop.js';

const GB = Number(process.argv[2]) || 1.6;
const desk = await startDesktop();
try {
  await desk.waitFor('return window.zavBoot && window.zavBoot.phase === "signed-out"', 60000);
  const out = await desk.eval(`
    const size = 8 * 1024 * 1024;
    const count = Math.ceil(${GB * 1e9} / size);
    const t0 = performance.now();
    const keys = [];
    for (let i = 0; i < count; i++) {
      const bytes = new Uint8Array(size);
      bytes[i % size] = i & 255;
      keys.push(await dbTx('trash', 'readwrite', (s) => s.add({ type: 'bench-filler', data: bytes })));
    }
    const fillMs = performance.now() - t0;
    await dbTx('products', 'readwrite', (s) => s.put({ id: 900001, name: 'Bench Tea', piecesPerCarton: 12, basePricePiece: 100,
      stock: 1000, batches: [{ qty: 1000, expiry: null, addedAt: '2025-01-01T00:00:00.000Z' }] }));
    const record = () => ({ date: new Date().toISOString(), branch: 'Main Branch', customerId: null, paymentMethod: 'Cash',
      items: [{ product: { id: 900001, name: 'Bench Tea' }, ctn: 0, pcs: 1 }], totalPayable: 100, tenderedAmount: 100,
      creditAdded: 0, status: 'Paid', isReversed: false, sidePayments: [] });
    let t = performance.now();
    const { saleId } = await zavCommitSale({ saleRecord: record(), editingId: null, originalInvoice: null,
      stockDeltas: [[900001, 1]], editLogs: [], draftId: null, paymentMethod: 'Cash', creditAdded: 0, tenderedAmount: 100, totalPayable: 100 });
    const commitMs = performance.now() - t;
    t = performance.now();
    await dbTx('sales', 'readwrite', (s) => s.add(record()));
    const bareMs = performance.now() - t;
    const stored = await dbTx('sales', 'readonly', (s) => s.get(saleId));
    for (const k of keys) await dbTx('trash', 'readwrite', (s) => s.delete(k));
    return { records: count, bytes: count * size, fillMs, commitMs, bareMs, saved: Boolean(stored) };
  `);
  console.log(
    `filled ${(out.bytes / 1e9).toFixed(2)} GB (${out.records} records of 8 MiB) in ${(out.fillMs / 1000).toFixed(1)} s; ` +
      `sale commit ${out.commitMs.toFixed(1)} ms (saved: ${out.saved}), bare invoice write ${out.bareMs.toFixed(1)} ms, ` +
      `ratio ${(out.commitMs / out.bareMs).toFixed(2)}x`,
  );
} finally {
  await desk.stop();
}
