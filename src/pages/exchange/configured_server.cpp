/*
 * Turns the working database's stored server settings into network access details, or nothing when
 * no connection is open or the settings are not configured.
 */
#include "configured_server.h"

#include "data/data_module.h"
#include "data/server_settings.h"

namespace qvr {

std::optional<net::ServerAccess> configuredServer()
{
    data::Connection* connection = data::DataModule::shared().connection();
    if (!connection)
        return std::nullopt;
    const data::ServerSettings settings = data::readServerSettings(*connection);
    if (!settings.configured())
        return std::nullopt;
    return net::ServerAccess{QUrl(settings.address), settings.credential, settings.trustedCertificate};
}

} // namespace qvr
