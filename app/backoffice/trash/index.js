// The names this folder puts on window: the operations support at the
// console calls by name.
import { expose } from '../../lib/expose.js';
import {
  renderTrashBin,
  switchTrashTab,
  renderTrashContent,
  recoverTrashItem,
  recoverAllTrash,
  toggleTrashLock,
  deleteTrashItemForever,
  emptyTrashTab,
} from './trash-view.js';
import { ensureInvoiceRelationsRestored } from './trash-store.js';

expose({
  renderTrashBin,
  switchTrashTab,
  renderTrashContent,
  recoverTrashItem,
  recoverAllTrash,
  toggleTrashLock,
  deleteTrashItemForever,
  emptyTrashTab,
  ensureInvoiceRelationsRestored,
});
