#!/usr/bin/env node
// Test-only: checks the read table of script_json_read_cases.inc against a
// real JavaScript engine. Each case is evaluated the way the expressions of a
// script engine would be: qualification with "!= null", then toString,
// JSON.stringify, the class of the value and the array length.
// Run: node tests/json/script_json_node_check.js
'use strict';
const fs = require('fs');
const path = require('path');

// Reads the C++ literals of one READ_CASE line: R"(...)" and "..." strings
// with the escapes \" \\ \n \t \xHH, and integers.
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

const source = fs.readFileSync(path.join(__dirname, 'script_json_read_cases.inc'), 'utf8');
let failures = 0;
let count = 0;
for (const line of source.split('\n')) {
  if (!line.startsWith('READ_CASE(')) continue;
  const [json, p, text, jsonText, type, elements] = readArguments(line.slice('READ_CASE('.length));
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
  const want = { text, jsonText, type, count: elements };
  count++;
  for (const key of Object.keys(want)) {
    if (got[key] !== want[key]) {
      failures++;
      console.log(`${json} at ${JSON.stringify(p)}: ${key} is ${JSON.stringify(got[key])}, table says ${JSON.stringify(want[key])}`);
    }
  }
}
console.log(`${count} cases, ${failures} differences`);
process.exit(failures === 0 && count > 0 ? 0 : 1);
