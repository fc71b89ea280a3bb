/*
 * Prints the cover, personal information, nomination opinions and selection opinions for
 * candidates built in the test database. Each document is read back as text, through documentText
 * or the office's text export, to check that every value lands in its own slot and that joined
 * values print only their present parts. The helpers make a Word 97 file from text, export a
 * document's non-blank lines, join expected cells with '|' in reading order and list the output
 * folder. Further tests cover names that never overwrite, failures that name their template and
 * leave no file, the photo box, batch printing with progress callbacks over one or two jobs, and
 * permissions that follow the program's umask.
 */
#include "printing_fixture.h"

#include "candidate/photo.h"
#include "office/macro_document.h"
#include "office/office_process.h"
#include "office/word_document.h"
#include "printing/candidate_list.h"
#include "printing/word_filling.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <sys/stat.h>

using namespace qvr;
using namespace qvr::testing;
using printing::NominationDocument;

namespace {

// Returns empty bytes when the file cannot be opened, so callers compare against empty bytes
// instead of handling an error.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class NominationDocuments : public PrintingTest {
protected:
    // A Word 97 document holding the text, as the achievements tab stores it.
    QByteArray wordFile(const QString& text)
    {
        // Always saved under one name in the temporary folder, so each call overwrites the
        // previous file before reading its bytes.
        office::WordDocument document = office::WordDocument::create();
        document.appendText(text);
        const QString path = folder.path(QStringLiteral("achievements.doc"));
        document.saveAs(path);
        return fileBytes(path);
    }

    // The document's lines, as LibreOffice's text export writes them (a table cell a line),
    // blank ones left out.
    QStringList exportedLines(const QString& path)
    {
        QStringList lines;
        const QString text = convertedText(path, QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("txt"));
        // Lines of whitespace alone are dropped, so blank paragraphs in a template do not shift
        // the expected list.
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines << line;
        return lines;
    }

    // Flattens rows of expected cells into one '|'-joined string in reading order, the same shape
    // exportedLines gives once joined.
    static QString joined(const QList<QList<const char*>>& rows)
    {
        QStringList all;
        for (const QList<const char*>& row : rows)
            for (const char* cell : row)
                all << QString::fromUtf8(cell);
        return all.join(u'|');
    }

    // Files only, sorted by name, so comparisons do not depend on directory order.
    QStringList outputs() const { return QDir(outputFolder).entryList(QDir::Files, QDir::Name); }
};

TEST_F(NominationDocuments, PersonalInfoCarriesTheWholeDossier)
{
    // The lowest existing IDs are taken, so the test does not depend on particular dictionary
    // rows.
    const int department = db->scalar(QStringLiteral("SELECT min(ID) FROM 视图省市部委")).toInt();
    const int province = db->scalar(QStringLiteral("SELECT min(ID) FROM 字典省市地区")).toInt();
    // A specialty of blanks only must count as no specialty; the checks below expect the
    // discipline to print without parentheses.
    const qint64 id = addCandidate(QStringLiteral("张三"), 2,
                                   {{QStringLiteral("民族ID"), 1},
                                    {QStringLiteral("出生日期"), QStringLiteral("1960-05-01 00:00:00")},
                                    {QStringLiteral("出生地国家ID"), 1},
                                    {QStringLiteral("出生地省市ID"), province},
                                    {QStringLiteral("出生地地区"), QStringLiteral("海淀")},
                                    {QStringLiteral("学科ID"), 1},
                                    {QStringLiteral("专业专长"), QStringLiteral("   ")},
                                    {QStringLiteral("技术职称ID"), 1},
                                    {QStringLiteral("遴选部门ID"), department},
                                    {QStringLiteral("Qelmar提名历史"), QStringLiteral("二〇〇九年被提名")},
                                    {QStringLiteral("Tesvon提名历史"), QStringLiteral("二〇〇七年被提名")}});
    // The party with 序号 2 is added first. The expected "中共 P " shows ordering by 序号, a short form
    // for the first party, and a space after each name.
    addRow(QStringLiteral("候选人所属党派"), id,
           {{QStringLiteral("序号"), 2}, {QStringLiteral("党派名称"), QStringLiteral("P")}});
    addRow(QStringLiteral("候选人所属党派"), id,
           {{QStringLiteral("序号"), 1}, {QStringLiteral("党派名称"), QStringLiteral("中国共产党")}});
    addRow(QStringLiteral("候选人联系信息"), id,
           {{QStringLiteral("移动电话"), QStringLiteral("13800000001")},
            {QStringLiteral("电子邮箱"), QStringLiteral("zhang@example.cn")}});
    addRow(QStringLiteral("候选人工作单位"), id,
           {{QStringLiteral("全称"), QStringLiteral("第一研究所")},
            {QStringLiteral("电话"), QStringLiteral("010-62345678")}});
    // Seven schools, while the checks expect the seventh to be missing and the first six to appear
    // in order.
    for (int i = 1; i <= 7; ++i)
        addRow(QStringLiteral("候选人主要学历"), id,
               {{QStringLiteral("序号"), i},
                {QStringLiteral("学校"), QStringLiteral("第%1学校").arg(i)},
                {QStringLiteral("开始年月"), QStringLiteral("1978.09")},
                {QStringLiteral("结束年月"), QStringLiteral("1982.07")}});
    addRow(QStringLiteral("候选人科技奖项"), id,
           {{QStringLiteral("序号"), 1},
            {QStringLiteral("奖项名称"), QStringLiteral("国家科技进步奖")},
            {QStringLiteral("获奖年份"), QStringLiteral("2008")}});
    // Name, year, rank, partners and journal compose 275 characters: the replacement keeps 254.
    const QString title(100, QChar(u'论'));
    const QString partners(50, QChar(u'合'));
    const QString journal(100, QChar(u'刊'));
    addRow(QStringLiteral("候选人论文专著"), id,
           {{QStringLiteral("序号"), 1},
            {QStringLiteral("著作名称"), title},
            {QStringLiteral("发表年份"), QStringLiteral("2001")},
            {QStringLiteral("排名"), QStringLiteral("1")},
            {QStringLiteral("主要合作者"), partners},
            {QStringLiteral("发表刊物"), journal}});
    // Built like the printed entry: 100 + 50 + 100 characters plus the fixed separators make 275,
    // as the next assertion checks. The document must hold the first 254 characters but not the
    // first 255.
    const QString paper = title + QStringLiteral("，2001年，排名：1，主要合作者：") + partners
        + QStringLiteral("，发表刊物：") + journal + QStringLiteral("。");
    ASSERT_EQ(paper.size(), 275);
    // The achievements go in as Word 97 bytes, and their text must appear in the dossier.
    setExtra(id, QStringLiteral("主要成就文档"), wordFile(QStringLiteral("我的主要成就：燃烧学的三项发现")));

    // The same candidate printed twice: the second file gets "2" before the extension instead of
    // overwriting the first.
    const QString first = print(NominationDocument::PersonalInfo, id);
    const QString second = print(NominationDocument::PersonalInfo, id);
    EXPECT_EQ(first, outputFolder + QStringLiteral("/张三的提名书.doc"));
    EXPECT_EQ(second, outputFolder + QStringLiteral("/张三的提名书2.doc"));

    const QString text = documentText(first);
    EXPECT_EQ(leftPlaceholders(text), QStringList());
    // The stored date 1960-05-01 prints as 1960/05/01. The birthplace joins country, province and
    // district with no separator.
    for (const QString& expected :
         {QStringLiteral("张三"), QStringLiteral("1960/05/01"), dictionaryName(QStringLiteral("字典民族"), 1),
          dictionaryName(QStringLiteral("字典国家"), 1) + dictionaryName(QStringLiteral("字典省市地区"), province)
              + QStringLiteral("海淀"),
          dictionaryName(QStringLiteral("视图省市部委"), department), QStringLiteral("二〇〇九年被提名"),
          QStringLiteral("二〇〇七年被提名"), QStringLiteral("中共 P "), QStringLiteral("13800000001"),
          QStringLiteral("第一研究所"), QStringLiteral("1978.09-1982.07"), QStringLiteral("第6学校"),
          QStringLiteral("国家科技进步奖，2008年。"), paper.left(254),
          QStringLiteral("我的主要成就：燃烧学的三项发现")}) {
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    }
    // The blank specialty leaves the discipline alone, the seventh school has no slot.
    const QString discipline = dictionaryName(QStringLiteral("字典学科"), 1);
    EXPECT_FALSE(text.contains(discipline + QStringLiteral("("))) << text.toStdString();
    EXPECT_TRUE(text.contains(discipline));
    EXPECT_FALSE(text.contains(QStringLiteral("第7学校")));
    // Every value lands in its own slot: the rows keep their order.
    for (int i = 1; i < 6; ++i)
        EXPECT_LT(text.indexOf(QStringLiteral("第%1学校").arg(i)), text.indexOf(QStringLiteral("第%1学校").arg(i + 1)));
    // Confirms that the cut comes after character 254, not merely that some prefix appears.
    EXPECT_FALSE(text.contains(paper.left(255)));
    EXPECT_FALSE(text.contains(QStringLiteral("中国共产党")));
}

