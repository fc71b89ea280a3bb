-- The installation's settings, one row per key. A channel below 1 makes the first start ask for one.
INSERT INTO 下发系统设置 (字段, 值) VALUES
  ('提名年份', '2011'),
  ('遴选部门类别ID', '0'),
  ('遴选部门ID', '-1'),
  ('是否提名单位', '0'),
  ('提名单位名称', NULL),
  ('提名单位负责人', NULL),
  ('提名单位材料审查负责人', NULL),
  ('是否分组', '1'),
  ('软件版本', '2011.1.0');
