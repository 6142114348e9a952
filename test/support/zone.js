// Runs code in another time zone: Node reads TZ again whenever it is set,
// so local dates inside `fn` follow `zone`; the zone before comes back after.
export async function inZone(zone, fn) {
  const before = process.env.TZ;
  process.env.TZ = zone;
  try {
    return await fn();
  } finally {
    if (before === undefined) delete process.env.TZ;
    else process.env.TZ = before;
  }
}

/** UTC, five hours ahead, seven behind (no daylight saving), and a zone that changes its clocks. */
export const ZONES = ['UTC', 'Asia/Karachi', 'America/Phoenix', 'America/Los_Angeles'];
