// Verify: the recovery folder (or the one recovery file) is read whole and
// checked against the database, without changing it.
import { dbTx } from '../../store/db.js';
import { showLoader, hideLoader } from '../../shell/loader.js';
import { zavToast } from '../../shell/toast.js';
import { ZAV_RC_STORES } from '../../lib/backup-format.js';
import { zavRsScan } from '../../lib/backup-scan.js';
import { dbHasStore } from '../backup-io.js';
import { zavRcAdapter } from './adapter.js';
import { rcState, zavRcChunkMode } from './rc-state.js';
import { countFolder, openFolder } from './folder-read.js';

const summaryOf = (counts) =>
  Object.entries(counts)
    .map(([store, n]) => store + ': ' + n)
    .join(', ');

async function verifyFolder() {
  showLoader('Verifying Recovery Folder...');
  const A = zavRcAdapter();
  const { manifest, names } = await openFolder(A, ZAV_RC_STORES);
  if (manifest?.app !== 'ZAV') throw new Error('No recovery data found yet (first save not finished)');
  const counts = await countFolder(
    A,
    names,
    (p) => showLoader('Verifying Recovery Folder... ' + p + '%'),
    (name) => name + ' is damaged',
  );
  const differences = [];
  for (const store of ZAV_RC_STORES) {
    if (!dbHasStore(store)) continue;
    const inApp = await dbTx(store, 'readonly', (s) => s.count());
    const inFolder = counts[store] || 0;
    if (inApp !== inFolder) differences.push(store + ': app ' + inApp + ', recovery ' + inFolder);
  }
  hideLoader();
  const summary = summaryOf(counts);
  if (manifest.state !== 'ready') {
    zavToast('⚠️ The first full recovery save has not finished yet.\n' + summary, 'warning', 9000);
  } else if (differences.length && !rcState.pending) {
    zavToast('⚠️ Recovery files are readable but differ from the app:\n' + differences.join('\n'), 'warning', 10000);
  } else {
    const still = differences.length ? '\n(Recent changes are still being saved)' : '';
    zavToast('✅ Recovery folder verified.\n' + summary + still, 'success', 7000);
  }
}

async function verifyFile() {
  const text = globalThis.ZAVStorage?.readRecoveryFile?.() || '';
  if (text.length < 50) throw new Error('Recovery file is empty or too small');
  const file = new Blob([text]);
  if (file.size < 100) throw new Error('Recovery file is empty or too small');
  const found = {};
  let meta = null;
  await zavRsScan(
    file,
    (name) => {
      found[name] = 0;
    },
    (name) => {
      found[name] += 1;
    },
    (t) => {
      try {
        meta = JSON.parse(t);
      } catch {
        meta = null;
      }
    },
  );
  if (meta?.app !== 'ZAV') throw new Error('Missing _meta - not a valid ZAV recovery file');
  for (const [store, want] of Object.entries(meta.counts || {})) {
    if (Number(want) !== (found[store] || 0))
      throw new Error(`"${store}" should have ${want} records but the file has ${found[store] || 0}`);
  }
  if (!['products', 'sales', 'customers'].every((s) => Object.hasOwn(found, s)))
    throw new Error('Missing core stores (products/sales/customers)');
  zavToast('✅ Recovery file verified successfully.\n' + summaryOf(found), 'success', 6000);
}

/** The Verify button: the folder in the small-file mode, otherwise the one recovery file. */
export async function zavRcVerify() {
  const chunked = zavRcChunkMode();
  try {
    await (chunked ? verifyFolder() : verifyFile());
  } catch (err) {
    hideLoader();
    zavToast('❌ Recovery verification failed:\n' + (err?.message || err), 'danger', chunked ? 9000 : 8000);
  }
}
