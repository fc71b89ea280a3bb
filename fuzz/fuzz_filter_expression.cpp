// The text filters of the datasets ("学部ID=3 AND 名称<>'不分组'"): any text is read or refused
// with DataError, and a filter that reads matches rows of any values without failing.

#include "fuzz_support.h"

#include "data/engine/engine_error.h"
#include "data/engine/filter_expression.h"

#include <QHash>

using namespace qvr::data;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    auto [filterText, data] = qvr::fuzz::splitAtNul(bytes, size);
    QHash<QString, QVariant> row;
    const int fields = data.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < fields; ++i) {
        const QString name = qvr::fuzz::utf8Text(data, 12);
        switch (data.ConsumeIntegralInRange(0, 3)) {
        case 0:
            row.insert(name, QVariant());
            break;
        case 1:
            row.insert(name, data.ConsumeIntegral<qint64>());
            break;
        case 2:
            row.insert(name, data.ConsumeFloatingPoint<double>());
            break;
        default:
            row.insert(name, qvr::fuzz::utf8Text(data, 16));
        }
    }
    const QString text = data.ConsumeBool()
        ? QString(reinterpret_cast<const QChar*>(filterText.data()), qsizetype(filterText.size() / 2))
        : QString::fromStdString(filterText);
    std::unique_ptr<FilterExpression> filter;
    try {
        filter = std::make_unique<FilterExpression>(text);
    } catch (const DataError& e) {
        qvr::fuzz::expect(!e.message().isEmpty(), "a refusal without a message", text);
        return 0;
    }
    try {
        (void)filter->matches([&](const QString& field) {
            const auto value = row.constFind(field);
            if (value == row.constEnd())
                throw DataError(QStringLiteral("no field %1").arg(field));
            return *value;
        });
    } catch (const DataError&) {
        // A field the row does not have: the dataset's own answer.
    }
    return 0;
}
