// Rewrites ../data/*.tsv, the reference rows compiled into tramel_refdata.
//
//   npm ci && node generate.mjs
//
// Municipalities (IBGE codes and names), the CFOP table and the code sets of
// the CST/CSOSN lists come from the package pinned in package.json; the
// descriptions of the short situation lists come from situacoes.tsv, which is
// checked here against the package's code sets so a list can't drift.
//
// Output: UTF-8, tab separated, one header line, LF line ends, rows sorted by
// code so a regenerated file diffs cleanly.

import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  getMunicipalities,
  getStates,
  getAreaCodesByState,
  getCfop,
  isValidCst,
  isValidCsosn,
} from '@brazilian-utils/brazilian-utils';

const here = path.dirname(fileURLToPath(import.meta.url));
const dataDir = path.resolve(here, '..', 'data');

const problems = [];
const fail = (msg) => problems.push(msg);

function clean(text, where) {
  if (/[\t\r\n]/.test(text)) fail(`${where}: tab or line break in ${JSON.stringify(text)}`);
  return text.trim();
}

// Files are written only once every check has passed.
const pending = [];
function writeTsv(file, header, rows) {
  const lines = [header.join('\t'), ...rows.map((r) => r.map((v) => String(v ?? '')).join('\t'))];
  pending.push([file, lines.join('\n') + '\n', rows.length]);
}

const charCount = (s) => [...s].length;

// ---------------------------------------------------------------- municipalities
// The package gives state-level area codes only. A state with a single area
// code (AC, AL, AP, DF, MS, PB, RN, RO, RR, SE, TO) determines the DDD of every
// one of its municipalities; elsewhere the column stays empty.
const singleDdd = new Map();
for (const s of getStates()) {
  const codes = getAreaCodesByState(s.code);
  if (codes.length === 1) singleDdd.set(s.code, String(codes[0]));
}

const NOME_MAX = 35;
const municipios = getMunicipalities()
  .map((m) => {
    const where = `municipality ${m.code}`;
    if (!/^\d{7}$/.test(m.code)) fail(`${where}: code is not 7 digits`);
    const nome = clean(m.name, where);
    if (charCount(nome) > NOME_MAX) fail(`${where}: name "${nome}" is longer than ${NOME_MAX} characters`);
    return [m.code, m.stateCode, nome, singleDdd.get(m.stateCode) ?? ''];
  })
  .sort((a, b) => a[0].localeCompare(b[0]));

const seen = new Set();
for (const [code] of municipios) {
  if (seen.has(code)) fail(`municipality ${code} listed twice`);
  seen.add(code);
}
const known = {
  '3550308': ['SP', 'São Paulo'],
  '2927408': ['BA', 'Salvador'],
  '5300108': ['DF', 'Brasília'],
  '2910057': ['BA', "Dias d'Ávila"],
};
for (const [code, [uf, nome]] of Object.entries(known)) {
  const row = municipios.find((r) => r[0] === code);
  if (!row || row[1] !== uf || row[2] !== nome) fail(`municipality ${code} is not ${nome}/${uf}: ${row}`);
}
writeTsv('municipios.tsv', ['CODIGO_MUNIC', 'UF', 'NOME', 'DDD'], municipios);

// ---------------------------------------------------------------------- CFOP
// The package answers one code at a time; walk every four-digit code. Group
// and subgroup headings (x000, xx00, xx50) are not operable codes and are not
// in the table.
const cfop = [];
for (let code = 1000; code <= 7999; ++code) {
  const c = getCfop(String(code));
  if (c) cfop.push([Number(c.code), clean(c.description, `CFOP ${c.code}`)]);
}
for (const [code, nome] of cfop) {
  if (charCount(nome) > 500) fail(`CFOP ${code}: nature longer than 500 characters`);
}
if (cfop.length < 500) fail(`only ${cfop.length} CFOP codes found`);
writeTsv('cfop.tsv', ['CFCOD', 'CFNOME'], cfop);

