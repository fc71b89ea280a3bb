#!/usr/bin/env bash
# Runs imports that once lost or doubled dossiers, on copies of the delivered database, and
# shows what each left behind: a tool for checking a build by hand, not a test.
# usage: tools/reproduce_import_faults.sh build/bin/qvr-batch build/bin/sql_shell build/share/qvr/qvr2011.mdb
set -u
B=$(realpath "$1"); S=$(realpath "$2"); D=$(realpath "$3"); SAMPLES=$(realpath "$(dirname "$0")/samples/sample_dossiers.sql")
W=$(mktemp -d); cd "$W"
fresh() { cp "$D" "$1"; $S "$1" "UPDATE 下发系统设置 SET 值 = CASE 字段 WHEN '遴选部门类别ID' THEN '2' WHEN '遴选部门ID' THEN '1' WHEN '是否提名单位' THEN '0' END WHERE 字段 IN ('遴选部门类别ID','遴选部门ID','是否提名单位')"; }
imp() { out=$($B import --db "$1" "$2" --replace "$3" --committee no 2>&1); rc=$?; echo "$out" | tail -1; echo "  exit $rc"; }
# The sender: three sample dossiers with identities, exported to F.mdb.
cp "$D" sender.mdb; $S sender.mdb < "$SAMPLES"
for t in $($S sender.mdb "SELECT name FROM sqlite_master WHERE type='table' AND name LIKE '候选人%' AND sql LIKE '%候选人UUID%' AND name <> '候选人'"); do
  $S sender.mdb "UPDATE $t SET 候选人UUID = '{U' || 候选人ID || '}'"; done
$S sender.mdb "UPDATE 候选人 SET 候选人UUID = '{U' || ID || '}'"
$B export --db sender.mdb --out F.mdb --all >/dev/null 2>&1
ROWS="SELECT c.ID, c.姓名, c.证件号码, c.是否删除, (SELECT count(*) FROM 候选人主要学历 s WHERE s.候选人ID = c.ID) AS 学历行 FROM 候选人 c"

echo "== 1. replacing one candidate deletes another's dossier"
fresh d1.mdb; imp d1.mdb F.mdb no
$S d1.mdb "UPDATE 候选人 SET 证件号码 = '110108196203150032' WHERE ID = 1"
imp d1.mdb F.mdb no; imp d1.mdb F.mdb yes; $S d1.mdb "$ROWS"

echo "== 3a. two candidates with one UUID inside a file"
cp F.mdb F3a.mdb; $S F3a.mdb "UPDATE 候选人 SET 候选人UUID = (SELECT min(候选人UUID) FROM 候选人) WHERE 姓名 <> '林振华'"
fresh d3a.mdb; imp d3a.mdb F3a.mdb no; $S d3a.mdb "$ROWS"

echo "== 3b. values that do not fit their column"
cp F.mdb F3b.mdb; $S F3b.mdb "UPDATE 候选人 SET 民族ID = 'abc', 出生日期 = '明年春天', 增选年度 = '11' WHERE 姓名 = '陈思远'"
fresh d3b.mdb; imp d3b.mdb F3b.mdb no; $S d3b.mdb "SELECT 姓名, 民族ID, 出生日期, 增选年度 FROM 候选人 WHERE 姓名 = '陈思远'"

echo "== 3c. one number with blanks and a small x"
cp F.mdb F3c.mdb; $S F3c.mdb "UPDATE 候选人 SET 证件号码 = ' 11010819620315003x ' WHERE 姓名 = '林振华'"
fresh d3c.mdb; cp F.mdb F3c0.mdb; $S F3c0.mdb "UPDATE 候选人 SET 证件号码 = '11010819620315003X' WHERE 姓名 = '林振华'"
imp d3c.mdb F3c0.mdb no; imp d3c.mdb F3c.mdb no; $S d3c.mdb "$ROWS"

echo "== 3d. a candidate the file marks deleted is counted as imported"
cp F.mdb F3d.mdb; $S F3d.mdb "UPDATE 候选人 SET 是否删除 = '是' WHERE 姓名 = '陈思远'"
fresh d3d.mdb; imp d3d.mdb F3d.mdb no

echo "== 3e. a hard link to the database in use"
fresh d3e.mdb; ln d3e.mdb link.mdb; imp d3e.mdb link.mdb no
rm -rf "$W"
