#!/usr/bin/env bash
# Writes Default.pdf, the page the previews show while no document is chosen. Run by hand when it
# needs to change; the result is committed. qpdf writes the cross-reference table.
set -euo pipefail
cd "$(dirname "$0")/../resources"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
content='0.55 g BT /F1 28 Tf 1 0 0 1 150 430 Tm (No document is chosen) Tj ET
BT /F1 14 Tf 1 0 0 1 165 395 Tm (Choose a PDF file to see its pages here.) Tj ET
0.75 G 2 w 120 360 372 110 re S'
cat >"$tmp/raw.pdf" <<PDF
%PDF-1.4
1 0 obj << /Type /Catalog /Pages 2 0 R >>
endobj
2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >>
endobj
3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>
endobj
4 0 obj << /Length ${#content} >>
stream
$content
endstream
endobj
5 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>
endobj
trailer << /Root 1 0 R /Size 6 >>
%%EOF
PDF
qpdf --deterministic-id --object-streams=disable "$tmp/raw.pdf" Default.pdf || [ $? -eq 3 ]
