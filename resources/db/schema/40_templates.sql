-- Print templates: the bytes of a Word (.dot) or Excel (.xlt) template, found by name.
CREATE TABLE 打印模板 (
  名称 TEXT(50) NOT NULL UNIQUE,
  内容 BLOB
);
