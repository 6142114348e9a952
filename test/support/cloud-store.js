// A real cloud store for the tests: PostgreSQL (PGlite, in this process) with
// the cloud tables, behind an HTTP server on 127.0.0.1 that speaks the REST
// forms the application uses: filters eq./in./gt., select (with the embedded
// order items), order, limit, on_conflict, the Prefer headers, /rpc/
// procedures, and the API key checked on every request. Answers are rows.
import http from 'node:http';
import { PGlite } from '@electric-sql/pglite';

export const CLOUD_KEY = 'test-anon.' + 'k'.repeat(40) + '.sig';

const SCHEMA = `
create table products_cloud (
  id integer not null, tenant_id text not null, name text, brand text, category text, barcode text, sku text,
  pieces_per_carton double precision, price_per_piece double precision, price_per_carton double precision,
  base_price_per_piece double precision, base_price_per_carton double precision, stock_pieces double precision,
  is_active boolean, updated_at timestamptz, primary key (tenant_id, id));
create table customers_cloud (
  id integer not null, tenant_id text not null, name text, outlet_name text, phone text, email text, area text,
  password_hash text, total_trades double precision, balance double precision, credit_limit double precision,
  discount_pct double precision, is_active boolean, updated_at timestamptz, primary key (tenant_id, id));
create table lto_cloud (
  id integer not null, tenant_id text not null, product_id integer, product_name text, type text,
  free_product_id integer, free_item_name text, required_cartons double precision,
  free_pieces_qty double precision, ctn_off_amount double precision, start_date text, end_date text,
  status text, updated_at timestamptz, primary key (tenant_id, id));
create table tenant_bindings (tenant_id text primary key);
create table self_orders (
  id integer primary key, tenant_id text not null, order_number text, created_at timestamptz default now(),
  customer_id integer, customer_name text, outlet_name text, phone text, subtotal double precision,
  status text, note text, pos_invoice_id integer, pos_invoice_number text, payment_method text,
  updated_at timestamptz, status_changed_at timestamptz, status_changed_by text);
create table self_order_items (
  id serial primary key, order_id integer references self_orders(id), product_id integer, product_name text,
  qty_cartons double precision, qty_pieces double precision, line_total double precision);
create table zav_messages (
  id text primary key, tenant_id text not null, header text, title text, subtitle text, details text,
  footer text, style text, bg_color text, title_color text, text_color text, accent_color text, audience text,
  customer_ids integer[], sort_order double precision, is_active boolean, expires_at timestamptz,
  created_at timestamptz default now());
create table backup_passwords (
  tenant_id text not null, username text not null, display_name text, role text, backup_password text,
  updated_at timestamptz default now(), primary key (tenant_id, username));
create function sync_backup_password(p_tenant_id text, p_username text, p_display_name text, p_role text,
  p_backup_password text) returns json language sql as $$
  insert into backup_passwords (tenant_id, username, display_name, role, backup_password)
    values (p_tenant_id, p_username, p_display_name, p_role, p_backup_password)
    on conflict (tenant_id, username) do update set display_name = excluded.display_name,
      role = excluded.role, backup_password = excluded.backup_password, updated_at = now();
  select json_build_object('ok', true);
$$;
create function delete_backup_password(p_tenant_id text, p_username text) returns json language sql as $$
  delete from backup_passwords where tenant_id = p_tenant_id and username = p_username;
  select json_build_object('ok', true);
$$;
`;

const NAME = /^[a-z_][a-z0-9_]*$/;
const RESERVED = new Set(['select', 'order', 'limit', 'on_conflict']);
const EMBED = { self_orders: { table: 'self_order_items', key: 'order_id' } };

class HttpError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

const ident = (name) => {
  if (!NAME.test(name)) throw new HttpError(400, `bad name ${name}`);
  return `"${name}"`;
};

// "col=op.value" pairs of the query as SQL with $n parameters.
function whereOf(params, args) {
  const parts = [];
  for (const [key, raw] of params) {
    if (RESERVED.has(key)) continue;
    const dot = raw.indexOf('.');
    const op = raw.slice(0, dot);
    const value = raw.slice(dot + 1);
    if (op === 'eq') {
      args.push(value);
      parts.push(`${ident(key)}::text = $${args.length}`);
    } else if (op === 'gt') {
      args.push(value);
      parts.push(`${ident(key)} > $${args.length}`);
    } else if (op === 'in' && /^\(.*\)$/.test(value)) {
      const items = value.slice(1, -1).split(',').filter(Boolean);
      args.push(items);
      parts.push(`${ident(key)}::text = any($${args.length}::text[])`);
    } else {
      throw new HttpError(400, `unknown filter ${key}=${raw}`);
    }
  }
  return parts.length ? ` where ${parts.join(' and ')}` : '';
}

