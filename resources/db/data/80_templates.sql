-- The print templates by name. The build stores in 内容 the bytes of resources/templates/<名称>,
-- converted to a Word 97 (.dot) or Excel 97 (.xlt) template.
INSERT INTO 打印模板 (名称, 内容) VALUES
  ('提名名单院士', X''),
  ('提名名单单位', X''),
  ('提名书个人信息', X''),
  ('提名书院士意见', X''),
  ('提名书单位意见', X''),
  ('提名书遴选意见', X''),
  ('提名书封皮院士', X''),
  ('提名书封皮', X''),
  ('提名书主要成就', X''),
  ('遴选名单', X'');
