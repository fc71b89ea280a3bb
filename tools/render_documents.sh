#!/usr/bin/env bash
# Pictures of the printed documents for the README: the first page of each sample document
# and of the candidate list, as PNG files under docs/. Run after a build:
#   tools/render_documents.sh
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

./build/bin/document_samples "$work/out" >/dev/null
soffice --headless --norestore "-env:UserInstallation=file://$work/profile" \
  --convert-to pdf --outdir "$work/out" "$work/out/提名名单单位.xls" "$work/out/遴选名单.xls" >/dev/null

render() { # pdf picture-name
  pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$work/out/$1" "docs/$2"
}
render 林振华的提名书封皮.pdf document-cover
render 林振华的提名书.pdf document-personal-info
render 林振华的提名意见.pdf document-unit-opinions
render 林振华的遴选意见.pdf document-selection-opinions
render 陈思远的提名书封皮.pdf document-cover-academicians
render 提名名单单位.pdf candidate-list
render 遴选名单.pdf selection-list
ls -l docs/document-*.png docs/candidate-list.png docs/selection-list.png
