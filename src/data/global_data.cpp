/*
 * Builds the program's single data module. Each query is given a name, a tag and its SQL, is
 * registered in m_queries, and most are bound to a DataSource. DataModuleCreate opens the
 * connection and the queries tagged 1, collecting failures instead of stopping, while tag 0
 * queries only receive the connection. GetSetting and SetSetting read and write the 值 column of
 * the QuerySetup row located by 字段. GlobalData points at the module from the end of construction
 * until its destruction.
 */
#include "global_data.h"

#include "engine/engine_error.h"

namespace qvr::data {

// Set by the constructor, and cleared by the destructor only if it still points at that instance.
TGlobalData* GlobalData = nullptr;

namespace {
// Joins the UTF-8 pieces with newlines, so each SQL clause sits on its own line.
QString lines(std::initializer_list<const char*> parts)
{
    QStringList joined;
    for (const char* part : parts)
        joined << QString::fromUtf8(part);
    return joined.join(QLatin1Char('\n'));
}
} // namespace

TGlobalData::TGlobalData(QObject* parent) : QObject(parent)
{
    defineQuery(QueryYear, "QueryYear", 1, lines({"SELECT 增选年度", "FROM 增选年度", "ORDER BY 增选年度 DESC"}));
    defineQuery(QueryValidDepartment, "QueryValidDepartment", 1,
                lines({"SELECT ID, 编码, 名称, 列表名 as Name", "FROM 视图有效学部", "ORDER BY 编码"}));
    defineQuery(QueryNation, "QueryNation", 1,
                lines({"SELECT ID, 编码, 名称, (编码 || '-' || 名称) as Name", "FROM 字典民族", "ORDER BY 编码"}));
    defineQuery(QueryProvince, "QueryProvince", 1,
                lines({"SELECT ID, 编码, 名称, (编码 || ' - ' || 名称) as Name", "FROM 视图省市", "ORDER BY 编码"}));
    defineQuery(QueryProfTitle, "QueryProfTitle", 1,
                lines({"SELECT ID, 编码, 名称, (编码 || ' - ' || 名称) as Name",
                       "FROM 字典职称 WHERE 是否高级 = '是'", "ORDER BY 编码"}));
    defineQuery(QuerySchoolLevel, "QuerySchoolLevel", 1,
                lines({"SELECT *, (编码 || ' - ' || 名称) as Name", "FROM 字典学历"}));
    defineQuery(QueryDegree, "QueryDegree", 1, lines({"SELECT *, (编码 || ' - ' || 名称) as Name", "FROM 字典学位"}));
    defineQuery(QueryDictParty, "QueryDictParty", 1,
                lines({"SELECT ID, 编码, 名称, (编码 || ' - ' || 名称) as Name", "FROM 字典党派", "ORDER BY 编码"}));
    defineQuery(QuerySubject, "QuerySubject", 1,
                lines({"SELECT ID, 名称, (编码 || ' - ' || 名称) as Name", "FROM 字典学科", "ORDER BY 编码"}));
    defineQuery(QueryNominateChannel, "QueryNominateChannel", 1,
                lines({"SELECT ID, 编码, 名称, (编码 || ' - ' || 名称) as 列表名", "FROM 字典提名渠道", "ORDER BY 编码"}));
    defineQuery(QueryCompanyType, "QueryCompanyType", 1,
                lines({"SELECT ID, 编码, 名称", "FROM 字典单位性质", "ORDER BY 编码"}));
    defineQuery(QueryIndustryType, "QueryIndustryType", 1, lines({"SELECT *", "FROM 字典产业性质", "ORDER BY 编码"}));
    defineQuery(QueryMinistriesType, "QueryMinistriesType", 1, lines({"SELECT * FROM 字典单位部门", "ORDER BY 编码"}));
    defineQuery(QueryAllDepartment, "QueryAllDepartment", 1, lines({"SELECT * FROM 字典学部"}));
    defineQuery(QueryHighProfTitle, "QueryHighProfTitle", 1,
                lines({"SELECT ID, 编码, 名称, (编码 || ' - ' || 名称) as Name", "FROM 视图高级职称", "ORDER BY 编码"}));
    defineQuery(QueryCountry, "QueryCountry", 1, lines({"SELECT ID, 编码, 名称", "FROM 字典国家"}));
    defineQuery(QuerySetupYear, "QuerySetupYear", 1, lines({"SELECT *", "FROM 下发系统设置", "WHERE 字段='提名年份'"}));
    defineQuery(QuerySetup, "QuerySetup", 1, lines({"SELECT * FROM 下发系统设置"}));
    defineQuery(QueryAcad, "QueryAcad", 0,
                lines({"SELECT 院士.*, 字典学部.名称 AS 院士学部 ",
                       "FROM 院士 LEFT JOIN 字典学部 ON (院士.学部ID = 字典学部.ID)", "ORDER BY 姓名"}));
    // QueryTemp has no SQL and tag 0, so it is never opened at start, and its parameter checking
    // is turned off.
    defineQuery(QueryTemp, "QueryTemp", 0, QString());
    QueryTemp.setParamCheck(false);
    // Settings rows are found by their key when written.
    QuerySetup.setKeyFields({QStringLiteral("字段")});
    QuerySetupYear.setKeyFields({QStringLiteral("字段")});

    // Binds each DataSource to its query, with autoEdit off for the read-only lists. QuerySetup
    // and QueryTemp are given no DataSource here.
    const struct {
        DataSource& source;
        Query& query;
        bool readOnly;
    } sources[] = {
        {DSYear, QueryYear, true},
        {DSValidDepartment, QueryValidDepartment, true},
        {DSNation, QueryNation, true},
        {DSProvince, QueryProvince, true},
        {DSProfTitle, QueryProfTitle, true},
        {DSSchoolLevel, QuerySchoolLevel, false},
        {DSDegree, QueryDegree, false},
        {DSDictParty, QueryDictParty, false},
        {DSSubject, QuerySubject, false},
        {DSNominateChannel, QueryNominateChannel, false},
        {DSCompanyType, QueryCompanyType, false},
        {DSIndustryType, QueryIndustryType, false},
        {DSMinistriesType, QueryMinistriesType, false},
        {DSAllDepartment, QueryAllDepartment, false},
        {DSHighProfTitle, QueryHighProfTitle, true},
        {DSCountry, QueryCountry, true},
        {DSSetupYear, QuerySetupYear, false},
        {DSAcad, QueryAcad, false},
    };
    for (const auto& s : sources) {
        s.source.setDataSet(&s.query);
        s.source.setAutoEdit(!s.readOnly);
    }
    // Set last, once every query and source is set up.
    GlobalData = this;
}

TGlobalData::~TGlobalData()
{
    // Closes every registered query while the connection member still exists.
    for (Query* query : m_queries)
        query->close();
    if (GlobalData == this)
        GlobalData = nullptr;
}

void TGlobalData::defineQuery(Query& query, const char* name, int tag, const QString& sql)
{
    // The object name is what findQuery matches.
    query.setObjectName(QString::fromLatin1(name));
    query.tag = tag;
    query.setSql(sql);
    // Registration order is the order queries() reports and the order DataModuleCreate opens them
    // in.
    m_queries.push_back(&query);
}

// Exact, case-sensitive match on the object name. Returns the first match, or nullptr.
Query* TGlobalData::findQuery(const QString& name) const
{
    for (Query* query : m_queries)
        if (query->objectName() == name)
            return query;
    return nullptr;
}

QStringList TGlobalData::DataModuleCreate(const QString& databasePath, const QString& password)
{
    m_startupErrors.clear();
    // Queries are closed before the old connection is reset, so none is left open on it.
    for (Query* query : m_queries)
        query->close();
    ADOConnection1.reset();
    try {
        // On failure ADOConnection1 stays null. The loop below still hands that null to every
        // query but opens none.
        ADOConnection1 = Connection::open(databasePath, password);
    } catch (const EngineError& e) {
        m_startupErrors << e.message();
    }
    for (Query* query : m_queries) {
        // Every query, tag 0 included, gets the new connection.
        query->setConnection(ADOConnection1.get());
        if (query->tag != 1 || !ADOConnection1)
            continue;
        try {
            // Only EngineError and DataError are collected. Any other exception leaves the
            // function.
            query->open();
        } catch (const EngineError& e) {
            m_startupErrors << e.message();
        } catch (const DataError& e) {
            m_startupErrors << e.message();
        }
    }
    return m_startupErrors;
}

QString TGlobalData::GetSetting(const QString& key)
{
    // An unopened settings query reads every key as empty text.
    if (!QuerySetup.active())
        return QString();
    QuerySetup.first();
    if (!QuerySetup.locate(QStringLiteral("字段"), key))
        return QString();
    return QuerySetup.fieldByName(QStringLiteral("值")).asString();
}

void TGlobalData::SetSetting(const QString& key, const QString& value)
{
    if (!QuerySetup.active() || !QuerySetup.locate(QStringLiteral("字段"), key, true))
        return;
    QuerySetup.edit();
    // Any failure while setting or posting cancels the edit before rethrowing, so the query does
    // not stay in edit state.
    try {
        QuerySetup.fieldByName(QStringLiteral("值")).setValue(value);
        QuerySetup.post();
    } catch (...) {
        QuerySetup.cancel();
        throw;
    }
}

} // namespace qvr::data
