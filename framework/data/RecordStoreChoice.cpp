/*
 * Reads "[Database] Server=" from the settings, lets the store turn it into a connection string,
 * and either switches the store to that server or shows the store's reason in a critical box.
 */
#include "data/RecordStoreChoice.h"

#include "errors/Presenter.h"
#include "store/ServerStore.h"

namespace hal::data {

bool chooseRecordStore(const platform::IniFile& settings)
{
    QByteArray conninfo;
    const store::Status chosen =
        store::serverFromSetting(settings.read(QStringLiteral("Database"), QStringLiteral("Server")), conninfo);
    if (!chosen.ok()) {
        presenter().message(
            {QStringLiteral("Database Server"), chosen.text, MessageIcon::Critical, ButtonOk, ButtonOk});
        return false;
    }
    store::useServer(conninfo);
    return true;
}

}  // namespace hal::data
