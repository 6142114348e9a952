// What changed in this release, as the what's-new notice lists it, and how
// each kind of item is shown.

/** The release date shown on the notice. */
export const APP_UPDATE_DATE = '3 January 2027';

/** The change items of this release: { type, title, text }; text keeps its line breaks. */
export const WHATS_NEW = Object.freeze([
  {
    type: 'new',
    title: 'Install from a package',
    text: 'ZAV POS now comes as an installable package for Debian and similar systems.\nIt appears in your desktop menu with its own icon.',
  },
  {
    type: 'new',
    title: 'Updates offered in the app',
    text: 'When a newer version is published, the till offers it after sign-in.\nTap Update Now to download it, or Later to be reminded tomorrow.',
  },
  {
    type: 'security',
    title: 'Only signed updates are installed',
    text: 'Every update is checked against its published digest and the ZAV POS signature before anything is installed.\nA download that does not match is removed and nothing changes.',
  },
  {
    type: 'improved',
    title: 'One version everywhere',
    text: 'The version in the sidebar, in backup files and in the package is now the same number.',
  },
  {
    type: 'tip',
    title: 'Where updates come from',
    text: 'An administrator sets the update address once under Settings, Software Updates.',
  },
]);

const STYLES = {
  new: { icon: 'circle-plus', color: '#10B981', label: 'NEW' },
  improved: { icon: 'arrow-trend-up', color: '#0EA5E9', label: 'IMPROVED' },
  fixed: { icon: 'screwdriver-wrench', color: '#F59E0B', label: 'FIXED' },
  note: { icon: 'circle-info', color: '#64748B', label: 'NOTE' },
  removed: { icon: 'trash-can', color: '#EF4444', label: 'REMOVED' },
  security: { icon: 'shield-halved', color: '#8B5CF6', label: 'SECURITY' },
  tip: { icon: 'lightbulb', color: '#FBBF24', label: 'TIP' },
};

/** Icon, colour and label of an item type; any other type looks improved and reads "UPDATE". */
export function itemStyle(type) {
  return Object.hasOwn(STYLES, type) ? STYLES[type] : { ...STYLES.improved, label: 'UPDATE' };
}
