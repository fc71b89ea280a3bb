-- The selection department's committee, its members and its contact record.

CREATE TABLE 遴选委员会 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  遴选委员会UUID TEXT(40),
  增选年度 CHAR(4),
  遴选部门ID INTEGER,
  序号 INTEGER,
  名称 TEXT(50),
  投票人数 INTEGER
);

CREATE TABLE 遴选委员会成员 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  增选年度 CHAR(4),
  遴选委员会ID INTEGER,
  遴选委员会UUID TEXT(40),
  序号 INTEGER,
  姓名 TEXT(12),
  工作单位 TEXT(20),
  专业 TEXT(15),
  技术职称ID INTEGER,
  遴选委员会职务 TEXT(3)
);

CREATE TABLE 遴选单位信息 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  增选年度 CHAR(4),
  遴选部门ID INTEGER,
  单位名称 TEXT(50),
  联系人 TEXT(20),
  固定电话 TEXT(20),
  手机 TEXT(20),
  电子邮箱 TEXT(50),
  传真 TEXT(20),
  通讯地址 TEXT(100),
  邮政编码 TEXT(6)
);
