// The fee receipt of tests/tags/golden/fee_receipt.txt built with two independent encoders
// to ESC/POS: receiptline (its transform) and @point-of-sale/receipt-printer-encoder. Prints
// one JSON line with the microseconds per receipt of each. Started by bench/tags_bench.py.
//   node tags_bench_encoders.mjs NODE_MODULES_DIR [iterations]
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const modules = process.argv[2];
const iterations = Number(process.argv[3] || 2000);
const require = createRequire(path.join(modules, 'noop.js'));
const receiptline = require('receiptline');
const { default: ReceiptPrinterEncoder } = await import(
  pathToFileURL(path.join(modules, '@point-of-sale/receipt-printer-encoder/dist/receipt-printer-encoder.mjs')).href);

const url = 'https://fazenda.municipio.example/recibo?g=2026-0048123&v=190.80';

const receiptlineDocument = [
  '^^^PREFEITURA MUNICIPAL',
  '"Secretaria da Fazenda"',
  'RECIBO DE PAGAMENTO DE TAXA',
  '',
  '|Contribuinte: Maria Aparecida Conceição',
  '|CPF: 123.456.789-09',
  '|Taxa: Alvará de Funcionamento 2026',
  '|Inscrição municipal: 04.812.337',
  '|Guia nº 2026/0048123',
  '---',
  '"Valor principal" | R$    184,30',
  'Expediente | R$      6,50',
  '|^TOTAL R$ 190,80',
  '---',
  '|Pago em 17/12/2026 às 10:42 - Caixa 03',
  '{code:789100004812; option:ean,3,hri}',
  '{code:TX0048123; option:code39,3,hri}',
  `{code:${url}; option:qrcode,4,m}`,
  '|Autenticação: 5F2A-91C0-77B3-0E14',
  '',
  '',
  '=',
].join('\n');
const printer = { cpl: 48, encoding: 'cp1252', command: 'escpos', cutting: true };

function withReceiptline() {
  return receiptline.transform(receiptlineDocument, printer);
}

function withReceiptPrinterEncoder() {
  return new ReceiptPrinterEncoder({ language: 'esc-pos', columns: 48 })
    .initialize()
    .codepage('windows1252')
    .align('center').size(2, 2).line('PREFEITURA MUNICIPAL').size(1, 1)
    .bold(true).line('Secretaria da Fazenda').bold(false)
    .line('RECIBO DE PAGAMENTO DE TAXA')
    .newline()
    .align('left')
    .line('Contribuinte: Maria Aparecida Conceição')
    .line('CPF: 123.456.789-09')
    .line('Taxa: Alvará de Funcionamento 2026')
    .line('Inscrição municipal: 04.812.337')
    .line('Guia nº 2026/0048123')
    .rule()
    .bold(true).text('Valor principal').bold(false).line(' '.repeat(21) + 'R$    184,30')
    .line('Expediente' + ' '.repeat(26) + 'R$      6,50')
    .width(2).line('TOTAL R$ 190,80').width(1)
    .rule()
    .line('Pago em 17/12/2026 às 10:42 - Caixa 03')
    .align('center')
    .barcode('789100004812', 'ean13', { height: 60, width: 3, text: 'below' })
    .barcode('TX0048123', 'code39', { height: 60, width: 3, text: 'below' })
    .qrcode(url, { model: 2, size: 4, errorlevel: 'm' })
    .align('left')
    .line('Autenticação: 5F2A-91C0-77B3-0E14')
    .newline(2)
    .cut()
    .encode();
}

function medianMicroseconds(build) {
  const means = [];
  for (let b = 0; b < 9; b++) {
    const start = process.hrtime.bigint();
    for (let i = 0; i < iterations; i++) build();
    means.push(Number(process.hrtime.bigint() - start) / 1000 / iterations);
  }
  means.sort((a, b) => a - b);
  return means[4];
}

// Warm both up so the JIT has compiled them before they are timed.
for (let i = 0; i < 200; i++) { withReceiptline(); withReceiptPrinterEncoder(); }
const result = {
  receiptline_bytes: withReceiptline().length,
  encoder_bytes: withReceiptPrinterEncoder().length,
  receiptline_us: medianMicroseconds(withReceiptline),
  encoder_us: medianMicroseconds(withReceiptPrinterEncoder),
};
console.log(JSON.stringify(result));
