#pragma once

#include "data/database_lock.h"
#include "data/engine/connection.h"
#include "data/engine/data_source.h"
#include "data/engine/query.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

namespace qvr::data {

// The one data module: the program's connection, the dictionary queries that pages bind
// their lists to, the academician list, the scratch query and the settings store. Pages
// reach the module of the running program through shared().
class DataModule : public QObject {
    Q_OBJECT
public:
    explicit DataModule(QObject* parent = nullptr);
    ~DataModule() override;

    // The module of the running program; there must be one.
    static DataModule& shared();
    // Whether a module exists (start-up and tests construct one).
    static bool exists();

    // Opens the connection on the database file with the password and opens every query
    // marked openAtSetUp; the database's shared lock is held until close(). Failures do not stop the rest: their
    // messages are returned (and kept in startupErrors()) for the caller to show.
    QStringList open(const QString& databasePath, const QString& password);
    const QStringList& startupErrors() const { return m_startupErrors; }
    // Closes every query and the connection and lets the lock go, so that the database file
    // can be replaced; open() opens them again.
    void close();

    // The settings store over 下发系统设置: a missing key reads as empty text; writing a
    // missing key changes nothing. Written values are in the database when the call returns.
    QString setting(const QString& key);
    void setSetting(const QString& key, const QString& value);
    // Reads the settings again after a failed action; when the database cannot be read now,
    // the settings are read again on their next use instead of shown as the failed action
    // left them.
    void reloadSettings();

    Connection* connection() const { return m_connection.get(); }
    // The module's queries in the order they are defined.
    const std::vector<Query*>& queries() const { return m_queries; }
    Query* findQuery(const QString& name) const;

    // Dictionaries and lists, each with the data source that editors bind to.
    Query& yearsQuery() { return m_yearsQuery; }
    Query& validDivisionsQuery() { return m_validDivisionsQuery; }
    Query& ethnicGroupsQuery() { return m_ethnicGroupsQuery; }
    Query& provincesQuery() { return m_provincesQuery; }
    Query& profTitlesQuery() { return m_profTitlesQuery; }
    Query& educationLevelsQuery() { return m_educationLevelsQuery; }
    Query& degreesQuery() { return m_degreesQuery; }
    Query& partiesQuery() { return m_partiesQuery; }
    Query& disciplinesQuery() { return m_disciplinesQuery; }
    Query& channelsQuery() { return m_channelsQuery; }
    Query& employerTypesQuery() { return m_employerTypesQuery; }
    Query& industryTypesQuery() { return m_industryTypesQuery; }
    Query& authorityTypesQuery() { return m_authorityTypesQuery; }
    Query& allDivisionsQuery() { return m_allDivisionsQuery; }
    Query& highProfTitlesQuery() { return m_highProfTitlesQuery; }
    Query& countriesQuery() { return m_countriesQuery; }
    Query& nominationYearSettingQuery() { return m_nominationYearSettingQuery; }
    Query& settingsQuery() { return m_settingsQuery; }
    Query& academiciansQuery() { return m_academiciansQuery; }
    Query& scratchQuery() { return m_scratchQuery; }

    DataSource& yearsSource() { return m_yearsSource; }
    DataSource& validDivisionsSource() { return m_validDivisionsSource; }
    DataSource& ethnicGroupsSource() { return m_ethnicGroupsSource; }
    DataSource& provincesSource() { return m_provincesSource; }
    DataSource& profTitlesSource() { return m_profTitlesSource; }
    DataSource& educationLevelsSource() { return m_educationLevelsSource; }
    DataSource& degreesSource() { return m_degreesSource; }
    DataSource& partiesSource() { return m_partiesSource; }
    DataSource& disciplinesSource() { return m_disciplinesSource; }
    DataSource& channelsSource() { return m_channelsSource; }
    DataSource& employerTypesSource() { return m_employerTypesSource; }
    DataSource& industryTypesSource() { return m_industryTypesSource; }
    DataSource& authorityTypesSource() { return m_authorityTypesSource; }
    DataSource& allDivisionsSource() { return m_allDivisionsSource; }
    DataSource& highProfTitlesSource() { return m_highProfTitlesSource; }
    DataSource& countriesSource() { return m_countriesSource; }
    DataSource& nominationYearSettingSource() { return m_nominationYearSettingSource; }
    DataSource& academiciansSource() { return m_academiciansSource; }

private:
    void defineQuery(Query& query, const char* name, bool openAtSetUp, const QString& sql);

    std::unique_ptr<DatabaseLock> m_lock; // outlives the connection
    std::unique_ptr<Connection> m_connection;
    Query m_yearsQuery;
    Query m_validDivisionsQuery;
    Query m_ethnicGroupsQuery;
    Query m_provincesQuery;
    Query m_profTitlesQuery;
    Query m_educationLevelsQuery;
    Query m_degreesQuery;
    Query m_partiesQuery;
    Query m_disciplinesQuery;
    Query m_channelsQuery;
    Query m_employerTypesQuery;
    Query m_industryTypesQuery;
    Query m_authorityTypesQuery;
    Query m_allDivisionsQuery;
    Query m_highProfTitlesQuery;
    Query m_countriesQuery;
    Query m_nominationYearSettingQuery;
    Query m_settingsQuery;
    Query m_academiciansQuery;
    Query m_scratchQuery;

    DataSource m_yearsSource;
    DataSource m_validDivisionsSource;
    DataSource m_ethnicGroupsSource;
    DataSource m_provincesSource;
    DataSource m_profTitlesSource;
    DataSource m_educationLevelsSource;
    DataSource m_degreesSource;
    DataSource m_partiesSource;
    DataSource m_disciplinesSource;
    DataSource m_channelsSource;
    DataSource m_employerTypesSource;
    DataSource m_industryTypesSource;
    DataSource m_authorityTypesSource;
    DataSource m_allDivisionsSource;
    DataSource m_highProfTitlesSource;
    DataSource m_countriesSource;
    DataSource m_nominationYearSettingSource;
    DataSource m_academiciansSource;

    // Opens the settings query again when a failed reload closed it.
    bool settingsReadable();

    std::vector<Query*> m_queries;
    QStringList m_startupErrors;
    bool m_settingsReloadPending = false;
};

} // namespace qvr::data
