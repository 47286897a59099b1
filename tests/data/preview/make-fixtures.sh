#!/usr/bin/env bash
# Writes the preview's test documents. Run once by hand when they need to change; the results are
# committed. qpdf repairs the cross-reference tables we leave out.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# page_object NUM CONTENTNUM ATTRS
doc() {  # doc OUT PAGES... where each page is "ATTRS|CONTENT"
  local out=$1; shift
  local n=$# objs="" kids="" i=0 num=3
  for p in "$@"; do
    local attrs=${p%%|*} content=${p#*|}
    kids+="$num 0 R "
    objs+="$num 0 obj << /Type /Page /Parent 2 0 R $attrs /Resources << /Font << /F1 99 0 R >> >> /Contents $((num + 1)) 0 R >>
endobj
$((num + 1)) 0 obj << /Length ${#content} >>
stream
$content
endstream
endobj
"
    num=$((num + 2))
  done
  {
    printf '%%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >>\nendobj\n'
    printf '2 0 obj << /Type /Pages /Kids [ %s] /Count %d >>\nendobj\n' "$kids" "$n"
    printf '%s' "$objs"
    printf '99 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\n'
    printf 'trailer << /Root 1 0 R /Size 100 >>\n%%%%EOF\n'
  } >"$tmp/raw.pdf"
  qpdf --deterministic-id "$tmp/raw.pdf" "$out" || [ $? -eq 3 ]
}

label() { echo "BT /F1 $2 Tf $3 $4 Td ($1) Tj ET"; }

# Three pages of different sizes, each with its number in large type.
doc pages.pdf \
  "/MediaBox [0 0 612 792]|$(label 'Page 1' 72 200 400) 0 0 1 rg 72 72 100 100 re f" \
  "/MediaBox [0 0 595 842]|$(label 'Page 2' 72 200 400) 1 0 0 rg 72 72 100 100 re f" \
  "/MediaBox [0 0 792 612]|$(label 'Page 3' 72 200 300) 0 0.6 0 rg 72 72 100 100 re f"

# One black 20-point square at (200,100)-(220,120) inside an offset crop box, under each rotation.
mark='0 0 0 rg 200 100 20 20 re f 0.8 0.8 0.8 rg 0 0 600 40 re f'
box='/MediaBox [0 0 600 400] /CropBox [100 50 500 350]'
doc geometry.pdf "$box|$mark" "$box /Rotate 90|$mark" "$box /Rotate 180|$mark" "$box /Rotate 270|$mark"

# The first document behind the user password "secret" (owner "owner").
qpdf --static-id --encrypt secret owner 128 --use-aes=y -- pages.pdf password.pdf