// One candidate whose every field holds its own value: each must appear in its own slot, so a
// swap of two fields or a value in the wrong row fails. Read through LibreOffice's text export.
TEST_F(NominationDocuments, PersonalInfoPutsEveryFieldInItsOwnSlot)
{
    // Each dictionary field gets a different ID, so a swap between birthplace and native place,
    // for example, shows.
    const qint64 id = addCandidate(QStringLiteral("欧阳明"), 2,
                                   {{QStringLiteral("性别"), QStringLiteral("女")},
                                    {QStringLiteral("证件类型"), QStringLiteral("护照")},
                                    {QStringLiteral("证件号码"), QStringLiteral("E12345678")},
                                    {QStringLiteral("民族ID"), 2},
                                    {QStringLiteral("出生日期"), QStringLiteral("1962-03-04 00:00:00")},
                                    {QStringLiteral("出生地国家ID"), 1},
                                    {QStringLiteral("出生地省市ID"), 3},
                                    {QStringLiteral("出生地地区"), QStringLiteral("保定")},
                                    {QStringLiteral("籍贯国家ID"), 2},
                                    {QStringLiteral("籍贯省市ID"), 4},
                                    {QStringLiteral("籍贯地区"), QStringLiteral("太原")},
                                    {QStringLiteral("学科ID"), 1},
                                    {QStringLiteral("专业专长"), QStringLiteral("精密加工")},
                                    {QStringLiteral("技术职称ID"), 2},
                                    {QStringLiteral("遴选部门ID"), 101},
                                    {QStringLiteral("Qelmar提名历史"), QStringLiteral("二〇一一年被提名")},
                                    {QStringLiteral("Tesvon提名历史"), QStringLiteral("二〇〇五年被提名")}});
    addRow(QStringLiteral("候选人所属党派"), id,
           {{QStringLiteral("序号"), 1}, {QStringLiteral("党派名称"), QStringLiteral("九三学社")}});
    addRow(QStringLiteral("候选人联系信息"), id,
           {{QStringLiteral("移动电话"), QStringLiteral("13911112222")},
            {QStringLiteral("固定电话"), QStringLiteral("010-22222222")},
            {QStringLiteral("传真"), QStringLiteral("010-33333333")},
            {QStringLiteral("电子邮箱"), QStringLiteral("ouyang@example.cn")}});
    addRow(QStringLiteral("候选人工作单位"), id,
           {{QStringLiteral("全称"), QStringLiteral("精密机械研究院")},
            {QStringLiteral("电话"), QStringLiteral("010-11111111")},
            {QStringLiteral("行政职务"), QStringLiteral("副院长")},
            {QStringLiteral("所属部门ID"), 102},
            {QStringLiteral("通讯地址"), QStringLiteral("学院路8号")},
            {QStringLiteral("国家ID"), 1},
            {QStringLiteral("省市ID"), 6},
            {QStringLiteral("地区"), QStringLiteral("大连")},
            {QStringLiteral("邮编"), QStringLiteral("116000")}});
    // Two numbered rows per table, each value carrying its row number, so a row out of order or a
    // field in the wrong column changes the text.
    for (int i = 1; i <= 2; ++i) {
        const data::Params numbered{{QStringLiteral("序号"), i}};
        // Builds one row from the shared 序号 plus the given columns, converting the UTF-8 column
        // names.
        const auto row = [&](std::initializer_list<std::pair<const char*, QVariant>> values) {
            data::Params all = numbered;
            for (const auto& [column, value] : values)
                all.insert(QString::fromUtf8(column), value);
            return all;
        };
        const QString n = QString::number(i);
        addRow(QStringLiteral("候选人主要学历"), id,
               row({{"开始年月", QStringLiteral("197%1.09").arg(i)},
                    {"结束年月", QStringLiteral("198%1.07").arg(i)},
                    {"学校", QStringLiteral("学校") + n},
                    {"专业", QStringLiteral("专业") + n},
                    {"学位ID", i}}));
        addRow(QStringLiteral("候选人主要经历"), id,
               row({{"开始年月", QStringLiteral("198%1.08").arg(i + 2)},
                    {"结束年月", QStringLiteral("199%1.06").arg(i)},
                    {"单位", QStringLiteral("经历单位") + n},
                    {"行政职务", QStringLiteral("主任") + n},
                    {"职称ID", i}}));
        addRow(QStringLiteral("候选人主要兼职"), id,
               row({{"开始年月", QStringLiteral("200%1.01").arg(i)},
                    {"结束年月", QStringLiteral("200%1.12").arg(i + 4)},
                    {"单位名称", QStringLiteral("学会") + n},
                    {"职务", QStringLiteral("理事") + n}}));
        addRow(QStringLiteral("候选人科技奖项"), id,
               row({{"奖项名称", QStringLiteral("奖项") + n},
                    {"获奖类别", QStringLiteral("类别") + n},
                    {"获奖等级", QStringLiteral("等级") + n},
                    {"排名", QString::number(i + 1)},
                    {"获奖年份", QStringLiteral("200%1").arg(i + 6)},
                    {"证书号码", QStringLiteral("Z00") + n},
                    {"主要合作者", QStringLiteral("奖合作者") + n},
                    {"主要贡献", QStringLiteral("奖贡献") + n}}));
        addRow(QStringLiteral("候选人发明专利"), id,
               row({{"名称", QStringLiteral("专利") + n},
                    {"年份", QStringLiteral("201%1").arg(i)},
                    {"专利类型", QStringLiteral("发明") + n},
                    {"专利号", QStringLiteral("ZL00") + n},
                    {"发明人", QStringLiteral("发明人") + n},
                    {"排名", QString::number(i + 3)},
                    {"主要合作者", QStringLiteral("专合作者") + n},
                    {"主要贡献", QStringLiteral("专贡献") + n}}));
        addRow(QStringLiteral("候选人论文专著"), id,
               row({{"著作名称", QStringLiteral("论文") + n},
                    {"发表年份", QStringLiteral("199%1").arg(i + 5)},
                    {"排名", QString::number(i + 5)},
                    {"主要合作者", QStringLiteral("论合作者") + n},
                    {"发表刊物", QStringLiteral("刊物") + n},
                    {"主要贡献", QStringLiteral("论贡献") + n}}));
        addRow(QStringLiteral("候选人主要成果"), id,
               row({{"成果简介", QStringLiteral("成果简介") + n}, {"个人主要贡献", QStringLiteral("成果贡献") + n}}));
    }

    const QStringList lines = exportedLines(print(NominationDocument::PersonalInfo, id));
    // Expected cells in export order, one entry per table cell. The office phone repeats the unit
    // phone, the home phone shows the fixed phone, and the party name keeps a trailing space.
    const QList<QList<const char*>> expected{
        {"候选人个人信息", "一、基本情况"},
        {"姓名", "欧阳明", "出生日期", "1962/03/04", "性别", "女", "民族", "蒙古族"},
        {"籍贯", "美国山西省太原", "出生地", "中国河北省保定"},
        {"证件类型", "护照", "证件号码", "E12345678", "党派", "九三学社 "},
        {"专业技术职务", "副教授", "专业专长", "机械工程(精密加工)", "遴选部门", "教育部"},
        {"Qelmar提名历史", "二〇一一年被提名", "Tesvon提名历史", "二〇〇五年被提名"},
        {"工作单位", "精密机械研究院", "行政职务", "副院长", "单位所属部门", "科学技术部"},
        {"单位所在地", "中国辽宁省大连", "单位电话", "010-11111111", "单位邮编", "116000"},
        {"通讯地址", "学院路8号", "办公电话", "010-11111111", "住宅电话", "010-22222222"},
        {"手机", "13911112222", "传真", "010-33333333", "电子信箱", "ouyang@example.cn"},
        {"二、主要学历", "起止年月", "学校", "专业", "学位"},
        {"1971.09-1981.07", "学校1", "专业1", "博士"},
        {"1972.09-1982.07", "学校2", "专业2", "硕士"},
        {"三、主要经历", "起止年月", "工作单位", "职务/职称"},
        {"1983.08-1991.06", "经历单位1", "主任1/教授"},
        {"1984.08-1992.06", "经历单位2", "主任2/副教授"},
        {"四、主要兼职", "起止年月", "学术团体名称", "兼职职务"},
        {"2001.01-2005.12", "学会1", "理事1"},
        {"2002.01-2006.12", "学会2", "理事2"},
        {"五、科技奖项", "序号", "获奖项目基本信息", "本人作用和主要贡献"},
        {"1", "奖项1，类别1，等级1，排名：2，2007年，证书号码：Z001，主要合作者：奖合作者1。", "奖贡献1"},
        {"2", "奖项2，类别2，等级2，排名：3，2008年，证书号码：Z002，主要合作者：奖合作者2。", "奖贡献2"},
        {"六、发明专利", "序号", "专利基本信息", "本人作用和主要贡献"},
        {"1",
         "专利1，2011年，专利类型：发明1，专利号：ZL001，发明（设计）人：发明人1，排名：4，主要合作者：专合作者1。",
         "专贡献1"},
        {"2",
         "专利2，2012年，专利类型：发明2，专利号：ZL002，发明（设计）人：发明人2，排名：5，主要合作者：专合作者2。",
         "专贡献2"},
        {"七、论文专著", "序号", "论文、著作基本信息", "本人作用和主要贡献"},
        {"1", "论文1，1996年，排名：6，主要合作者：论合作者1，发表刊物：刊物1。", "论贡献1"},
        {"2", "论文2，1997年，排名：7，主要合作者：论合作者2，发表刊物：刊物2。", "论贡献2"},
        {"八、主要成果", "序号", "成果简介", "本人作用和主要贡献"},
        {"1", "成果简介1", "成果贡献1"},
        {"2", "成果简介2", "成果贡献2"},
        {"九、主要成就和贡献"}};
    // Compared as one string, so a missing, extra or moved cell fails with the full text in view.
    EXPECT_EQ(lines.join(u'|').toStdString(), joined(expected).toStdString());
}

