// Ageing of a customer's credit: how much of the balance is older than 60
// days. Payments clear the oldest credit first.

import { safeFloat, round2 } from './numbers.js';

export const OVERDUE_DAYS = 60;
const DAY_MS = 24 * 60 * 60 * 1000;

/** {overdue, count} of credit older than 60 days at `now`. */
export function getCustomerOverdueInfo(customer, now = Date.now()) {
  if (safeFloat(customer?.balance) <= 0.009) return { overdue: 0, count: 0 };
  const balance = round2(customer.balance);
  const cutoff = (now instanceof Date ? now.getTime() : now) - OVERDUE_DAYS * DAY_MS;

  const open = (Array.isArray(customer.creditLedger) ? customer.creditLedger : []).filter(
    (e) => e && safeFloat(e.left) > 0,
  );
  const old = [];
  let recent = 0;
  for (const entry of open) {
    const t = Date.parse(entry.date);
    if (!Number.isNaN(t) && t < cutoff) old.push({ entry, t });
    else recent = round2(recent + safeFloat(entry.left));
  }

  // Overdue can never exceed what the balance holds beyond the recent credit.
  let allowed = Math.max(0, round2(balance - recent));
  let overdue = 0;
  let count = 0;
  old.sort((a, b) => b.t - a.t);
  for (const { entry } of old) {
    if (allowed <= 0.009) break;
    const take = Math.min(safeFloat(entry.left), allowed);
    overdue = round2(overdue + take);
    allowed = round2(allowed - take);
    count += 1;
  }

  const sticky = customer.overdueSticky;
  if (sticky && safeFloat(sticky.amount) > 0) {
    const keep = round2(Math.min(safeFloat(sticky.amount), balance));
    if (keep > overdue + 0.009) {
      return { overdue: keep, count: Math.max(count, Number(sticky.count) || 1) };
    }
  }
  return { overdue, count };
}
