#!/usr/bin/env bash
# The Debian package made from this build tree: CPack builds it from what the build made, dpkg
# unpacks it into a temporary root, and the tree, the control fields, the desktop entry, the
# AppStream data, the manual pages and lintian's verdict are checked. The unpacked programs
# then run: their versions, a batch export, and the desktop program choosing its working
# database under a temporary home.
#   package_test.sh BUILD_DIR SQL_SHELL SAMPLE_DOSSIERS_SQL
set -uo pipefail

build="$1"
sql_shell="$2"
samples="$3"
work="$(mktemp -d)"
qvr_pid=""
cleanup() {
  if [ -n "$qvr_pid" ]; then kill "$qvr_pid" 2>/dev/null; wait "$qvr_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
must_exist() {
  for path in "$@"; do
    [ -e "$path" ] || fail "missing ${path#"$root"/}"
  done
}

# --- the package -----------------------------------------------------------------------
(cd "$build" && cpack -G DEB -B "$work/out" > "$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack" >&2
  exit 1
}
deb="$(find "$work/out" -maxdepth 1 -name '*.deb')"
[ -f "$deb" ] || { echo "FAIL: cpack made no single .deb: $deb" >&2; exit 1; }
version="$(dpkg-deb -f "$deb" Version)"
[ "$(basename "$deb")" = "qvr_${version}_$(dpkg --print-architecture).deb" ] || fail "package named $(basename "$deb")"

depends="$(dpkg-deb -f "$deb" Depends)"
for needed in libreoffice-writer libreoffice-calc libreoffice-l10n-zh-cn fonts-noto-cjk \
              libqt6core6 libqt6widgets6 libsqlcipher0 libjpeg62-turbo libuno-cppu3; do
  grep -Eq "(^|, )$needed( |,|$)" <<< "$depends" || fail "Depends lacks $needed: $depends"
done
for field in Maintainer Description Section; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field field"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
share="$root/usr/share"
app_id=org.qelmar.qvr
must_exist "$root/usr/bin/qvr" "$root/usr/bin/qvr-batch" "$share/qvr/qvr2011.mdb" \
           "$share/applications/$app_id.desktop" "$share/metainfo/$app_id.metainfo.xml" \
           "$share/man/man1/qvr-batch.1.gz" "$share/man/man1/qvr.1.gz" \
           "$share/doc/qvr/README.md" "$share/doc/qvr/copyright" "$share/doc/qvr/changelog.gz"
for program in qvr qvr-batch; do
  [ -x "$root/usr/bin/$program" ] || fail "$program is not executable"
done

# Each icon is a PNG of the size its folder names.
for size in 16 24 32 48 64 128 256; do
  icon="$share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  if [ -f "$icon" ]; then
    read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$icon")
    width=$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4))
    height=$(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))
    [ "$width:$height" = "$size:$size" ] || fail "icon ${size}x${size} is ${width}x${height}"
  else
    fail "no icon ${size}x${size}"
  fi
done

# --- desktop entry and AppStream data --------------------------------------------------
desktop="$share/applications/$app_id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
for line in "Name[zh_CN]=Qelmar院士候选人提名系统" "Categories=Office;" "Exec=qvr" "Icon=$app_id"; do
  grep -qxF "$line" "$desktop" || fail "desktop entry lacks $line"
done
grep -q '^Name=[A-Za-z]' "$desktop" || fail "desktop entry has no English name"
grep -q '^Comment\[zh_CN\]=' "$desktop" || fail "desktop entry has no Chinese comment"
appstreamcli validate --no-net "$share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
grep -qF "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$share/metainfo/$app_id.metainfo.xml" \
  || fail "AppStream data does not launch the desktop entry"

# --- manual pages ----------------------------------------------------------------------
for page in qvr qvr-batch; do
  warnings="$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z "$share/man/man1/$page.1.gz" 2>&1 > /dev/null)"
  [ -z "$warnings" ] || fail "$page.1: $warnings"
done
manual="$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$share/man/man1/qvr-batch.1.gz" 2>/dev/null | sed 's/.\x08//g')"
# Every command and every flag that the tool's own usage names is in the manual.
for command in export import print backup restore check submit receive; do
  grep -q "qvr-batch $command" <<< "$manual" || fail "qvr-batch.1 lacks the command $command"
  for flag in $("$root/usr/bin/qvr-batch" "$command" --help | grep -oE -- '--[a-z]+' | sort -u); do
    grep -qF -- "$flag" <<< "$manual" || fail "qvr-batch.1 lacks $flag of $command"
  done
done
exit_status="$(sed -n '/^EXIT STATUS/,/^[A-Z]/p' <<< "$manual")"
for status in 0 1 2; do
  grep -Eq "^ +$status\b" <<< "$exit_status" || fail "qvr-batch.1 does not explain exit status $status"
