// The personal information document: the whole dossier of one candidate.
#include "candidate_list.h"
#include "document_fillers.h"
#include "dossier_queries.h"
#include "query_rows.h"
#include "word_filling.h"

#include "core/files.h"
#include "data/engine/connection.h"

namespace qvr::printing {

namespace {

using office::WordDocument;

void replaceFields(PlaceholderFill& fill, const QueryRows& rows, const QList<std::pair<const char*, const char*>>& map)
{
    for (const auto& [placeholder, field] : map)
        replacePlaceholder(fill, QString::fromUtf8(placeholder), rows.text(0, QString::fromUtf8(field)));
}

// The photo box at the top right of the first page: 3.5 by 4.5 cm inside 0.1 cm of padding.
constexpr double kPhotoWidthCm = 3.3;
constexpr double kPhotoHeightCm = 4.3;

void fillIdentity(DocumentContent& content, data::Connection& connection, const data::Params& id, int channel)
{
    PlaceholderFill& fill = content.placeholders;
    // Short dates read as everywhere in the program: yyyy/MM/dd.
    const QueryRows candidate = readRows(
        connection,
        QStringLiteral(
            "SELECT c.姓名, c.性别, strftime('%Y/%m/%d', c.出生日期) AS 出生日期, 民族.名称 AS 民族,\n"
            "       coalesce(出生国.名称, '') || coalesce(出生省.名称, '') || coalesce(c.出生地地区, '') AS 出生地,\n"
            "       coalesce(籍贯国.名称, '') || coalesce(籍贯省.名称, '') || coalesce(c.籍贯地区, '') AS 籍贯,\n"
            "       c.证件类型, c.证件号码, 学科.名称 AS 学科, c.专业专长, 职称.名称 AS 专业技术职务,\n"
            "       部门.名称 AS 遴选部门, c.Qelmar提名历史, c.Tesvon提名历史\n"
            "  FROM 候选人 c\n"
            "  LEFT JOIN 字典民族 民族 ON 民族.ID = c.民族ID\n"
            "  LEFT JOIN 字典国家 出生国 ON 出生国.ID = c.出生地国家ID\n"
            "  LEFT JOIN 字典省市地区 出生省 ON 出生省.ID = c.出生地省市ID\n"
            "  LEFT JOIN 字典国家 籍贯国 ON 籍贯国.ID = c.籍贯国家ID\n"
            "  LEFT JOIN 字典省市地区 籍贯省 ON 籍贯省.ID = c.籍贯省市ID\n"
            "  LEFT JOIN 字典学科 学科 ON 学科.ID = c.学科ID\n"
            "  LEFT JOIN 字典职称 职称 ON 职称.ID = c.技术职称ID\n"
            "  LEFT JOIN 视图省市部委 部门 ON 部门.ID = c.遴选部门ID\n"
            " WHERE c.ID = :id"),
        id);

    replaceFields(fill, candidate,
                  {{"$候$姓名$", "姓名"},
                   {"$候$性别$", "性别"},
                   {"$候$出生日期$", "出生日期"},
                   {"$候$民族$", "民族"},
                   {"$候$出生地$", "出生地"},
                   {"$候$籍贯$", "籍贯"},
                   {"$候$证件类型$", "证件类型"},
                   {"$候$证件号码$", "证件号码"}});
    replacePlaceholder(
        fill, QStringLiteral("$候$专业专长$"),
        specialtyText(candidate.text(0, QStringLiteral("学科")), candidate.text(0, QStringLiteral("专业专长"))));
    replaceFields(fill, candidate, {{"$候$专业技术职务$", "专业技术职务"}});

    // Academicians nominate across departments: the row has nothing to say for them.
    if (channel == 1)
        content.rowsToRemove << QStringLiteral("遴选部门");
    else
        replaceFields(fill, candidate, {{"$候$遴选部门$", "遴选部门"}});

    replaceFields(fill, candidate,
                  {{"$侯$Qelmar提名历史$", "Qelmar提名历史"}, {"$侯$Tesvon提名历史$", "Tesvon提名历史"}});

    const QueryRows parties = readRows(
        connection, QStringLiteral("SELECT 党派名称 FROM 候选人所属党派 WHERE 候选人ID = :id ORDER BY 序号"), id);
    QString partyText;
    for (int i = 0; i < parties.rows.size(); ++i)
        partyText += parties.text(i, QStringLiteral("党派名称")) + QLatin1Char(' ');
    partyText.replace(QStringLiteral("中国共产党"), QStringLiteral("中共"));
    replacePlaceholder(fill, QStringLiteral("$候$党派$"), partyText);
}

void fillContacts(PlaceholderFill& fill, data::Connection& connection, const data::Params& id)
{
    const QueryRows contact = readRows(
        connection,
        QStringLiteral(
            "SELECT 移动电话, 固定电话, 传真, 电子邮箱 FROM 候选人联系信息 WHERE 候选人ID = :id ORDER BY ID"),
        id);
    replaceFields(fill, contact,
                  {{"$候$手机$", "移动电话"},
                   {"$候$住宅电话$", "固定电话"},
                   {"$候$传真$", "传真"},
                   {"$候$电子信箱$", "电子邮箱"}});

    const QueryRows employer = readRows(
        connection,
        QStringLiteral("SELECT w.全称, w.电话, w.行政职务, 部门.名称 AS 所属部门, w.通讯地址, w.邮编,\n"
                       "       coalesce(国家.名称, '') || coalesce(省市.名称, '') || coalesce(w.地区, '') AS 所在地\n"
                       "  FROM 候选人工作单位 w\n"
                       "  LEFT JOIN 视图省市部委 部门 ON 部门.ID = w.所属部门ID\n"
                       "  LEFT JOIN 字典国家 国家 ON 国家.ID = w.国家ID\n"
                       "  LEFT JOIN 字典省市地区 省市 ON 省市.ID = w.省市ID\n"
                       " WHERE w.候选人ID = :id\n"
                       " ORDER BY w.序号, w.ID"),
        id);
    replaceFields(fill, employer,
                  {{"$候$工作单位$", "全称"},
                   {"$候$单位电话$", "电话"},
                   {"$候$行政职务$", "行政职务"},
                   {"$候$单位所属部门$", "所属部门"},
                   {"$候$单位通讯地址$", "通讯地址"},
                   {"$候$单位所在地$", "所在地"},
                   {"$候$单位邮编$", "邮编"},
                   {"$候$单位$", "电话"}});
}

void fillSections(PlaceholderFill& fill, data::Connection& connection, const data::Params& id)
{
    for (const DossierSection& section : dossierSections())
        fillRecordSection(fill, connection, section.sql, id, section.name, section.slotCount, section.fields);
}

// The candidate's own account goes in at the bookmark as it is, formatting and all. The stored
// bytes may come from an exchange file in any format the office reads: anything but a Word 97
// file (what the achievements tab stores) is opened (macros never run) and saved again as
// Word 97 first, the one format the insertion reads reliably.
// Documents written from the earlier achievements template begin with its own title, which
// would stand under the section's heading "九、主要成就和贡献" a second time.
void dropOldTitle(WordDocument& document)
{
    document.replace(QStringLiteral("^主要成就和贡献$"), QString(), office::ReplaceOptions{false, true, true});
}

void insertAchievements(WordDocument& document, const QByteArray& bytes)
{
    const QString bookmark = QStringLiteral("主要成就");
    // The insertion names a missing bookmark itself; without a document it is looked for here.
    if (bytes.isEmpty()) {
        if (!document.hasBookmark(bookmark))
            throw office::OfficeError(QStringLiteral("文档中没有书签 %1").arg(bookmark));
        return;
    }

    static const QByteArray compoundFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    const files::ScopedFile stored(files::createTemporaryFile(QStringLiteral(".doc"), bytes));
    if (bytes.startsWith(compoundFile)) {
        document.insertDocumentAtBookmark(bookmark, stored.path());
        dropOldTitle(document);
        return;
    }
    // Made owner-only first: the office keeps the permissions of a file it saves over.
    const files::ScopedFile normal(files::createTemporaryFile(QStringLiteral(".doc")));
    {
        WordDocument achievements = WordDocument::open(stored.path());
        achievements.saveAs(normal.path());
    }
    document.insertDocumentAtBookmark(bookmark, normal.path());
    dropOldTitle(document);
}

} // namespace

void fillPersonalInfo(DocumentContent& content, data::Connection& connection, qint64 candidateId, int channel)
{
    const data::Params id{{QStringLiteral("id"), candidateId}};
    fillIdentity(content, connection, id, channel);
    fillContacts(content.placeholders, connection, id);
    fillSections(content.placeholders, connection, id);
    const QByteArray photo
        = connection.scalar(QStringLiteral("SELECT 照片 FROM 候选人补充信息 WHERE 候选人ID = :id"), id).toByteArray();
    if (!photo.isEmpty())
        content.pictures << DocumentPicture{QStringLiteral("照片"), photo, kPhotoWidthCm, kPhotoHeightCm};
    // Read now: the steps run in the office, on a thread that may not use the connection.
    const QByteArray achievements
        = connection.scalar(QStringLiteral("SELECT 主要成就文档 FROM 候选人补充信息 WHERE 候选人ID = :id"), id)
              .toByteArray();
    content.steps.push_back([achievements](WordDocument& document) { insertAchievements(document, achievements); });
}

} // namespace qvr::printing