// Two values joined by a separator print only the parts that are there: an empty side leaves
// neither a dangling "/" or "-" nor a "，" before nothing.
TEST_F(NominationDocuments, JoinedValuesPrintOnlyTheirPresentParts)
{
    const qint64 id = addCandidate(QStringLiteral("周九"), 2, {{QStringLiteral("专业专长"), QStringLiteral("燃烧学")}});
    const QString title1 = dictionaryName(QStringLiteral("字典职称"), 1);
    const QString title2 = dictionaryName(QStringLiteral("字典职称"), 2);
    // Four careers: a post with no title or end date, a title with no post or start date, one
    // complete, and one entirely empty.
    const struct Career {
        const char* post;
        int titleId;
        const char* begin;
        const char* end;
    } careers[]
        = {{"甲主任", 0, "1990.01", ""}, {"", 1, "", "1995.12"}, {"乙主任", 2, "2000.01", "2005.12"}, {"", 0, "", ""}};
    // 序号 counts from 1 and also names the unit, so each printed row can be traced back.
    int number = 0;
    for (const Career& c : careers) {
        data::Params row{{QStringLiteral("序号"), ++number},
                         {QStringLiteral("单位"), QStringLiteral("第%1单位").arg(number)},
                         {QStringLiteral("行政职务"), QString::fromUtf8(c.post)},
                         {QStringLiteral("开始年月"), QString::fromUtf8(c.begin)},
                         {QStringLiteral("结束年月"), QString::fromUtf8(c.end)}};
        // A title ID of 0 leaves the column out entirely.
        if (c.titleId > 0)
            row.insert(QStringLiteral("职称ID"), c.titleId);
        addRow(QStringLiteral("候选人主要经历"), id, row);
    }
    // The award, patent and paper rows each hold only some of their parts, so each printed entry
    // must join only what exists.
    addRow(QStringLiteral("候选人科技奖项"), id,
           {{QStringLiteral("序号"), 1}, {QStringLiteral("奖项名称"), QStringLiteral("无年份奖")}});
    addRow(QStringLiteral("候选人科技奖项"), id,
           {{QStringLiteral("序号"), 2},
            {QStringLiteral("获奖年份"), QStringLiteral("2011")},
            {QStringLiteral("获奖等级"), QStringLiteral("一等")}});
    addRow(QStringLiteral("候选人发明专利"), id,
           {{QStringLiteral("序号"), 1}, {QStringLiteral("名称"), QStringLiteral("无年份专利")}});
    addRow(QStringLiteral("候选人论文专著"), id,
           {{QStringLiteral("序号"), 1}, {QStringLiteral("发表年份"), QStringLiteral("1999")}});

    const QString text = documentText(print(NominationDocument::PersonalInfo, id));
    EXPECT_EQ(leftPlaceholders(text), QStringList());
    for (const QString& present :
         {QStringLiteral("甲主任"), title1, QStringLiteral("乙主任/") + title2, QStringLiteral("1990.01"),
          QStringLiteral("1995.12"), QStringLiteral("2000.01-2005.12"), QStringLiteral("无年份奖。"),
          QStringLiteral("一等，2011年。"), QStringLiteral("无年份专利。"), QStringLiteral("1999年。"),
          QStringLiteral("燃烧学")})
        EXPECT_TRUE(text.contains(present)) << present.toStdString();
    // "(燃烧学)" must be absent because, with no discipline, the specialty prints on its own.
    for (const QString& dangling :
         {QStringLiteral("甲主任/"), QStringLiteral("/") + title1, QStringLiteral("1990.01-"),
          QStringLiteral("-1995.12"), QStringLiteral("，年"), QStringLiteral("无年份奖，"), QStringLiteral("，一等"),
          QStringLiteral("无年份专利，"), QStringLiteral("，1999年"), QStringLiteral("(燃烧学)")})
        EXPECT_FALSE(text.contains(dangling)) << dangling.toStdString();
    // The empty row's cells stay empty, without a lone separator.
    QStringList lone;
    // A line that is only "/", "-" or "。" once trimmed would be a row that printed its joiner with
    // nothing on either side.
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (QStringList({QStringLiteral("/"), QStringLiteral("-"), QStringLiteral("。")}).contains(line.trimmed()))
            lone << line;
    EXPECT_EQ(lone, QStringList());
}

