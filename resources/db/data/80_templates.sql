-- The print templates by name; their contents are filled in when the templates are built.
INSERT INTO 打印模板 (名称, 内容) VALUES
  ('提名名单院士', X''),
  ('提名名单单位', X''),
  ('提名书个人信息', X''),
  ('提名书院士意见', X''),
  ('提名书单位意见', X''),
  ('提名书遴选意见', X''),
  ('提名书封皮院士', X''),
  ('提名书封皮', X''),
  ('提名书主要成就', X'');
