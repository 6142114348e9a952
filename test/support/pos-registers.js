// What the drafts and invoices registers do when they hand a stored record to
// the POS, as async function bodies: page.evaluate (through runScript) and the
// window's control socket run the same steps.

/** The first stored draft opened on the POS. */
export const OPEN_FIRST_DRAFT = `
  const [d] = await dbTx('drafts', 'readonly', (s) => s.getAll());
  window.loadedDraftId = d.id;
  window.cart = d.items.map((l) => ({ ...l, product: productsList.find((p) => p.id === l.product.id) }));
  await renderPOS();`;

/** The first stored invoice opened on the POS for editing. */
export const EDIT_FIRST_INVOICE = `
  const [inv] = await dbTx('sales', 'readonly', (s) => s.getAll());
  window.originalInvoice = structuredClone(inv);
  window.activeEditingInvoiceId = inv.id;
  window.cart = inv.items.map((l) => ({ ...l, product: productsList.find((p) => p.id === l.product.id) }));
  window.isEditingInvoice = true;
  window.editInvoiceData = { customerId: inv.customerId, paymentMethod: inv.paymentMethod, saleType: inv.saleType };
  switchView('pos');`;