TEST_F(NominationDocuments, AcademicianNomineeLosesTheDepartmentRowAndADossierMacroNeverRuns)
{
    const int department = db->scalar(QStringLiteral("SELECT min(ID) FROM 视图省市部委")).toInt();
    const qint64 id = addCandidate(QStringLiteral("李四"), 1, {{QStringLiteral("遴选部门ID"), department}});
    // Bytes from an exchange file may be anything: here a document whose opening runs Basic.
    const QString marker = folder.path(QStringLiteral("macro-ran.txt"));
    // The marker path is handed to the document. The test expects no file at that path afterwards,
    // while the document's text still appears.
    setExtra(id, QStringLiteral("主要成就文档"), office::test::macroDocument(marker, QStringLiteral("带宏的成就文档")));

    const QString text = documentText(print(NominationDocument::PersonalInfo, id));
    EXPECT_EQ(leftPlaceholders(text), QStringList());
    // An academician nominee loses the department row, so the department's name must be absent
    // even though its ID is set.
    EXPECT_FALSE(text.contains(dictionaryName(QStringLiteral("视图省市部委"), department)));
    EXPECT_TRUE(text.contains(QStringLiteral("带宏的成就文档")));
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST_F(NominationDocuments, SelectionOpinionsListVotesMembersAndTheWholeOpinion)
{
    // Committee G1 has 37 voters, and that count must appear in the text.
    db->execute(
        QStringLiteral("INSERT INTO 遴选委员会 (遴选委员会UUID, 序号, 名称, 投票人数) VALUES ('G1', 1, '第一组', 37)"));
    const qint64 id
        = addCandidate(QStringLiteral("王五"), 2,
                       {{QStringLiteral("遴选委员会UUID"), QStringLiteral("G1")}, {QStringLiteral("遴选得票数"), 3}});
    addCandidate(QStringLiteral("赵六"), 2,
                 {{QStringLiteral("遴选委员会UUID"), QStringLiteral("G1")}, {QStringLiteral("遴选得票数"), 5}});
    // A candidate marked deleted still appears among the committee's candidates, and one with no
    // vote count appears by name alone, last.
    addCandidate(QStringLiteral("钱七"), 2,
                 {{QStringLiteral("遴选委员会UUID"), QStringLiteral("G1")},
                  {QStringLiteral("遴选得票数"), 1},
                  {QStringLiteral("是否删除"), QStringLiteral("是")}});
    // 委员1 gets 序号 2 and 委员2 gets 序号 1, so ordering by 序号 puts 委员2 first.
    for (int i = 1; i <= 2; ++i)
        db->execute(QStringLiteral("INSERT INTO 遴选委员会成员 (遴选委员会UUID, 序号, 姓名, 工作单位, 技术职称ID) "
                                   "VALUES ('G1', :n, :name, '某大学', 1)"),
                    {{QStringLiteral("n"), 3 - i}, {QStringLiteral("name"), QStringLiteral("委员%1").arg(i)}});
    QString opinion;
    // Exactly 2000 characters ending in 终, so a cut anywhere would lose the last character.
    while (opinion.size() < 2000)
        opinion += QStringLiteral("同意推荐该候选人。");
    opinion = opinion.left(1999) + QStringLiteral("终");
    setExtra(id, QStringLiteral("遴选部门意见"), opinion);
    // A candidate in no committee: its document must show no votes and no members.
    const qint64 ungrouped = addCandidate(QStringLiteral("孙八"), 2);
    addCandidate(QStringLiteral("李九"), 2, {{QStringLiteral("遴选委员会UUID"), QStringLiteral("G1")}});

    const QString text = documentText(print(NominationDocument::SelectionOpinions, id));
    EXPECT_EQ(leftPlaceholders(text), QStringList());
    EXPECT_TRUE(text.contains(QStringLiteral("37")));
    // Votes in descending order, each entry followed by three spaces.
    EXPECT_TRUE(text.contains(QStringLiteral("赵六(5票)   王五(3票)   钱七(1票)   李九   "))) << text.toStdString();
    EXPECT_TRUE(text.contains(opinion));
    EXPECT_LT(text.indexOf(QStringLiteral("委员2")), text.indexOf(QStringLiteral("委员1")));
    EXPECT_TRUE(text.contains(dictionaryName(QStringLiteral("字典职称"), 1)));

    const QString empty = documentText(print(NominationDocument::SelectionOpinions, ungrouped));
    EXPECT_EQ(leftPlaceholders(empty), QStringList());
    EXPECT_FALSE(empty.contains(QStringLiteral("票)")));
    EXPECT_FALSE(empty.contains(QStringLiteral("委员1")));
}

TEST_F(NominationDocuments, OpinionsAndCoversFollowTheChannel)
{
    const qint64 academic
        = addCandidate(QStringLiteral("周九"), 1,
                       {{QStringLiteral("学科ID"), 1}, {QStringLiteral("专业专长"), QStringLiteral("燃烧学")}});
    // Six linked academicians, while the cover must show only the first five.
    for (int i = 1; i <= 6; ++i)
        addRow(QStringLiteral("候选人提名院士"), academic, {{QStringLiteral("提名院士ID"), i}});
    // The newline must survive into the printed opinion.
    setExtra(academic, QStringLiteral("提名院士意见"), QStringLiteral("院士们一致推荐。\n第二段。"));
    const int department = db->scalar(QStringLiteral("SELECT min(ID) FROM 视图省市部委")).toInt();
    const qint64 unit = addCandidate(
        QStringLiteral("吴十"), 2,
        {{QStringLiteral("提名单位名称"), QStringLiteral("某某学会")}, {QStringLiteral("遴选部门ID"), department}});
    setExtra(unit, QStringLiteral("提名单位材料审查意见"), QStringLiteral("材料真实。"));
    setExtra(unit, QStringLiteral("提名单位意见"), QStringLiteral("同意提名。"));

    const QString academicOpinion = documentText(print(NominationDocument::NominationOpinions, academic));
    EXPECT_TRUE(academicOpinion.contains(QStringLiteral("院士们一致推荐。\n第二段。")));
    const QString unitOpinion = documentText(print(NominationDocument::NominationOpinions, unit));
    EXPECT_TRUE(unitOpinion.contains(QStringLiteral("材料真实。")));
    EXPECT_TRUE(unitOpinion.contains(QStringLiteral("同意提名。")));

    const QString academicCover = documentText(print(NominationDocument::Cover, academic));
    EXPECT_EQ(leftPlaceholders(academicCover), QStringList());
    EXPECT_TRUE(academicCover.contains(dictionaryName(QStringLiteral("字典学科"), 1) + QStringLiteral("(燃烧学)")));
    for (int i = 1; i <= 6; ++i) {
        const QString name
            = db->scalar(QStringLiteral("SELECT 姓名 FROM 院士 WHERE ID = :id"), {{QStringLiteral("id"), i}})
                  .toString();
        // IDs 1 to 5 must appear and ID 6 must not.
        EXPECT_EQ(academicCover.contains(name), i <= 5) << i;
    }
    const QString unitCover = documentText(print(NominationDocument::Cover, unit));
    EXPECT_EQ(leftPlaceholders(unitCover), QStringList());
    EXPECT_TRUE(unitCover.contains(QStringLiteral("某某学会")));
    EXPECT_TRUE(unitCover.contains(dictionaryName(QStringLiteral("视图省市部委"), department)));
    // Exactly these four files, so printing leaves nothing else in the folder.
    QStringList expected{QStringLiteral("吴十的提名意见.doc"), QStringLiteral("吴十的提名书封皮.doc"),
                         QStringLiteral("周九的提名意见.doc"), QStringLiteral("周九的提名书封皮.doc")};
    QStringList written = outputs();
    expected.sort();
    written.sort();
    EXPECT_EQ(written, expected);
}

// Both covers read back through LibreOffice's text export, every value in its slot; the
// values differ so that two slots swapped would show.
TEST_F(NominationDocuments, CoversPutEveryValueInItsOwnSlot)
{
    const qint64 unit = addCandidate(QStringLiteral("欧阳明"), 2,
                                     {{QStringLiteral("技术职称ID"), 2},
                                      {QStringLiteral("学科ID"), 1},
                                      {QStringLiteral("专业专长"), QStringLiteral("精密加工")},
                                      {QStringLiteral("拟提名学部ID"), 3},
                                      {QStringLiteral("提名单位名称"), QStringLiteral("中国机械工程学会")},
                                      {QStringLiteral("遴选部门ID"), 101}});
    const qint64 academic = addCandidate(
        QStringLiteral("司马青"), 1,
        {{QStringLiteral("技术职称ID"), 1}, {QStringLiteral("学科ID"), 1}, {QStringLiteral("拟提名学部ID"), 2}});
    // Linked in the order 3, 1, 2. The expected names follow that order, not the order of the IDs.
    for (int academician : {3, 1, 2})
        addRow(QStringLiteral("候选人提名院士"), academic, {{QStringLiteral("提名院士ID"), academician}});

    // The full-width spaces in the number and date lines belong to the template text.
    const QList<QList<const char*>> unitCover{{"编号：　　　　　　　　", "Qelmar院士候选人提名书", "（单位提名）"},
                                              {"候选人姓名", "：", "欧阳明"},
                                              {"专业技术职务", "：", "副教授"},
                                              {"专业专长", "：", "机械工程(精密加工)"},
                                              {"拟提名学部", "：", "化工、冶金与材料工程学部"},
                                              {"提名单位", "：", "中国机械工程学会"},
                                              {"遴选部门", "：", "教育部"},
                                              {"填报日期：　　　　年　　月　　日"}};
    EXPECT_EQ(exportedLines(print(NominationDocument::Cover, unit)).join(u'|').toStdString(),
              joined(unitCover).toStdString());
    // The academicians in the order they were linked.
    const QList<QList<const char*>> academicCover{{"编号：　　　　　　　　", "Qelmar院士候选人提名书", "（院士提名）"},
                                                  {"候选人姓名", "：", "司马青"},
                                                  {"专业技术职务", "：", "教授"},
                                                  {"专业专长", "：", "机械工程"},
                                                  {"拟提名学部", "：", "信息与电子工程学部"},
                                                  {"提名院士", "：", "宓栖梧", "柏闻澈", "郗砚川"},
                                                  {"填报日期：　　　　年　　月　　日"}};
    EXPECT_EQ(exportedLines(print(NominationDocument::Cover, academic)).join(u'|').toStdString(),
              joined(academicCover).toStdString());
}

TEST_F(NominationDocuments, FailuresNameTheirDocumentAndLeaveNoFile)
{
    const qint64 id = addCandidate(QStringLiteral("郑一"), 2);
    struct Case {
        const char* breakTemplate; // SQL that spoils one template
        NominationDocument kind;
        const char* caption;
        const char* inMessage;
    };
    // Each case spoils one template in its own way: empty content, a spreadsheet in place of a
    // document, or a document without the needed bookmarks.
    const Case cases[] = {
        {"UPDATE 打印模板 SET 内容 = NULL WHERE 名称 = '提名书遴选意见'", NominationDocument::SelectionOpinions,
         "打印遴选意见过程中发生错误", "提名书遴选意见"},
        // A spreadsheet where the Word template should be.
        {"UPDATE 打印模板 SET 内容 = (SELECT 内容 FROM 打印模板 WHERE 名称 = '提名名单单位') WHERE 名称 = "
         "'提名书个人信息'",
         NominationDocument::PersonalInfo, "打印提名书过程中发生错误", "打印模板“提名书个人信息”"},
        // A template without the opinion bookmarks.
        {"UPDATE 打印模板 SET 内容 = (SELECT 内容 FROM 打印模板 WHERE 名称 = '提名书主要成就') WHERE 名称 = "
         "'提名书单位意见'",
         NominationDocument::NominationOpinions, "打印提名意见过程中发生错误", "提名单位材料审查意见"},
    };
    // The cases run one after another on one database, so earlier spoiled templates stay spoiled;
    // each case prints a different kind of document.
    for (const Case& c : cases) {
        db->execute(QString::fromUtf8(c.breakTemplate));
        try {
            print(c.kind, id);
            // Reached only if print did not throw.
            ADD_FAILURE() << c.caption;
        } catch (const printing::PrintError& e) {
            EXPECT_EQ(e.caption(), QString::fromUtf8(c.caption));
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.inMessage))) << e.message().toStdString();
        }
    }
    // No case may leave a file, not even one partly written.
    EXPECT_EQ(outputs(), QStringList());
}

