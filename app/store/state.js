// Shared page state. One mutable object, so every module sees the same values
// (an imported `let` binding cannot be assigned from outside its module).

/** Rows per page in every paged table. */
export const UI_PAGE_SIZE = 200;

/**
 * @typedef {{id:number, username:string, role:string}} SessionUser
 */
export const state = {
  /** @type {IDBDatabase|null} open connection; null in fallback mode */
  db: null,
  /** "indexeddb" or "localstorage" */
  storageMode: 'indexeddb',
  /** @type {SessionUser|null} */
  currentUser: null,
  currentBranch: 'Main Branch',
  currentBusinessTitle: 'ZAV ENTERPRISES',
  currentBusinessSlogan: 'Your Trusted Trading Partner',
  /** the shop's address, phone and tax number printed under its name ('' = not printed) */
  businessAddress: '',
  businessPhone: '',
  businessTaxNumber: '',
  currencySymbol: '',
  soundEnabled: true,
  productsList: [],
  customersList: [],
  suppliersList: [],
  ltoPromos: [],
  archivedSummaries: [],
  taxConfig: null,
  defaultInvoiceNote: '',
  defaultStatementNote: '',
  /** {enabled, years, months}: how old history must be before it is archived */
  archiveSettings: { enabled: true, years: 1, months: 12 },
  // Background jobs wait on these (set by the sale and credit note commits).
  saleInProgress: false,
  creditNoteInProgress: false,
};

/** The names main.js mirrors on `window`, read-only (the console reads them). */
export const SHARED_STATE_KEYS = Object.keys(state);
