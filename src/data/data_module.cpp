/*
 * Builds and owns the program's dictionary, list, settings and scratch queries, binds data sources
 * to them and publishes itself as the shared module. defineQuery() records each query in
 * m_queries, which open(), close(), findQuery() and the destructor walk in definition order.
 * open() drops any earlier connection and lock, takes the shared lock before connecting, then
 * opens the queries marked openAtSetUp, collecting each failure rather than stopping. Settings are
 * read and written through m_settingsQuery; after a failed reload it is closed, and
 * settingsReadable() reopens it on the next setting() or setSetting().
 */
#include "data_module.h"

#include "data/engine/engine_error.h"

namespace qvr::data {

namespace {
// The module last constructed; the destructor clears it only while it still names that instance,
// so destroying an older module does not unset a newer one.
DataModule* sharedModule = nullptr;

// Joins SQL fragments with newlines, e.g. {"SELECT a", "FROM b"} gives "SELECT a\nFROM b"; each
// part is read as UTF-8 so the Chinese table and column names come through intact.
QString lines(std::initializer_list<const char*> parts)
{
    QStringList joined;
    for (const char* part : parts)
        joined << QString::fromUtf8(part);
    return joined.join(QLatin1Char('\n'));
}
} // namespace

DataModule::DataModule(QObject* parent) : QObject(parent)
{
    defineQuery(m_yearsQuery, "yearsQuery", true,
                lines({"SELECT 增选年度", "FROM 增选年度", "ORDER BY 增选年度 DESC"}));
    defineQuery(m_validDivisionsQuery, "validDivisionsQuery", true,
                lines({"SELECT ID, 编码, 名称, 列表名 as Name", "FROM 视图有效学部", "ORDER BY 编码"}));
    defineQuery(m_ethnicGroupsQuery, "ethnicGroupsQuery", true,
                lines({"SELECT ID, 编码, 名称, (编码 || '-' || 名称) as Name", "FROM 字典民族", "ORDER BY 编码"}));
    defineQuery(m_provincesQuery, "provincesQuery", true,
                lines({"SELECT ID, 编码, 名称, (编码 || ' - ' || 名称) as Name", "FROM 视图省市", "ORDER BY 编码"}));
    defineQuery(m_profTitlesQuery, "profTitlesQuery", true,
                lines({"SELECT ID, 编码, 名称, (编码 || ' - ' || 名称) as Name", "FROM 字典职称 WHERE 是否高级 = '是'",
                       "ORDER BY 编码"}));
    defineQuery(m_educationLevelsQuery, "educationLevelsQuery", true,
                lines({"SELECT *, (编码 || ' - ' || 名称) as Name", "FROM 字典学历"}));
    defineQuery(m_degreesQuery, "degreesQuery", true,
                lines({"SELECT *, (编码 || ' - ' || 名称) as Name", "FROM 字典学位"}));
    defineQuery(m_partiesQuery, "partiesQuery", true,
                lines({"SELECT ID, 编码, 名称, (编码 || ' - ' || 名称) as Name", "FROM 字典党派", "ORDER BY 编码"}));
    defineQuery(m_disciplinesQuery, "disciplinesQuery", true,
                lines({"SELECT ID, 名称, (编码 || ' - ' || 名称) as Name", "FROM 字典学科", "ORDER BY 编码"}));
    defineQuery(
        m_channelsQuery, "channelsQuery", true,
        lines({"SELECT ID, 编码, 名称, (编码 || ' - ' || 名称) as 列表名", "FROM 字典提名渠道", "ORDER BY 编码"}));
    defineQuery(m_employerTypesQuery, "employerTypesQuery", true,
                lines({"SELECT ID, 编码, 名称", "FROM 字典单位性质", "ORDER BY 编码"}));
    defineQuery(m_industryTypesQuery, "industryTypesQuery", true,
                lines({"SELECT *", "FROM 字典产业性质", "ORDER BY 编码"}));
    defineQuery(m_authorityTypesQuery, "authorityTypesQuery", true,
                lines({"SELECT * FROM 字典单位部门", "ORDER BY 编码"}));
    defineQuery(m_allDivisionsQuery, "allDivisionsQuery", true, lines({"SELECT * FROM 字典学部"}));
    defineQuery(
        m_highProfTitlesQuery, "highProfTitlesQuery", true,
        lines({"SELECT ID, 编码, 名称, (编码 || ' - ' || 名称) as Name", "FROM 视图高级职称", "ORDER BY 编码"}));
    defineQuery(m_countriesQuery, "countriesQuery", true, lines({"SELECT ID, 编码, 名称", "FROM 字典国家"}));
    defineQuery(m_nominationYearSettingQuery, "nominationYearSettingQuery", true,
                lines({"SELECT *", "FROM 下发系统设置", "WHERE 字段='提名年份'"}));
    defineQuery(m_settingsQuery, "settingsQuery", true, lines({"SELECT * FROM 下发系统设置"}));
    defineQuery(m_academiciansQuery, "academiciansQuery", false,
                lines({"SELECT 院士.*, 字典学部.名称 AS 院士学部 ",
                       "FROM 院士 LEFT JOIN 字典学部 ON (院士.学部ID = 字典学部.ID)", "ORDER BY 姓名"}));
    defineQuery(m_scratchQuery, "scratchQuery", false, QString());
    m_scratchQuery.setParamCheck(false);
    // Settings rows are found by their key when written.
    m_settingsQuery.setKeyFields({QStringLiteral("字段")});
    m_nominationYearSettingQuery.setKeyFields({QStringLiteral("字段")});

    // Only these queries get a data source; the settings and scratch queries have none. Auto-edit
    // follows readOnly, so the years, valid divisions, ethnic groups, provinces, titles, high
    // titles and countries lists are not auto-edited.
    const struct {
        DataSource& source;
        Query& query;
        bool readOnly;
    } sources[] = {
        {m_yearsSource, m_yearsQuery, true},
        {m_validDivisionsSource, m_validDivisionsQuery, true},
        {m_ethnicGroupsSource, m_ethnicGroupsQuery, true},
        {m_provincesSource, m_provincesQuery, true},
        {m_profTitlesSource, m_profTitlesQuery, true},
        {m_educationLevelsSource, m_educationLevelsQuery, false},
        {m_degreesSource, m_degreesQuery, false},
        {m_partiesSource, m_partiesQuery, false},
        {m_disciplinesSource, m_disciplinesQuery, false},
        {m_channelsSource, m_channelsQuery, false},
        {m_employerTypesSource, m_employerTypesQuery, false},
        {m_industryTypesSource, m_industryTypesQuery, false},
        {m_authorityTypesSource, m_authorityTypesQuery, false},
        {m_allDivisionsSource, m_allDivisionsQuery, false},
        {m_highProfTitlesSource, m_highProfTitlesQuery, true},
        {m_countriesSource, m_countriesQuery, true},
        {m_nominationYearSettingSource, m_nominationYearSettingQuery, false},
        {m_academiciansSource, m_academiciansQuery, false},
    };
    for (const auto& s : sources) {
        s.source.setDataSet(&s.query);
        s.source.setAutoEdit(!s.readOnly);
    }
    // Published only after every query and source is wired, so shared() never hands out a
    // half-built module.
    sharedModule = this;
}

DataModule::~DataModule()
{
    // Queries are closed in the body, while m_connection is still alive; members are destroyed
    // only after the body returns.
    for (Query* query : m_queries)
        query->close();
    if (sharedModule == this)
        sharedModule = nullptr;
}

DataModule& DataModule::shared()
{
    Q_ASSERT(sharedModule);
    return *sharedModule;
}

bool DataModule::exists()
{
    return sharedModule != nullptr;
}

void DataModule::defineQuery(Query& query, const char* name, bool openAtSetUp, const QString& sql)
{
    query.setObjectName(QString::fromLatin1(name));
    query.openAtSetUp = openAtSetUp;
    query.setSql(sql);
    m_queries.push_back(&query);
}

Query* DataModule::findQuery(const QString& name) const
{
    for (Query* query : m_queries)
        if (query->objectName() == name)
            return query;
    return nullptr;
}

QStringList DataModule::open(const QString& databasePath, const QString& password)
{
    m_startupErrors.clear();
    // Queries are closed before the connection is reset so none is left reading from it; the lock
    // is released after the connection, keeping it the longer-lived of the two.
    for (Query* query : m_queries)
        query->close();
    m_connection.reset();
    m_lock.reset();
    try {
        // The lock comes first: when it throws DatabaseInUse no connection is attempted and
        // m_connection stays null.
        m_lock = DatabaseLock::shared(databasePath);
        m_connection = Connection::open(databasePath, password);
    } catch (const DatabaseInUse& e) {
        m_startupErrors << e.message();
    } catch (const EngineError& e) {
        m_startupErrors << e.message();
    }
    // Every query is given the current connection, null after a failed open, so none keeps a
    // pointer to the connection reset above; with no connection nothing is opened.
    for (Query* query : m_queries) {
        query->setConnection(m_connection.get());
        if (!query->openAtSetUp || !m_connection)
            continue;
        try {
            query->open();
        } catch (const EngineError& e) {
            m_startupErrors << e.message();
        } catch (const DataError& e) {
            m_startupErrors << e.message();
        }
    }
    return m_startupErrors;
}

void DataModule::close()
{
    for (Query* query : m_queries) {
        query->close();
        query->setConnection(nullptr);
    }
    m_connection.reset();
    m_lock.reset();
}

bool DataModule::settingsReadable()
{
    // An open settings query is readable as is. A closed one is reopened only when a failed reload
    // marked it pending; before open() or after close() settings read as empty and writes do
    // nothing.
    if (m_settingsQuery.active())
        return true;
    if (!m_connection || !m_settingsReloadPending)
        return false;
    try {
        m_settingsQuery.open();
        m_settingsReloadPending = false;
    } catch (const Error&) {
        return false;
    }
    return true;
}

void DataModule::reloadSettings()
{
    try {
        m_settingsQuery.refresh();
    } catch (const Error&) {
        // The rows in memory may hold values whose write was undone; they are read again
        // before the next setting is.
        m_settingsQuery.close();
        // Closing forces settingsReadable() to read the rows fresh rather than serve the stale
        // ones.
        m_settingsReloadPending = true;
    }
}

QString DataModule::setting(const QString& key)
{
    if (!settingsReadable())
        return QString();
    m_settingsQuery.first();
    if (!m_settingsQuery.findRow(QStringLiteral("字段"), key))
        return QString();
    return m_settingsQuery.field(QStringLiteral("值")).asString();
}

void DataModule::setSetting(const QString& key, const QString& value)
{
    // The UPDATE below binds the 字段 value of the row found here rather than `key` as passed; when
    // no row matches, nothing is written.
    if (!settingsReadable() || !m_settingsQuery.findRow(QStringLiteral("字段"), key, true))
        return;
    // Written even when the row shows the value already: after a failed action the row may
    // show what the database undid.
    m_connection->execute(QStringLiteral("UPDATE 下发系统设置 SET 值 = :value WHERE 字段 = :key"),
                          {{QStringLiteral("value"), value},
                           {QStringLiteral("key"), m_settingsQuery.field(QStringLiteral("字段")).value()}});
    // Refreshed so that setting() returns the value just written; a failing refresh is not caught
    // here and reaches the caller, after the UPDATE has already run.
    m_settingsQuery.refresh();
}

} // namespace qvr::data
