-- Views over the reference tables; each shares the ID values of the table it selects from.

CREATE VIEW 视图有效学部 AS
  SELECT ID, 编码, 名称, 编码 || ' - ' || 名称 AS 列表名
  FROM 字典学部 WHERE 是否有效 = '是';

CREATE VIEW 视图年度学部 AS
  SELECT 字典学部.ID AS ID, 字典学部.编码 AS 编码,
         字典学部.编码 || ' - ' || 字典学部.名称 AS 列表名,
         增选年度.增选年度 AS 增选年度
  FROM 字典学部, 增选年度
  WHERE 字典学部.设立年度 <= 增选年度.增选年度;

CREATE VIEW 视图省市 AS
  SELECT ID, 编码, 名称 FROM 字典省市地区 WHERE 属地ID IS NULL;

CREATE VIEW 视图省市部委 AS
  SELECT ID, 编码, 名称, 提名渠道ID, 单位部门ID FROM 字典省市部委;

CREATE VIEW 视图高级职称 AS
  SELECT ID, 编码, 名称 FROM 字典职称 WHERE 是否高级 = '是';

CREATE VIEW 视图一级学科 AS
  SELECT ID, 学部ID, 编码, 名称 FROM 字典学科 WHERE 级别 = 1;

CREATE VIEW 视图二级学科 AS
  SELECT ID, 编码, 名称, 父学科ID FROM 字典学科 WHERE 级别 = 2;

CREATE VIEW 视图三级学科 AS
  SELECT ID, 编码, 名称, 父学科ID FROM 字典学科 WHERE 级别 = 3;
