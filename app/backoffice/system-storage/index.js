// The names this folder puts on window: the screen's entry and its tabs.
import { expose } from '../../lib/expose.js';
import { on, EVENTS } from '../../lib/events.js';
import { loadSystemStorage } from './storage-view.js';
import { zavStorageOpen, revealInTab } from './tabs.js';

expose({ loadSystemStorage, zavStorageOpen });

// A search result inside a tab opens that tab before it is flashed.
on(EVENTS.reveal, revealInTab);
