// The names this folder puts on window: the day's operations, which support
// at the console calls by name, and the screen's drawing. The POS bar follows
// the sign-in, the working branch and the POS being shown.
import { expose } from '../../lib/expose.js';
import { on, EVENTS } from '../../lib/events.js';
import { zavOpenDay, zavCashMove, zavCloseDay, zavReopenDay, zavTodaySession } from './day-ops.js';
import { zavDaySettings, zavSaveDaySettings } from './day-settings.js';
import { renderDayBar } from './day-bar.js';
import { openCloseDayDialog } from './close-dialog.js';
import { openCashMoveDialog } from './move-dialog.js';
import { renderDayCloses, goToDayClosesPage } from './day-list.js';

expose({
  zavOpenDay,
  zavCashMove,
  zavCloseDay,
  zavReopenDay,
  zavTodaySession,
  zavDaySettings,
  zavSaveDaySettings,
  renderDayBar,
  openCloseDayDialog,
  openCashMoveDialog,
  renderDayCloses,
  goToDayClosesPage,
});

const redraw = () => renderDayBar().catch((err) => console.error('Day bar failed:', err));
on(EVENTS.signedIn, redraw);
on(EVENTS.branchChanged, redraw);
on(EVENTS.viewShown, (view) => {
  if (view === 'pos') redraw();
});
