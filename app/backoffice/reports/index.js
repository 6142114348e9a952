// The names this folder puts on window: the named operations that host
// callbacks and support at the console call by name.
import { expose } from '../../lib/expose.js';
import { generateReport, renderReportRows, goToReportsPage, exportReportCsv } from './reports.js';
import { renderZReport, printZReport, shareZReportWhatsApp, zReportFigures, printDayZReport } from './z-report.js';

expose({
  generateReport,
  renderReportRows,
  goToReportsPage,
  exportReportCsv,
  renderZReport,
  printZReport,
  shareZReportWhatsApp,
});

// The global search's quick action runs the Z report; the day close counts
// on its figures and prints its card.
export { generateReport, zReportFigures, printDayZReport };
