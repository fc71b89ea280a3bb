/*
 * Binds a source query to the write settings for a client dataset.
 */
#include "provider.h"

#include "query.h"

namespace qvr::data {

Provider::Provider(Query* query, QObject* parent) : QObject(parent), m_query(query)
{
}

} // namespace qvr::data
