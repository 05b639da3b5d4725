#include "settings/configkeys.h"

#include "settings/configfile.h"

#include <QFileInfo>

QString configFilePath(const QString &appDir)
{
    return appDir + QStringLiteral("Config.ini");
}

bool configFileExists(const QString &fullPath)
{
    return QFileInfo(fullPath).isFile();
}

void writeFirstRunContent(ConfigFile &config)
{
    for (const ConfigKey &key : ConfigKeys::All)
        writeKey(config, key, key.newFileValue);
}

QString readKey(const ConfigFile &config, const ConfigKey &key)
{
    return config.ReadValue(ConfigSection, key.name, key.readDefault);
}

void writeKey(ConfigFile &config, const ConfigKey &key, const QString &value)
{
    config.WriteValue(ConfigSection, key.name, value);
}
