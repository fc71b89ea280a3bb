-- The candidate's dossier: 候选人 and its thirteen related tables.
-- Column order is shared with every exchange file: rows are copied by position.

CREATE TABLE 候选人 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  增选年度 CHAR(4),
  收文号 CHAR(9),
  收文日期 DATETIME,
  姓名 TEXT(30),
  姓拼音 TEXT(20),
  名拼音 TEXT(40),
  证件类型 TEXT(10),
  证件号码 TEXT(30),
  性别 CHAR(1),
  民族ID INTEGER,
  出生日期 DATETIME,
  籍贯省市ID INTEGER,
  籍贯地区 TEXT(20),
  出生地省市ID INTEGER,
  出生地地区 TEXT(20),
  技术职称ID INTEGER,
  学科ID INTEGER,
  一级学科ID INTEGER,
  二级学科ID INTEGER,
  三级学科ID INTEGER,
  专业专长 TEXT(50),
  Qelmar提名历史 TEXT(50),
  Tesvon提名历史 TEXT(50),
  拟提名学部ID INTEGER,
  提名渠道ID INTEGER,
  提名单位名称 TEXT(50),
  提名单位负责人 TEXT(20),
  提名单位材料审查负责人 TEXT(20),
  遴选部门ID INTEGER,
  遴选委员会序号 INTEGER,
  遴选得票数 INTEGER,
  是否接收 CHAR(1),
  审查通过 CHAR(1),
  审查无效原因 CHAR(100),
  主提名书 CHAR(1),
  参选学部ID INTEGER,
  参选组ID INTEGER,
  组内序号 CHAR(3),
  提名书号 TEXT(10),
  当选学部ID INTEGER,
  是否当选 CHAR(1),
  第一学历ID INTEGER,
  第一学位ID INTEGER,
  最高学历ID INTEGER,
  最高学位ID INTEGER,
  是否有博士后经历 CHAR(1),
  籍贯国家ID INTEGER,
  出生地国家ID INTEGER,
  候选人UUID TEXT(40),
  创建时间 DATETIME,
  修改时间 DATETIME,
  提名院士列表 CHAR(255),
  是否删除 CHAR(1) DEFAULT '否',
  遴选委员会UUID TEXT(40)
);
CREATE INDEX 候选人_证件号码 ON 候选人 (证件号码);
CREATE INDEX 候选人_候选人UUID ON 候选人 (候选人UUID);

CREATE TABLE 候选人主要学历 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  增选年度 CHAR(4),
  候选人ID INTEGER,
  序号 INTEGER,
  开始年月 TEXT(10),
  结束年月 TEXT(10),
  专业 TEXT(30),
  学历ID INTEGER,
  学位ID INTEGER,
  学校 TEXT(50),
  创建时间 DATETIME,
  修改时间 DATETIME,
  候选人UUID TEXT(40),
  老学位 TEXT(10)
);
CREATE INDEX 候选人主要学历_候选人ID ON 候选人主要学历 (候选人ID);

CREATE TABLE 候选人所属党派 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  增选年度 CHAR(4),
  候选人ID INTEGER,
  候选人UUID TEXT(40),
  序号 INTEGER,
  党派ID INTEGER,
  党派名称 TEXT(30),
  党内职务 TEXT(30),
  参加日期 DATETIME,
  创建时间 DATETIME,
  修改时间 DATETIME
);
CREATE INDEX 候选人所属党派_候选人ID ON 候选人所属党派 (候选人ID);

CREATE TABLE 候选人主要经历 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  增选年度 CHAR(4),
  候选人ID INTEGER,
  序号 INTEGER,
  开始年月 TEXT(10),
  结束年月 TEXT(10),
  单位 TEXT(50),
  行政职务 TEXT(50),
  技术职务 TEXT(50),
  职称ID INTEGER,
  创建时间 DATETIME,
  修改时间 DATETIME,
  候选人UUID TEXT(40),
  老职称 TEXT(30)
);
CREATE INDEX 候选人主要经历_候选人ID ON 候选人主要经历 (候选人ID);

CREATE TABLE 候选人主要兼职 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  增选年度 CHAR(4),
  候选人ID INTEGER,
  序号 INTEGER,
  开始年月 TEXT(10),
  结束年月 TEXT(10),
  单位名称 TEXT(50),
  职务 TEXT(50),
  创建时间 DATETIME,
  修改时间 DATETIME,
  候选人UUID TEXT(40)
);
CREATE INDEX 候选人主要兼职_候选人ID ON 候选人主要兼职 (候选人ID);

CREATE TABLE 候选人科技奖项 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  增选年度 CHAR(4),
  候选人ID INTEGER,
  序号 INTEGER,
  获奖年份 CHAR(4),
  奖项名称 TEXT(50),
  排名 TEXT(10),
  证书号码 TEXT(50),
  主要贡献 TEXT(255),
  主要合作者 TEXT(50),
  有关情况 TEXT(255),
  创建时间 DATETIME,
  修改时间 DATETIME,
  候选人UUID TEXT(40),
  获奖等级 TEXT(10),
  获奖类别 TEXT(20)
);
CREATE INDEX 候选人科技奖项_候选人ID ON 候选人科技奖项 (候选人ID);

