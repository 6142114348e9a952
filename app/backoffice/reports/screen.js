// The Business Reports screen: lists of a range and the Z report.
import { actionHandler, firstOf } from '../../shell/actions.js';
import { printZReport, shareZReportWhatsApp } from './z-report.js';
import { generateReport, exportReportCsv } from './reports.js';

// The Z report card is built by script: its buttons are found by their data-zr mark.
function onClick(event) {
  const button = event.target.closest?.('#zreport-printable [data-zr]');
  if (!button) return false;
  if (button.dataset.zr === 'print') printZReport();
  else shareZReportWhatsApp();
  return true;
}

/** @type {import('../../shell/views.js').Screen} */
export default {
  id: 'reports',
  menu: { label: 'Reports', icon: 'fa-file-lines' },
  roles: 'admin',
  bindings: {
    click: firstOf(
      actionHandler('click', '#view-reports', {
        generateReport: () => generateReport(),
        exportReportCsv: () => exportReportCsv(),
      }),
      onClick,
    ),
  },
};
