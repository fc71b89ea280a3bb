/*
 * Wraps a prepared SQLite statement: it binds named parameters from a Params map, steps through
 * rows and converts column values to QVariant. Every failing engine call becomes an EngineError,
 * whose message engineErrorMessage words for the user by error class while keeping the engine's
 * own text where it helps. The statement is finalized on destruction, and a failed step resets it
 * before throwing.
 */
#include "statement.h"

#include "connection.h"
#include "engine_error.h"

#include <QStringDecoder>
#include <sqlcipher/sqlite3.h>

namespace qvr::data {

namespace {

QString textOf(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

QString engineErrorMessage(int code, const QString& engineMessage)
{
    const QString engineText = engineMessage.isEmpty() ? QString::fromUtf8(sqlite3_errstr(code)) : engineMessage;
    // Masking with 0xFF reduces an extended result code to its primary class, so every extended
    // I/O error code lands in the IOERR case.
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("数据库正被其他程序使用，请稍后再试。");
    case SQLITE_FULL:
        return QStringLiteral("磁盘空间已满，写入失败，本次操作的内容均未保存。");
    // The engine's own words stay behind ours, for whoever looks further.
    case SQLITE_READONLY:
        return QStringLiteral("数据库文件是只读的（文件或它所在的文件夹不允许写入），本次操作的内容均未保存。"
                              "请检查文件和文件夹的权限后重试。（%1）")
            .arg(engineText);
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开数据库文件，或无法在它所在的文件夹中建立日志文件，本次操作的内容均未保存。"
                              "请检查文件夹是否存在、是否有写入权限。（%1）")
            .arg(engineText);
    case SQLITE_IOERR:
        return QStringLiteral("读写数据库文件时出错，本次操作的内容均未保存。请检查磁盘。（%1）").arg(engineText);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("数据库文件已损坏，本次操作没有完成。（%1）").arg(engineText);
    default: {
        // The engine's own texts are English; our rules' texts (raised by triggers) are Chinese.
        return readsAsChinese(engineText)
            ? engineText
            : QStringLiteral("数据库操作失败，请重试；如果仍然出错，请把以下信息告诉系统管理员：%1").arg(engineText);
    }
    }
}

EngineError engineError(sqlite3* db, int code)
{
    // The engine refuses to write into a file that is no longer under its name (a restore
    // renamed another file onto it, or it was removed): what the program meant to write
    // would go nowhere.
    if (sqlite3_extended_errcode(db) == SQLITE_READONLY_DBMOVED) {
        // The message names the main database file; when the engine gives no name, that part is
        // left blank.
        const char* file = sqlite3_db_filename(db, "main");
        return EngineError(QStringLiteral("数据库文件 %1 在本程序打开它之后已被替换或删除（例如已从备份恢复），"
                                          "刚才的修改没有写入任何文件。请关闭本程序后重新打开，再做一次刚才的操作。")
                               .arg(file ? QString::fromUtf8(file) : QString()),
                           SQLITE_READONLY_DBMOVED);
    }
    // The message is read from the handle right after the failure, before any other call can
    // replace it.
    return EngineError(engineErrorMessage(code, QString::fromUtf8(sqlite3_errmsg(db))), code);
}

Statement::Statement(Connection& connection, const QString& sql) : m_connection(connection)
{
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(connection.handle(), utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        // The error is built before finalizing, because its text comes from the handle's last
        // failure.
        const EngineError error = engineError(connection.handle(), rc);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw error;
    }
    // Text holding only blanks or comments prepares without error but yields no statement, and
    // that case is rejected here.
    if (!m_stmt)
        throw EngineError(QStringLiteral("语句为空"), SQLITE_MISUSE);
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::bind(const Params& params)
{
    // Every parameter is bound by its 1-based index, and a name missing from the map binds NULL,
    // so no value from an earlier bind remains.
    const int count = sqlite3_bind_parameter_count(m_stmt);
    for (int i = 1; i <= count; ++i) {
        const QString name = parameterName(i);
        const auto it = params.constFind(name);
        bindValue(i, it == params.constEnd() ? QVariant() : *it);
    }
}

void Statement::bindValue(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    if (value.isNull() || !value.isValid()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            // Booleans bind as the integers 1 and 0, together with the other integer types.
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes the engine copy the bytes, which is needed because the local
            // buffer is destroyed at the end of this case.
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime: {
            const QByteArray text = dateTimeToText(value.toDateTime()).toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate: {
            // A bare date binds as its midnight in the stored date-time text, so it compares
            // against stored date-times.
            const QByteArray text = dateTimeToText(QDateTime(value.toDate(), QTime(0, 0))).toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            // Every other type binds as its string form.
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        throw engineError(m_connection.handle(), rc);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The error is built before the reset, so the message describes the failure of this step.
    const EngineError error = engineError(m_connection.handle(), rc);
    sqlite3_reset(m_stmt);
    throw error;
}

void Statement::run()
{
    // Steps to completion and discards any rows the statement produces.
    while (step()) { }
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

ColumnInfo Statement::columnInfo(int column) const
{
    ColumnInfo info;
    info.name = textOf(sqlite3_column_name(m_stmt, column));
    // The declared type and the table and origin names are empty for expression columns, and
    // parseDeclaredType reads an empty type as unlimited text.
    info.declaredType = textOf(sqlite3_column_decltype(m_stmt, column));
    info.originTable = textOf(sqlite3_column_table_name(m_stmt, column));
    info.originColumn = textOf(sqlite3_column_origin_name(m_stmt, column));
    return info;
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        // The byte count is passed explicitly, so the text is decoded to its full stored length
        // rather than up to a first zero byte.
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)));
    }
    case SQLITE_BLOB:
        return QVariant(bytes(column));
    default:
        return QVariant();
    }
}

bool Statement::isMalformedText(int column) const
{
    if (sqlite3_column_type(m_stmt, column) != SQLITE_TEXT)
        return false;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    // A stateless decoder is used only for its error flag; the decoded text itself is discarded.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArrayView(text, sqlite3_column_bytes(m_stmt, column)));
    Q_UNUSED(decoded)
    return decoder.hasError();
}

QByteArray Statement::bytes(int column) const
{
    const void* data = sqlite3_column_blob(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    // A zero-length blob gives a null pointer and therefore an empty array.
    return data ? QByteArray(static_cast<const char*>(data), size) : QByteArray();
}

int Statement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

QString Statement::parameterName(int index) const
{
    const char* name = sqlite3_bind_parameter_name(m_stmt, index);
    if (!name)
        return QString();
    // Skips the one-character prefix, so ":ID" gives "ID", the key that Params uses.
    return QString::fromUtf8(name + 1);
}

} // namespace qvr::data
