#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>

namespace qvr::net {

// The statuses a submission passes through, as the server names them.
inline const QString kStatusReceived = QStringLiteral("已接收");
inline const QString kStatusRead = QStringLiteral("已读取");
inline const QString kStatusReturned = QStringLiteral("退回修改");

// One exchange file as the server received it.
struct Submission {
    qint64 id = 0;
    QString receipt, unit, fileName;
    qint64 size = 0;
    QString sha256;
    QDateTime received;
    QString status, message;
    QDateTime statusChanged; // invalid while the status is the first one
    QJsonObject counts; // "candidates" and the rows of each table
    QJsonValue findings; // the dossier checker's findings, as the batch check writes them in JSON
};

// Who the credential belongs to.
struct Identity {
    QString role; // "unit" or "operator"
    QString name;
    QString department;
};

// The wire form: ISO dates in UTC, empty text for no date.
Submission submissionFromJson(const QJsonObject& object);
QJsonObject submissionToJson(const Submission& submission);
Identity identityFromJson(const QJsonObject& object);

} // namespace qvr::net

Q_DECLARE_METATYPE(qvr::net::Submission)
Q_DECLARE_METATYPE(qvr::net::Identity)
