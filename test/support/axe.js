// axe-core in the page under test: WCAG 2 A and AA rules, the serious and
// critical findings as {rule, impact, help, nodes} with the nodes' selectors.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const AXE_SOURCE = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// Finite animations (entrances, fades) run out; spinners never do.
const settle = (page) =>
  page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((a) => a.effect?.getComputedTiming().iterations !== Infinity)
        .map((a) => a.finished.catch(() => {})),
    ),
  );

/**
 * The serious and critical WCAG 2 AA violations once the page has settled.
 * A finding is read twice: a toast fading in while the colours were read
 * is gone the second time, a real one stays.
 */
export async function seriousViolations(page) {
  await settle(page);
  const first = await readViolations(page);
  if (!first.length) return first;
  await settle(page);
  return readViolations(page);
}

async function readViolations(page) {
  // Evaluated, not added as a script tag: the page's content policy stays as it ships.
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.evaluate(AXE_SOURCE);
  const found = await page.evaluate(async () => {
    const result = await window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
      resultTypes: ['violations'],
    });
    return result.violations.map((v) => ({
      rule: v.id,
      impact: v.impact,
      help: v.help,
      nodes: v.nodes.map((n) => {
        const d = n.any[0]?.data;
        const why = d && d.fgColor ? ` (${d.fgColor} on ${d.bgColor}: ${d.contrastRatio})` : '';
        return n.target.join(' ') + why;
      }),
    }));
  });
  return found.filter((v) => v.impact === 'serious' || v.impact === 'critical');
}
