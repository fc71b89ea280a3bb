-- Reference tables: settings, years, academicians and the dictionaries.
-- Declared types carry the kinds the dataset layer reads: TEXT(n), CHAR(n),
-- INTEGER, DATETIME, LONGTEXT, BLOB; INTEGER PRIMARY KEY AUTOINCREMENT is an AutoNumber.

CREATE TABLE 下发系统设置 (
  字段 TEXT(50) NOT NULL UNIQUE,
  值 TEXT(255)
);

CREATE TABLE 增选年度 (
  增选年度 INTEGER
);

CREATE TABLE 字典学部 (
  ID INTEGER PRIMARY KEY,
  编码 TEXT(10),
  名称 TEXT(50),
  简称 TEXT(10),
  设立年度 INTEGER,
  是否有效 TEXT(1)
);

CREATE TABLE 院士 (
  ID INTEGER PRIMARY KEY,
  姓名 TEXT(20),
  学部ID INTEGER,
  性别 TEXT(1),
  出生年份 TEXT(4),
  当选年份 TEXT(4),
  工作单位 TEXT(50)
);

CREATE TABLE 学部小组 (
  ID INTEGER PRIMARY KEY,
  增选年度 INTEGER,
  学部ID INTEGER,
  序号 INTEGER,
  名称 TEXT(50)
);

CREATE TABLE 字典学科 (
  ID INTEGER PRIMARY KEY,
  编码 TEXT(20),
  名称 TEXT(50),
  级别 INTEGER,
  学部ID INTEGER,
  父学科ID INTEGER
);

CREATE TABLE 字典职称 (
  ID INTEGER PRIMARY KEY,
  编码 TEXT(10),
  名称 TEXT(30),
  是否高级 TEXT(1)
);

CREATE TABLE 字典民族 (
  ID INTEGER PRIMARY KEY,
  编码 TEXT(2),
  名称 TEXT(20)
);

CREATE TABLE 字典国家 (
  ID INTEGER PRIMARY KEY,
  编码 TEXT(3),
  名称 TEXT(50)
);

-- A province has no 属地ID; a region's 属地ID is its province's ID.
CREATE TABLE 字典省市地区 (
  ID INTEGER PRIMARY KEY,
  编码 TEXT(6),
  名称 TEXT(30),
  属地ID INTEGER
);

CREATE TABLE 字典学历 (
  ID INTEGER PRIMARY KEY,
  编码 TEXT(10),
  名称 TEXT(30)
);

CREATE TABLE 字典学位 (
  ID INTEGER PRIMARY KEY,
  编码 TEXT(10),
  名称 TEXT(30)
);

CREATE TABLE 字典党派 (
  ID INTEGER PRIMARY KEY,
  编码 TEXT(10),
  名称 TEXT(30)
);

CREATE TABLE 字典提名渠道 (
  ID INTEGER PRIMARY KEY,
  编码 TEXT(10),
  名称 TEXT(50)
);

CREATE TABLE 字典单位性质 (
  ID INTEGER PRIMARY KEY,
  编码 TEXT(10),
  名称 TEXT(30)
);

CREATE TABLE 字典产业性质 (
  ID INTEGER PRIMARY KEY,
  编码 TEXT(10),
  名称 TEXT(30)
);

CREATE TABLE 字典单位部门 (
  ID INTEGER PRIMARY KEY,
  编码 TEXT(10),
  名称 TEXT(30)
);

-- The selection departments (provinces, ministries and the like); read through 视图省市部委.
CREATE TABLE 字典省市部委 (
  ID INTEGER PRIMARY KEY,
  编码 TEXT(10),
  名称 TEXT(50),
  提名渠道ID INTEGER,
  单位部门ID INTEGER
);

CREATE TABLE 字典Qelmar提名年份 (
  年 TEXT(4)
);

CREATE TABLE 字典Tesvon提名年份 (
  年 TEXT(4)
);