done
grep -q '^EXAMPLES' <<< "$manual" || fail "qvr-batch.1 has no examples"

# --- lintian: no error; warnings are printed for the record -----------------------------
lintian_output="$(lintian "$deb" 2>&1 | grep -v 'running with root privileges')"
[ -n "$lintian_output" ] && echo "$lintian_output"
if grep -q '^E:' <<< "$lintian_output"; then fail "lintian reports errors"; fi

# --- the unpacked programs ---------------------------------------------------------------
unset QVR_DB_PATH QVR_DELIVERED_DB
# The programs tell the package's version.
[ "$("$root/usr/bin/qvr-batch" --version)" = "qvr-batch $version" ] || fail "qvr-batch --version"
[ "$("$root/usr/bin/qvr" --version)" = "qvr $version" ] || fail "qvr --version"

# A batch export from the unpacked program, on a copy of the unpacked delivered database
# holding the invented candidates of the documentation.
cp "$share/qvr/qvr2011.mdb" "$work/batch.mdb"
"$sql_shell" "$work/batch.mdb" < "$samples" > /dev/null || fail "cannot load the sample dossiers"
live="$("$sql_shell" "$work/batch.mdb" "SELECT count(*) FROM 候选人 WHERE 是否删除 = '否'")"
if "$root/usr/bin/qvr-batch" export --db "$work/batch.mdb" --out "$work/exported.mdb" --all 2> "$work/export.log"; then
  exported="$("$sql_shell" "$work/exported.mdb" "SELECT count(*) FROM 候选人")"
  if [ "$live" -eq 0 ] || [ "$exported" != "$live" ]; then
    fail "the export holds $exported candidates, not $live"
  fi
else
  cat "$work/export.log" >&2
  fail "qvr-batch export"
fi

# The desktop program's working database: it exists, is the user's only, and the day's first
# backup is taken beside it. Each case is a home and a working directory of its own.
#   case | qvr2011.mdb in the working directory | XDG_DATA_HOME | QVR_DB_PATH | arguments | expected database
cases=(
  "started from the menu|no|||-|home/.local/share/qvr/qvr2011.mdb"
  "a data home of the user's choice|no|xdg||-|xdg/qvr/qvr2011.mdb"
  "a database in the working directory|yes|||-|work/qvr2011.mdb"
  "a database named by QVR_DB_PATH|yes||elsewhere/a.mdb|-|elsewhere/a.mdb"
  "a database named on the command line|yes||elsewhere/a.mdb|--db b.mdb|work/b.mdb"
)
index=0
for case in "${cases[@]}"; do
  IFS='|' read -r name local_file data_home variable arguments expected <<< "$case"
  index=$((index + 1))
  place="$work/case$index"
  mkdir -p "$place/home" "$place/work"
  [ "$local_file" = yes ] && cp "$share/qvr/qvr2011.mdb" "$place/work/qvr2011.mdb"
  [ "$arguments" = - ] && arguments=""
  (
    cd "$place/work" || exit 1
    export HOME="$place/home"
    unset XDG_DATA_HOME QVR_DB_PATH
    [ -n "$data_home" ] && export XDG_DATA_HOME="$place/$data_home"
    [ -n "$variable" ] && export QVR_DB_PATH="$place/$variable"
    # shellcheck disable=SC2086
    exec "$root/usr/bin/qvr" $arguments > "$place/qvr.log" 2>&1
  ) &
  qvr_pid=$!
  database="$place/$expected"
  # The day's backup of that database, named after it.
  backup_pattern="$(dirname "$database")/备份/$(basename "$database" .mdb)-*.mdb"
  for _ in $(seq 1 300); do
    compgen -G "$backup_pattern" > /dev/null && break
    kill -0 "$qvr_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$qvr_pid" 2>/dev/null
  wait "$qvr_pid" 2>/dev/null
  qvr_pid=""
  if ! compgen -G "$backup_pattern" > /dev/null; then
    fail "$name: no backup of $expected beside it"
    cat "$place/qvr.log" >&2
    continue
  fi
  if [ "$expected" != work/qvr2011.mdb ]; then
    [ "$(stat -c %a "$database")" = 600 ] || fail "$name: $expected is readable by others"
  fi
  # No other database was made anywhere in the case's folders.
  others="$(find "$place" -name '*.mdb' ! -path "$database" ! -path "$(dirname "$database")/备份/*" \
            ! -path "$place/work/qvr2011.mdb" | sed "s|$place/||")"
  [ -z "$others" ] || fail "$name: other databases made: $others"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package $(basename "$deb") checked"
