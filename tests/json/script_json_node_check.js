#!/usr/bin/env node
// Test-only: checks the tables of script_json_read_cases.inc and
// script_json_write_cases.inc against a real JavaScript engine. Each case is
// evaluated the way a script engine would evaluate the expressions: the path
// qualified with "!= null", then toString, JSON.stringify, the class of the
// value and the array length for reads; the assignments, push, splice and
// delete for writes, with values taken as JSON (never run) and strings as
// string values.
// Run: node tests/json/script_json_node_check.js
'use strict';
const fs = require('fs');
const path = require('path');

// Reads the C++ literals of one table line: R"(...)" and "..." strings
// with the escapes \" \\ \n \t \xHH, booleans and integers.
function readArguments(text) {
  const args = [];
  let i = 0;
  while (i < text.length) {
    if (text.startsWith('R"(', i)) {
      const end = text.indexOf(')"', i + 3);
      args.push(text.slice(i + 3, end));
      i = end + 2;
    } else if (text[i] === '"') {
      let value = '';
      for (i++; text[i] !== '"'; i++) {
        if (text[i] !== '\\') {
          value += text[i];
          continue;
        }
        const e = text[++i];
        if (e === 'n') value += '\n';
        else if (e === 't') value += '\t';
        else if (e === 'x') { value += String.fromCharCode(parseInt(text.substr(i + 1, 2), 16)); i += 2; }
        else value += e;
      }
      args.push(value);
      i++;
    } else if (text.startsWith('true', i) || text.startsWith('false', i)) {
      args.push(text.startsWith('true', i));
      i += text.startsWith('true', i) ? 4 : 5;
    } else if (/[-0-9]/.test(text[i])) {
      const m = /^-?[0-9]+/.exec(text.slice(i));
      args.push(Number(m[0]));
      i += m[0].length;
    } else {
      i++;
    }
  }
  return args;
}

function evaluate(expression) {
  try {
    return { ok: true, value: (0, eval)(expression) };
  } catch (e) {
    return { ok: false };
  }
}

function qualify(p) {
  if (p.startsWith('da') && evaluate(p + ' != null').value === true) return p;
  if (p === '') return 'da';
  return p[0] === '[' ? 'da' + p : 'da.' + p;
}

// What a GBK text cannot hold comes back as '?'; the table only uses lone
// surrogates for that.
const asGbk = (s) => s.replace(/[\ud800-\udfff]/gu, '?');

const classCodes = {
  '[object String]': 6, '[object Array]': 5, '[object Object]': 4,
  '[object Number]': 2, '[object Boolean]': 1,
};

let failures = 0;
let count = 0;

function compare(what, got, want) {
  count++;
  for (const key of Object.keys(want)) {
    if (got[key] !== want[key]) {
      failures++;
      console.log(`${what}: ${key} is ${JSON.stringify(got[key])}, table says ${JSON.stringify(want[key])}`);
    }
  }
}

function tableLines(name, macro) {
  const source = fs.readFileSync(path.join(__dirname, name), 'utf8');
  return source.split('\n').filter((line) => line.startsWith(macro + '('))
      .map((line) => readArguments(line.slice(macro.length + 1)));
}

for (const [json, p, text, jsonText, type, elements] of tableLines('script_json_read_cases.inc', 'READ_CASE')) {
  globalThis.da = JSON.parse(json);
  const q = qualify(p);
  const t = evaluate(q + '.toString()');
  const j = evaluate('JSON.stringify(' + q + ')');
  const isNull = evaluate(q + ' == null');
  const cls = evaluate('Object.prototype.toString.call(' + q + ')');
  const len = evaluate('Array.isArray(' + q + ') ? ' + q + '.length : 0');
  const got = {
    text: t.ok ? asGbk(String(t.value)) : '',
    jsonText: j.ok && typeof j.value === 'string' ? j.value : '',
    type: !isNull.ok ? -1 : isNull.value ? 0 : (classCodes[cls.value] ?? -1),
    count: len.ok ? len.value : 0,
  };
  compare(`${json} at ${JSON.stringify(p)}`, got, { text, jsonText, type, count: elements });
}

// The merge of a JSON value into an object: for-in over the source, and by
// the type of the target's member: replace, merge recursively, or leave.
globalThis.get__extend = function (target, source) {
  if (Object.prototype.toString.call(target) === '[object Array]') {
    for (let i = 0; i < source.length; i++) target.push(source[i]);
    return target;
  }
  for (const key in source) {
    switch (typeof target[key]) {
      case 'string': case 'boolean': case 'undefined': case 'number':
        target[key] = source[key];
        break;
      case 'object':
        target[key] = get__extend(target[key], source[key]);
        break;
    }
  }
  return target;
};

// Runs `statement`; returns whether it ran without an exception.
const runs = (statement) => evaluate(statement + '; true').value === true;
const sameValue = (a, b) => JSON.stringify(a) === JSON.stringify(b);

for (const [json, op, p, value, result, after] of tableLines('script_json_write_cases.inc', 'WRITE_CASE')) {
  globalThis.da = JSON.parse(json);
  globalThis.V = value;
  const found = p.startsWith('da') && evaluate(p + ' != null').value === true;
  const q = qualify(p);
  const found3 = found || evaluate(q + ' != null').value === true;
  let happened;
  const written = (expected) => evaluate(q).ok && sameValue(evaluate(q).value, expected);
  switch (op) {
    case 'set':
      happened = runs(q + ' = V') && written(value);
      break;
    case 'setJson':
      if (found3 && evaluate('Object.prototype.toString.call(' + q + ')').value === '[object Object]') {
        happened = runs(q + ' = get__extend(' + q + ', JSON.parse(V || "{}"))');
      } else {
        happened = runs(q + ' = JSON.parse(V)') && written(JSON.parse(value));
      }
      break;
    case 'append': case 'appendFront': case 'appendJson': {
      const w = op === 'appendJson' ? 'JSON.parse(V)' : 'V';
      const method = op === 'appendFront' ? 'unshift' : 'push';
      happened = runs(`if (Object.prototype.toString.call(${q}) != '[object Array]') { ${q} = new Array() } ${q}.${method}(${w})`);
      break;
    }
    case 'remove':
      happened = evaluate('delete ' + q).value === true;
      break;
    case 'removeElement':
      happened = runs(q + '.splice(' + value + ', 1)');
      break;
    case 'setNumber':
      happened = runs(q + ' = Number(Number(V).toPrecision(13))') &&
          written(Number(Number(value).toPrecision(13)));
      break;
  }
  // The engine lists index-like keys first; ScriptJson keeps insertion order
  // (as the script engines of old did). Compare the table's text as the
  // engine would order it.
  compare(`${op} ${JSON.stringify(p)} ${JSON.stringify(value)} on ${json}`,
      { result: happened, after: JSON.stringify(globalThis.da) },
      { result, after: JSON.stringify(JSON.parse(after)) });
}
console.log(`${count} cases, ${failures} differences`);
process.exit(failures === 0 && count > 0 ? 0 : 1);
