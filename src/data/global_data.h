#pragma once

#include "engine/connection.h"
#include "engine/data_source.h"
#include "engine/query.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

namespace qvr::data {

// The one data module: the program's connection, the dictionary queries that pages bind
// their lists to, the academician list, the scratch query and the settings store.
class TGlobalData : public QObject {
    Q_OBJECT
public:
    explicit TGlobalData(QObject* parent = nullptr);
    ~TGlobalData() override;

    // Opens the connection on the database file with the password and opens every query
    // whose tag is 1. Failures do not stop the rest: their messages are returned (and kept
    // in startupErrors()) for the caller to show.
    QStringList DataModuleCreate(const QString& databasePath, const QString& password);
    const QStringList& startupErrors() const { return m_startupErrors; }

    // The settings store over 下发系统设置: a missing key reads as empty text; writing a
    // missing key changes nothing. Written values are in the database when the call returns.
    QString GetSetting(const QString& key);
    void SetSetting(const QString& key, const QString& value);

    Connection* connection() const { return ADOConnection1.get(); }
    // The module's queries in component order.
    const std::vector<Query*>& queries() const { return m_queries; }
    Query* findQuery(const QString& name) const;

    std::unique_ptr<Connection> ADOConnection1;

    Query QueryYear;
    Query QueryValidDepartment;
    Query QueryNation;
    Query QueryProvince;
    Query QueryProfTitle;
    Query QuerySchoolLevel;
    Query QueryDegree;
    Query QueryDictParty;
    Query QuerySubject;
    Query QueryNominateChannel;
    Query QueryCompanyType;
    Query QueryIndustryType;
    Query QueryMinistriesType;
    Query QueryAllDepartment;
    Query QueryHighProfTitle;
    Query QueryCountry;
    Query QuerySetupYear;
    Query QuerySetup;
    Query QueryAcad;
    Query QueryTemp;

    DataSource DSYear;
    DataSource DSValidDepartment;
    DataSource DSNation;
    DataSource DSProvince;
    DataSource DSProfTitle;
    DataSource DSSchoolLevel;
    DataSource DSDegree;
    DataSource DSDictParty;
    DataSource DSSubject;
    DataSource DSNominateChannel;
    DataSource DSCompanyType;
    DataSource DSIndustryType;
    DataSource DSMinistriesType;
    DataSource DSAllDepartment;
    DataSource DSHighProfTitle;
    DataSource DSCountry;
    DataSource DSSetupYear;
    DataSource DSAcad;

private:
    void defineQuery(Query& query, const char* name, int tag, const QString& sql);

    std::vector<Query*> m_queries;
    QStringList m_startupErrors;
};

// The program's data module, set while one exists.
extern TGlobalData* GlobalData;

} // namespace qvr::data