// ------------------------------------------------------- situation code lists
const lists = new Map();
const lines = fs.readFileSync(path.join(here, 'situacoes.tsv'), 'utf8').split('\n');
let headerSeen = false;
for (const [i, raw] of lines.entries()) {
  const line = raw.replace(/\r$/, '');
  if (line === '' || line.startsWith('#')) continue;
  if (!headerSeen) { headerSeen = true; continue; }
  const parts = line.split('\t');
  if (parts.length !== 3) { fail(`situacoes.tsv:${i + 1}: expected 3 columns`); continue; }
  const [lista, codigo, descricao] = parts;
  if (!lists.has(lista)) lists.set(lista, new Map());
  if (lists.get(lista).has(codigo)) fail(`situacoes.tsv:${i + 1}: ${lista} ${codigo} repeated`);
  if (charCount(descricao) > 255) fail(`situacoes.tsv:${i + 1}: description longer than 255`);
  lists.get(lista).set(codigo, descricao.trim());
}

const pad = (n, width) => String(n).padStart(width, '0');

// The codes a validator of the package accepts among all codes of one width.
function acceptedCodes(width, accepts) {
  const out = [];
  for (let n = 0; n < 10 ** width; ++n) if (accepts(pad(n, width))) out.push(pad(n, width));
  return out;
}

function checkedList(name, packageCodes) {
  const mine = lists.get(name) ?? new Map();
  const a = [...mine.keys()].sort().join(',');
  const b = [...packageCodes].sort().join(',');
  if (a !== b) fail(`list ${name}: transcribed codes [${a}] differ from the package's [${b}]`);
  return [...mine.entries()].sort((x, y) => x[0].localeCompare(y[0]));
}

const icmsCodes = acceptedCodes(2, (c) => isValidCst('0' + c, { tax: 'icms' }));
const ipiCodes = acceptedCodes(2, (c) => isValidCst(c, { tax: 'ipi' }));
const pisCodes = acceptedCodes(2, (c) => isValidCst(c, { tax: 'pis' }));
const cofinsCodes = acceptedCodes(2, (c) => isValidCst(c, { tax: 'cofins' }));
if (pisCodes.join() !== cofinsCodes.join()) fail('PIS and COFINS code sets differ in the package');
const csosnCodes = acceptedCodes(3, (c) => isValidCsosn(c));
// The origin is the first digit of the three-digit ICMS CST.
const origemCodes = acceptedCodes(1, (d) => isValidCst(d + '00', { tax: 'icms' }));

// ICMS CST and CSOSN keep their own widths (two and three digits). The
// IPI and PIS/COFINS situation codes are stored in three characters, zero
// padded ("007", "049"), which is the form the product records carry.
const sit = (rows) => rows.map(([c, d]) => [pad(c, 3), d]);

writeTsv('cst.tsv', ['COD_CST', 'DESC_CST'], checkedList('icms', icmsCodes));
writeTsv('csosn.tsv', ['COD_CSOSN', 'DESC_CSOSN'], checkedList('csosn', csosnCodes));
writeTsv('sit_ipi.tsv', ['COD_SIT', 'DESCRICAO'], sit(checkedList('ipi', ipiCodes)));
const pisCofins = sit(checkedList('pis_cofins', pisCodes));
writeTsv('sit_tributaria.tsv', ['COD_SIT', 'DESCRICAO'], pisCofins);
writeTsv('sit_cofins.tsv', ['COD_SIT', 'DESCRICAO'], pisCofins);
writeTsv(
  'origem_produto.tsv',
  ['ID_ORIGEM_PRODUTO', 'CODIGO', 'DESCRICAO'],
  // Keys start at 1 so that key 1, the default of a new product, is origin 0.
  checkedList('origem', origemCodes).map(([c, d]) => [Number(c) + 1, Number(c), d]),
);

if (problems.length) {
  console.error(`\n${problems.length} problem(s):`);
  for (const p of problems) console.error('  ' + p);
  process.exit(1);
}
fs.mkdirSync(dataDir, { recursive: true });
for (const [file, text, count] of pending) {
  fs.writeFileSync(path.join(dataDir, file), text, 'utf8');
  console.log(`${file}: ${count} rows`);
}