function orderOf(params) {
  const order = params.get('order');
  if (!order) return '';
  const terms = order.split(',').map((t) => {
    const [col, dir = 'asc'] = t.split('.');
    if (dir !== 'asc' && dir !== 'desc') throw new HttpError(400, `bad order ${t}`);
    return `${ident(col)} ${dir}`;
  });
  return ` order by ${terms.join(', ')}`;
}

function selectOf(table, params) {
  const select = params.get('select') || '*';
  const cols = [];
  let embed = null;
  for (const part of select.split(/,(?![^(]*\))/)) {
    const m = /^([a-z_]+)\(\*\)$/.exec(part);
    if (m) {
      if (EMBED[table]?.table !== m[1]) throw new HttpError(400, `no relation ${m[1]}`);
      embed = EMBED[table];
    } else cols.push(part === '*' ? '*' : ident(part));
  }
  return { cols: cols.join(', ') || '*', embed };
}

function limitOf(params) {
  const limit = params.get('limit');
  if (limit == null) return '';
  if (!/^\d+$/.test(limit)) throw new HttpError(400, 'bad limit');
  return ` limit ${limit}`;
}

const preferOf = (req) =>
  new Set(
    String(req.headers.prefer || '')
      .split(',')
      .map((s) => s.trim())
      .filter(Boolean),
  );

async function readBody(req) {
  const chunks = [];
  for await (const c of req) chunks.push(c);
  const text = Buffer.concat(chunks).toString('utf8');
  if (!text) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    throw new HttpError(400, 'body is not JSON');
  }
}

