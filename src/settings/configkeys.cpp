/*
 * Ties the key table to the INI file: where it lies, what a new one holds, and reads and writes of
 * single keys in section "Config".
 */
#include "settings/configkeys.h"

#include "base/nativepath.h"
#include "settings/configfile.h"

QString configFilePath(const QString &configFolder)
{
    return configFolder + QStringLiteral("Config.ini");
}

bool configFileExists(const QString &fullPath)
{
    return isRegularFile(fullPath);
}

void writeFirstRunContent(ConfigFile &config)
{
    QList<ConfigWrite> writes;
    for (const ConfigKey &key : ConfigKeys::All)
        writes.append({ConfigSection, key.name, key.newFileValue});
    config.writeValues(writes);
}

void prepareConfigFile(ConfigFile &config)
{
    config.removeLeftovers();
    if (!configFileExists(config.path()))
        writeFirstRunContent(config);
}

// A key missing from an existing file is not filled in; it reads as readDefault, so Width gives
// 600px there but 500px from a new file.
QString readKey(const ConfigFile &config, const ConfigKey &key)
{
    return config.ReadValue(ConfigSection, key.name, key.readDefault);
}

void writeKey(ConfigFile &config, const ConfigKey &key, const QString &value)
{
    config.WriteValue(ConfigSection, key.name, value);
}
