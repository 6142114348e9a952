// The names this folder puts on window: the named operations that host
// callbacks and support at the console call by name.
import { expose } from '../../lib/expose.js';
import { generateReport, renderReportRows, goToReportsPage } from './reports.js';
import { renderZReport, printZReport, shareZReportWhatsApp } from './z-report.js';

expose({
  generateReport,
  renderReportRows,
  goToReportsPage,
  renderZReport,
  printZReport,
  shareZReportWhatsApp,
});