/** Starts the store; `stop()` closes the HTTP side (the rows stay), `start()` opens it on the same port. */
export async function startCloudStore({ key = CLOUD_KEY } = {}) {
  const db = new PGlite();
  await db.exec(SCHEMA);
  const columns = new Map();
  const colRows = await db.query(
    `select table_name, column_name, data_type from information_schema.columns where table_schema = 'public'`,
  );
  for (const r of colRows.rows) {
    if (!columns.has(r.table_name)) columns.set(r.table_name, new Map());
    columns.get(r.table_name).set(r.column_name, r.data_type);
  }
  const pkRows = await db.query(`select tc.table_name, kcu.column_name from information_schema.table_constraints tc
    join information_schema.key_column_usage kcu on tc.constraint_name = kcu.constraint_name
    where tc.constraint_type = 'PRIMARY KEY' order by kcu.ordinal_position`);
  const primaryKeys = new Map();
  for (const r of pkRows.rows) primaryKeys.set(r.table_name, [...(primaryKeys.get(r.table_name) || []), r.column_name]);

  const requests = [];
  const tableCols = (table) => {
    const cols = columns.get(table);
    if (!cols || table === 'backup_passwords') throw new HttpError(404, `no table ${table}`);
    return cols;
  };

  async function read(table, params) {
    const args = [];
    const { cols, embed } = selectOf(table, params);
    const sql = `select ${cols} from ${ident(table)}${whereOf(params, args)}${orderOf(params)}${limitOf(params)}`;
    const rows = (await db.query(sql, args)).rows;
    if (embed) {
      for (const row of rows) {
        const items = await db.query(`select * from ${ident(embed.table)} where ${ident(embed.key)} = $1 order by id`, [
          row.id,
        ]);
        row[embed.table] = items.rows;
      }
    }
    return rows;
  }

  async function insert(table, params, body, prefer) {
    const rows = Array.isArray(body) ? body : [body];
    const cols = tableCols(table);
    const merge = prefer.has('resolution=merge-duplicates');
    const target = params.get('on_conflict')?.split(',') || primaryKeys.get(table);
    const out = [];
    await db.transaction(async (tx) => {
      for (const row of rows) {
        const keys = Object.keys(row);
        for (const k of keys) if (!cols.has(k)) throw new HttpError(400, `no column ${k} in ${table}`);
        const values = keys.map((k) => row[k]);
        let sql = `insert into ${ident(table)} (${keys.map(ident).join(', ')}) values (${keys.map((_, i) => `$${i + 1}`).join(', ')})`;
        if (merge) {
          const sets = keys.filter((k) => !target.includes(k)).map((k) => `${ident(k)} = excluded.${ident(k)}`);
          sql += ` on conflict (${target.map(ident).join(', ')}) do ${sets.length ? `update set ${sets.join(', ')}` : 'nothing'}`;
        }
        try {
          out.push(...(await tx.query(`${sql} returning *`, values)).rows);
        } catch (err) {
          throw new HttpError(/duplicate key/.test(err.message) ? 409 : 400, err.message);
        }
      }
    });
    return out;
  }

  async function update(table, params, body) {
    const cols = tableCols(table);
    const keys = Object.keys(body || {});
    if (!keys.length) throw new HttpError(400, 'nothing to update');
    for (const k of keys) if (!cols.has(k)) throw new HttpError(400, `no column ${k}`);
    const args = keys.map((k) => body[k]);
    const sets = keys.map((k, i) => `${ident(k)} = $${i + 1}`).join(', ');
    return (await db.query(`update ${ident(table)} set ${sets}${whereOf(params, args)} returning *`, args)).rows;
  }

  async function remove(table, params) {
    const args = [];
    return (await db.query(`delete from ${ident(table)}${whereOf(params, args)} returning *`, args)).rows;
  }

  async function rpc(name, body) {
    if (!['sync_backup_password', 'delete_backup_password'].includes(name))
      throw new HttpError(404, `no procedure ${name}`);
    const keys = Object.keys(body || {});
    const named = keys.map((k, i) => `${ident(k)} => $${i + 1}`).join(', ');
    const rows = (
      await db.query(
        `select ${ident(name)}(${named}) as out`,
        keys.map((k) => body[k]),
      )
    ).rows;
    return rows[0]?.out ?? null;
  }

  async function answer(req, res) {
    const url = new URL(req.url, 'http://127.0.0.1');
    const m = /^\/rest\/v1\/(rpc\/)?([a-z_]+)$/.exec(url.pathname);
    if (!m) throw new HttpError(404, 'not found');
    if (req.headers.apikey !== key || req.headers.authorization !== `Bearer ${key}`)
      throw new HttpError(401, 'Invalid API key');
    const body = await readBody(req);
    const prefer = preferOf(req);
    requests.push({
      method: req.method,
      path: url.pathname,
      query: url.search,
      prefer: req.headers.prefer || '',
      body,
    });
    const params = url.searchParams;
    let rows;
    if (m[1]) {
      if (req.method !== 'POST') throw new HttpError(405, 'procedures take POST');
      return send(res, 200, await rpc(m[2], body));
    }
    tableCols(m[2]);
    if (req.method === 'GET') return send(res, 200, await read(m[2], params));
    if (req.method === 'POST') rows = await insert(m[2], params, body, prefer);
    else if (req.method === 'PATCH') rows = await update(m[2], params, body);
    else if (req.method === 'DELETE') rows = await remove(m[2], params);
    else throw new HttpError(405, 'method');
    if (prefer.has('return=representation')) return send(res, req.method === 'POST' ? 201 : 200, rows);
    return send(res, req.method === 'POST' ? 201 : 204);
  }

  function send(res, status, value) {
    const text = value === undefined ? '' : JSON.stringify(value);
    res.writeHead(status, text ? { 'Content-Type': 'application/json' } : {});
    res.end(text);
  }

  const server = http.createServer((req, res) => {
    res.setHeader('Access-Control-Allow-Origin', req.headers.origin || '*');
    res.setHeader('Access-Control-Allow-Headers', 'content-type, apikey, authorization, prefer, cache-control');
    res.setHeader('Access-Control-Allow-Methods', 'GET, POST, PATCH, DELETE, OPTIONS');
    if (req.method === 'OPTIONS') return send(res, 204);
    answer(req, res).catch((err) => send(res, err.status || 500, { message: err.message }));
    return undefined;
  });
  const sockets = new Set();
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  let port = 0;
  const listen = () =>
    new Promise((resolve) => {
      server.listen(port, '127.0.0.1', () => {
        port = server.address().port;
        resolve();
      });
    });
  await listen();

  return {
    get url() {
      return `http://127.0.0.1:${port}`;
    },
    key,
    requests,
    /** Rows of a table, by SQL, for the tests' checks. */
    rows: async (sql, args = []) => (await db.query(sql, args)).rows,
    bind: (tenant) => db.query('insert into tenant_bindings (tenant_id) values ($1) on conflict do nothing', [tenant]),
    stop: () =>
      new Promise((resolve) => {
        for (const s of sockets) s.destroy();
        server.close(() => resolve());
      }),
    start: listen,
    close: async () => {
      if (server.listening) await new Promise((resolve) => server.close(resolve));
      for (const s of sockets) s.destroy();
      await db.close();
    },
  };
}