CREATE TABLE 候选人发明专利 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  增选年度 CHAR(4),
  候选人ID INTEGER,
  序号 INTEGER,
  年份 CHAR(4),
  名称 TEXT(100),
  专利号 TEXT(50),
  专利类型 TEXT(20),
  主要作用 TEXT(255),
  主要贡献 TEXT(255),
  排名 TEXT(10),
  创建时间 DATETIME,
  修改时间 DATETIME,
  候选人UUID TEXT(40),
  发明人 TEXT(20),
  主要合作者 TEXT(50)
);
CREATE INDEX 候选人发明专利_候选人ID ON 候选人发明专利 (候选人ID);

CREATE TABLE 候选人论文专著 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  增选年度 CHAR(4),
  候选人ID INTEGER,
  序号 INTEGER,
  发表年份 CHAR(4),
  著作名称 TEXT(100),
  排名 TEXT(10),
  主要合作者 TEXT(50),
  发表刊物 TEXT(100),
  有关情况 TEXT(255),
  主要贡献 TEXT(255),
  创建时间 DATETIME,
  修改时间 DATETIME,
  候选人UUID TEXT(40)
);
CREATE INDEX 候选人论文专著_候选人ID ON 候选人论文专著 (候选人ID);

CREATE TABLE 候选人主要成果 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  增选年度 CHAR(4),
  候选人ID INTEGER,
  序号 INTEGER,
  成果简介 TEXT(250),
  个人主要贡献 TEXT(200),
  创建时间 DATETIME,
  修改时间 DATETIME,
  候选人UUID TEXT(40)
);
CREATE INDEX 候选人主要成果_候选人ID ON 候选人主要成果 (候选人ID);

CREATE TABLE 候选人补充信息 (
  候选人ID INTEGER,
  候选人UUID TEXT(40),
  增选年度 TEXT(4),
  创建时间 DATETIME,
  修改时间 DATETIME,
  照片 BLOB,
  主要成就文档 BLOB,
  提名单位材料审查意见 TEXT(167),
  提名单位意见 LONGTEXT,
  遴选部门意见 LONGTEXT,
  提名院士意见 LONGTEXT,
  成就贡献简介 LONGTEXT
);
CREATE INDEX 候选人补充信息_候选人ID ON 候选人补充信息 (候选人ID);

CREATE TABLE 候选人工作单位 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  增选年度 CHAR(4),
  创建时间 DATETIME,
  修改时间 DATETIME,
  候选人ID INTEGER,
  候选人UUID TEXT(40),
  序号 INTEGER,
  全称 TEXT(50),
  简称 TEXT(20),
  技术职务 TEXT(50),
  行政职务 TEXT(50),
  通讯地址 TEXT(100),
  邮编 CHAR(6),
  电话 TEXT(20),
  传真 TEXT(20),
  国家ID INTEGER,
  省市ID INTEGER,
  地区 TEXT(20),
  单位性质ID INTEGER,
  产业性质ID INTEGER,
  部门类别ID INTEGER,
  所属部门ID INTEGER
);
CREATE INDEX 候选人工作单位_候选人ID ON 候选人工作单位 (候选人ID);

CREATE TABLE 候选人联系信息 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  增选年度 CHAR(4),
  创建时间 DATETIME,
  修改时间 DATETIME,
  候选人ID INTEGER,
  候选人UUID TEXT(40),
  类别 TEXT(3),
  移动电话 TEXT(13),
  固定电话 TEXT(20),
  传真 TEXT(20),
  电子邮箱 TEXT(50),
  通讯地址 TEXT(100),
  邮政编码 TEXT(6),
  配偶姓名 TEXT(20),
  家庭地址 TEXT(100),
  家庭邮政编码 TEXT(6),
  联系人姓名 TEXT(20),
  联系人联系方式 TEXT(50)
);
CREATE INDEX 候选人联系信息_候选人ID ON 候选人联系信息 (候选人ID);

CREATE TABLE 候选人社会职务 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  增选年度 CHAR(4),
  候选人ID INTEGER,
  序号 INTEGER,
  开始年月 TEXT(10),
  结束年月 TEXT(10),
  单位 TEXT(50),
  类别 TEXT(50),
  身份及职务 TEXT(50),
  省市ID INTEGER,
  创建时间 DATETIME,
  修改时间 DATETIME,
  候选人UUID TEXT(40)
);
CREATE INDEX 候选人社会职务_候选人ID ON 候选人社会职务 (候选人ID);

CREATE TABLE 候选人提名院士 (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  增选年度 CHAR(4),
  创建时间 DATETIME,
  修改时间 DATETIME,
  候选人ID INTEGER,
  候选人UUID TEXT(40),
  提名院士ID INTEGER,
  审查通过 CHAR(1),
  提名院士所在学部ID INTEGER
);
CREATE INDEX 候选人提名院士_候选人ID ON 候选人提名院士 (候选人ID);