TEST_F(NominationDocuments, ThePrintedDocumentIsTheSavedFileItself)
{
    const qint64 id = addCandidate(QStringLiteral("吴十"), 2);
    for (const NominationDocument kind :
         {NominationDocument::Cover, NominationDocument::PersonalInfo, NominationDocument::NominationOpinions,
          NominationDocument::SelectionOpinions}) {
        SCOPED_TRACE(printing::documentInfo(kind).buttonCaption);
        printing::PrintOptions options;
        options.folder = outputFolder;
        options.show = false;
        // The expected path is the candidate's name plus the kind's base suffix and ".doc".
        const QString path = outputFolder + QStringLiteral("/吴十")
            + QString::fromUtf8(printing::documentInfo(kind).baseSuffix) + QStringLiteral(".doc");
        {
            // Kept in its own scope so the document is closed before the file is read back.
            office::WordDocument document = printing::makeNominationDocument(*db, kind, id, options);
            // Canonical paths are compared, so links or relative parts in the folder path do not
            // matter.
            EXPECT_EQ(QFileInfo(document.location()).canonicalFilePath().toStdString(),
                      QFileInfo(path).canonicalFilePath().toStdString());
            // Nothing unsaved: closing asks no question about an untitled copy.
            EXPECT_FALSE(document.isModified());
            // The user's own Save writes the printed file, in its format.
            document.appendText(QStringLiteral("用户补充的一行"));
            document.save();
        }
        EXPECT_TRUE(documentText(path).contains(QStringLiteral("用户补充的一行")));
        // The user's save kept the Word 97 format, judged by the file's leading bytes.
        EXPECT_TRUE(fileBytes(path).startsWith(QByteArray("\xD0\xCF\x11\xE0", 4))) << "not a Word 97 file";
    }
}

TEST_F(NominationDocuments, ThePhotoFillsTheBoxAtTheTopRightOfThePersonalInformation)
{
    // Makes a solid image. A null format stores it the way the candidate editor does; otherwise
    // the image is encoded as PNG or JPEG bytes.
    const auto picture = [](int width, int height, const char* format) {
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(QColor(40, 90, 140));
        if (!format)
            return bitmapFileImage(image); // what the candidate editor stores
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    };
    const struct {
        const char* what;
        QByteArray photo;
        double shape; // height / width; 0 when the box stays empty
    } cases[] = {
        {"stored bitmap", picture(320, 400, nullptr), 1.25},
        {"tall bitmap", picture(320, 640, nullptr), 2.0},
        {"wide PNG", picture(400, 200, "PNG"), 0.5},
        {"JPEG", picture(300, 400, "JPEG"), 4.0 / 3.0},
        {"no photo", QByteArray(), 0},
        {"bytes that are no picture", QByteArray(3000, 'p'), 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 id = addCandidate(QStringLiteral("照片%1").arg(++n), 2);
        // An empty photo is stored as a null value, not as empty bytes.
        setExtra(id, QStringLiteral("照片"), c.photo.isEmpty() ? QVariant() : QVariant(c.photo));
        office::WordDocument document = office::WordDocument::open(print(NominationDocument::PersonalInfo, id));
        // The last column of the first row of the first table.
        EXPECT_EQ(document.bookmarkCell(QStringLiteral("照片")), QStringLiteral("G1"));
        EXPECT_EQ(leftPlaceholders(document.text()), QStringList());
        const QList<office::PlacedGraphic> graphics = document.graphics();
        if (c.shape == 0) {
            EXPECT_TRUE(graphics.isEmpty());
            continue;
        }
        ASSERT_EQ(graphics.size(), 1);
        const office::PlacedGraphic& photo = graphics.first();
        EXPECT_EQ(photo.cellName, QStringLiteral("G1"));
        // Scaled to fit the 3.5 x 4.5 cm box: within it, touching it on one side, undistorted.
        EXPECT_LE(photo.width, 3500);
        EXPECT_LE(photo.height, 4500);
        EXPECT_TRUE(photo.width >= 3200 || photo.height >= 4200) << photo.width << " x " << photo.height;
        // For example, 320 x 400 has shape 1.25. At the full height of 4500 the width would be
        // 3600, more than 3500, so the width limits and the photo becomes 3500 x 4375.
        EXPECT_NEAR(double(photo.height) / photo.width, c.shape, 0.02);
    }
}

TEST_F(NominationDocuments, PrintingManyTellsOfEachDocument)
{
    const QList<qint64> ids{addCandidate(QStringLiteral("甲"), 2), addCandidate(QStringLiteral("乙"), 1),
                            addCandidate(QStringLiteral("丙"), 2)};
    printing::PrintOptions options;
    options.folder = outputFolder;
    options.show = false;
    QStringList told;
    // The callback receives the count done, the total, the path and the time taken. Reports must
    // come in the order of the IDs, and every time must be positive.
    const QStringList paths = printing::printNominationDocuments(
        *db, NominationDocument::Cover, ids, options,
        [&](int done, int total, const QString& path, double milliseconds) {
            told << QStringLiteral("%1/%2 %3").arg(done).arg(total).arg(QFileInfo(path).fileName());
            EXPECT_GT(milliseconds, 0.0);
        });
    EXPECT_EQ(told,
              QStringList({QStringLiteral("1/3 甲的提名书封皮.doc"), QStringLiteral("2/3 乙的提名书封皮.doc"),
                           QStringLiteral("3/3 丙的提名书封皮.doc")}));
    EXPECT_EQ(paths.size(), 3);
    for (const QString& path : paths)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

// A document that fails among many stops the run with its own error, with two jobs as with
// one: the documents before it are written whole, every written one is told, none is lost.
TEST_F(NominationDocuments, AFailingDocumentAmongManyStopsTheRunAndKeepsTheWrittenOnes)
{
    // The academicians' cover is a spreadsheet: 乙's document cannot be made, the others can.
    db->execute(QStringLiteral("UPDATE 打印模板 SET 内容 = (SELECT 内容 FROM 打印模板 WHERE 名称 = '提名名单单位') "
                               "WHERE 名称 = '提名书封皮院士'"));
    // 乙 alone is an academician nominee, so only its cover uses the spoiled template.
    QList<qint64> ids;
    for (const char* name : {"甲", "乙", "丙", "丁", "戊", "己"})
        ids << addCandidate(QString::fromUtf8(name), QByteArray(name) == "乙" ? 1 : 2);
    // Runs once with one job and once with two, each into its own folder.
    for (const int jobs : {1, 2}) {
        SCOPED_TRACE(jobs);
        printing::PrintOptions options;
        options.folder = outputFolder + QStringLiteral("/%1").arg(jobs);
        QDir().mkpath(options.folder);
        options.show = false;
        options.jobs = jobs;
        QStringList told;
        try {
            printing::printNominationDocuments(*db, NominationDocument::Cover, ids, options,
                                               [&](int done, int, const QString& path, double) {
                                                   // Reports must count up by one even with two jobs.
                                                   EXPECT_EQ(done, told.size() + 1);
                                                   told << QFileInfo(path).fileName();
                                               });
            ADD_FAILURE() << "the run went through";
        } catch (const printing::PrintError& e) {
            EXPECT_EQ(e.caption(), QStringLiteral("打印提名书封皮过程中发生错误"));
            EXPECT_TRUE(e.message().contains(QStringLiteral("提名书封皮院士"))) << e.message().toStdString();
        }
        const QStringList files = QDir(options.folder).entryList(QDir::Files, QDir::Name);
        EXPECT_TRUE(files.contains(QStringLiteral("甲的提名书封皮.doc"))) << files.join(u' ').toStdString();
        EXPECT_FALSE(files.contains(QStringLiteral("乙的提名书封皮.doc")));
        told.sort();
        // Every written file was reported, and every report names a written file.
        EXPECT_EQ(told, files);
        // Each file must hold its candidate's name, taken from the file name's first character, so
        // no document is empty or holds another candidate.
        for (const QString& file : files)
            EXPECT_TRUE(documentText(options.folder + QLatin1Char('/') + file).contains(file.left(1)))
                << file.toStdString();
    }
}

TEST(DocumentFileName, NeverOverwritesAndKeepsToTheFolder)
{
    TempFolder folder;
    const QString dir = folder.path(QString());
    struct Case {
        QString base;
        QString expected;
    };
    // Each case creates its file after the check, so the repeated base "B" finds B.doc and then
    // B2.doc already taken. Separators and the characters :*? are dropped from the name.
    const Case cases[]
        = {{QStringLiteral("B"), QStringLiteral("B.doc")},
           {QStringLiteral("B"), QStringLiteral("B2.doc")},
           {QStringLiteral("B"), QStringLiteral("B3.doc")},
           {QStringLiteral("../a/b:c*d?的提名书"), QStringLiteral("abcd的提名书.doc")},
           // Direction marks and a byte-order mark would show the name reversed
           // or hide a part of it; a leading dot hides the file.
           {QStringLiteral("\u202Ecod.\u200E甲\uFEFF\u2066的提名书"), QStringLiteral("cod.甲的提名书.doc")},
           {QStringLiteral(" .甲的封皮"), QStringLiteral("甲的封皮.doc")}};
    for (const Case& c : cases) {
        const QString path = printing::makeDocumentFileName(c.base, dir);
        EXPECT_EQ(QFileInfo(path).fileName(), c.expected);
        // In each case the file lands directly in the given folder, whatever the base contains.
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(dir).absoluteFilePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
}

} // namespace

// Documents for the user follow the user's umask of the moment, as files the user made would,
// also when LibreOffice was started under another one.
TEST_F(NominationDocuments, PrintedFilesFollowTheUmaskOfTheProgram)
{
    const qint64 id = addCandidate(QStringLiteral("甲"), 2);
    // The old mask is kept to be restored at the end. 022 is set before the office starts, so the
    // 077 case runs under a mask different from the office's.
    const mode_t previous = ::umask(022);
    office::OfficeProcess::shared().start();
    const struct {
        mode_t umask;
        QFileDevice::Permissions expected;
    } cases[] = {
        {077, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser},
        {022,
         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
             | QFileDevice::ReadGroup | QFileDevice::ReadOther},
    };
    for (const auto& c : cases) {
        // Shows the mask as three octal digits.
        SCOPED_TRACE("umask " + std::to_string(c.umask / 64) + std::to_string(c.umask / 8 % 8)
                     + std::to_string(c.umask % 8));
        ::umask(c.umask);
        // Emptying the folder before each case keeps names from gaining a number suffix.
        QDir(outputFolder).removeRecursively();
        QDir().mkpath(outputFolder);
        // The true argument also produces a PDF beside the document; the checks below find it by
        // replacing ".doc" with ".pdf".
        const QString document = print(NominationDocument::PersonalInfo, id, true);
        const QString list = printing::printCandidateList(*db, {id}, outputFolder, false);
        for (const QString& path : {document, document.left(document.size() - 4) + QStringLiteral(".pdf"), list}) {
            SCOPED_TRACE(path.toStdString());
            ASSERT_TRUE(QFileInfo::exists(path));
            // Under 077 only the owner reads and writes; under 022 the group and others can also
            // read.
            EXPECT_EQ(QFile::permissions(path), c.expected);
        }
    }
    ::umask(previous);
}
